// The shootable weapon on one client: fire modes, clip and reload, the hit-scan scan rules (the first object
// hit, layer 25, the shooter's own colliders, the second ray), projectiles, fixed projectiles held while the
// trigger is, the heat gate, spread and the fire direction. Hits here land on objects without a network view,
// so they get the kit's own damage.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "KitFixture.hpp"
#include "WeaponTestSupport.hpp"
#include "engine/Layers.hpp"
#include "engine/Scene.hpp"
#include "engine/device/Random.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/DestructibleProjectile.hpp"
#include "engine/kit/weapons/Explosion.hpp"

namespace kittest {
namespace {

using namespace weapontest;
using Mode = kit::ShootableWeapon::FireMode;

// A beam or tracer copy: what the weapon handed it.
class Beam : public engine::Behaviour, public kit::Projectile, public kit::IStrenghable, public kit::Originable {
public:
    kit::SharedLookSource* look = nullptr;
    float strength = -1;
    int strengthCalls = 0;
    GameObject* originator = nullptr;
    void SetSharedLookSource(kit::SharedLookSource* source) override { look = source; }
    void SetStrength(float s) override {
        strength = s;
        ++strengthCalls;
    }
    void SetOriginator(GameObject* o) override { originator = o; }
    [[nodiscard]] GameObject* GetOriginator() const override { return originator; }
};

// A look source aiming from a point along a direction.
class FixedLook : public kit::LookSource {
public:
    Vector3 from;
    Vector3 along{0, 0, 1};
    [[nodiscard]] Vector3 LookPosition() const override { return from; }
    [[nodiscard]] Vector3 LookDirection() const override { return along; }
    void Restart() override {}
};

class ShootableTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Floor();
        engine::Random::SetSeed(11);
        auto& templates = Engine().GetTemplates();
        templates.Register("Tracer", [](GameObject& root) { root.AddComponent<Beam>(); });
        templates.Register("Rocket", [](GameObject& root) {
            auto& rocket = root.AddComponent<kit::DestructibleProjectile>();
            rocket.m_GravityMagnitude = 0;
            rocket.m_DamageAmount = 40;
            rocket.m_Explosion = {"Blast"};
        });
        templates.Register("Blast", [](GameObject& root) { root.AddComponent<kit::Explosion>().m_Radius = 2; });
    }

    // A shooter at the origin facing +z with a rifle (clip 30, 90 rounds of ammunition), configured by `setup`
    // before it wakes.
    void MakeShooter(const std::function<void(kit::ShootableWeapon&)>& setup = {}) {
        hero = MakeKitHero("Shooter", {0, 0, 0}, [&](content::KitCharacterParts& parts) {
            gun = &AddGun(parts, "Rifle", rifle, ammo);
            if (setup) setup(*gun);
        });
        Arm(hero, *gun);
        hero.inventory->PickupItem(ammo, 90);
        Step();
    }
    int Shots() const { return gun->m_ClipSize - gun->ClipRemaining(); }
    // The tracer copies in the scene, in the order they were made.
    std::vector<Beam*> Tracers() {
        std::vector<Beam*> out;
        for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
            if (auto* beam = root->GetComponent<Beam>()) out.push_back(beam);
        return out;
    }
    void Hold(int frames) {
        engine::InputSystem::Get().PressAction("Fire1");
        Step(frames);
        engine::InputSystem::Get().ReleaseAction("Fire1");
        Step();
    }

    std::shared_ptr<kit::ItemDefinition> rifle = Definition(1, "Rifle");
    std::shared_ptr<kit::ItemDefinition> ammo = Definition(2, "Rounds");
    KitHero hero;
    kit::ShootableWeapon* gun = nullptr;
};

TEST_F(ShootableTest, FireModesGiveTheirShotsPerPullAndWhileHeld) {
    struct Case {
        const char* name;
        Mode mode;
        int holdFrames;  // 0.02 s each; 1 is a tap
        int pulls;
        int expected;
    };
    // Use rate 0.09 s: a shot every five frames while allowed. Burst: 3 shots, 0.5 s between bursts.
    const std::vector<Case> cases{
        {"semi-auto held", Mode::SemiAuto, 50, 1, 1},
        {"semi-auto pulled three times", Mode::SemiAuto, 5, 3, 3},
        {"full-auto held a second", Mode::FullAuto, 50, 1, 10},
        {"full-auto tapped", Mode::FullAuto, 1, 1, 1},
        {"burst tapped: the burst ends by itself", Mode::Burst, 1, 1, 3},
        {"burst held a second: two bursts", Mode::Burst, 50, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeShooter([&](kit::ShootableWeapon& g) {
            g.m_FireMode = c.mode;
            g.m_BurstCount = 3;
            g.m_BurstDelay = 0.5f;
        });
        for (int i = 0; i < c.pulls; ++i) Hold(c.holdFrames);
        Step(40);  // a burst under way finishes
        EXPECT_EQ(Shots(), c.expected);
        EXPECT_FALSE(hero.UseAbility().IsActive());
        Destroy(hero.object);
        Step();
    }
}

TEST_F(ShootableTest, AnEmptyClipStartsTheReloadWhichRefillsItFromTheInventoryUntilTheAmmunitionIsGone) {
    MakeShooter([](kit::ShootableWeapon& g) {
        g.m_FireMode = Mode::FullAuto;
        g.m_ClipSize = 3;
        g.m_ReloadEvent.m_Duration = 0.3f;
    });
    hero.inventory->AdjustItemIdentifierAmount(ammo, 5 - hero.inventory->GetItemIdentifierAmount(*ammo));
    std::vector<int> clips;
    int shots = 0;
    kit::Listen(hero.object, kit::events::OnUseAbilityUsedItem, [&](kit::UsableItem*) {
        ++shots;
        clips.push_back(gun->ClipRemaining());
    });
    engine::InputSystem::Get().PressAction("Fire1");
    Step(150);
    EXPECT_EQ(shots, 8);  // 3, reload 3 of 5, 3, reload the last 2, 2
    EXPECT_EQ(clips, (std::vector<int>{2, 1, 0, 2, 1, 0, 1, 0}));
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*ammo), 0);
    EXPECT_FALSE(hero.ReloadAbility().IsActive());  // nothing left to reload with
    EXPECT_TRUE(hero.UseAbility().IsActive());      // the trigger is still held
    EXPECT_TRUE(Errors().empty());

    // Without the automatic reload an empty clip just stops the shots; the reload button refills it.
    engine::InputSystem::Get().ReleaseAction("Fire1");
    hero.inventory->PickupItem(ammo, 10);
    gun->m_AutoReload = false;
    Hold(20);
    EXPECT_EQ(shots, 8);
    engine::InputSystem::Get().PressAction("Reload");
    Step(20);
    engine::InputSystem::Get().ReleaseAction("Reload");
    EXPECT_EQ(gun->ClipRemaining(), 3);
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*ammo), 7);
}

TEST_F(ShootableTest, AHitScanShotHitsTheNearestObjectPastTheShootersOwnCollidersWithTheKitsDamage) {
    MakeShooter([](kit::ShootableWeapon& g) { g.m_DamageAmount = 25; });
    // Colliders of the shooter's own, one behind the other in the line of fire.
    for (float z : {2.0f, 3.0f}) {
        auto& shield = GameObject::Create("Shield", hero.object);
        shield.GetTransform().SetLocalPosition({0, kAimHeight, z});
        shield.AddComponent<engine::BoxCollider>().SetSize({1, 1, 0.2f});
    }
    GameObject& near = Dummy("Near", {0, 0, 10});
    GameObject& far = Dummy("Far", {0, 0, 15});
    std::vector<Vector3> impacts;
    kit::Listen(&near, kit::events::OnObjectImpact,
                [&](float amount, Vector3 point, Vector3, GameObject* attacker, engine::Collider*) {
                    EXPECT_FLOAT_EQ(amount, 25);
                    EXPECT_EQ(attacker, hero.object);
                    impacts.push_back(point);
                });
    Hold(1);
    EXPECT_FLOAT_EQ(HealthOf(near), 975);
    EXPECT_FLOAT_EQ(HealthOf(far), 1000);
    ASSERT_EQ(impacts.size(), 1u);
    ExpectNear(impacts[0], {0, kAimHeight, 9.6f});

    // Out of range: a miss.
    gun->m_HitscanFireRange = 5;
    Step(5);
    Hold(1);
    EXPECT_FLOAT_EQ(HealthOf(near), 975);
    EXPECT_EQ(Shots(), 2);
}

TEST_F(ShootableTest, ALayer25ObjectEndsTheScanAsAMissAndAnUnnamedLayer25IsWarnedOfOnce) {
    MakeShooter();
    GameObject& victim = Dummy("Victim", {0, 0, 10});
    Box("Barrier", {0, 1, 5}, {2, 2, 0.2f}, kit::ShootableWeapon::kProtectionLayer);
    engine::LayerMask::SetLayerName(kit::ShootableWeapon::kProtectionLayer, "");
    Hold(6);
    Hold(6);
    EXPECT_EQ(Shots(), 2);
    EXPECT_FLOAT_EQ(HealthOf(victim), 1000);
    EXPECT_EQ(static_cast<int>(std::count_if(LogLines().begin(), LogLines().end(),
                                             [](const testsupport::LogLine& l) {
                                                 return l.text == "[kit] 'Rifle': The layer seems not be protection";
                                             })),
              1);

    // Named as it should be: no warning; the barrier still stops the shot.
    engine::LayerMask::SetLayerName(kit::ShootableWeapon::kProtectionLayer, "Protection");
    Destroy(hero.object);
    Step();
    MakeShooter();
    const std::size_t lines = LogLines().size();
    Hold(1);
    EXPECT_EQ(LogLines().size(), lines);
    EXPECT_FLOAT_EQ(HealthOf(victim), 1000);
}

TEST_F(ShootableTest, TheRaycastProjectilesSecondRayFromTheFirePointDecidesWhatIsHit) {
    // The scan (and the aim) leave from 3 m up and pass over a low wall that stands in front of the fire point.
    MakeShooter([](kit::ShootableWeapon& g) {
        g.m_RaycastProjectile = {"Tracer"};
        g.m_Strength = 0.5f;
    });
    hero.object->GetComponent<kit::LocalLookSource>()->m_LookOffset = {0, 3, 0};
    GameObject& scope = GameObject::Create("Scope", hero.object);
    scope.GetTransform().SetLocalPosition({0, 3, 0.5f});
    gun->m_RaycastOriginLocation = &scope;
    GameObject& victim = Dummy("Victim", {0, 0, 10});
    victim.GetTransform().SetLocalScale({1, 3, 1});  // tall enough for both rays
    GameObject& wall = Box("Low wall", {0, 1, 4}, {3, 2, 0.2f});
    wall.AddComponent<kit::CharacterHealth>();
    Hold(1);
    EXPECT_FLOAT_EQ(HealthOf(victim), 1000);
    EXPECT_FLOAT_EQ(HealthOf(wall), 90);
    // The tracer left the fire point towards the impact, knows its shooter and got the shot's strength.
    std::vector<Beam*> tracers = Tracers();
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_EQ(tracers[0]->originator, hero.object);
    EXPECT_FLOAT_EQ(tracers[0]->strength, 0.5f);
    EXPECT_EQ(tracers[0]->look, nullptr);  // a hit gives no look source
    ExpectNear(tracers[0]->GetTransform().Position(), {0, kAimHeight, 0.5f});
    EXPECT_GT(Vector3::Dot(tracers[0]->GetTransform().Rotation() * Vector3::Forward(), Vector3::Up()), 0.1f);

    // A miss: the copy looks along the fire direction and aims by the weapon.
    Destroy(&victim);
    Destroy(&wall);
    Step();
    Hold(6);
    tracers = Tracers();
    ASSERT_EQ(tracers.size(), 2u);
    EXPECT_EQ(tracers[1]->look, gun);
    EXPECT_EQ(tracers[1]->strengthCalls, 2);  // as a strenghable projectile and as a beam
    ExpectNear(tracers[1]->GetTransform().Rotation() * Vector3::Forward(), {0, 0, 1});
}

TEST_F(ShootableTest, AProjectileWeaponFiresItsCopiesWhichHitAndExplode) {
    MakeShooter([](kit::ShootableWeapon& g) {
        g.m_FireType = kit::ShootableWeapon::FireType::Projectile;
        g.m_Projectile = {"Rocket"};
        g.m_FireCount = 2;
    });
    GameObject& victim = Dummy("Victim", {0, 0, 10});
    Hold(1);
    Step(30);  // 30 m/s: a third of a second to the target
    // Two rockets, each hitting directly (40) and exploding (40 each; every explosion hits the victim once).
    EXPECT_FLOAT_EQ(HealthOf(victim), 1000 - 4 * 40);
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("Rocket"), 2u);
    EXPECT_EQ(Shots(), 1);  // one round for the shot
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShootableTest, AProjectileWeaponWithoutATemplateSaysSoOncePerPullAndTheCharacterGoesOn) {
    MakeShooter([](kit::ShootableWeapon& g) {
        g.m_FireType = kit::ShootableWeapon::FireType::Projectile;
        g.m_FireMode = Mode::FullAuto;
    });
    Hold(20);
    Hold(20);
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(ErrorsWith("[kit] 'Rifle': fires projectiles but has no projectile template; it does not fire"), 2);
    engine::InputSystem::Get().SetActionValue(kVertical, 1);
    Step(10);
    EXPECT_GT(hero.object->GetTransform().Position().z, 0.5f);
}

TEST_F(ShootableTest, ATemplateThatCannotBeMadeIsAnErrorLineNamingTheWeaponAndTheShotGoesOn) {
    struct Case {
        const char* name;
        std::function<void(kit::ShootableWeapon&)> setup;
        float victim;  // the victim's health after one shot
    };
    const std::vector<Case> cases{
        {"the raycast projectile: the second ray still decides the hit",
         [](kit::ShootableWeapon& g) { g.m_RaycastProjectile = {"Missing"}; }, 990},
        {"the projectile",
         [](kit::ShootableWeapon& g) {
             g.m_FireType = kit::ShootableWeapon::FireType::Projectile;
             g.m_Projectile = {"Missing"};
         },
         1000},
        {"the fixed projectile", [](kit::ShootableWeapon& g) { g.m_FixedProjectile = {"Missing"}; }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeShooter(c.setup);
        GameObject& victim = Dummy("Victim", {0, 0, 10});
        const std::string what = std::string(c.name).substr(0, std::string(c.name).find(':'));
        const int before = ErrorsWith("[kit] 'Rifle': " + what + " 'Missing' could not be made; left out");
        Hold(1);
        Step(20);
        EXPECT_EQ(ErrorsWith("[kit] 'Rifle': " + what + " 'Missing' could not be made; left out"), before + 1);
        EXPECT_EQ(Shots(), 1);
        EXPECT_FLOAT_EQ(HealthOf(victim), c.victim);
        Hold(1);  // and the next shot is fired the same way
        EXPECT_EQ(Shots(), 2);
        Destroy(hero.object);
        Destroy(&victim);
        Step();
    }
}

TEST_F(ShootableTest, AFixedProjectileIsHeldAtTheFirePointWhileTheTriggerIsAndThenGoesBack) {
    MakeShooter([](kit::ShootableWeapon& g) {
        g.m_FixedProjectile = {"Tracer"};
        g.m_IsLaser = true;
        g.m_Strength = 2;
        g.m_FireMode = Mode::FullAuto;
    });
    engine::InputSystem::Get().PressAction("Fire1");
    Step(25);
    GameObject* flame = gun->SpawnedProjectile();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->Parent(), &gun->GetGameObject());
    auto* beam = flame->GetComponent<Beam>();
    EXPECT_EQ(beam->look, gun);
    EXPECT_EQ(beam->strengthCalls, 2);
    EXPECT_FLOAT_EQ(beam->strength, 2);
    ExpectNear(beam->look->GetFireDirection(), {0, 0, 1});
    EXPECT_EQ(Shots(), 5);  // each use still takes a round
    engine::InputSystem::Get().ReleaseAction("Fire1");
    Step();
    EXPECT_EQ(gun->SpawnedProjectile(), nullptr);
    EXPECT_FALSE(flame->ActiveSelf());
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("Tracer"), 1u);
    Hold(1);
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("Tracer"), 1u);  // taken out again and given back
}

TEST_F(ShootableTest, TheHeatGateRefusesShotsOnlyWhileTheWeaponIsHeatableAndHeated) {
    MakeShooter([](kit::ShootableWeapon& g) { g.m_FireMode = Mode::FullAuto; });
    struct Case {
        bool heatable, heated;
        int shots;
    };
    for (const Case& c : {Case{true, true, 0}, Case{true, false, 5}, Case{false, true, 5}}) {
        gun->m_IsHeatable = c.heatable;
        gun->m_IsHeated = c.heated;
        gun->SetClipRemaining(gun->m_ClipSize);
        Hold(24);
        EXPECT_EQ(Shots(), c.shots) << c.heatable << c.heated;
    }
}

TEST_F(ShootableTest, SpreadKeepsEveryRayOfAShotWithinItsCone) {
    GameObject& wall = Box("Wall", {0, 5, 10.5f}, {60, 20, 1});  // the rays reach it before the floor
    std::vector<Vector3> points;
    kit::Listen(&wall, kit::events::OnObjectImpact,
                [&](float, Vector3 p, Vector3, GameObject*, engine::Collider*) { points.push_back(p); });
    for (float spread : {0.0f, 5.0f}) {
        SCOPED_TRACE(spread);
        points.clear();
        MakeShooter([&](kit::ShootableWeapon& g) {
            g.m_FireCount = 8;
            g.m_Spread = spread;
        });
        Hold(1);
        ASSERT_EQ(points.size(), 8u);
        float widest = 0;
        for (const Vector3& p : points) {
            const Vector3 off = p - Vector3{0, kAimHeight, 10};
            widest = std::max(widest, std::sqrt(off.x * off.x + off.y * off.y));
        }
        const float allowed = std::tan(spread * engine::Mathf::Deg2Rad) * 9.5f + 1e-3f;
        EXPECT_LE(widest, allowed);
        if (spread > 0) {
            EXPECT_GT(widest, allowed / 10);  // the rays do spread
        }
        Destroy(hero.object);
        Step();
    }
}

TEST_F(ShootableTest, TheFireDirectionIsFromTheFirePointToWhereTheLookSourceAims) {
    MakeShooter();
    auto& look = GameObject::Create("Look", hero.object).AddComponent<FixedLook>();
    look.from = {0, 2, -3};
    GameObject& aside = Dummy("Aside", {6, 0, 12});
    look.along = (Vector3{6, kAimHeight, 12} - look.from).Normalized();
    look.AttachToCharacter(hero.object);
    const Vector3 towardsAside = (Vector3{6, kAimHeight, 12} - gun->FirePoint()).Normalized();
    EXPECT_LT(Vector3::Angle(gun->GetFireDirection(), towardsAside), 3.0f);
    Hold(1);
    EXPECT_FLOAT_EQ(HealthOf(aside), 990);
}

}  // namespace
}  // namespace kittest
