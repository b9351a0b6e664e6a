// Items and the inventory: amounts, the default loadout, equipping and its two events, the use ability's
// events and rate, reloading.
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>

#include "KitFixture.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/items/DroppedItem.hpp"
#include "engine/media/Animator.hpp"

namespace kittest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A gun with a clip that the inventory's ammunition refills.
class TestGun : public kit::UsableItem {
public:
    // Set by ItemTest::Gun before the item wakes. Both reload methods dereference it, so a gun
    // that may reload needs one.
    std::shared_ptr<kit::ItemDefinition> ammo;
    int clipSize = 3;
    int clip = 3;
    int uses = 0;
    int completions = 0;

    // UseItem takes a round without looking, so this check is what keeps the clip from going below
    // zero.
    bool CanUseItem(kit::Use&) override { return clip > 0; }
    void UseItem() override {
        ++uses;
        --clip;
    }
    // Counted apart from the uses, because a use and its completion can fall in different frames.
    void ItemUseComplete() override { ++completions; }
    // The order of the conditions matters: the inventory is tested for null before it is asked for
    // an amount.
    [[nodiscard]] bool CanReloadItem() const override {
        return clip < clipSize && GetInventory() && GetInventory()->GetItemIdentifierAmount(*ammo) > 0;
    }
    // Takes the smaller of the free room and what is held. With clip 0 of 10 and 4 bullets, wanted
    // is 10, taken is 4, the clip ends at 4 and the inventory at 0. It relies on CanReloadItem for
    // a non-null inventory.
    void ReloadItem() override {
        const int wanted = clipSize - clip;
        const int taken = std::min(wanted, GetInventory()->GetItemIdentifierAmount(*ammo));
        GetInventory()->AdjustItemIdentifierAmount(ammo, -taken);
        clip += taken;
    }
};

// The default capacity is far above the amounts used here, so it limits nothing unless a test
// passes a smaller one.
std::shared_ptr<kit::ItemDefinition> Definition(int id, std::string name, int capacity = 1000) {
    auto d = std::make_shared<kit::ItemDefinition>();
    d->m_ID = id;
    d->m_Name = std::move(name);
    d->m_Capacity = capacity;
    return d;
}

// Gives each test a hero on a floor with the three item abilities and no items. A test adds guns
// with Gun, but they can be equipped only after PickupItem gives the hero their definition.
class ItemTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Floor();
        hero = MakeCharacter("Hero", {0, 0, 0}, [](kit::CharacterLocomotion& l) {
            l.AddAbility<kit::EquipUnequip>();
            l.AddAbility<kit::Use>();
            l.AddAbility<kit::Reload>();
            // Added inside the callback, while the character is still inactive, so the animator is
            // there when the other parts wake.
            l.GetGameObject().AddComponent<engine::Animator>();
        });
        equip = hero.locomotion->GetAbility<kit::EquipUnequip>();
        use = hero.locomotion->GetAbility<kit::Use>();
        reload = hero.locomotion->GetAbility<kit::Reload>();
        // One frame lets the character start and settle, so a recording begun later holds just
        // what the test causes.
        Step();
    }

    // Makes the gun a child of the hero and wakes it once its definition and slot are set, since
    // that is when it joins the inventory. Every gun shares the same bullets definition.
    TestGun& Gun(const std::string& name, const std::shared_ptr<kit::ItemDefinition>& definition, int slot = 0) {
        auto& g = GameObject::Create(name, hero.object);
        g.SetActive(false);
        auto& gun = g.AddComponent<TestGun>();
        gun.m_ItemDefinition = definition;
        gun.m_SlotID = slot;
        gun.ammo = bullets;
        g.SetActive(true);
        return gun;
    }

    Character hero;
    kit::EquipUnequip* equip = nullptr;
    kit::Use* use = nullptr;
    kit::Reload* reload = nullptr;
    // googletest builds a new fixture for each test, so a change to a definition, such as a drop
    // template, does not reach the next test.
    std::shared_ptr<kit::ItemDefinition> rifle = Definition(1, "Rifle");
    std::shared_ptr<kit::ItemDefinition> pistol = Definition(2, "Pistol");
    std::shared_ptr<kit::ItemDefinition> bullets = Definition(100, "Bullets", 90);
};

// The amount goes 30, then 110 cut to 90, then 40, 0, 12, and at last 0 instead of -8. A pickup
// that is cut still returns true, and a definition stays known when none of it is held.
TEST_F(ItemTest, AmountsArePickedUpRemovedAndKeptWithinTheCapacity) {
    kit::Inventory& inv = *hero.inventory;
    EXPECT_TRUE(inv.PickupItem(bullets, 30));
    EXPECT_TRUE(inv.PickupItem(bullets, 80));
    EXPECT_EQ(inv.GetItemIdentifierAmount(*bullets), 90);  // capacity
    EXPECT_EQ(inv.RemoveItem(*bullets, -1, 50), 50);
    EXPECT_EQ(inv.RemoveItem(*bullets, -1, 100), 40);  // only what is held
    EXPECT_EQ(inv.GetItemIdentifierAmount(100), 0);
    EXPECT_TRUE(inv.AdjustItemIdentifierAmount(bullets, 12));
    EXPECT_TRUE(inv.AdjustItemIdentifierAmount(bullets, -20));
    EXPECT_EQ(inv.GetItemIdentifierAmount(*bullets), 0);
    EXPECT_EQ(inv.FindItemDefinition(100), bullets);
}

TEST_F(ItemTest, ARemovalWithTheDropFlagLeavesWhatWasRemovedInFrontOfTheCharacterForAnotherToPickUp) {
    // The template builds nothing, so the DroppedItem found on a box has been put there by the
    // drop itself.
    Engine().GetTemplates().Register("AmmoBox", [](GameObject&) {});
    bullets->m_DropPrefab = {"AmmoBox"};
    kit::Inventory& inv = *hero.inventory;
    // A yaw of 90 degrees turns forward from +z to +x, which is why the boxes are expected at {1,
    // 0, 0}, one unit ahead of the feet.
    hero.object->GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
    // Inactive objects are left out, so a box that went back to the pool no longer counts as lying
    // in the world.
    auto drops = [this] {
        std::vector<kit::DroppedItem*> found;
        for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
            if (auto* d = root->GetComponent<kit::DroppedItem>(); d && root->ActiveSelf()) found.push_back(d);
        return found;
    };
    struct Case {
        const char* name;
        int held;
        int remove;
        bool drop;
        int dropped;  // 0: nothing is left in the world
    };
    for (const Case& k : {Case{"without the flag", 30, 10, false, 0}, Case{"with it", 30, 10, true, 10},
                          Case{"more than is held", 5, 50, true, 5}, Case{"nothing held", 0, 10, true, 0}}) {
        SCOPED_TRACE(k.name);
        // Clears what the case before left over, such as the 20 bullets that remain from the
        // first.
        inv.RemoveAllItems();
        if (k.held > 0) {
            ASSERT_TRUE(inv.PickupItem(bullets, k.held));
        }
        // Boxes from earlier cases stay in the scene, so each case compares with the count just
        // before its removal.
        const std::size_t before = drops().size();
        EXPECT_EQ(inv.RemoveItem(*bullets, -1, k.remove, k.drop), std::min(k.held, k.remove));
        const std::vector<kit::DroppedItem*> now = drops();
        if (k.dropped == 0) {
            EXPECT_EQ(now.size(), before);
            continue;
        }
        ASSERT_EQ(now.size(), before + 1);
        // The newest box is taken to be the last root found. Nothing is picked up during the loop,
        // so no older box is reused out of order.
        const kit::DroppedItem& box = *now.back();
        EXPECT_EQ(box.m_ItemDefinition, bullets);
        EXPECT_EQ(box.m_Amount, k.dropped);
        ExpectNear(box.GetTransform().Position(), {1, 0, 0});
    }
    // Another character picks the last box up; it goes back to the pool, and the next drop reuses it.
    Character rival = MakeCharacter("Rival", {5, 0, 0});
    // This is the box of the third case, with 5 bullets; the fourth case dropped nothing.
    kit::DroppedItem* box = drops().back();
    EXPECT_TRUE(box->PickUp(*rival.inventory));
    EXPECT_EQ(rival.inventory->GetItemIdentifierAmount(*bullets), 5);
    EXPECT_FALSE(box->GetGameObject().ActiveSelf());
    EXPECT_FALSE(box->PickUp(*rival.inventory));  // nothing left to give
    const std::size_t waiting = kit::ObjectPool::Get().PooledCount("AmmoBox");
    ASSERT_TRUE(inv.PickupItem(bullets, 3));
    inv.RemoveItem(*bullets, -1, 3, true);
    // One fewer waiting object means the drop took the returned box instead of building another.
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("AmmoBox"), waiting - 1);
    // A definition without a drop template drops nothing and says nothing.
    ASSERT_TRUE(inv.PickupItem(rifle, 1));
    EXPECT_EQ(inv.RemoveItem(*rifle, -1, 1, true), 1);
    EXPECT_TRUE(Errors().empty());
}

// Between the two loads the pistol is added and the bullets fall to 20. The second load must give
// 30, not 50, and must also remove the pistol, which the loadout doesn't list.
TEST_F(ItemTest, TheDefaultLoadoutIsLoadedAsItStandsEachTime) {
    kit::Inventory& inv = *hero.inventory;
    inv.SetDefaultLoadout({{rifle, 1}, {bullets, 30}});
    inv.LoadDefaultLoadout();
    inv.PickupItem(pistol, 1);
    inv.AdjustItemIdentifierAmount(bullets, -10);
    inv.LoadDefaultLoadout();  // a respawn: back to the loadout, not added to it
    EXPECT_EQ(inv.GetItemIdentifierAmount(*rifle), 1);
    EXPECT_EQ(inv.GetItemIdentifierAmount(*bullets), 30);
    EXPECT_EQ(inv.GetItemIdentifierAmount(*pistol), 0);
}

// With no event durations the whole equip runs inside PickupItem, so all four events are there
// without a frame. The two item events lie between the ability's start and stop.
TEST_F(ItemTest, EquippingRaisesWillEquipThenInventoryEquipInOrder) {
    Record(*hero.object);
    TestGun& gun = Gun("RifleGun", rifle);
    EXPECT_THAT(TakeEvents(), IsEmpty());  // not held yet: nothing to equip
    ASSERT_TRUE(hero.inventory->PickupItem(rifle, 1, -1, true, true));
    EXPECT_THAT(TakeEvents(),
                ElementsAre("OnCharacterItemAbilityActive EquipUnequip true", "OnAbilityWillEquipItem RifleGun 0",
                            "OnInventoryEquipItem RifleGun 0", "OnCharacterItemAbilityActive EquipUnequip false"));
    EXPECT_EQ(hero.inventory->GetActiveItem(0), &gun);
    EXPECT_EQ(hero.locomotion->ActiveItem(0), &gun);
    EXPECT_TRUE(gun.IsEquipped());
}

// The switch has two timed halves: 0.1 s to put the rifle away, then 0.2 s to bring the pistol
// out. The slot is empty in between, and the inventory's equip event comes at the very end.
TEST_F(ItemTest, AnEquipWithAnEventDurationAnnouncesFirstAndEquipsLater) {
    TestGun& first = Gun("RifleGun", rifle);
    TestGun& second = Gun("PistolGun", pistol);
    second.m_EquipEvent.m_Duration = 0.2f;
    first.m_UnequipEvent.m_Duration = 0.1f;
    second.m_AnimatorItemID = 4;
    hero.inventory->PickupItem(rifle, 1, -1, true);  // the empty slot takes it
    ASSERT_EQ(hero.inventory->GetActiveItem(0), &first);
    hero.inventory->PickupItem(pistol, 1);  // the slot is taken: not equipped
    EXPECT_EQ(hero.inventory->GetActiveItem(0), &first);

    Record(*hero.object);
    // The pistol was the second item added, so its set has index 1. The call only starts the
    // switch; the frames below carry it out.
    ASSERT_TRUE(equip->StartEquipUnequip(hero.inventory->ItemSetIndex(second)));
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterItemAbilityActive EquipUnequip true"));
    Step(4);  // 0.08 s: the rifle is still being put away
    EXPECT_EQ(hero.inventory->GetActiveItem(0), &first);
    // Six frames make 0.12 s, past the 0.1 s of the unequip, so the next item has been announced
    // but not yet equipped.
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("OnAbilityWillEquipItem PistolGun 0"));
    EXPECT_EQ(hero.inventory->GetActiveItem(0), nullptr);
    // The equip takes 0.2 s, or ten frames, and eleven cover it.
    Step(11);
    EXPECT_THAT(TakeEvents(),
                ElementsAre("OnInventoryEquipItem PistolGun 0", "OnCharacterItemAbilityActive EquipUnequip false"));
    EXPECT_EQ(hero.inventory->GetActiveItem(0), &second);
    EXPECT_EQ(hero.inventory->ActiveItemSetIndex(), 1);
    // The animator is given the pistol's m_AnimatorItemID for slot 0, not its definition's id of
    // 2.
    EXPECT_EQ(hero.object->GetComponent<engine::Animator>()->GetInteger("Slot0ItemID"), 4);

    // Set -1, forced and immediate, puts everything away within the call.
    ASSERT_TRUE(equip->StartEquipUnequip(-1, true, true));
    EXPECT_EQ(hero.inventory->GetActiveItem(0), nullptr);
    EXPECT_FALSE(equip->IsActive());
    EXPECT_EQ(hero.inventory->ActiveItemSetIndex(), -1);
}

// Removing the last rifle puts the gun away within the call, with no frame in between. Its set
// then counts as unavailable, so asking for it again is refused.
TEST_F(ItemTest, AnItemWhoseAmountRunsOutIsUnequipped) {
    TestGun& gun = Gun("RifleGun", rifle);
    hero.inventory->PickupItem(rifle, 1, -1, true);
    ASSERT_TRUE(gun.IsEquipped());
    EXPECT_EQ(hero.inventory->RemoveItem(*rifle, 0, 1, false), 1);
    EXPECT_FALSE(gun.IsEquipped());
    EXPECT_EQ(hero.inventory->GetActiveItem(0), nullptr);
    EXPECT_FALSE(hero.inventory->IsItemSetAvailable(0));
    EXPECT_FALSE(equip->StartEquipUnequip(0));
}

// Start and stop come in the same frame, yet the gun is used and completed once: without durations
// nothing is left pending that would delay the stop. The ability's own inactive event precedes the
// two events that close the use.
TEST_F(ItemTest, ATapUsesTheItemOnceWithItsEventsInOrder) {
    TestGun& gun = Gun("RifleGun", rifle);
    hero.inventory->PickupItem(rifle, 1, -1, true);
    Record(*hero.object);
    ASSERT_TRUE(use->StartAbility());
    EXPECT_TRUE(use->StopAbility());
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterItemAbilityActive Use true", "OnUseAbilityStart true",
                                          "OnItemStartUse RifleGun true", "OnUseAbilityUsedItem RifleGun",
                                          "OnCharacterItemAbilityActive Use false", "OnItemStartUse RifleGun false",
                                          "OnUseAbilityStart false"));
    EXPECT_EQ(gun.uses, 1);
    EXPECT_EQ(gun.completions, 1);
}

TEST_F(ItemTest, HoldingTheButtonUsesTheItemAtItsRateWhileItCanBeUsed) {
    TestGun& gun = Gun("RifleGun", rifle);
    // Four frames are 0.08 s and too short, five are 0.10 s and enough. A rate between the two
    // keeps float rounding from moving a use by a frame.
    gun.m_UseRate = 0.09f;  // every fifth frame of 0.02 s
    // Ten rounds outlast the five uses, so the rate alone limits them.
    gun.clip = gun.clipSize = 10;
    hero.inventory->PickupItem(rifle, 1, -1, true);
    auto& input = engine::InputSystem::Get();
    input.PressAction("Fire1");
    Step(25);  // held for 25 frames: uses in frames 1, 6, 11, 16 and 21
    EXPECT_EQ(gun.uses, 5);
    EXPECT_TRUE(use->IsActive());
    input.ReleaseAction("Fire1");
    Step();
    EXPECT_FALSE(use->IsActive());

    // An empty clip stops the uses; reloading takes from the inventory's ammunition.
    gun.clip = 0;
    // Fewer bullets than the clip has room for, so the reload ends with the clip at 4 and none
    // left.
    hero.inventory->PickupItem(bullets, 4);
    input.PressAction("Fire1");
    Step(10);
    EXPECT_EQ(gun.uses, 5);
    input.ReleaseAction("Fire1");
    Step();
    gun.m_ReloadEvent.m_Duration = 0.1f;
    input.PressAction("Reload");
    // The button has to be down during a frame for the ability to see it; releasing it at once
    // would start nothing.
    Step();
    input.ReleaseAction("Reload");
    EXPECT_TRUE(reload->IsActive());
    EXPECT_FALSE(use->StartAbility());  // reloading blocks the use
    // The 0.1 s reload takes five frames, so six finish it.
    Step(6);
    EXPECT_FALSE(reload->IsActive());
    EXPECT_EQ(gun.clip, 4);
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*bullets), 0);
}

// The use falls due after 0.1 s and its completion 0.1 s later. A stop asked for at the start is
// remembered and takes effect after both, and no second use may slip in while it waits.
TEST_F(ItemTest, AStopWaitsForAPendingUseAndItsCompletion) {
    TestGun& gun = Gun("RifleGun", rifle);
    gun.m_UseEvent.m_Duration = 0.1f;
    gun.m_UseCompleteEvent.m_Duration = 0.1f;
    hero.inventory->PickupItem(rifle, 1, -1, true);
    ASSERT_TRUE(use->StartAbility());
    EXPECT_FALSE(use->StopAbility());  // the use is pending: the stop waits
    EXPECT_TRUE(use->StopPending());
    Step(6);
    EXPECT_EQ(gun.uses, 1);
    EXPECT_TRUE(use->IsActive());
    // Twelve frames in all are 0.24 s, past the 0.2 s that the use and its completion need
    // together.
    Step(6);
    EXPECT_EQ(gun.completions, 1);
    EXPECT_FALSE(use->IsActive());
    EXPECT_EQ(gun.uses, 1);
}

TEST_F(ItemTest, AnItemPutAwayWhileInUseEndsItsUseAndTheAbility) {
    TestGun& gun = Gun("RifleGun", rifle);
    // Plenty of rounds, so the use cannot end because the clip ran dry.
    gun.clip = gun.clipSize = 100;
    hero.inventory->PickupItem(rifle, 1, -1, true);
    Record(*hero.object);
    ASSERT_TRUE(use->StartAbility());
    Step(3);
    TakeEvents();
    hero.inventory->UnequipItem(0);
    // The ability ends by itself in this frame, without a StopAbility call. Here the item's event
    // comes before the ability's, the reverse of a normal stop.
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("OnItemStartUse RifleGun false", "OnCharacterItemAbilityActive Use false",
                                          "OnUseAbilityStart false"));
    EXPECT_FALSE(use->IsActive());
    EXPECT_FALSE(gun.InUse());
}

TEST_F(ItemTest, ATriggerThatWaitsForTheAnimationEventFiresOnIt) {
    TestGun& gun = Gun("RifleGun", rifle);
    gun.m_UseEvent.m_WaitForAnimationEvent = true;
    hero.inventory->PickupItem(rifle, 1, -1, true);
    ASSERT_TRUE(use->StartAbility());
    // 0.6 s without a use: no timer stands in for the event in that time.
    Step(30);
    EXPECT_EQ(gun.uses, 0);
    hero.object->GetComponent<engine::Animator>()->FireAnimationEvent("OnAnimatorItemUse");
    Step();
    EXPECT_EQ(gun.uses, 1);
}

// Destroying the rifle empties set 0 but does not move the pistol down from 1, so an index that
// was stored earlier still means the same item. The item list itself does shrink.
TEST_F(ItemTest, ItemsLeaveTheInventoryWhenDestroyedAndTheirSetsKeepTheirNumbers) {
    TestGun& first = Gun("RifleGun", rifle);
    TestGun& second = Gun("PistolGun", pistol);
    hero.inventory->PickupItem(rifle, 1, -1, true);
    hero.inventory->PickupItem(pistol, 1);
    engine::Destroy(&first.GetGameObject());
    // Destroy only marks the object; the frame carries the removal out.
    Step();
    EXPECT_EQ(hero.inventory->GetActiveItem(0), nullptr);
    EXPECT_EQ(hero.inventory->ItemSetItem(0), nullptr);
    EXPECT_EQ(hero.inventory->ItemSetIndex(second), 1);
    EXPECT_THAT(hero.inventory->Items(), ElementsAre(&second));
}

}  // namespace
}  // namespace kittest
