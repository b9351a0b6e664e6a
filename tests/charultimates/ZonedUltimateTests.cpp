// The hero ultimates that place zones, the dual weapons' second gun and the bots' own use of their ultimates,
// between real room clients: the ninja's smoke hides it from the other clients while it stands in it, the
// chemist's cloud poisons in its name, the heroine's circle heals whoever stands in it, the sheriff's radar
// draws its markers on its own player's screen only, and a bot fires its ultimate when it may.
#include <gtest/gtest.h>

#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/ultimates/BotUltimates.hpp"
#include "characters/ultimates/timed/TimedHeroUltimates.hpp"
#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"
#include "characters/ultimates/zones/UAV.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "charultimates/UltimateSupport.hpp"
#include "content/Layers.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"

namespace {

using namespace ultimatetest;

class ZonedUltimateTest : public ThreeClientUltimateTest {
protected:
    void Make(const std::string& bHero) { ThreeClientUltimateTest::Make("12", bHero, "12"); }
    using ThreeClientUltimateTest::Make;

    template <typename T>
    static std::vector<T*> Live() {
        std::vector<T*> found;
        for (T* t : engine::Scenes().FindObjectsOfType<T>())
            if (!t->GetGameObject().IsDestroying()) found.push_back(t);
        return found;
    }
    bool HiddenOn(Player& p, int viewId) {
        return HubOn(p, viewId)->GetComponent<zk::InvisibleStateReceiver>()->Hidden();
    }
};

// Only the owner's cloud knows whose it is; it tells every client, which fade the ninja until it comes out.
TEST_F(ZonedUltimateTest, TheNinjasSmokeHidesItFromTheOtherClientsUntilTheCloudGoes) {
    Make("19");
    ASSERT_TRUE(Fire("19"));
    ASSERT_EQ(Live<zk::SmokeZone>().size(), Clients().size());
    std::size_t named = 0;
    for (zk::SmokeZone* zone : Live<zk::SmokeZone>()) named += zone->OriginatorUserId() == b->userId ? 1 : 0;
    EXPECT_EQ(named, 1u);
    ASSERT_TRUE(Until([&] { return HiddenOn(*a, bView) && HiddenOn(*c, bView); }));
    EXPECT_FALSE(HiddenOn(*a, aView));

    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    ASSERT_TRUE(Until([&] { return !HiddenOn(*a, bView) && !HiddenOn(*c, bView); }));
    Frame();
    EXPECT_TRUE(Live<zk::SmokeZone>().empty());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The chemist's cloud is venom gas: a's character standing in it is hit in b's name, through the server.
TEST_F(ZonedUltimateTest, TheChemistsCloudPoisonsWhoeverStandsInItInTheThrowersName) {
    Make("14");
    ASSERT_TRUE(Impactable(*a, aView) && Impactable(*b, aView));
    // Where every client sees it (the thrower's client reports the hits of its cloud).
    for (Player* p : Clients()) HubOn(*p, aView)->GetTransform().SetPosition({1.5f, 0, 0});
    const std::size_t before = a->Count(S2C::PlayerDamaged);
    ASSERT_TRUE(Fire("14"));
    for (zk::VenomSmokeZone* zone : Live<zk::VenomSmokeZone>()) {
        EXPECT_TRUE(zone->GetGameObject().CompareTag(zk::kVenomGasTag));
        const auto* gas = zone->GetComponent<engine::kit::Explosion>();
        ASSERT_NE(gas, nullptr);
        ASSERT_NE(gas->Attacker(), nullptr);
        EXPECT_EQ(gas->Attacker()->GetComponent<zk::CharacterManager>()->Character()->UserId(), b->userId);
    }
    ASSERT_TRUE(Until([&] { return a->Count(S2C::PlayerDamaged) > before; }));
    EXPECT_GT(HubOn(*a, aView)->GetComponent<zk::CharacterStatusEffect>()->GasHits(), 0);
}

// a's character stands in b's circle: a's own client heals it, in a's name; the circle forgets it at the end.
TEST_F(ZonedUltimateTest, TheHealingCircleHealsEveryCharacterStandingInIt) {
    Make("01");
    ASSERT_TRUE(Impactable(*b, aView));
    ASSERT_GT(HitCritical(*b, aView, bView), 0);
    HubOn(*a, aView)->GetTransform().SetPosition({1.5f, 0, 0});
    const std::size_t before = a->Count(S2C::PlayerHealed);
    ASSERT_TRUE(Fire("01"));
    ASSERT_TRUE(Until([&] {
        const std::vector<RoomArray> heals = a->Of(S2C::PlayerHealed);
        for (std::size_t i = before; i < heals.size(); ++i)
            if (zk::payload::StringAt(heals[i], 0) == a->userId) return true;
        return false;
    }));
    auto* superwoman = UltimateOn<zk::SuperwomanUltimateAttack>(*a, bView, "01");
    auto* circle = superwoman->healCircle->GetComponent<zk::HealZone>();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->Healing(a->userId));
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_TRUE(circle->healeds.empty());
    EXPECT_FALSE(superwoman->healCircle->ActiveSelf());
}

// The radar runs on every copy, but only b's own copy, on b's screen, draws markers (of b's far enemies).
TEST_F(ZonedUltimateTest, TheRadarDrawsMarkersOnItsOwnPlayersScreenOnly) {
    Make("09");
    content::RegisterLayers();
    auto* own = UltimateOn<zk::SheriffUltimateAttack>(*b, bView, "09");
    GameObject& far = GameObject::Create("FarEnemy");
    far.SetTag(zk::kPlayerTag);
    far.SetLayer(engine::LayerMask::NameToLayer(own->uav->EnemyLayerName()));
    far.GetTransform().SetPosition({0, 0, 40});
    ASSERT_TRUE(Fire("09"));
    ASSERT_TRUE(Until([&] { return own->uav->markers.contains(far.InstanceId()); }));
    for (Player* p : {a.get(), c.get()}) {
        auto* mirrored = UltimateOn<zk::SheriffUltimateAttack>(*p, bView, "09");
        EXPECT_TRUE(mirrored->radar->ActiveSelf()) << p->userId;
        EXPECT_FALSE(mirrored->uav->Enabled()) << p->userId;
        EXPECT_TRUE(mirrored->uav->markers.empty()) << p->userId;
    }
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_TRUE(own->uav->markers.empty());
    EXPECT_FALSE(own->uav->Enabled());
}

// Each shot of the weapon in hand while the dual weapons are out is followed by one of the second gun, from its
// own fire point; the weapon's own fire points are back after each.
TEST_F(ZonedUltimateTest, EachShotOfTheDualWeaponsIsFollowedByOneOfTheSecondGun) {
    Make("11");
    ASSERT_TRUE(Fire("11"));
    auto* rambo = UltimateOn<zk::RamboUltimateAttack>(*b, bView, "11");
    ASSERT_TRUE(Until([&] { return rambo->Dual(); }));
    GameObject& character = HubOn(*b, bView)->GetGameObject();
    auto* inventory = character.GetComponentInChildren<engine::kit::Inventory>(true);
    engine::kit::Item* item = inventory ? inventory->GetActiveItem(0) : nullptr;
    ASSERT_NE(item, nullptr);
    auto* gun = item->GetGameObject().GetComponentInChildren<engine::kit::ShootableWeapon>(true);
    ASSERT_NE(gun, nullptr);
    const auto* dual = item->GetGameObject().GetComponentInChildren<zk::DualWeapon>(true);
    ASSERT_NE(dual, nullptr);
    EXPECT_TRUE(dual->dualWeapon->ActiveSelf());
    engine::GameObject* firePoint = gun->m_FirePointLocation.Get();

    engine::kit::detail::Raise(character, engine::kit::events::OnUseAbilityUsedItem,
                               static_cast<engine::kit::UsableItem*>(gun));
    EXPECT_EQ(rambo->SecondShots(), 0);  // a quarter of a second later
    ASSERT_TRUE(Until([&] { return rambo->SecondShots() == 1; }));
    EXPECT_EQ(gun->m_FirePointLocation.Get(), firePoint);
    Settle();
    EXPECT_EQ(rambo->SecondShots(), 1);

    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_FALSE(dual->dualWeapon->ActiveSelf());
    engine::kit::detail::Raise(character, engine::kit::events::OnUseAbilityUsedItem,
                               static_cast<engine::kit::UsableItem*>(gun));
    Settle();
    EXPECT_EQ(rambo->SecondShots(), 1);  // none after the end
}

// A bot fires its hero and weapon ultimates by itself on the master client, once charged, with an enemy near,
// its brain running and the map letting it; the other clients mirror them.
TEST_F(ZonedUltimateTest, ABotFiresItsUltimateByItselfWhenItMay) {
    Make("12");
    ASSERT_EQ(bots.size(), 1u);
    const int bot = Create(*a, WithHero(*a, bots[0], "12"), {0, 0, 10});
    ASSERT_TRUE(bot);
    Still(*a, bot);
    ASSERT_TRUE(OnEveryClient(bot));
    Watch(bot);
    // Held still: nothing, however long.
    GameObject& map = GameObject::Create("Map");
    map.AddComponent<zk::BotUltimates>();
    engine::EventBus::Execute(zk::BotUltimates::kFightStarted);
    Settle(400);
    EXPECT_FALSE(TriggerOn(*a, bot)->Executing());

    // Its weapon in hand (an SMG) has an ultimate too, and an enemy is in its reach as well.
    const zk::CharacterManager& hub = *HubOn(*a, bot);
    ASSERT_TRUE(hub.SelectedWeapon());
    ASSERT_NE(hub.GetComponent<zk::WeaponUltimateAttackHandler>()->GetAttack(hub.SelectedWeapon()->WeaponAsset()),
              nullptr);
    bool weaponMirrored = false;
    HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(true);
    ASSERT_TRUE(Until([&] {
        weaponMirrored = weaponMirrored || HubOn(*b, bot)->GetComponent<zk::WeaponUltimateAttackHandler>()->Executing();
        return RunningEverywhere() && weaponMirrored;
    }));
    Settle();
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 1) << p->userId;
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    // (The bot fights meanwhile: the server may refuse some of its shots, which is no matter here.)
    EXPECT_EQ(ErrorsWith("[ultimates]"), 0u);
}

// Off a map that lets them, or before its fight has begun, bots keep their ultimates.
TEST_F(ZonedUltimateTest, ABotKeepsItsUltimateOffAMapThatLetsItAndBeforeTheFight) {
    Make("12");
    const int bot = Create(*a, WithHero(*a, bots.at(0), "12"), {0, 0, 10});
    ASSERT_TRUE(bot && OnEveryClient(bot));
    Watch(bot);
    Settle(400);
    EXPECT_FALSE(TriggerOn(*a, bot)->Executing());
    GameObject& map = GameObject::Create("Map");
    map.AddComponent<zk::BotUltimates>();
    Settle(400);
    EXPECT_FALSE(TriggerOn(*a, bot)->Executing());
    EXPECT_TRUE(TriggerOn(*a, bot)->Ready());
    engine::EventBus::Execute(zk::BotUltimates::kFightStarted);
    ASSERT_TRUE(Until([&] { return TriggerOn(*a, bot)->Executing(); }));
}

}  // namespace
