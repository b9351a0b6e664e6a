// Trajectory objects, destructible projectiles, explosions, melee blows and throwables on one client: flight
// under gravity, stopping and bouncing, the self-damage rule and the destruction delay, one hit per object and
// none through a wall, the hit box of a blow, and the triggers of a throw. Hits land on objects without a
// network view, so they get the kit's own damage.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "KitFixture.hpp"
#include "WeaponTestSupport.hpp"
#include "engine/Scene.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/DestructibleProjectile.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/MeleeWeapon.hpp"
#include "engine/kit/weapons/ThrowableItem.hpp"
#include "engine/kit/weapons/TrajectoryObject.hpp"
#include "engine/media/Animator.hpp"

namespace kittest {
namespace {

using namespace weapontest;

class ProjectileTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Floor();
        auto& templates = Engine().GetTemplates();
        templates.Register("Grenade", [](GameObject& root) {
            auto& grenade = root.AddComponent<kit::DestructibleProjectile>();
            grenade.m_DamageAmount = 30;
            grenade.m_Explosion = {"Blast"};
        });
        templates.Register("Blast", [](GameObject& root) { root.AddComponent<kit::Explosion>().m_Radius = 3; });
    }

    kit::DestructibleProjectile& Launch(Vector3 from, Vector3 velocity, GameObject* originator) {
        GameObject* copy = kit::ObjectPool::Instantiate("Grenade", from, {});
        EXPECT_NE(copy, nullptr);
        auto& grenade = *copy->GetComponent<kit::DestructibleProjectile>();
        grenade.Initialize(velocity, originator);
        return grenade;
    }
    int Blasts() {
        int n = 0;
        for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
            if (root->GetComponent<kit::Explosion>()) ++n;
        return n;
    }
};

TEST_F(ProjectileTest, ATrajectoryObjectFallsUnderGravityAndStopsOrBouncesWhereItHits) {
    auto throwIt = [&](kit::TrajectoryObject::CollisionMode mode, Vector3 velocity) -> kit::TrajectoryObject& {
        auto& stone = GameObject::Create("Stone").AddComponent<kit::TrajectoryObject>();
        stone.GetTransform().SetPosition({0, 2, 0});
        stone.m_CollisionMode = mode;
        stone.Initialize(velocity, nullptr);
        return stone;
    };
    kit::TrajectoryObject& dropped = throwIt(kit::TrajectoryObject::CollisionMode::Collide, {0, 0, 0});
    Step(25);
    // Half a second of fall, velocity first: 9.81 x 0.02^2 x (1 + ... + 25).
    EXPECT_NEAR(dropped.GetTransform().Position().y, 2 - 9.81f * 0.0004f * 325, 1e-3f);
    Step(25);
    EXPECT_FALSE(dropped.InFlight());
    EXPECT_NEAR(dropped.GetTransform().Position().y, dropped.m_Radius, 1e-3f);  // stopped short of the floor

    Box("Wall", {3, 1, 0}, {0.2f, 2, 2});
    kit::TrajectoryObject& stopped = throwIt(kit::TrajectoryObject::CollisionMode::Collide, {10, 0, 0});
    kit::TrajectoryObject& bounced = throwIt(kit::TrajectoryObject::CollisionMode::Reflect, {10, 0, 0});
    Step(20);
    EXPECT_FALSE(stopped.InFlight());
    // m_Radius short of the wall along its path (which slants down a little).
    EXPECT_NEAR(stopped.GetTransform().Position().x, 2.9f - stopped.m_Radius, 5e-3f);
    EXPECT_TRUE(bounced.InFlight());
    EXPECT_LT(bounced.Velocity().x, 0);  // back off the wall, slower
    EXPECT_GT(bounced.Velocity().x, -10 * bounced.m_Bounciness - 1e-3f);
    Step(300);
    EXPECT_FALSE(bounced.InFlight());  // came to rest on the floor
    EXPECT_LT(bounced.GetTransform().Position().x, 2.9f);
}

TEST_F(ProjectileTest, ADestructibleProjectileHitsDamagesAndExplodesAfterItsDelayButSparesItsThrower) {
    struct Case {
        const char* name;
        bool selfDamage;
        float thrower;  // the thrower's health afterwards
    };
    const std::vector<Case> cases{
        {"on its thrower, no self damage: only the explosion hurts", false, 970},
        {"with self damage: the hit and the explosion", true, 940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& thrower = Dummy("Thrower", {0, 0, 0});
        int collisions = 0;
        kit::Listen(&thrower, kit::events::OnProjectileCollision, [&] { ++collisions; });
        kit::DestructibleProjectile& grenade = Launch({0, 3, 0}, {0, -5, 0}, &thrower);
        grenade.m_SelfDamage = c.selfDamage;
        grenade.m_DestructionDelay = 0.5f;
        Step(15);  // 0.3 s: it has landed on the thrower's head
        EXPECT_EQ(collisions, 1);
        EXPECT_FALSE(grenade.InFlight());
        EXPECT_EQ(Blasts(), 0);
        Step(30);  // the explosion, half a second after the hit
        EXPECT_EQ(Blasts(), 1);
        EXPECT_FLOAT_EQ(HealthOf(thrower), c.thrower);
        EXPECT_FALSE(grenade.GetGameObject().ActiveSelf());  // back in the pool
        Destroy(&thrower);
        for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
            if (root->GetComponent<kit::Explosion>()) Destroy(root);
        Step();
    }

    // A projectile that never hits is destroyed when its lifespan ends, and explodes there.
    kit::DestructibleProjectile& lost = Launch({0, 5, 0}, {0, 20, 0}, nullptr);
    lost.m_GravityMagnitude = 0;
    lost.m_Lifespan = 0.5f;
    lost.Initialize({0, 20, 0}, nullptr);
    Step(30);
    EXPECT_FALSE(lost.GetGameObject().ActiveSelf());
    EXPECT_EQ(Blasts(), 1);
}

// A shot launched from just behind its shooter (a fire point that the aim sends through the capsule) passes
// the shooter and lands on the one it was aimed at; once clear, a shot meets its shooter (the case above).
TEST_F(ProjectileTest, AProjectileLaunchedThroughItsShooterPassesItAndHitsTheTarget) {
    GameObject& shooter = Dummy("Shooter", {0, 0, 0});
    GameObject& target = Dummy("Target", {0, 0, 5});
    int shooterHit = 0;
    int targetHit = 0;
    kit::Listen(&shooter, kit::events::OnProjectileCollision, [&] { ++shooterHit; });
    kit::Listen(&target, kit::events::OnProjectileCollision, [&] { ++targetHit; });
    kit::DestructibleProjectile& rocket = Launch({0, 1, -0.6f}, {0, 0, 20}, &shooter);
    rocket.m_GravityMagnitude = 0;
    Step(30);
    EXPECT_EQ(shooterHit, 0);
    EXPECT_EQ(targetHit, 1);
    EXPECT_FALSE(rocket.InFlight());
}

TEST_F(ProjectileTest, AnExplosionOrAThrownObjectThatCannotBeMadeIsAnErrorLineNamingItsMaker) {
    kit::DestructibleProjectile& dud = Launch({0, 1, 0}, {0, -5, 0}, nullptr);
    dud.m_Explosion = {"Missing"};
    Step(20);
    EXPECT_EQ(ErrorsWith("[kit] 'Grenade': the explosion 'Missing' could not be made; left out"), 1);
    EXPECT_FALSE(dud.GetGameObject().ActiveSelf());  // back in the pool all the same
    EXPECT_EQ(Blasts(), 0);

    kit::ThrowableItem* throwable = nullptr;
    KitHero hero = MakeKitHero("Thrower", {0, 0, 0}, [&](content::KitCharacterParts& parts) {
        throwable = &content::AddKitItem<kit::ThrowableItem>(parts, "Knife", Definition(5, "Knife"));
        throwable->m_ThrownObject = {"Missing"};
    });
    hero.inventory->PickupItem(throwable->m_ItemDefinition, 1, -1, true, true);
    engine::InputSystem::Get().PressAction("Fire1");
    Step();
    engine::InputSystem::Get().ReleaseAction("Fire1");
    Step(10);
    EXPECT_EQ(ErrorsWith("[kit] 'Knife': the thrown object 'Missing' could not be made; left out"), 1);
    EXPECT_EQ(throwable->LastThrown(), nullptr);
    engine::InputSystem::Get().SetActionValue(kVertical, 1);
    Step(10);
    EXPECT_GT(hero.object->GetTransform().Position().z, 0.5f);  // the character goes on
}

TEST_F(ProjectileTest, AnExplosionHitsEachObjectOnceAndNothingBehindAWall) {
    GameObject& twice = Dummy("Two colliders", {2, 0, 0});
    auto& head = GameObject::Create("Head", &twice);
    head.GetTransform().SetLocalPosition({0, 1.9f, 0});
    head.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    GameObject& hidden = Dummy("Behind the wall", {-2.5f, 0, 0});
    Box("Wall", {-1.2f, 1.5f, 0}, {0.2f, 3, 3});
    std::vector<std::string> impacts;
    std::vector<Vector3> pushes;
    for (GameObject* g : {&twice, &hidden})
        kit::Listen(g, kit::events::OnObjectImpact,
                    [&, name = g->Name()](float, Vector3, Vector3 push, GameObject*, engine::Collider*) {
                        impacts.push_back(name);
                        pushes.push_back(push);
                    });
    auto& blast = GameObject::Create("Blast").AddComponent<kit::Explosion>();
    blast.GetTransform().SetPosition({0, 1, 0});
    blast.m_Radius = 4;
    GameObject& attacker = GameObject::Create("Attacker");
    blast.Explode(25, 3, 1, &attacker);
    EXPECT_EQ(blast.Attacker(), &attacker);
    EXPECT_FLOAT_EQ(HealthOf(twice), 975);
    EXPECT_FLOAT_EQ(HealthOf(hidden), 1000);
    EXPECT_EQ(impacts, (std::vector<std::string>{"Two colliders"}));
    ExpectNear(pushes[0], {3, 0, 0});  // away from the centre

    // Without the line-of-sight test the wall shields nothing.
    blast.m_LineOfSight = false;
    blast.Explode(25, 3, 1, &attacker);
    EXPECT_FLOAT_EQ(HealthOf(twice), 950);
    EXPECT_FLOAT_EQ(HealthOf(hidden), 975);
    // A damage of 0 hurts nobody.
    blast.Explode(0, 0, 0, &attacker);
    EXPECT_FLOAT_EQ(HealthOf(twice), 950);
}

TEST_F(ProjectileTest, AMeleeBlowHitsEachDamageTargetInItsHitBoxOncePastTheAttackersOwnColliders) {
    kit::MeleeWeapon* knife = nullptr;
    KitHero hero = MakeKitHero("Fighter", {0, 0, 0}, [&](content::KitCharacterParts& parts) {
        knife = &content::AddKitItem<kit::MeleeWeapon>(parts, "Knife", Definition(4, "Knife"));
        knife->m_DamageAmount = 15;
    });
    hero.inventory->PickupItem(knife->m_ItemDefinition, 1, -1, true, true);
    GameObject& foe = Dummy("Foe", {0, 0, 1.2f});
    auto& arm = GameObject::Create("Arm", &foe);
    arm.GetTransform().SetLocalPosition({0.3f, 1, 0});
    arm.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    GameObject& away = Dummy("Away", {0, 0, 5});
    Vector3 push;
    kit::Listen(&foe, kit::events::OnObjectImpact, [&](float, Vector3, Vector3 p, GameObject* who, engine::Collider*) {
        push = p;
        EXPECT_EQ(who, hero.object);
    });
    engine::InputSystem::Get().PressAction("Fire1");
    Step();
    engine::InputSystem::Get().ReleaseAction("Fire1");
    Step();
    EXPECT_FLOAT_EQ(HealthOf(foe), 985);
    EXPECT_FLOAT_EQ(HealthOf(away), 1000);
    EXPECT_FLOAT_EQ(hero.parts.health->Value(), 100);  // the fighter's own capsule is in the hit box too
    ExpectNear(push.Normalized(), {0, 0, 1});
    EXPECT_EQ(knife->UseDirection(), (Vector3{0, 0, 1}));
}

TEST_F(ProjectileTest, AThrowableThrowsAtItsUseEventAndIsBackOnlyAfterItsReequipEvent) {
    kit::ThrowableItem* grenade = nullptr;
    GameObject* held = nullptr;
    auto charges = Definition(6, "Charges");
    KitHero hero = MakeKitHero("Thrower", {0, 0, 0}, [&](content::KitCharacterParts& parts) {
        grenade = &content::AddKitItem<kit::ThrowableItem>(parts, "Grenade", Definition(5, "Grenade"));
        grenade->GetGameObject().GetTransform().SetLocalPosition({0, kAimHeight, 0.5f});
        grenade->m_ThrownObject = {"Grenade"};
        grenade->m_Velocity = 8;
        grenade->m_UseEvent.m_Duration = 0.2f;
        grenade->m_UseCompleteEvent.m_Duration = 0.2f;
        grenade->m_ReequipEvent.m_WaitForAnimationEvent = true;
        grenade->m_ConsumableItemDefinition = charges;
        held = &GameObject::Create("In hand", &grenade->GetGameObject());
        grenade->m_ThrowableObject = held;
    });
    hero.inventory->PickupItem(grenade->m_ItemDefinition, 1, -1, true, true);
    hero.inventory->PickupItem(charges, 2);
    auto tap = [&] {
        engine::InputSystem::Get().PressAction("Fire1");
        Step();
        engine::InputSystem::Get().ReleaseAction("Fire1");
    };

    tap();
    Step(8);
    EXPECT_EQ(grenade->LastThrown(), nullptr);  // the use event is 0.2 s away
    Step(3);
    GameObject* thrown = grenade->LastThrown();
    ASSERT_NE(thrown, nullptr);
    EXPECT_TRUE(thrown->GetComponent<kit::DestructibleProjectile>()->InFlight());
    EXPECT_EQ(thrown->GetComponent<kit::DestructibleProjectile>()->Originator(), hero.object);
    ExpectNear(thrown->GetComponent<kit::DestructibleProjectile>()->Velocity().Normalized(), {0, 0, 1}, 0.05f);
    EXPECT_FALSE(held->ActiveSelf());
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*charges), 1);
    Step(60);
    EXPECT_FALSE(hero.UseAbility().IsActive());
    EXPECT_TRUE(grenade->WaitingForReequip());
    tap();  // refused while it is not back in the hand
    Step(20);
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*charges), 1);

    hero.parts.animator->FireAnimationEvent("OnAnimatorItemReequip");
    Step();
    EXPECT_TRUE(held->ActiveSelf());
    tap();
    Step(30);
    EXPECT_EQ(hero.inventory->GetItemIdentifierAmount(*charges), 0);
    hero.parts.animator->FireAnimationEvent("OnAnimatorItemReequip");
    Step();
    GameObject* last = grenade->LastThrown();
    tap();  // nothing left to throw
    Step(30);
    EXPECT_EQ(grenade->LastThrown(), last);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace kittest
