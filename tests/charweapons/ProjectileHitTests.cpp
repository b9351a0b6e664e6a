// The hits of the game's projectiles between real room clients of a match the local room server plays: a flame
// and a beam held at a real character's weapon, a bouncing chain and a hurting object. Each hit is reported by
// the client that drives the shooter (the master client for a bot or a scene object) and by no other; the
// server's damage then reaches every copy once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharWeaponSupport.hpp"
#include "characters/projectiles/BounceableProjectile.hpp"
#include "characters/weapons/NetworkDamageOnCollision.hpp"
#include "characters/weapons/WeaponBehaviours.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace {

using namespace weapontest;
using engine::Vector3;

class ProjectileHitTest : public CharWeaponFixture {
protected:
    static constexpr int floorLayer = 0;
};

// A flame held by b's player burns c's player and the bot standing in it: only b's client raises the hits (the
// copies of the flame that a's and c's clients play touch the same characters and raise nothing), and each
// damage the server decides lands once on every copy of the three clients.
TEST_F(ProjectileHitTest, AFlameIsReportedOnlyByTheShootersClientAndEveryCopyTakesItsDamageOnce) {
    Start(3);
    ASSERT_EQ(bots.size(), 1u);
    const int shooter = CreateHittable(*b, Creation(*b, b->userId), {0, 0, 0});
    const int bot = CreateHittable(*a, Creation(*a, bots[0]), {0.8f, 0, 2.5f});
    const int player = CreateHittable(*c, Creation(*c, c->userId), {-0.8f, 0, 2.5f});
    ASSERT_NE(shooter * bot * player, 0);
    // The flames of a's and c's clients stand over b's copies, the one that b's own flame burns.
    OnlyCollidersOf(*b, {shooter, bot, player});
    Watch({shooter, bot, player});
    const zk::Character botBefore = *HubOn(*a, bot)->Character();
    const zk::Character playerBefore = *HubOn(*c, player)->Character();
    // b's weapon made a flame thrower, on every copy (as the catalogue's flame thrower is).
    for (Player* p : Clients()) {
        Gun(*p, shooter).m_FixedProjectile = {zk::kFlameTemplate};
        Gun(*p, shooter).m_FireMode = engine::kit::ShootableWeapon::FireMode::FullAuto;
    }

    ASSERT_TRUE(HubOn(*b, shooter)->m_Locomotion->TryStartAbility(UseOf(*b, shooter)));
    // Every client holds its copy of the flame.
    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (!Gun(*p, shooter).SpawnedProjectile()) return false;
        return true;
    }));
    ASSERT_TRUE(Run([&] { return landed.size() >= 2; }));
    HubOn(*b, shooter)->m_Locomotion->TryStopAbility(UseOf(*b, shooter));
    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (Gun(*p, shooter).SpawnedProjectile()) return false;
        return true;
    }));
    const std::size_t hits = landed.size();
    ASSERT_TRUE(Run([&] { return DamagesOf(*a, botBefore).size() + DamagesOf(*a, playerBefore).size() >= hits; }));
    RunFor(200);

    // Only b's client raised anything: on its own copies, for its own shooter.
    EXPECT_EQ(CountOn(landed, *b), hits);
    EXPECT_EQ(CountOn(impacts, *b), hits);
    for (Player* p : {a.get(), c.get()}) {
        EXPECT_EQ(CountOn(landed, *p), 0u) << p->userId;
        EXPECT_EQ(CountOn(impacts, *p), 0u) << p->userId;
    }
    for (const Seen& s : landed) EXPECT_EQ(s.attacker, shooter);
    // One damage per hit, announced alike to every client, and taken once by every copy.
    const std::vector<float> botDamages = DamagesOf(*a, botBefore);
    const std::vector<float> playerDamages = DamagesOf(*a, playerBefore);
    EXPECT_EQ(botDamages.size() + playerDamages.size(), hits);
    for (Player* p : Clients()) {
        EXPECT_EQ(DamagesOf(*p, botBefore), botDamages) << p->userId;
        EXPECT_EQ(DamagesOf(*p, playerBefore), playerDamages) << p->userId;
    }
    ExpectDamagedOnceOnEveryCopy(bot, botBefore, botDamages);
    ExpectDamagedOnceOnEveryCopy(player, playerBefore, playerDamages);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// b's rocket hits the bot and bursts by it: the direct hit and the burst's are raised on b's client alone (the
// copy of the rocket that a's client flies hits the same bot there and raises nothing), and each damage the
// server decides reaches both copies once. The rocket leaves from beside b's own capsule, which it passes.
TEST_F(ProjectileHitTest, ARocketAndItsBurstAreReportedOnlyByTheShootersClient) {
    Start(2);
    const int shooter = CreateHittable(*b, Creation(*b, b->userId), {0, 0, 0});
    const int bot = CreateHittable(*a, Creation(*a, bots[0]), {0, 0, 6});
    ASSERT_NE(shooter * bot, 0);
    OnlyCollidersOf(*b, {shooter, bot});
    Watch({shooter, bot});
    const zk::Character before = *HubOn(*a, bot)->Character();
    // b's weapon made a rocket launcher, on every copy (as the catalogue's bazooka is).
    zk::RegisterProjectileTemplates(Engine().GetTemplates());
    for (Player* p : Clients()) {
        engine::kit::ShootableWeapon& gun = Gun(*p, shooter);
        gun.m_FixedProjectile = {};
        gun.m_FireType = engine::kit::ShootableWeapon::FireType::Projectile;
        gun.m_FireMode = engine::kit::ShootableWeapon::FireMode::SemiAuto;
        gun.m_FireCount = 1;
        gun.m_Spread = 0;
        gun.m_Projectile = {zk::kRocketTemplate};
    }

    ASSERT_TRUE(HubOn(*b, shooter)->m_Locomotion->TryStartAbility(UseOf(*b, shooter)));
    ASSERT_TRUE(Run([&] { return landed.size() >= 2; }));  // the direct hit, then the burst's
    HubOn(*b, shooter)->m_Locomotion->TryStopAbility(UseOf(*b, shooter));
    RunFor(300);
    EXPECT_EQ(landed.size(), 2u);
    EXPECT_EQ(CountOn(landed, *b), landed.size());
    EXPECT_EQ(CountOn(impacts, *a), 0u);
    ASSERT_TRUE(Run([&] { return !DamagesOf(*a, before).empty(); }));
    RunFor(200);
    const std::vector<float> damages = DamagesOf(*a, before);
    EXPECT_LE(damages.size(), landed.size());  // the server may hold the burst to the weapon's pace
    EXPECT_EQ(DamagesOf(*b, before), damages);
    ExpectDamagedOnceOnEveryCopy(bot, before, damages);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A bot's beam: the master client runs the bot, so its client alone reports what the beam hits, with the
// point where the beam meets the player's capsule; b's client plays the same beam and raises nothing.
TEST_F(ProjectileHitTest, ABotsBeamIsReportedOnlyByTheMasterClient) {
    Start(2);
    const int bot = CreateHittable(*a, Creation(*a, bots[0]), {0, 0, 0});
    const int player = CreateHittable(*b, Creation(*b, b->userId), {0, 0, 6});
    ASSERT_NE(bot * player, 0);
    OnlyCollidersOf(*a, {bot, player});
    Watch({bot, player});
    const zk::Character before = *HubOn(*b, player)->Character();
    for (Player* p : Clients()) {
        Gun(*p, bot).m_FixedProjectile = {zk::kBeamTemplate};
        Gun(*p, bot).m_IsLaser = true;
        Gun(*p, bot).m_FireMode = engine::kit::ShootableWeapon::FireMode::FullAuto;
    }

    ASSERT_TRUE(HubOn(*a, bot)->m_Locomotion->TryStartAbility(UseOf(*a, bot)));
    ASSERT_TRUE(Run([&] { return Gun(*b, bot).SpawnedProjectile() != nullptr && !landed.empty(); }));
    HubOn(*a, bot)->m_Locomotion->TryStopAbility(UseOf(*a, bot));
    ASSERT_TRUE(Run([&] { return !Gun(*a, bot).SpawnedProjectile() && !Gun(*b, bot).SpawnedProjectile(); }));
    const std::size_t hits = landed.size();
    ASSERT_TRUE(Run([&] { return DamagesOf(*b, before).size() >= hits; }));
    RunFor(200);

    EXPECT_EQ(CountOn(landed, *a), hits);
    EXPECT_EQ(CountOn(landed, *b), 0u);
    EXPECT_EQ(CountOn(impacts, *b), 0u);
    ASSERT_FALSE(impacts.empty());
    EXPECT_EQ(impacts[0].victim, player);
    EXPECT_EQ(impacts[0].attacker, bot);
    // On the capsule's surface facing the bot (radius 0.4 around the player's axis).
    EXPECT_NEAR(impacts[0].point.z, 6 - 0.4f, 0.05f);
    const std::vector<float> damages = DamagesOf(*a, before);
    EXPECT_EQ(damages.size(), hits);
    EXPECT_EQ(DamagesOf(*b, before), damages);
    ExpectDamagedOnceOnEveryCopy(player, before, damages);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A chain that starts on one bot jumps to the other bot and then to b's player, never back, each a reduced
// hit (a half, then a third of one) that a's client alone reports; the server's damages stand in that ratio.
TEST_F(ProjectileHitTest, AChainJumpsToEachFurtherCharacterOnceWithGrowingReducersReportedOnce) {
    Start(2);
    ASSERT_EQ(bots.size(), 2u);
    const int shooter = CreateHittable(*a, Creation(*a, a->userId), {0, 0, -30});
    const int first = CreateHittable(*a, Creation(*a, bots[0]), {0, 0, 0});
    const int second = CreateHittable(*a, Creation(*a, bots[1]), {3, 0, 4});
    const int player = CreateHittable(*b, Creation(*b, b->userId), {-5, 0, 4});
    ASSERT_NE(shooter * first * second * player, 0);
    OnlyCollidersOf(*a, {shooter, first, second, player});
    Watch({shooter, first, second, player});
    const zk::Character secondBefore = *HubOn(*a, second)->Character();
    const zk::Character playerBefore = *HubOn(*b, player)->Character();

    // Where a's shot hit the first bot, on the shooter's client.
    zk::RegisterProjectileTemplates(Engine().GetTemplates());
    GameObject* chain = engine::kit::ObjectPool::Instantiate(zk::kChainTemplate, {0, 1, 2}, {});
    ASSERT_NE(chain, nullptr);
    engine::Ref<GameObject> alive(chain);
    // The floor under them is no wall here: only the characters cost bounces.
    chain->GetComponent<engine::SphereCollider>()->SetExcludeLayers(1 << floorLayer);
    auto& bounce = *chain->GetComponent<zk::BounceableProjectile>();
    bounce.SetOriginator(On(*a, shooter));
    bounce.SetTarget(On(*a, first));
    ASSERT_TRUE(Run([&] { return !alive || !alive->ActiveSelf(); }));
    ASSERT_TRUE(
        Run([&] { return DamagesOf(*b, playerBefore).size() == 1 && DamagesOf(*b, secondBefore).size() == 1; }));
    RunFor(200);

    ASSERT_EQ(impacts.size(), 2u);
    EXPECT_EQ(impacts[0].victim, second);
    EXPECT_FLOAT_EQ(impacts[0].reducer, 1.0f / 2);
    EXPECT_EQ(impacts[1].victim, player);
    EXPECT_FLOAT_EQ(impacts[1].reducer, 1.0f / 3);
    for (const Seen& s : impacts) {
        EXPECT_EQ(s.client, &a->room.client);
        EXPECT_EQ(s.attacker, shooter);
    }
    // The same weapon, no critical point: a half and a third of one hit.
    const float second2 = DamagesOf(*a, secondBefore).at(0);
    const float player3 = DamagesOf(*a, playerBefore).at(0);
    EXPECT_FLOAT_EQ(second2 * 2, player3 * 3);
    ExpectDamagedOnceOnEveryCopy(second, secondBefore, {second2});
    ExpectDamagedOnceOnEveryCopy(player, playerBefore, {player3});
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A hurting object of the scene (no view of its own): b's player touching it is reported by the master
// client alone, though every client's copy of the player touches it.
TEST_F(ProjectileHitTest, AHurtingSceneObjectIsReportedByTheMasterClientAlone) {
    Start(2, kMiniRoyale);
    const int player = CreateHittable(*b, Creation(*b, b->userId), {0, 0, 0});
    ASSERT_NE(player, 0);
    const zk::Character before = *HubOn(*b, player)->Character();
    GameObject& spikes = GameObject::Create("Spikes");
    spikes.GetTransform().SetPosition({0, 0.5f, 20});
    spikes.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    spikes.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto& hurt = spikes.AddComponent<zk::NetworkDamageOnCollision>();

    // The spikes come to where every copy of the player stands.
    spikes.GetTransform().SetPosition({0, 0.5f, 0});
    ASSERT_TRUE(Run([&] { return DamagesOf(*b, before).size() == 1 && DamagesOf(*a, before).size() == 1; }));
    RunFor(200);
    EXPECT_EQ(hurt.Reported(), 1);
    ExpectDamagedOnceOnEveryCopy(player, before, DamagesOf(*a, before));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
