// Trigger and collision messages across fixed steps.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "PhysicsFixture.hpp"

namespace physicstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(PhysicsTest, TriggerEnterStayExitAcrossFixedSteps) {
    auto& zone = Object("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    Listen(zone);
    // The collider sits on a child of the body: both objects hear.
    auto& mover = Object("Mover", {-3, 0, 0});
    Body(mover, {50, 0, 0});  // one unit per fixed step
    Listen(mover);
    auto& hitbox = Object("Hitbox", {-3, 0, 0}, 0, &mover);
    Sphere(hitbox, 0.5f);
    Listen(hitbox);

    Step();  // x = -2: apart
    EXPECT_THAT(TakeEvents(), IsEmpty());
    Step();  // x = -1: overlapping
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone: trigger enter Hitbox", "Hitbox: trigger enter Zone", "Mover: trigger enter Zone"));
    Step(2);  // x = 0, 1
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone: trigger stay Hitbox", "Hitbox: trigger stay Zone", "Mover: trigger stay Zone",
                            "Zone: trigger stay Hitbox", "Hitbox: trigger stay Zone", "Mover: trigger stay Zone"));
    Step();  // x = 2: out
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone: trigger exit Hitbox", "Hitbox: trigger exit Zone", "Mover: trigger exit Zone"));
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

struct LeaveCase {
    const char* name;
    void (*leave)(engine::GameObject& mover, engine::GameObject& zone);
    std::vector<std::string> expected;
};

class LeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, EachSideHearsOneExit) {
    auto [zone, mover] = MakeZoneAndMover();
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone: trigger enter Mover", "Mover: trigger enter Zone"));

    GetParam().leave(mover, zone);
    Step(3);
    std::vector<std::string> heard = TakeEvents();
    // Drop the stays of a step that ran before a deferred destroy was carried out.
    std::erase_if(heard, [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
    EXPECT_EQ(heard, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LeaveTest,
    ::testing::Values(LeaveCase{"ColliderDisabled",
                                [](engine::GameObject& m, engine::GameObject&) {
                                    m.GetComponent<engine::SphereCollider>()->SetEnabled(false);
                                },
                                {"Zone: trigger exit Mover", "Mover: trigger exit Zone"}},
                      LeaveCase{"ColliderDestroyed",
                                [](engine::GameObject& m, engine::GameObject&) {
                                    engine::Destroy(m.GetComponent<engine::SphereCollider>());
                                },
                                {"Zone: trigger exit Mover", "Mover: trigger exit Zone"}},
                      // The leaving object is going away: only the zone hears.
                      LeaveCase{"ObjectDeactivated",
                                [](engine::GameObject& m, engine::GameObject&) { m.SetActive(false); },
                                {"Zone: trigger exit Mover"}},
                      LeaveCase{"ObjectDestroyed",
                                [](engine::GameObject& m, engine::GameObject&) { engine::Destroy(&m); },
                                {"Zone: trigger exit Mover"}},
                      LeaveCase{"MovedAway",
                                [](engine::GameObject& m, engine::GameObject&) {
                                    m.GetTransform().SetPosition({10, 0, 0});
                                },
                                {"Zone: trigger exit Mover", "Mover: trigger exit Zone"}},
                      LeaveCase{"ZoneDisabled",
                                [](engine::GameObject&, engine::GameObject& z) {
                                    z.GetComponent<engine::BoxCollider>()->SetEnabled(false);
                                },
                                {"Zone: trigger exit Mover", "Mover: trigger exit Zone"}}),
    [](const ::testing::TestParamInfo<LeaveCase>& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, DisabledColliderRaisesNothingUntilEnabled) {
    auto& sphere = *MakeZoneAndMover().mover.GetComponent<engine::SphereCollider>();
    sphere.SetEnabled(false);
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty());
    EXPECT_FALSE(engine::Physics::Raycast({0, 5, 0}, Vector3::Down(), 10, engine::Physics::AllLayers,
                                          engine::QueryTriggerInteraction::Ignore));

    sphere.SetEnabled(true);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone: trigger enter Mover", "Mover: trigger enter Zone"));
}

TEST_F(PhysicsTest, CollisionEnterCarriesContactsFromEachSide) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {10, 1, 10});
    auto& floorRecorder = Listen(floor);
    auto& ball = Object("Ball", {0, 2, 0});
    auto& body = Body(ball, {0, -25, 0});  // half a unit per fixed step
    auto& ballRecorder = Listen(ball);
    auto& shell = Object("Shell", {0, 2, 0}, 0, &ball);
    Sphere(shell, 0.5f);

    Step(2);  // y = 1.5, 1.0
    EXPECT_THAT(TakeEvents(), IsEmpty());
    Step();  // y = 0.5: resting on the floor
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor: collision enter Shell", "Ball: collision enter Floor"));

    const engine::Collision& onBall = ballRecorder.lastEnter;
    EXPECT_EQ(onBall.collider, floor.GetComponent<engine::BoxCollider>());
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onBall.gameObject, &floor);
    ASSERT_GE(onBall.ContactCount(), 1);
    ExpectNear(onBall.GetContact(0).point, {0, 0, 0}, 1e-2f);
    ExpectNear(onBall.GetContact(0).normal, Vector3::Up());
    EXPECT_NEAR(onBall.GetContact(0).separation, 0, 1e-3f);
    EXPECT_EQ(onBall.GetContact(0).thisCollider, shell.GetComponent<engine::SphereCollider>());

    // The floor sees the body's object, and the normal pointing at itself.
    const engine::Collision& onFloor = floorRecorder.lastEnter;
    EXPECT_EQ(onFloor.collider, shell.GetComponent<engine::SphereCollider>());
    EXPECT_EQ(onFloor.rigidbody, &body);
    EXPECT_EQ(onFloor.gameObject, &ball);
    EXPECT_EQ(onFloor.transform, &ball.GetTransform());
    ASSERT_GE(onFloor.ContactCount(), 1);
    ExpectNear(onFloor.GetContact(0).normal, Vector3::Down());
    EXPECT_NEAR(onFloor.GetContact(0).point.y, 0, 1e-2f);

    // Held still: no stay message, no new enter.
    body.SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty());

    body.SetConstraints(engine::RigidbodyConstraints::None);
    body.SetVelocity({0, 25, 0});
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor: collision exit Shell", "Ball: collision exit Floor"));
}

TEST_F(PhysicsTest, EveryVolumeLandsOnABoxWithAnUpwardNormal) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {100, 1, 100});
    // Each lowest point starts 1.5 above the floor and falls half a unit per step: touching at the third.
    struct Case {
        const char* name;
        float x;
        std::function<void(engine::GameObject&)> make;
    };
    const std::vector<Case> cases{
        {"Sphere", 0, [this](engine::GameObject& g) { Sphere(g, 0.5f); }},
        {"Capsule", 10, [this](engine::GameObject& g) { Capsule(g, 0.5f, 1); }},
        {"Box", 20, [this](engine::GameObject& g) { Box(g, Vector3::One()); }},
    };
    std::vector<Recorder*> recorders;
    for (const Case& c : cases) {
        auto& g = Object(c.name, {c.x, 2, 0});
        Body(g, {0, -25, 0});
        c.make(g);
        recorders.push_back(&Listen(g));
    }
    Step(2);
    EXPECT_THAT(TakeEvents(), IsEmpty());
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Sphere: collision enter Floor", "Capsule: collision enter Floor",
                                          "Box: collision enter Floor"));
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const engine::Collision& c = recorders[i]->lastEnter;
        ASSERT_GE(c.ContactCount(), 1);
        for (const engine::ContactPoint& p : c.contacts) {
            ExpectNear(p.normal, Vector3::Up());
            EXPECT_NEAR(p.point.y, 0, 1e-2f);
            EXPECT_NEAR(p.point.x, cases[i].x, 0.51f);
        }
    }
}

TEST_F(PhysicsTest, PairsNeedARigidbodyAndNeverTwoOfTheSameBody) {
    // Static scenery overlapping static scenery and a static trigger: nothing.
    auto& wall = Object("Wall", {0, 0, 0});
    Box(wall, {2, 2, 2});
    Listen(wall);
    auto& crate = Object("Crate", {0.5f, 0, 0});
    Box(crate, {2, 2, 2});
    Listen(crate);
    auto& zone = Object("Zone", {0, 0.5f, 0});
    Sphere(zone, 2, true);
    Listen(zone);
    // Two overlapping colliders of one body: nothing between them.
    auto& character = Object("Character", {20, 0, 0});
    Body(character);
    Capsule(character, 0.5f, 2);
    auto& hand = Object("Hand", {20.5f, 0.5f, 0}, 0, &character);
    Sphere(hand, 0.5f, true);
    Listen(hand);
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

TEST_F(PhysicsTest, SameInputsGiveTheSameMessagesInTheSameOrder) {
    auto run = [this]() {
        LoadScene("Arena", [](engine::Scene&) {});
        TakeEvents();  // the exits of the last run's unload
        for (int i = 0; i < 4; ++i) {
            auto& zone = Object("Zone" + std::to_string(i), {static_cast<float>(i) * 2.0f, 0, 0});
            Box(zone, {2, 2, 2}, true);
            Listen(zone);
        }
        // Two walkers crossing the zones in opposite directions, one step a zone.
        auto& east = Object("East", {-2, 0, 0});
        Body(east, {100, 0, 0});
        Sphere(east, 0.25f);
        Listen(east);
        auto& west = Object("West", {8, 0, 0});
        Body(west, {-100, 0, 0});
        Sphere(west, 0.25f);
        Listen(west);
        Step(6);
        return TakeEvents();
    };
    const std::vector<std::string> first = run();
    const std::vector<std::string> second = run();
    EXPECT_EQ(first, second);
    // Stepping from one zone into the next: the exit comes before the enter.
    auto exit0 = std::find(first.begin(), first.end(), "East: trigger exit Zone0");
    auto enter1 = std::find(first.begin(), first.end(), "East: trigger enter Zone1");
    ASSERT_NE(exit0, first.end());
    ASSERT_NE(enter1, first.end());
    EXPECT_LT(exit0, enter1);
}

// A zone that switches off whatever enters it.
class Disarmer : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override { other.SetEnabled(false); }
};

TEST_F(PhysicsTest, AHandlerDisablingAColliderLeavesEverySideBalanced) {
    MakeZoneAndMover().zone.AddComponent<Disarmer>();
    Step(2);
    // The zone heard the enter and then the exit; the mover, switched off before its turn, neither.
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone: trigger enter Mover", "Zone: trigger exit Mover"));
}

TEST_F(PhysicsTest, IgnoredPairsAndExcludedLayersMakeNoContacts) {
    auto& floor = Object("Floor", {0, -0.5f, 0}, 9);
    auto& floorBox = Box(floor, {10, 1, 10});
    auto& ball = Object("Ball", {0, 0.5f, 0});
    Body(ball);
    auto& ballSphere = Sphere(ball, 0.5f);
    Listen(ball);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Ball: collision enter Floor"));

    engine::Physics::IgnoreCollision(ballSphere, floorBox);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(floorBox, ballSphere));
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Ball: collision exit Floor"));
    engine::Physics::IgnoreCollision(ballSphere, floorBox, false);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Ball: collision enter Floor"));

    // Excluding the floor's layer ends the contact; queries still see the floor.
    ballSphere.SetExcludeLayers(1 << 9);
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Ball: collision exit Floor"));
    EXPECT_TRUE(engine::Physics::Raycast({3, 5, 0}, Vector3::Down(), 10, 1 << 9));
    ballSphere.SetExcludeLayers(0);
    floorBox.SetExcludeLayers(1);  // the ball's layer, 0, from the other side
    Step();
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

TEST_F(PhysicsTest, TwoDimensionalTriggersBetweenAFlyingIconAndItsTarget) {
    auto& target = Object("Target", {100, 50, 0});
    auto& box = target.AddComponent<engine::BoxCollider2D>();
    box.SetSize({40, 40});
    box.SetIsTrigger(true);
    Listen(target);
    auto& icon = Object("Icon", {0, 50, 0});
    auto& circle = icon.AddComponent<engine::CircleCollider2D>();
    circle.SetRadius(10);
    Listen(icon);
    // A 3D collider in the same place takes no part in the 2D pairs.
    auto& decoy = Object("Decoy", {100, 50, 0});
    Body(decoy);
    Sphere(decoy, 5);
    Step();
    EXPECT_THAT(TakeEvents(), IsEmpty());

    icon.GetTransform().SetPosition({69, 50, 0});  // 1 unit short of the box's edge
    Step();
    EXPECT_THAT(TakeEvents(), IsEmpty());
    icon.GetTransform().SetPosition({75, 50, 0});
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Target: trigger2d enter Icon", "Icon: trigger2d enter Target",
                                          "Target: trigger2d stay Icon", "Icon: trigger2d stay Target"));
    // Asked to be destroyed, the icon hears nothing more; the target hears the last stay, then the exit.
    engine::Destroy(&icon);
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Target: trigger2d stay Icon", "Target: trigger2d exit Icon"));
    EXPECT_EQ(World().Collider2DCount(), 1u);
}

TEST_F(PhysicsTest, TwoDimensionalShapesTurnWithTheirObject) {
    auto& target = Object("Target", {0, 0, 0});
    target.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, 45));
    auto& box = target.AddComponent<engine::BoxCollider2D>();
    box.SetSize({2, 2});
    box.SetIsTrigger(true);
    Listen(target);
    auto& icon = Object("Icon", {1.3f, 0, 0});  // inside the turned box's corner, outside the upright box
    icon.AddComponent<engine::CircleCollider2D>().SetRadius(0.05f);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Target: trigger2d enter Icon"));
    // Two solid 2D colliders overlapping: no trigger, no message.
    box.SetIsTrigger(false);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Target: trigger2d exit Icon"));
    Step();
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

class ThrowingReceiver : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider&) override { throw std::runtime_error("zone broke"); }
};

TEST_F(PhysicsTest, AThrowingReceiverIsLoggedAndTheOthersStillHearTheMessage) {
    auto [zone, mover] = MakeZoneAndMover();
    // After the zone's own recorder; the mover's receivers come after both in the delivery.
    zone.AddComponent<ThrowingReceiver>();
    Step();
    auto heard = TakeEvents();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Zone: trigger enter Mover"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Mover: trigger enter Zone"), heard.end());
    EXPECT_TRUE(Logged("ThrowingReceiver.OnTriggerEnter on 'Zone': zone broke"));
    Step();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Zone: trigger stay Mover", "Mover: trigger stay Zone"}));
}

}  // namespace
}  // namespace physicstest
