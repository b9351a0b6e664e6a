// A real character's hit-scan shot between real room clients: the hit event on the shooter's client alone
// carries where the shot met the victim, so the server's damage grows with the nearness of that point to the
// victim's critical point; every copy takes the damage once.
#include <gtest/gtest.h>

#include "CharWeaponSupport.hpp"
#include "match/ClientToServerEvents.hpp"

namespace {

using namespace weapontest;

class HitscanHitTest : public CharWeaponFixture {};

TEST_F(HitscanHitTest, AShotNearTheHeadCarriesItsPointAndTheServersDamageItsCriticalMultiplier) {
    Start(2);
    const int shooter = CreateHittable(*b, Creation(*b, b->userId), {0, 0, 0});
    const int bot = CreateHittable(*a, Creation(*a, bots[0]), {0, 0, 5});
    ASSERT_NE(shooter * bot, 0);
    OnlyCollidersOf(*b, {shooter, bot});
    Watch({shooter, bot});
    const zk::Character before = *HubOn(*a, bot)->Character();

    // Whatever the record gave: a plain hit-scan gun of the record's reach, without spread, one shot a pull.
    for (Player* p : Clients()) {
        engine::kit::ShootableWeapon& gun = Gun(*p, shooter);
        gun.m_FixedProjectile = {};
        gun.m_RaycastProjectile = {};
        gun.m_FireType = engine::kit::ShootableWeapon::FireType::Instant;
        gun.m_FireMode = engine::kit::ShootableWeapon::FireMode::SemiAuto;
        gun.m_FireCount = 1;
        gun.m_Spread = 0;
        gun.m_HitscanFireRange = 120;
    }
    // Held until the shot, which may first wait for the clip's reload.
    ASSERT_TRUE(HubOn(*b, shooter)->m_Locomotion->TryStartAbility(UseOf(*b, shooter)));
    ASSERT_TRUE(Run([&] { return !landed.empty(); }));
    HubOn(*b, shooter)->m_Locomotion->TryStopAbility(UseOf(*b, shooter));
    ASSERT_TRUE(Run([&] { return DamagesOf(*a, before).size() == 1 && DamagesOf(*b, before).size() == 1; }));
    RunFor(200);

    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].client, &b->room.client);
    // The point lies on the bot's capsule, not at the world's origin.
    const engine::Vector3 point = landed[0].point;
    EXPECT_NEAR(point.z, 5 - 0.4f, 0.1f);
    const float toHead = (point - HubOn(*b, bot)->CriticalPoint()->Position()).Magnitude();
    ASSERT_LT(toHead, 1.0f);
    const RoomArray damage = a->Last(S2C::PlayerDamaged);
    EXPECT_NEAR(zk::payload::FloatAt(damage, 1), zk::HitMultiplier(toHead), 1e-4f);
    EXPECT_GT(zk::payload::FloatAt(damage, 1), 0.0f);
    ExpectDamagedOnceOnEveryCopy(bot, before, DamagesOf(*a, before));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
