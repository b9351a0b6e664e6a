// Drops over real room clients: the master's spawning, every client's registry, the loot the master rolls,
// one pick-up per drop and the room server's equip check.
#include "match/ClientToServerEvents.hpp"
#include "match/PayloadValues.hpp"
#include "match/world/ConsumedAnimations.hpp"
#include "matchworld/MatchWorldSupport.hpp"

namespace worldtest {
namespace {

using matchtest::S2C;

class WeaponDrops : public WorldFixture {
protected:
    std::vector<std::string> DropKeys() const override { return {content::kWeaponDropKey}; }
};

class HealthDrops : public WorldFixture {
protected:
    std::vector<std::string> DropKeys() const override { return {content::kHealthDropKey}; }
};

class MixedDrops : public WorldFixture {};

TEST_F(WeaponDrops, TheMastersDropsStandAtTheSamePointsOnEveryClientWithTheSameWeapon) {
    ASSERT_TRUE(EveryPointFilled());
    for (std::size_t i = 0; i < Points().size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const auto index = static_cast<std::int32_t>(i);
        GameObject* onA = DropsOn(*a)[index].Get();
        GameObject* onB = DropsOn(*b)[index].Get();
        ASSERT_TRUE(onA && onB);
        EXPECT_NE(onA, onB);
        EXPECT_EQ(onA->GetTransform().Position(), Points()[i]);
        EXPECT_EQ(onB->GetTransform().Position(), Points()[i]);
        auto* weaponA = onA->GetComponent<zk::DropWeaponController>();
        auto* weaponB = onB->GetComponent<zk::DropWeaponController>();
        ASSERT_TRUE(weaponA && weaponB);
        EXPECT_TRUE(weaponA->m_Initialized);
        EXPECT_EQ(weaponA->m_Asset, weaponB->m_Asset);
        EXPECT_EQ(weaponA->m_RarityRandom, weaponB->m_RarityRandom);
        EXPECT_EQ(weaponA->m_InteractableItemName, weaponB->m_InteractableItemName);
        EXPECT_EQ(weaponA->m_Description, weaponB->m_Description);
        EXPECT_EQ(zk::drops::LootProblem({weaponA->m_Asset, weaponA->m_RarityRandom}), "");
    }
    EXPECT_EQ(zk::NetworkDropSpawner::DropTransformsPools.size(), 2 * Points().size());
}

// When the map goes, its pool and the gate in front of it go together: the room client is left with its default
// pool, never with the pool behind the gate (leaving the room afterwards hands its objects to that pool).
TEST_F(MixedDrops, WhenTheWorldGoesTheRoomClientKeepsNoneOfItsPools) {
    World& w = worlds[0];
    const engine::rooms::TemplatePool* behind = w.pool.get();
    GameObject& root = w.spawner->GetGameObject();
    const engine::rooms::TemplatePool* gate = root.GetComponent<zk::DropTemplateGate>();
    ASSERT_EQ(&w.player->room.client.Network().Pool(), gate);
    engine::Destroy(&root);
    Frame();
    const engine::rooms::TemplatePool* now = &w.player->room.client.Network().Pool();
    EXPECT_NE(now, behind);
    EXPECT_NE(now, gate);
}

TEST_F(MixedDrops, ANewSpawningFillsOnlyTheFreePointsAndTheMasterAloneRaisesItsNotice) {
    ASSERT_TRUE(EveryPointFilled());
    int heard = 0;
    const engine::EventToken token =
        engine::EventBus::Register(zk::NetworkDropSpawner::kDropsSpawnedEvent, [&] { ++heard; });
    // The master takes one drop away; the next DropsSpawned fills that point alone.
    GameObject* taken = DropsOn(*a)[2].Get();
    ASSERT_TRUE(taken);
    taken->GetComponent<zk::NetworkInteractableItem>()->Destruct();
    ASSERT_TRUE(Run([&] { return DropsOn(*a).count(2) == 0 && DropsOn(*b).count(2) == 0; }));
    // Only the next spawning's notice counts: on a loaded machine the first one's can come after the fill.
    heard = 0;
    clock.Advance(rules->timing.dropsInterval);
    ASSERT_TRUE(Run([&] { return heard == 1 && DropsOn(*b).size() == Points().size(); }))
        << "heard " << heard << ", on b " << DropsOn(*b).size();
    EXPECT_EQ(DropsOn(*a).size(), Points().size());
    for (Player* p : Clients())
        for (const auto& [index, drop] : DropsOn(*p)) EXPECT_TRUE(drop) << "point " << index;
    engine::EventBus::Unregister(token);
}

TEST_F(HealthDrops, TwoCharactersAtOneDropGiveOnePickUpAndTheDropGlidesToThatPicker) {
    ASSERT_TRUE(EveryPointFilled());
    const engine::Vector3 at = Points()[0];
    const int viewA = Create(*a, Creation(*a, a->userId), at);
    const int viewB = Create(*b, Creation(*b, b->userId), at);
    ASSERT_TRUE(viewA != 0 && viewB != 0);
    ASSERT_TRUE(OnEveryClient(viewA) && OnEveryClient(viewB));
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerHealed) >= 1; }));
    // Whatever the other asker sent has reached the master, and whatever either client then sent the server.
    ASSERT_TRUE(Handled(*b, {a.get()}));
    Frame();
    Frame();
    ASSERT_TRUE(Handled(*a, {b.get()}));
    ASSERT_TRUE(Handled(*b, {a.get()}));
    EXPECT_EQ(a->Count(S2C::PlayerHealed), 1u);
    EXPECT_EQ(b->Count(S2C::PlayerHealed), 1u);
    const std::string healed = zk::payload::StringAt(a->Last(S2C::PlayerHealed), 0);
    const int picker = healed == a->userId ? viewA : viewB;
    EXPECT_TRUE(healed == a->userId || healed == b->userId);
    for (Player* p : Clients()) {
        SCOPED_TRACE(p == a.get() ? "a" : "b");
        GameObject* drop = DropsOn(*p)[0].Get();
        ASSERT_TRUE(drop);
        auto* health = drop->GetComponent<zk::DropHealthController>();
        EXPECT_TRUE(health->m_Called);
        ASSERT_TRUE(health->m_Target);
        EXPECT_EQ(health->m_Target.Get(), &ViewOn(*p, picker)->GetGameObject());
        // Every client plays the heal effect on that picker.
        auto* heal = drop->GetComponent<zk::HealthConsumedInteractableAnimation>();
        ASSERT_TRUE(heal);
        EXPECT_TRUE(heal->m_Started);
        EXPECT_EQ(heal->m_Character.Get(), health->m_Target.Get());
    }
    // It rides on the picker until the pick animation ends, then the master takes it off every client.
    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients()) {
            GameObject* drop = DropsOn(*p)[0].Get();
            if (drop && !drop->GetComponent<zk::DropHealthController>()->m_FinishFirstAnimation) return false;
        }
        return true;
    }));
    PlayFor(zk::DropItem::kPickDelay + 1.5f, kFrame);
    ASSERT_TRUE(Run([&] { return DropsOn(*a).count(0) == 0 && DropsOn(*b).count(0) == 0; }));
}

TEST_F(WeaponDrops, TheServerEquipsAWeaponADropHoldsOnceAndNoneThatNoDropHolds) {
    ASSERT_TRUE(EveryPointFilled());
    auto* drop = DropsOn(*b)[1]->GetComponent<zk::DropWeaponController>();
    const std::string asset = drop->m_Asset;
    const std::string rarity = drop->m_RarityRandom;
    // The same weapon may lie at another point too: one equip per such drop.
    std::size_t holding = 0;
    for (const auto& [index, d] : DropsOn(*b)) {
        auto* w = d->GetComponent<zk::DropWeaponController>();
        if (w->m_Asset == asset && w->m_RarityRandom == rarity) ++holding;
    }
    for (std::size_t i = 0; i < holding; ++i) b->Send(zk::PlayerEquippedCTS(b->userId, asset, rarity, 0));
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerEquipped) == holding; }));
    const std::string forged = rarity == "0420" ? "0421" : "0420";
    b->Send(zk::PlayerEquippedCTS(b->userId, asset, rarity, 0));
    b->Send(zk::PlayerEquippedCTS(b->userId, asset, forged, 0));
    ASSERT_TRUE(Run([&] {
        return serverLog.Count("has been taken") == 1 &&
               serverLog.Count("no weapon drop holds " + asset + " at rarity " + forged) == 1;
    }));
    EXPECT_EQ(a->Count(S2C::PlayerEquipped), holding);
}

TEST_F(MixedDrops, ADropTemplateNoSpawnerListsIsNotCreatedAndABadSpawnIndexIsShownUnregistered) {
    ASSERT_TRUE(EveryPointFilled());
    // Made by the master client under a key of the drops' family that no spawner lists.
    engine::Task<engine::Ref<GameObject>> unknown =
        a->room.client.Network().InstantiateRoomObjectAsync("Drops/Anything", {}, {}, 0, zk::drops::Data(0));
    ASSERT_TRUE(Run([&] { return unknown.IsCompleted(); }));
    EXPECT_GE(ErrorsWith("'Drops/Anything' is not one of this map's drop templates"), 1u);
    // A known template at a point the map does not have.
    const std::size_t before = zk::NetworkDropSpawner::DropTransformsPools.size();
    engine::Task<engine::Ref<GameObject>> stray =
        a->room.client.Network().InstantiateRoomObjectAsync(content::kAmmoDropKey, {}, {}, 0, zk::drops::Data(77));
    ASSERT_TRUE(Run([&] { return stray.IsCompleted() && ErrorsWith("names spawn index 77") == 2; }));
    EXPECT_EQ(zk::NetworkDropSpawner::DropTransformsPools.size(), before);
    ASSERT_TRUE(stray.IsCompletedSuccessfully() && stray.Result());  // shown all the same
    for (Player* p : Clients()) EXPECT_EQ(DropsOn(*p).size(), Points().size());
}

}  // namespace
}  // namespace worldtest
