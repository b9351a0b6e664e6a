// Raycasts, sphere overlaps, bounds and closest points against real Bullet.
#include <gmock/gmock.h>

#include <array>

#include "PhysicsFixture.hpp"

namespace physicstest {
namespace {

using engine::QueryTriggerInteraction;
using engine::Physics::AllLayers;

// These are layer indices, not masks. The queries take masks, so each use shifts a bit: 1 << 8
// selects layer 8.
constexpr int kProtection = 25;
constexpr int kCharacters = 8;

TEST_F(PhysicsTest, RaycastIsBlockedByALayerInTheMaskAndPassesOneOutsideIt) {
    auto& wall = Object("Wall", {0, 1, 0}, kProtection);
    // The wall is 0.2 thick around z = 0, so its near face lies at z = -0.1, which is 9.9 from a
    // ray starting at z = -10.
    Box(wall, {4, 4, 0.2f});
    // A character: the body on the root, the capsule on a child.
    auto& character = Object("Character", {0, 0, 5}, kCharacters);
    auto& body = Body(character);
    auto& hull = Object("Hull", {0, 1, 5}, kCharacters, &character);
    auto& capsule = Capsule(hull, 0.5f, 2);

    engine::RaycastHit hit;
    ASSERT_TRUE(
        engine::Physics::Raycast({0, 1, -10}, Vector3::Forward(), hit, 100, (1 << kProtection) | (1 << kCharacters)));
    EXPECT_EQ(hit.collider, wall.GetComponent<engine::BoxCollider>());
    EXPECT_NEAR(hit.distance, 9.9f, 1e-3f);
    ExpectNear(hit.point, {0, 1, -0.1f});
    ExpectNear(hit.normal, Vector3::Back());
    EXPECT_EQ(hit.transform, &wall.GetTransform());
    EXPECT_EQ(hit.rigidbody, nullptr);

    // The wall's layer is now out of the mask, so the ray passes through it to the capsule. That
    // one has radius 0.5 around z = 5, so its surface is at z = 4.5 and the distance is 14.5. The
    // later try with a length of 14 therefore ends half a unit short.
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, -10}, Vector3::Forward(), hit, 100, 1 << kCharacters));
    EXPECT_EQ(hit.collider, &capsule);
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
    ExpectNear(hit.point, {0, 1, 4.5f});
    // The hit's transform is the rigidbody's.
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.transform, &character.GetTransform());

    // Too short, or aimed past everything.
    EXPECT_FALSE(engine::Physics::Raycast({0, 1, -10}, Vector3::Forward(), 14, 1 << kCharacters));
    // Both objects lie ahead of the start point, so the reversed ray meets nothing even with the
    // default length and mask.
    EXPECT_FALSE(engine::Physics::Raycast({0, 1, -10}, Vector3::Back()));
}

TEST_F(PhysicsTest, RaycastAllGivesEveryHitNearestFirst) {
    // Made out of order; two at the same distance.
    for (float z : {9.0f, 3.0f, 6.0f}) Box(Object("At" + std::to_string(static_cast<int>(z)), {0, 0, z}), {1, 1, 1});
    auto& twin = Object("Twin6", {0, 0, 6});
    Box(twin, {1, 1, 1});

    // The direction has length 2 on purpose. The distances expected below are still world units,
    // 2.5 for the face of the cube at z = 3 and not 1.25, so the query has to normalise the
    // direction.
    std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll({0, 0, 0}, {0, 0, 2});
    std::vector<std::string> names;
    std::vector<float> distances;
    for (const auto& h : hits) {
        names.push_back(h.collider->GetGameObject().Name());
        distances.push_back(h.distance);
    }
    EXPECT_THAT(names, ::testing::ElementsAre("At3", "At6", "Twin6", "At9"));
    EXPECT_THAT(distances,
                ::testing::Pointwise(::testing::FloatNear(1e-3f), std::vector<float>{2.5f, 5.5f, 5.5f, 8.5f}));

    // A length of 6 reaches the faces at 2.5, 5.5 and 5.5 but not the one at 8.5, which leaves
    // three hits.
    EXPECT_EQ(engine::Physics::RaycastAll({0, 0, 0}, Vector3::Forward(), 6).size(), 3u);
    engine::RaycastHit nearest;
    // Starting at z = 4 leaves the cube at z = 3 behind. At6 and Twin6 then both lie 1.5 away, and
    // the one created first must win.
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 4}, Vector3::Forward(), nearest));
    EXPECT_EQ(nearest.collider->GetGameObject().Name(), "At6");  // the earlier of two equal hits
}

TEST_F(PhysicsTest, UnlimitedRaysReachFarAndRaysFromInsideMissTheirCollider) {
    auto& far = Object("Far", {0, 0, 5000});
    Box(far, {2, 2, 2});
    auto& shooter = Object("Shooter", {0, 0, 0});
    Capsule(shooter, 0.5f, 2);

    engine::RaycastHit hit;
    // The ray starts inside the shooter's own capsule, which must not count as a hit. The near
    // face of Far is at 5000 - 1 = 4999. Floats of that size are about 0.0005 apart, so the
    // tolerance is wider here than in the other tests.
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Far");
    EXPECT_NEAR(hit.distance, 4999.0f, 0.05f);
    // Far is out of reach at 1000, so a hit here could come only from the shooter's capsule.
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), 1000));
}

TEST_F(PhysicsTest, QueriesHitTriggersAsAskedOrAsTheGlobalSettingSays) {
    auto& zone = Object("Zone", {0, 0, 3});
    // The trigger's surface is at z = 2 and the wall's face at z = 5, so the nearest hit is the
    // zone whenever triggers count and the wall whenever they do not.
    Sphere(zone, 1, true);
    auto& wall = Object("Wall", {0, 0, 6});
    Box(wall, {2, 2, 2});

    auto nearestName = [](QueryTriggerInteraction triggers) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit, 100, AllLayers, triggers))
            return std::string();
        return hit.collider->GetGameObject().Name();
    };
    EXPECT_EQ(nearestName(QueryTriggerInteraction::UseGlobal), "Zone");
    EXPECT_EQ(nearestName(QueryTriggerInteraction::Ignore), "Wall");
    // This changes what UseGlobal means. A query that asks for Collide explicitly still finds the
    // trigger, as the checks below show.
    engine::Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(nearestName(QueryTriggerInteraction::UseGlobal), "Wall");
    EXPECT_EQ(nearestName(QueryTriggerInteraction::Collide), "Zone");
    // The query sphere lies wholly inside the zone, so only the trigger setting decides between 0
    // and 1. With no setting given, the overlap follows the global one.
    EXPECT_EQ(engine::Physics::OverlapSphere({0, 0, 3}, 0.5f).size(), 0u);
    EXPECT_EQ(engine::Physics::OverlapSphere({0, 0, 3}, 0.5f, AllLayers, QueryTriggerInteraction::Collide).size(), 1u);
}

TEST_F(PhysicsTest, QueriesPlaceCollidersAtTheFirstQueryOfEachFrame) {
    auto& crate = Object("Crate", {0, 0, 5});
    Box(crate, {1, 1, 1});
    // As the first query of the frame, this one places the crate at z = 5. Later queries in the
    // same frame work on that placement, whatever the transform says by then.
    EXPECT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), 10));

    crate.GetTransform().SetPosition({0, 0, 50});
    EXPECT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), 10)) << "the same frame still sees it here";
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), 10));

    crate.GetTransform().SetPosition({0, 0, 5});
    // The new frame takes the place of an explicit SyncTransforms: its first query places the
    // crate afresh at z = 5.
    Frames(1);
    EXPECT_TRUE(engine::Physics::Raycast({0, 0, 0}, Vector3::Forward(), 10));
}

TEST_F(PhysicsTest, OverlapSphereFindsNearestFirstAndAtMostTheBuffer) {
    // Surfaces at 1, 2, 3 and 4 units from the centre; one on another layer.
    auto& a = Object("A", {0, 0, 1.5f});
    Sphere(a, 0.5f);
    auto& c = Object("C", {0, 0, -3.5f});
    Box(c, {1, 1, 1});
    // B is nearer than C but made after it, so a result in creation order would read A, C, B, D
    // and fail the check below.
    auto& b = Object("B", {2.5f, 0, 0});
    Capsule(b, 0.5f, 4);
    auto& d = Object("D", {0, 4.5f, 0}, 3);
    Sphere(d, 0.5f);
    auto& outside = Object("Outside", {0, 0, 20});
    Sphere(outside, 1);

    auto names = [](const std::vector<engine::Collider*>& found) {
        std::vector<std::string> out;
        out.reserve(found.size());
        for (auto* collider : found) out.push_back(collider->GetGameObject().Name());
        return out;
    };
    EXPECT_THAT(names(engine::Physics::OverlapSphere({0, 0, 0}, 5)), ::testing::ElementsAre("A", "B", "C", "D"));
    // The inverted mask keeps each layer but 3, which removes D and nothing else.
    EXPECT_THAT(names(engine::Physics::OverlapSphere({0, 0, 0}, 5, ~(1 << 3))), ::testing::ElementsAre("A", "B", "C"));
    // A's surface is at 1 and B's at 2, so a radius of 1.5 reaches A alone.
    EXPECT_THAT(names(engine::Physics::OverlapSphere({0, 0, 0}, 1.5f)), ::testing::ElementsAre("A"));

    std::array<engine::Collider*, 2> buffer{};
    // Four colliders lie in range but the buffer holds two. The return value is the number
    // written, and what is kept are the nearest two.
    EXPECT_EQ(engine::Physics::OverlapSphereNonAlloc({0, 0, 0}, 5, buffer), 2);
    EXPECT_THAT(names({buffer.begin(), buffer.end()}), ::testing::ElementsAre("A", "B"));
    EXPECT_EQ(engine::Physics::OverlapSphereNonAlloc({0, 50, 0}, 5, buffer), 0);
    // A centre inside a collider finds it at distance 0.
    EXPECT_THAT(names(engine::Physics::OverlapSphere({0, 0, 20}, 0)), ::testing::ElementsAre("Outside"));
}

TEST_F(PhysicsTest, BoundsAndClosestPointsFollowTheTransform) {
    // A 2 x 2 x 4 box turned 90 degrees about y: its long side lies along x.
    auto& boxObject = Object("Box", {10, 0, 0});
    // The turn swaps the x and z half sizes, so (1, 1, 2) becomes (2, 1, 1) in the world. The box
    // then spans x from 8 to 12, which gives the 12 and the 8 in the closest points below.
    boxObject.GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto& box = Box(boxObject, {2, 2, 4});
    ExpectNear(box.GetBounds().center, {10, 0, 0});
    ExpectNear(box.GetBounds().extents, {2, 1, 1});
    ExpectNear(box.ClosestPoint({20, 0, 0}), {12, 0, 0});
    ExpectNear(box.ClosestPoint({10.5f, 0.5f, 0}), {10.5f, 0.5f, 0});  // inside: the point itself
    ExpectNear(box.GetBounds().ClosestPoint({0, 5, 0}), {8, 1, 0});

    // A capsule along x with an offset centre, under a parent scaled 2.
    auto& parent = Object("Parent", {0, 0, 0});
    // The scale doubles all that the children's colliders state in local units: radius 0.5 becomes
    // 1, height 3 becomes 6 and the centre offset of 1 becomes 2. The positions passed to Object
    // are world ones and stay as given.
    parent.GetTransform().SetLocalScale({2, 2, 2});
    auto& capsuleObject = Object("Capsule", {0, 10, 0}, 0, &parent);
    auto& capsule = Capsule(capsuleObject, 0.5f, 3);
    // Direction 0 is the x axis, so half of the total length, 3, shows up in the x extent.
    capsule.SetDirection(0);
    capsule.SetCenter({0, 0, 1});
    // World: centre (0, 10, 2), radius 1, total length 6.
    ExpectNear(capsule.GetBounds().center, {0, 10, 2});
    ExpectNear(capsule.GetBounds().extents, {3, 1, 1});
    ExpectNear(capsule.ClosestPoint({10, 10, 2}), {3, 10, 2});
    ExpectNear(capsule.ClosestPoint({0, 20, 2}), {0, 11, 2});

    auto& sphereObject = Object("Sphere", {0, 0, 0}, 0, &parent);
    auto& sphere = Sphere(sphereObject, 1);
    // The local radius of 1 is doubled by the parent, so the surface lies 2 from the centre.
    ExpectNear(sphere.ClosestPoint({0, 0, -10}), {0, 0, -2});
    EXPECT_EQ(sphere.AttachedRigidbody(), nullptr);
    // The body is added to the parent after the child's collider exists, and the collider must
    // then report it: the attachment is found up the hierarchy and is not fixed at creation.
    auto& body = Body(parent);
    EXPECT_EQ(sphere.AttachedRigidbody(), &body);

    // The world sees the same placement.
    engine::RaycastHit hit;
    // The capsule is centred at z = 2 with radius 1, so the ray from z = -10 meets it at z = 1
    // after 11 units. The sphere under the same parent reaches only y = 2 and stays clear of the
    // ray.
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, -10}, Vector3::Forward(), hit));
    EXPECT_EQ(hit.collider, &capsule);
    EXPECT_NEAR(hit.distance, 11, 1e-3f);
}

TEST_F(PhysicsTest, RigidbodiesMoveByVelocityWithinTheirConstraints) {
    struct Case {
        engine::RigidbodyConstraints constraints;
        Vector3 expected;
    };
    const Vector3 start{1, 2, 3};
    const Vector3 velocity{1, -2, 4};
    // Ten steps of 0.02 s at (1, -2, 4) add (0.2, -0.4, 0.8) to the start, giving (1.2, 1.6, 3.8).
    // Each frozen axis keeps its start value, and freezing rotation alone leaves the movement as
    // it was.
    for (const Case& c :
         {Case{engine::RigidbodyConstraints::None, {1.2f, 1.6f, 3.8f}},
          Case{engine::RigidbodyConstraints::FreezePositionY, {1.2f, 2, 3.8f}},
          Case{engine::RigidbodyConstraints::FreezePositionX | engine::RigidbodyConstraints::FreezePositionZ,
               {1, 1.6f, 3}},
          Case{engine::RigidbodyConstraints::FreezeRotation, {1.2f, 1.6f, 3.8f}},
          Case{engine::RigidbodyConstraints::FreezeAll, start}}) {
        SCOPED_TRACE(static_cast<int>(c.constraints));
        auto& g = Object("Body", start);
        auto& body = Body(g, velocity);
        body.SetConstraints(c.constraints);
        Step(10);  // 0.2 s of fixed steps
        ExpectNear(g.GetTransform().Position(), c.expected);
        engine::Destroy(&g);
        // A frame of zero length lets the destruction go through without advancing the simulation,
        // so the bodies of earlier cases do not pile up.
        Frames(1, 0);
    }
}

TEST_F(PhysicsTest, MovePositionLandsAtTheNextFixedStepAndBodiesCarryTheirColliders) {
    auto& zone = Object("Zone", {5, 0, 0});
    Box(zone, {1, 1, 1}, true);
    Listen(zone);
    auto& character = Object("Character", {0, 0, 0});
    // At 100 units a second one step would add 2 to x, so a velocity applied on top of
    // MovePosition would show as 7 in place of 5.
    auto& body = Body(character, {100, 0, 0});
    // The foot hangs 1 below the body. With the body at (5, 1, 0) it sits at the zone's centre,
    // and the message names Foot because the collider is on the child.
    auto& foot = Object("Foot", {0, -1, 0}, 0, &character);
    Sphere(foot, 0.25f);

    body.MovePosition({5, 1, 0});
    EXPECT_EQ(body.Position(), Vector3::Zero()) << "nothing moves before the fixed step";
    Step();
    ExpectNear(body.Position(), {5, 1, 0});  // there, and the velocity did not add to it
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Zone: trigger enter Foot"));

    body.SetVelocity({});
    body.SetConstraints(engine::RigidbodyConstraints::FreezePositionY);
    // The frozen y drops the 9, so the body goes to (6, 1, 0) and the foot to (6, 0, 0). The
    // foot's sphere begins at x = 5.75, beyond the zone's edge at 5.5, hence the exit.
    body.MovePosition({6, 9, 0});
    Step();
    ExpectNear(body.Position(), {6, 1, 0});
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("Zone: trigger exit Foot"));

    // A disabled body stays put, and its colliders are static: no contact with the static zone.
    body.SetEnabled(false);
    // Were the body still simulated, two steps at -50 would carry it 2 units along x. SetPosition
    // puts the foot back inside the zone, so the empty event list shows that an overlap alone
    // raises no message here.
    body.SetVelocity({-50, 0, 0});
    body.SetPosition({5, 1, 0});
    Step(2);
    ExpectNear(body.Position(), {5, 1, 0});
    EXPECT_THAT(TakeEvents(), ::testing::IsEmpty());
    EXPECT_EQ(World().RigidbodyCount(), 0u);
}

}  // namespace
}  // namespace physicstest
