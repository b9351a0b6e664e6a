// Bad sizes, poses and rays: an error line or an empty answer, and the world goes on.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsFixture.hpp"

namespace physicstest {
namespace {

// Feeds NaN, infinite, zero and negative values to colliders, a rigidbody, transforms and physics
// queries, then checks what came back and what was logged. Errors() keeps growing within a test,
// so the looping tests compare its size before and after each call. Later steps or queries in the
// same scene show that bad input left the world usable. Zero scale and ray lengths of zero or less
// are the quiet cases: no hit, but no error line either.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(PhysicsTest, BadSizesAreRefusedWithAnErrorAndTheOldValueKept) {
    auto& g = Object("Thing", {0, 0, 0});
    auto& sphere = g.AddComponent<engine::SphereCollider>();
    auto& capsule = g.AddComponent<engine::CapsuleCollider>();
    auto& box = g.AddComponent<engine::BoxCollider>();
    auto& circle = g.AddComponent<engine::CircleCollider2D>();
    auto& square = g.AddComponent<engine::BoxCollider2D>();
    auto& body = g.AddComponent<engine::Rigidbody>();

    // Each case sets a bad value and answers whether the old one stayed.
    struct Case {
        const char* name;
        // Each lambda uses the comma operator: the setter runs first, then the comparison gives
        // the result. The components are shared between cases, so a bad value that got through
        // would also fail later cases on the same component.
        std::function<bool()> refused;
    };
    // One zero side or one non-finite component is enough for the whole vector to be refused.
    const Vector3 flat{1, 0, 1}, nanSize{1, 1, kNaN}, nanPoint{kNaN, 0, 0};
    const Vector2 nan2D{kNaN, 1}, inf2D{0, kInf};
    // Nothing valid is set beforehand, so the expected values are the ones the components start
    // with. The move target has no getter to compare here, so its case returns true and is settled
    // by the steps after the loop.
    const std::vector<Case> cases{
        {"zero radius", [&] { return sphere.SetRadius(0), sphere.Radius() == 0.5f; }},
        {"negative radius", [&] { return sphere.SetRadius(-1), sphere.Radius() == 0.5f; }},
        {"NaN radius", [&] { return capsule.SetRadius(kNaN), capsule.Radius() == 0.5f; }},
        {"infinite height", [&] { return capsule.SetHeight(kInf), capsule.Height() == 2.0f; }},
        {"no such axis", [&] { return capsule.SetDirection(3), capsule.Direction() == 1; }},
        {"flat box", [&] { return box.SetSize(flat), box.Size() == Vector3::One(); }},
        {"NaN box", [&] { return box.SetSize(nanSize), box.Size() == Vector3::One(); }},
        {"NaN centre", [&] { return box.SetCenter(nanPoint), box.Center() == Vector3::Zero(); }},
        {"negative circle", [&] { return circle.SetRadius(-2), circle.Radius() == 0.5f; }},
        {"NaN 2D box", [&] { return square.SetSize(nan2D), square.Size() == Vector2::One(); }},
        {"NaN offset", [&] { return square.SetOffset(inf2D), square.Offset() == Vector2::Zero(); }},
        {"NaN velocity", [&] { return body.SetVelocity(nanPoint), body.Velocity() == Vector3::Zero(); }},
        {"NaN move target", [&] { return body.MovePosition(nanPoint), true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Errors().size();
        EXPECT_TRUE(c.refused());
        // Exactly one new line per refusal. ASSERT stops the test here, because back() on an empty
        // list would be undefined.
        ASSERT_EQ(Errors().size(), before + 1);
        EXPECT_THAT(Errors().back(), ::testing::HasSubstr("Thing"));
    }
    Step(2);
    ExpectNear(body.Position(), Vector3::Zero());  // the refused move target went nowhere
}

TEST_F(PhysicsTest, ANonFinitePoseTakesTheColliderOutUntilItIsFiniteAgain) {
    auto& mover = MakeZoneAndMover().mover;
    Step();
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Zone: trigger enter Mover", "Mover: trigger enter Zone"));

    mover.GetTransform().SetPosition({kNaN, 0, 0});
    // Three steps in the bad pose must still log a single line, so the report comes once and not
    // on every step.
    Step(3);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Zone: trigger exit Mover", "Mover: trigger exit Zone"));
    auto lines = Errors();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("'Mover' has a non-finite pose") != std::string::npos; }),
              1);
    EXPECT_EQ(World().ColliderCount(), 1u);
    // Ignore leaves out the trigger zone, so any hit here could only be the mover.
    EXPECT_EQ(engine::Physics::OverlapSphere({0, 0, 0}, 0.1f, engine::Physics::AllLayers,
                                             engine::QueryTriggerInteraction::Ignore)
                  .size(),
              0u);

    // A finite pose is all it takes to return: the collider is not added again, and the pair
    // starts over with an enter.
    mover.GetTransform().SetPosition({0, 0, 0});
    Step();
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Zone: trigger enter Mover", "Mover: trigger enter Zone"));
    EXPECT_EQ(World().ColliderCount(), 2u);
}

TEST_F(PhysicsTest, AZeroScaleLeavesQuietly) {
    auto& icon = Object("Icon", {0, 0, 0});
    icon.GetTransform().SetLocalScale({0, 0, 0});
    Sphere(icon, 1);
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, -5}, Vector3::Forward()));
    icon.GetTransform().SetLocalScale({1, 1, 1});
    // No step runs in this test, so the restored scale is handed over explicitly before the next
    // ray. That ray meets the radius 1 sphere at z = -1.
    engine::Physics::SyncTransforms();
    EXPECT_TRUE(engine::Physics::Raycast({0, 0, -5}, Vector3::Forward()));
    EXPECT_THAT(Errors(), ::testing::IsEmpty());
}

TEST_F(PhysicsTest, BadRaysAndSpheresGiveAnErrorAndNoHit) {
    auto& wall = Object("Wall", {0, 0, 5});
    // The near face is at z = 4.5, well within 100 units of the origin, so a usable ray along +Z
    // would hit. An empty answer therefore means refusal, not a miss.
    Box(wall, {10, 10, 1});

    struct Ray {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        float length;
        // True if each query should log a line; a length of zero or less is merely a ray that
        // reaches nothing.
        bool error;
    };
    for (const Ray& r :
         {Ray{"zero direction", {0, 0, 0}, {0, 0, 0}, 100, true},
          Ray{"tiny direction", {0, 0, 0}, {0, 0, 1e-7f}, 100, true},
          Ray{"NaN origin", {kNaN, 0, 0}, {0, 0, 1}, 100, true},
          Ray{"infinite origin", {0, kInf, 0}, {0, 0, 1}, 100, true},
          Ray{"NaN direction", {0, 0, 0}, {0, kNaN, 1}, 100, true}, Ray{"NaN length", {0, 0, 0}, {0, 0, 1}, kNaN, true},
          Ray{"negative length", {0, 0, 0}, {0, 0, 1}, -1, false},
          Ray{"zero length", {0, 0, 0}, {0, 0, 1}, 0, false}}) {
        SCOPED_TRACE(r.name);
        const std::size_t before = Errors().size();
        engine::RaycastHit hit;
        EXPECT_FALSE(engine::Physics::Raycast(r.origin, r.direction, hit, r.length));
        EXPECT_TRUE(engine::Physics::RaycastAll(r.origin, r.direction, r.length).empty());
        // Raycast and RaycastAll each report the bad ray, hence two lines.
        EXPECT_EQ(Errors().size(), before + (r.error ? 2u : 0u));
    }
    // The centre lies inside the wall, so a valid radius would find it. Infinity is refused too,
    // rather than matching everything.
    for (float radius : {kNaN, -1.0f, kInf}) {
        const std::size_t before = Errors().size();
        EXPECT_TRUE(engine::Physics::OverlapSphere({0, 0, 5}, radius).empty());
        EXPECT_EQ(Errors().size(), before + 1);
    }
    EXPECT_TRUE(engine::Physics::OverlapSphere({kNaN, 0, 5}, 1).empty());
    // The world still answers.
    EXPECT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward()));
}

}  // namespace
}  // namespace physicstest
