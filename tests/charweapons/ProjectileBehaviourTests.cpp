// The game's projectiles and weapon pieces on their own, in a scene of the engine's collision world: flight and
// reuse of a flying projectile, a beam's length by strength, particles by strength, an ice wall worn down.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "characters/projectiles/LaserProjectile.hpp"
#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/projectiles/ProjectileMover.hpp"
#include "characters/projectiles/ProjectileWhistle.hpp"
#include "characters/projectiles/StrenghableProjectile.hpp"
#include "characters/weapons/IceWall.hpp"
#include "characters/weapons/OriginableObject.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

// Each test builds its few objects by hand in an empty scene. Where a component needs its fields
// before it wakes, the object is kept inactive, filled in and then activated. After that the test
// either lets frames pass, so that flight, growth and destruction happen by themselves, or calls
// the method or raises the event directly and reads the result at once.
class ProjectileBehaviourTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    // A flying projectile at the origin looking along +z, not yet woken.
    zk::ProjectileMover& Shot(bool reuse) {
        GameObject& shot = GameObject::Create("Shot");
        // Left inactive for the caller, who can still set Target or OnProjectileDisabled before
        // the first step of the flight.
        shot.SetActive(false);
        shot.AddComponent<engine::Rigidbody>();
        shot.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& mover = shot.AddComponent<zk::ProjectileMover>();
        // With m_Destroy off the shot is only deactivated at the end of its flight and can be
        // activated again.
        mover.m_Destroy = !reuse;
        return mover;
    }
};

TEST_F(ProjectileBehaviourTest, AShotAtATargetKeepsTheDirectionOfItsFirstStepAndMissesATargetThatMoved) {
    GameObject& target = GameObject::Create("Target");
    target.GetTransform().SetPosition({0, 0, 100});
    zk::ProjectileMover& mover = Shot(false);
    mover.Target = &target;
    mover.GetGameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(mover.Speed(), zk::ProjectileMover::kLaunchSpeed);
    EXPECT_NEAR(mover.Direction().z, 1, 1e-5f);
    // Now far off to the side: a shot that homed would turn towards +x, while this one must stay
    // on the z axis.
    target.GetTransform().SetPosition({100, 0, 0});
    Frames(2);
    EXPECT_NEAR(mover.Direction().z, 1, 1e-5f);
    EXPECT_NEAR(mover.GetTransform().Position().x, 0, 1e-4f);
    // Shows that the shot really flew, since one standing still would also pass the check on x.
    EXPECT_GT(mover.GetTransform().Position().z, 5);
}

TEST_F(ProjectileBehaviourTest, AReusableShotStopsAtAWallIsDisabledAndFliesAgainAtItsStartSpeed) {
    GameObject& wall = GameObject::Create("Wall");
    wall.GetTransform().SetPosition({0, 0, 30});
    // Centred at z = 30 and 20 deep, so its near face is at z = 20, straight in the shot's path.
    wall.AddComponent<engine::BoxCollider>().SetSize({20, 20, 20});
    zk::ProjectileMover& mover = Shot(true);
    std::vector<GameObject*> disabled;
    // Gets one entry for each finished flight, so a size of 2 further down proves that the second
    // flight ended as well.
    mover.OnProjectileDisabled = [&](GameObject* o) { disabled.push_back(o); };
    GameObject& shot = mover.GetGameObject();
    shot.SetActive(true);
    ASSERT_TRUE(Until([&] { return !disabled.empty(); }, 120));
    EXPECT_EQ(disabled.front(), &shot);
    EXPECT_FALSE(shot.ActiveSelf());
    EXPECT_EQ(mover.Speed(), zk::ProjectileMover::kLaunchSpeed);  // restored for the next flight

    // Again from the start, flying at its speed: not frozen by the last touch.
    shot.GetTransform().SetPosition({0, 0, 0});
    shot.SetActive(true);
    Frames(2);
    EXPECT_GT(shot.GetTransform().Position().z, 1);
    ASSERT_TRUE(Until([&] { return disabled.size() == 2; }, 120));
}

TEST_F(ProjectileBehaviourTest, ABeamsLengthGrowsWithItsStrengthUpToTheLongest) {
    struct Case {
        float designed, strength, length;
    };
    // The length is the designed one times twice the strength, cut at 120: 40 at strength 1 gives
    // 80, and 40 at 100 would give 8000, so 120. A strength of zero or less leaves the factor at
    // 1, yet the cut still holds: 200 becomes 120.
    const Case cases[] = {{40, 0, 40}, {40, 1, 80}, {40, 100, 120}, {200, 0, 120}, {40, -1, 40}};
    for (const Case& c : cases) {
        // A new beam for each case, because SetStrength writes its result back into MaxLength and
        // a second call would build on the first.
        GameObject& beam = GameObject::Create("Beam");
        beam.SetActive(false);
        auto& line = beam.AddComponent<engine::LineRenderer>();
        auto& laser = beam.AddComponent<zk::LaserProjectile>();
        laser.MaxLength = c.designed;
        beam.SetActive(true);
        laser.SetStrength(c.strength);
        EXPECT_FLOAT_EQ(laser.MaxLength, c.length) << c.designed << " " << c.strength;
        // The same factor widens the line, but without an upper limit: strength 100 makes it 200
        // times as wide.
        const float f = c.strength > 0 ? 2 * c.strength : 1;
        EXPECT_FLOAT_EQ(line.StartWidth(), f * laser.m_LineWidth * 1.5f);
    }
}

TEST_F(ProjectileBehaviourTest, TwoStrengthsOfOneEachQuadrupleTheRateOverDistance) {
    GameObject& shot = GameObject::Create("RailShot");
    auto& system = shot.AddComponent<engine::ParticleSystem>();
    system.SetRateOverDistance(engine::MinMaxCurve::Constant(10));
    auto& modifier = shot.AddComponent<zk::RailGunParticleModifier>();
    auto& strength = shot.AddComponent<zk::StrenghableProjectile>();
    strength.m_ParticleModifier = &modifier;
    strength.toModify.emplace_back(&system);
    strength.SetStrength(0);  // nothing
    EXPECT_EQ(system.RateOverDistance().constantMax, 10);
    strength.SetStrength(1);
    // Strengths build on each other: each 1 doubles the rate, so 10 becomes 20 and then 40.
    strength.SetStrength(1);
    EXPECT_EQ(system.RateOverDistance().constantMax, 40);
    EXPECT_EQ(system.RateOverDistance().constantMin, 0);
}

TEST_F(ProjectileBehaviourTest, AnIceWallTakesFourProjectilesAndBreaksAtTheFifth) {
    GameObject& root = GameObject::Create("IceWall");
    root.SetActive(false);
    GameObject& body = GameObject::Create("Body", &root);
    body.GetTransform().SetLocalScale(Vector3::Zero());  // it grows from nothing
    auto& wall = root.AddComponent<zk::IceWall>();
    // The events below are raised on this child, while the IceWall component sits on the root.
    wall.m_Collider = &body;
    wall.m_WallObject = &body;
    wall.m_BuildedTime = 100;  // it stands until broken
    root.SetActive(true);
    // Long enough for the wall to grow to its full scale before the first hit.
    Seconds(2.5f);
    EXPECT_NEAR(body.GetTransform().LocalScale().x, 1, 1e-5f);
    // Turns false once the root is destroyed, so it can be tested when the wall reference can no
    // longer be used.
    const engine::Ref<GameObject> alive(root);
    for (int hit = 1; hit <= 4; ++hit) {
        engine::EventBus::Execute(&body, engine::kit::events::OnProjectileCollision.name);
        Frames(1);
        // The order counts: alive is tested first, so a wall that is already gone is not read.
        EXPECT_TRUE(alive && !wall.Broken()) << hit;
    }
    engine::EventBus::Execute(&body, engine::kit::events::OnProjectileCollision.name);
    // Read before the next frame, which destroys the wall together with its root.
    EXPECT_TRUE(wall.Broken());
    Frames(1);
    EXPECT_FALSE(alive);
}

TEST_F(ProjectileBehaviourTest, AHitAtAPointOrWithAReducerThatIsNotFiniteIsOneErrorLineAndNoEvent) {
    GameObject& victim = GameObject::Create("Victim");
    GameObject& shooter = GameObject::Create("Shooter");
    int raised = 0;
    const engine::EventToken token = engine::kit::Listen(&victim, engine::kit::events::OnHitscanImpactReduced,
                                                         [&](int, int, Vector3, bool, Vector3, float) { ++raised; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 point;
        float reducer;
    };
    // Each case spoils a single value, the point's x or y or else the reducer, and keeps the rest
    // finite, so neither check can hide behind the other.
    const Case cases[] = {{{nan, 0, 0}, 2}, {{0, inf, 0}, 2}, {{0, 0, 0}, nan}, {{0, 0, 0}, -inf}};
    for (const Case& c : cases) {
        // Counted anew for every case, so that each refused hit must add exactly one line.
        const std::size_t errors = Errors().size();
        EXPECT_FALSE(zk::RaiseOwnedReducedImpact(victim, &shooter, c.point, c.reducer));
        EXPECT_EQ(Errors().size(), errors + 1);
    }
    EXPECT_FALSE(zk::RaiseOwnedImpact(victim, &shooter, {nan, nan, nan}));
    EXPECT_EQ(raised, 0);
    // The listener holds a reference to the local counter and must not outlive this test.
    engine::EventBus::Unregister(token);
}

// A shot whistles past whoever it passes close to, but not past the one who fired it.
TEST_F(ProjectileBehaviourTest, AShotWhistlesAtThoseNearItButNotAtItsShooter) {
    GameObject& music = GameObject::Create("Music");
    music.SetTag(zk::PlayClip::kManagerTag);
    music.AddComponent<zk::GameAudioManager>();
    GameObject& shooter = GameObject::Create("Shooter");
    // The shooter stays at the origin, where the shot starts too, and so is nearer to it than
    // Near, one unit away. Distance therefore cannot explain its silence; only being the
    // originator can.
    shooter.AddComponent<engine::SphereCollider>();
    GameObject& near = GameObject::Create("Near");
    near.GetTransform().SetPosition({1, 0, 0});
    near.AddComponent<engine::SphereCollider>();
    GameObject& shot = GameObject::Create("Shot");
    shot.SetActive(false);
    zk::ProjectileMover& mover = shot.AddComponent<zk::ProjectileMover>();
    mover.SetOriginator(&shooter);
    auto& from = shot.AddComponent<zk::OriginableObject>();
    // The whistle learns who fired through this chain: whistle to OriginableObject, to the mover,
    // to the originator set above. All of it is linked before the shot is activated.
    from.m_ProjectileMover = &mover;
    auto& whistle = shot.AddComponent<zk::ProjectileWhistle>();
    whistle.m_OriginableObject = &from;
    whistle.m_WhistleClips = {{"whistle-a", 0.5f}};
    mover.preventCollision = true;
    shot.SetActive(true);
    Frames(1);
    // A whistle shows as an audio source on the character passed or on one of its children;
    // neither character had one before.
    EXPECT_NE(near.GetComponentInChildren<engine::AudioSource>(), nullptr);
    EXPECT_EQ(shooter.GetComponentInChildren<engine::AudioSource>(), nullptr);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
