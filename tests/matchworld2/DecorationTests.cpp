// Decoration movers and the follow cameras and keyboard controls, stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Mesh.hpp"
#include "match/world/deco/Decorations.hpp"
#include "match/world/deco/SceneControls.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

// Runs small scene components for a counted number of frames and compares the positions, scales or
// values they leave with numbers worked out by hand. Each test builds its own objects in the empty
// scene that SetUp leaves, sets the public fields of the component under test, then advances time
// with Frames, Seconds or Until. Objects whose component must find its fields filled in when it is
// enabled stay inactive until then. Keys go through the engine's input system, so a press costs
// frames as well.
class DecorationTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    static GameObject& Object(const std::string& name, Vector3 at = {}) {
        GameObject& g = GameObject::Create(name);
        g.GetTransform().SetPosition(at);
        return g;
    }
    // Takes two frames, one with the key down and one after its release. Without the second, the
    // next call would look like a key still held and not like a new press.
    void PressSpace() {
        engine::InputSystem::Get().KeyDown(engine::KeyCode::Space);
        Frames(1);
        engine::InputSystem::Get().KeyUp(engine::KeyCode::Space);
        Frames(1);
    }
};

// Where a mover stands after one second, stepped at a frame rate.
struct MoverCase {
    const char* name;
    // Adds the mover to an object that is already active, so its fields are set after AddComponent
    // but before the first frame.
    std::function<void(GameObject&)> add;
    // Also the number of frames run, since each case covers one second; it must be a whole number
    // because the test casts it to int.
    float fps;
    Vector3 after;
};

// The airplane moves 2 a frame whatever the frame lasts, so one second gives 60 at 30 frames and
// 120 at 60. Movement goes by time and ends at {3, 0, 1} at both rates.
TEST_F(DecorationTest, PerFrameMoversCoverTheSameStepEachFrameAndTimedOnesTheSameDistanceEachSecond) {
    const MoverCase cases[] = {
        {"airplane at 30", [](GameObject& g) { g.AddComponent<zk::AirplaneMove>().distance = 2; }, 30, {0, 0, 60}},
        {"airplane at 60", [](GameObject& g) { g.AddComponent<zk::AirplaneMove>().distance = 2; }, 60, {0, 0, 120}},
        {"movement at 30",
         [](GameObject& g) {
             g.AddComponent<zk::Movement>().movementVector = {3, 0, 1};
         },
         30,
         {3, 0, 1}},
        {"movement at 60",
         [](GameObject& g) {
             g.AddComponent<zk::Movement>().movementVector = {3, 0, 1};
         },
         60,
         {3, 0, 1}},
        {"move up, turned on its side",
         [](GameObject& g) {
             // With this turn a mover that used the world's up would end at y 2 and fail; one that
             // uses its own ends at x 2.
             g.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, -90));  // own up = world +x
             g.AddComponent<zk::MoveUp>().speed = 2;
         },
         50,
         {2, 0, 0}},
    };
    for (const MoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& g = Object(c.name);
        c.add(g);
        const int frames = static_cast<int>(c.fps);
        Frames(frames, 1.0f / c.fps);
        const Vector3 p = g.GetTransform().Position();
        EXPECT_NEAR(p.x, c.after.x, 1e-2f);
        EXPECT_NEAR(p.y, c.after.y, 1e-2f);
        EXPECT_NEAR(p.z, c.after.z, 1e-2f);
        // Takes the mover away so that the next case is stepped without it.
        engine::Destroy(&g);
    }
}

// The scale starts at 1 and grows by 1 a second: 2 after one second, and the maximum of 3 before
// the 2.1 s are over.
TEST_F(DecorationTest, ScaleOnTimeGrowsToItsMaximumInAboutTwoSecondsAndStaysThere) {
    GameObject& g = Object("Grower");
    auto& grow = g.AddComponent<zk::ScaleOnTime>();
    grow.maxScale = 3;
    grow.multiplier = 1;
    Seconds(1.0f, 0.02f);
    EXPECT_NEAR(g.GetTransform().LocalScale().x, 2, 0.05f);
    Seconds(1.1f, 0.02f);
    const float reached = g.GetTransform().LocalScale().x;
    EXPECT_NEAR(reached, 3, 0.05f);
    Seconds(1.0f, 0.02f);
    // Compared with the value reached and not with 3: steps of 0.02 need not land exactly on the
    // maximum, but once growth has stopped the scale must not change at all.
    EXPECT_FLOAT_EQ(g.GetTransform().LocalScale().x, reached);
    EXPECT_FLOAT_EQ(g.GetTransform().LocalScale().z, reached);
}

TEST_F(DecorationTest, TheSpaceshipShootsLeftThenRightThenLeft) {
    Engine().GetTemplates().Register("Shot", [](GameObject&) {});
    GameObject& ship = Object("Ship");
    // Both originals are children of the ship too, so the child count starts at 2 and each shot is
    // seen as one more child at the end.
    GameObject* left = Engine().GetTemplates().Instantiate("Shot", &ship);
    GameObject* right = Engine().GetTemplates().Instantiate("Shot", &ship);
    left->SetName("Left");
    right->SetName("Right");
    auto& spawner = ship.AddComponent<zk::SpaceshipSpawner>();
    spawner.leftProjectile = left;
    spawner.rightProjectile = right;
    spawner.spawnRate = 0.5f;
    std::string order;
    for (int shot = 0; shot < 3; ++shot) {
        const std::size_t before = ship.GetTransform().ChildCount();
        ASSERT_TRUE(Until([&] { return ship.GetTransform().ChildCount() > before; }));
        // The newest child carries the name of the projectile it was copied from, which tells the
        // side that fired.
        order += ship.GetTransform().GetChild(ship.GetTransform().ChildCount() - 1)->GetGameObject().Name() + " ";
    }
    EXPECT_EQ(order, "Left Right Left ");
}

TEST_F(DecorationTest, CombineMeshesSwitchesTheChildrenOffAndShowsTheirMeshOnTheParent) {
    GameObject& parent = Object("Rocks");
    // Kept inactive until all three rocks have their meshes, so that the combiner finds them when
    // the parent is switched on.
    parent.SetActive(false);
    for (int i = 0; i < 3; ++i) {
        GameObject& rock = GameObject::Create("Rock" + std::to_string(i), &parent);
        rock.GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
        engine::MeshPtr mesh = engine::Mesh::Create("Rock");
        mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        rock.AddComponent<engine::MeshFilter>().SetSharedMesh(mesh);
    }
    parent.AddComponent<zk::CombineMeshes>();
    parent.SetActive(true);
    Frames(1);
    EXPECT_TRUE(parent.ActiveSelf());
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(parent.GetTransform().GetChild(i)->GetGameObject().ActiveSelf());
    // The test gives the parent no MeshFilter of its own; the one found here came with the
    // combiner.
    const auto* filter = parent.GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->SharedMesh());
    // Three rocks of three vertices each make 9, so none is dropped or merged.
    EXPECT_EQ(filter->SharedMesh()->Vertices().size(), 9u);
}

// One period is 4 s: 1 at 1 s, -1 at 3 s, and 0 again at 4 s.
TEST_F(DecorationTest, TheFoamValueSweepsUpDownAndBackEveryPeriod) {
    GameObject& water = Object("Water");
    auto& foam = water.AddComponent<zk::FoamController>();
    Seconds(1.0f, 0.01f);
    EXPECT_NEAR(foam.mappedValue, 1, 0.01f);
    Seconds(2.0f, 0.01f);
    EXPECT_NEAR(foam.mappedValue, -1, 0.01f);
    Seconds(1.0f, 0.01f);
    // Back at the start of the period: 0, climbing.
    const float before = foam.mappedValue;
    EXPECT_NEAR(before, 0, 0.06f);
    // The value also passes 0 halfway through the period, on its way down; one more frame tells
    // the two crossings apart.
    Frames(1, 0.01f);
    EXPECT_GT(foam.mappedValue, before);
}

// From 350 to 10 is 20 degrees through zero. Blending the plain numbers would swing the camera
// back through 180, so the yaw is checked on every frame and not only at the end.
TEST_F(DecorationTest, TheSmoothFollowTurnsTheShortWayThroughZero) {
    GameObject& target = Object("Target");
    target.GetTransform().SetEulerAngles({0, 350, 0});
    GameObject& camera = Object("Camera");
    // Where the follow holds it behind a target turned to 350.
    camera.GetTransform().SetPosition(engine::Quaternion::Euler(0, 350, 0) * Vector3::Forward() * -10 +
                                      Vector3{0, 5, 0});
    auto& follow = camera.AddComponent<zk::SmoothCameraFollow>();
    follow.target = &target.GetTransform();
    Frames(30);
    target.GetTransform().SetEulerAngles({0, 10, 0});
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const float yaw = camera.GetTransform().EulerAngles().y;
        // The allowed band is the short arc with one degree to spare at either end.
        EXPECT_TRUE(yaw >= 349.0f || yaw <= 11.0f) << "frame " << i << " yaw " << yaw;
    }
    EXPECT_NEAR(camera.GetTransform().EulerAngles().y, 10, 1.0f);
}

// The first press takes the distance from 3 to 2; the next two must leave it there. The test sets
// no minimum, so 2 is the component's own.
TEST_F(DecorationTest, TheZoomingFollowerStopsAtItsMinimumDistance) {
    GameObject& target = Object("Target");
    GameObject& camera = Object("Camera", {0, 0, -3});
    auto& follower = camera.AddComponent<zk::CamFollower>();
    follower.target = &target.GetTransform();
    follower.distance = 3;
    Frames(1);
    PressSpace();
    EXPECT_FLOAT_EQ(follower.distance, 2);
    PressSpace();
    PressSpace();
    EXPECT_FLOAT_EQ(follower.distance, 2);
}

// The door stands at x 1 and the move distance is 2, so the first move, which starts without a
// call, ends at 3 and the return at 1.
TEST_F(DecorationTest, AMoveObjectIgnoresCallsWhileMovingAndReturnsToWhereItStoodAfterBeingEnabled) {
    GameObject& door = Object("Door", {1, 0, 0});
    GameObject& mover = Object("Mover");
    mover.SetActive(false);
    auto& move = mover.AddComponent<zk::MoveObject>();
    move.objectToMove = &door.GetTransform();
    move.moveSpeed = 10;
    move.moveDistance = 2;
    mover.SetActive(true);
    ASSERT_TRUE(Until([&] { return move.isMoving; }));
    const Vector3 target = move.targetPosition;
    // Both calls come while the door is moving, so neither may replace the target.
    move.MoveLeft();
    move.MoveToOrigin();
    EXPECT_FLOAT_EQ(move.targetPosition.x, target.x);
    ASSERT_TRUE(Until([&] { return !move.isMoving; }));
    EXPECT_NEAR(door.GetTransform().Position().x, 3, 0.01f);
    move.MoveToOrigin();
    ASSERT_TRUE(Until([&] { return !move.isMoving; }));
    EXPECT_NEAR(door.GetTransform().Position().x, 1, 0.01f);
}

TEST_F(DecorationTest, TheSkyboxBlendEndsAtExactlyOne) {
    auto sky = std::make_shared<engine::Material>();
    GameObject& g = Object("Sky");
    auto& blend = g.AddComponent<zk::SkyboxBlendAnimation>();
    blend.skyboxMaterial = sky;
    Frames(1);
    EXPECT_FLOAT_EQ(sky->GetFloat("_BlendFactor"), 0);
    // Space starts the blend. The two frames of the press have passed before the wait below first
    // looks at isAnimating.
    PressSpace();
    ASSERT_TRUE(Until([&] { return !blend.isAnimating; }));
    // The last step has to write 1 itself; stopping at the last blend value below it would fail
    // here. The material and the component's own field must agree.
    EXPECT_FLOAT_EQ(sky->GetFloat("_BlendFactor"), 1);
    EXPECT_FLOAT_EQ(blend.currentBlendFactor, 1);
}

}  // namespace
