// What the weapon ultimates fire, over real room clients: the bazooka's rockets burst into a fire area that
// burns whoever stands in it, the gravity gun's shots open a black hole in the shooter's name where they land,
// and the smoke grenade's cloud grows around its thrower for the run; each weapon is itself again at the end.
#include <gtest/gtest.h>

#include "characters/status/BlackHole.hpp"
#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/ultimates/weapon/UltimateShots.hpp"
#include "characters/ultimates/weapon/WeaponUltimates.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "ultweapons/UltimateSupport.hpp"

namespace {

using namespace ulttest;
using engine::kit::ShootableWeapon;

class UltimateShotTest : public ThreeClientUltimateFixture {
protected:
    template <typename T>
    static std::vector<T*> Live() {
        std::vector<T*> found;
        for (T* t : engine::Scenes().FindObjectsOfType<T>())
            if (!t->GetGameObject().IsDestroying()) found.push_back(t);
        return found;
    }
};

TEST_F(UltimateShotTest, TheBazookasRocketsBurstIntoAFireAreaThatBurnsWhoeverStandsInIt) {
    const Cast cast = Characters();
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    auto* bazooka = WeaponUltimate<zk::BazookahUltimateAttack>(*a, cast.aView, "01");
    bazooka->Config(HubOn(*a, cast.aView)->GetGameObject());
    ShootableWeapon* gun = bazooka->Weapon();
    ASSERT_NE(gun, nullptr);
    const std::string own = gun->m_Projectile.key;
    ASSERT_TRUE(trigger.HandleAttack("01"));
    EXPECT_EQ(gun->m_Projectile.key, zk::kFireRocketKey);
    ASSERT_TRUE(engine::Engine::Current().GetTemplates().IsRegistered(zk::kFireRocketKey));

    // A rocket of the run goes off at b's feet.
    const engine::Vector3 atB = HubOn(*b, cast.bView)->GetTransform().Position();
    engine::GameObject* blast =
        engine::Engine::Current().GetTemplates().Instantiate(zk::kFireBlastKey, atB, engine::Quaternion::Identity());
    ASSERT_NE(blast, nullptr);
    ASSERT_EQ(Live<zk::FireZone>().size(), 1u);
    ASSERT_TRUE(Run([&] { return Status(*b) == zk::FireZone::kBurn; }));
    EXPECT_EQ(Status(*a), 0);
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    EXPECT_EQ(gun->m_Projectile.key, own);
}

TEST_F(UltimateShotTest, TheGravityGunsShotsOpenABlackHoleInTheShootersNameWhereTheyLand) {
    const Cast cast = Characters();
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    auto* gravity = WeaponUltimate<zk::GravityGunUltimateAttack>(*a, cast.aView, "06");
    gravity->Config(HubOn(*a, cast.aView)->GetGameObject());
    ShootableWeapon* gun = gravity->Weapon();
    ASSERT_NE(gun, nullptr);
    const std::string own = gun->m_RaycastProjectile.key;
    ASSERT_TRUE(trigger.HandleAttack("06"));
    EXPECT_EQ(gun->m_RaycastProjectile.key, zk::kGravityShotKey);

    // One of its shots, fired at the ground beside b as the weapon fires them (the shooter as originator).
    engine::GameObject& shooter = HubOn(*a, cast.aView)->GetGameObject();
    engine::GameObject* shot = engine::Engine::Current().GetTemplates().Instantiate(zk::kGravityShotKey, {25, 3, 0},
                                                                                    engine::kit::LookAlong({0, -1, 0}));
    ASSERT_NE(shot, nullptr);
    shot->GetComponent<zk::GravityShot>()->SetOriginator(&shooter);
    ASSERT_TRUE(Run([&] { return !Live<zk::BlackHole>().empty(); }));
    const std::vector<zk::BlackHole*> holes = Live<zk::BlackHole>();
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0]->GetOriginator(), &shooter);
    EXPECT_NEAR(holes[0]->GetTransform().Position().x, 25, 0.01f);
    EXPECT_LT(holes[0]->GetTransform().Position().y, 0.5f);  // on the ground

    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    EXPECT_EQ(gun->m_RaycastProjectile.key, own);
}

TEST_F(UltimateShotTest, TheSmokeGrenadesCloudGrowsAroundItsThrowerForTheRunOnly) {
    const Cast cast = Characters();
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    auto* venom = WeaponUltimate<zk::VenomGrenadeUltimateAttackl>(*a, cast.aView, "18");
    engine::GameObject* gas = venom->venomGas.Get();
    ASSERT_NE(gas, nullptr);
    EXPECT_FALSE(gas->ActiveSelf());
    EXPECT_TRUE(gas->CompareTag(zk::kVenomGasTag));
    // Whom it poisons is hit in the thrower's name.
    EXPECT_EQ(gas->GetComponent<engine::kit::Explosion>()->Attacker(), &HubOn(*a, cast.aView)->GetGameObject());
    const engine::Vector3 scale = gas->GetTransform().LocalScale();
    const engine::Vector3 box = gas->GetComponent<engine::BoxCollider>()->Size();

    ASSERT_TRUE(trigger.HandleAttack("18"));
    EXPECT_TRUE(gas->ActiveSelf());
    EXPECT_FLOAT_EQ(gas->GetTransform().LocalScale().x, scale.x + zk::VenomGrenadeUltimateAttackl::kGrow);
    EXPECT_FLOAT_EQ(gas->GetComponent<engine::BoxCollider>()->Size().y, zk::VenomGrenadeUltimateAttackl::kBox);
    // Mirrored: the thrower's copies on the other clients carry the same cloud.
    ASSERT_TRUE(Run(
        [&] { return WeaponUltimate<zk::VenomGrenadeUltimateAttackl>(*b, cast.aView, "18")->venomGas->ActiveSelf(); }));

    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (WeaponTrigger(*p, cast.aView)->Executing()) return false;
        return true;
    }));
    EXPECT_FALSE(gas->ActiveSelf());
    EXPECT_FLOAT_EQ(gas->GetTransform().LocalScale().x, scale.x);
    EXPECT_FLOAT_EQ(gas->GetComponent<engine::BoxCollider>()->Size().x, box.x);
}

}  // namespace
