// Movement over the real collision world: walking, walls, falling and landing, steps, forces, time scale.
#include <gmock/gmock.h>

#include "KitFixture.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace kittest {
namespace {

using ::testing::ElementsAre;

// Radius 0.4 plus the skin of 0.02: how close the capsule's axis comes to a wall.
constexpr float kStandOff = 0.42f;

// Two stretches: free walking, which gives the speed, then enough frames for another 6 m, so only
// the wall can explain where the walker stops.
TEST_F(KitTest, ACharacterWalksAtItsMotorSpeedAndStopsAtAWall) {
    Floor();
    Box("Wall", {3, 1.5f, 0}, {0.2f, 3, 4});
    Character c = MakeCharacter("Walker", {0, 0, 0});
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    Step(10);
    // 0.1 x 50 = 5 m/s; the first frame only reads the input.
    EXPECT_NEAR(c.object->GetTransform().Position().x, 5 * 9 * kFixed, 1e-3f);
    EXPECT_TRUE(c.locomotion->Moving());

    Step(60);
    // The wall's near face is at 3 - 0.1 = 2.9, and the axis stops 0.42 short of it, at 2.48.
    ExpectNear(c.object->GetTransform().Position(), {3 - 0.1f - kStandOff, 0, 0});
    EXPECT_FALSE(c.locomotion->Moving());
    EXPECT_TRUE(c.locomotion->Grounded());
}

TEST_F(KitTest, AWallTakenAtAnAngleIsSlidAlong) {
    Floor();
    // The wall is 40 m long, so the walker cannot get round its end in 60 frames.
    Box("Wall", {3, 1.5f, 0}, {0.2f, 3, 40});
    Character c = MakeCharacter("Walker", {0, 0, 0});
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    engine::InputSystem::Get().SetActionValue(kVertical, 1);
    Step(60);
    const Vector3 p = c.object->GetTransform().Position();
    EXPECT_NEAR(p.x, 3 - 0.1f - kStandOff, 1e-3f);
    EXPECT_GT(p.z, 4.0f);  // kept going along the wall
}

TEST_F(KitTest, AWallCornerIsCaughtByTheSideRays) {
    Floor();
    // The wall ends 0.3 m to the side of the path: the capsule's edge meets it, its axis would not.
    Box("Pillar", {3, 1.5f, 0.5f}, {0.2f, 3, 0.4f});
    Character c = MakeCharacter("Walker", {0, 0, 0});
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    Step(60);
    // The pillar covers z from 0.3 to 0.7, so a ray from the axis at z = 0 would miss it, while
    // the capsule reaches 0.4 to the side. An unhindered walk would end near x = 5.9; the test
    // asks only that the near face at 2.9 is not passed.
    EXPECT_LT(c.object->GetTransform().Position().x, 3 - 0.1f);
}

TEST_F(KitTest, ACharacterFallsAndLandsOnce) {
    Floor();
    Character c = MakeCharacter("Faller", {0, 3, 0});
    Record(*c.object);
    // A fall of 3 m takes about 0.8 s, or 40 frames. The remaining frames would show a second
    // event if the ground contact flickered.
    Step(100);
    ExpectNear(c.object->GetTransform().Position(), {0, 0, 0});
    EXPECT_TRUE(c.locomotion->Grounded());
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterGrounded true"));
    ExpectNear(c.locomotion->Velocity(), Vector3::Zero());
}

// Recording begins before the first frame, because that is when the grounded event is raised. No
// false comes before it, so the character is never announced as airborne.
TEST_F(KitTest, ACharacterPlacedOnTheGroundIsGroundedFromItsStartStep) {
    Floor();
    Character c = MakeCharacter("Stander", {0, 0, 0});
    Record(*c.object);
    Step(30);
    ExpectNear(c.object->GetTransform().Position(), {0, 0, 0});
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterGrounded true"));
    EXPECT_TRUE(c.locomotion->Grounded());
}

// The high box ends at x = 2 with its top at 0, the low floor lies at -2, and the step begins at x
// = 6. Leaving the ledge and landing give one event each; the climb gives none.
TEST_F(KitTest, ALedgeIsWalkedOffAndALowStepClimbed) {
    Box("High", {0, -0.5f, 0}, {4, 1, 4});
    Box("Low", {8, -2.5f, 0}, {12, 1, 4});
    Box("Step", {9, -1.85f, 0}, {6, 0.3f, 4});  // top at -1.7, 0.3 m above the low floor
    Character c = MakeCharacter("Walker", {0, 0, 0});
    // The first grounding happens here, before the recording, and so stays out of the list.
    Step();
    Record(*c.object);
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    Step(60);
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterGrounded false", "OnCharacterGrounded true"));
    Step(30);
    EXPECT_THAT(TakeEvents(), ::testing::IsEmpty());
    EXPECT_NEAR(c.object->GetTransform().Position().y, -1.7f, 1e-3f);
    EXPECT_GT(c.object->GetTransform().Position().x, 6.5f);
}

// A force of 10 over 2 frames adds 5 in each. Ground damping then removes 10 x 0.02 = 20 percent
// per frame, so the speed is 5 x 0.8 = 4, then (4 + 5) x 0.8 = 7.2, and it dies away from there.
TEST_F(KitTest, AForceIsSpreadOverItsFramesAndDampedOnTheGround) {
    Floor();
    Character c = MakeCharacter("Pushed", {0, 0, 0});
    Step();
    c.locomotion->AddForce({10, 0, 0}, 2);
    Step();
    EXPECT_NEAR(c.locomotion->Velocity().x, 5 * (1 - 10 * kFixed), 1e-4f);
    Step();
    EXPECT_NEAR(c.locomotion->Velocity().x, (5 * (1 - 10 * kFixed) + 5) * (1 - 10 * kFixed), 1e-4f);
    Step(60);
    EXPECT_NEAR(c.locomotion->Velocity().x, 0, 1e-3f);
    EXPECT_GT(c.object->GetTransform().Position().x, 0.5f);
}

TEST_F(KitTest, TheTimeScaleSlowsTheCharacterAndGravityFollowsItsDirection) {
    Floor();
    Character slow = MakeCharacter("Slow", {0, 0, 0});
    // Each character has its own lane along z, so none of them walks into another.
    Character normal = MakeCharacter("Normal", {0, 0, 5});
    slow.locomotion->SetTimeScale(0.05f);
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    // The first frame reads the input, so 20 frames move: 5 x 0.4 s = 2 m, and a time scale of
    // 0.05 makes that 0.1 m.
    Step(21);
    EXPECT_NEAR(normal.object->GetTransform().Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(slow.object->GetTransform().Position().x, 0.1f, 1e-3f);

    // Upward gravity lifts the character off the ground.
    Character floater = MakeCharacter("Floater", {0, 0, -5});
    Step();
    floater.locomotion->SetGravityDirection({0, 0.1f, 0});
    floater.locomotion->AddForce({0, 0.1f, 0});
    // The horizontal input is still held and moves the floater along x as well, so the checks look
    // just at its height and its ground contact.
    Step(60);
    EXPECT_GT(floater.object->GetTransform().Position().y, 0.5f);
    EXPECT_FALSE(floater.locomotion->Grounded());
}

// Jump stays active through the whole flight and ends last, after the landing has ended Fall. That
// order is part of what is checked.
TEST_F(KitTest, JumpLeavesTheGroundAndFallRunsUntilTheLanding) {
    Floor();
    Character c = MakeCharacter("Jumper", {0, 0, 0}, [](kit::CharacterLocomotion& l) {
        l.AddAbility<kit::Jump>();
        l.AddAbility<kit::Fall>();
    });
    Step();
    Record(*c.object);
    engine::InputSystem::Get().PressAction("Jump");
    Step();
    engine::InputSystem::Get().ReleaseAction("Jump");
    auto* fall = c.locomotion->GetAbility<kit::Fall>();
    float highest = 0;
    bool fell = false;
    // The flight lasts about 1.2 s and the loop 3 s, so Fall is over again by the end; its
    // activity has to be noted frame by frame.
    for (int i = 0; i < 150; ++i) {
        Step();
        highest = std::max(highest, c.object->GetTransform().Position().y);
        fell = fell || fall->IsActive();
    }
    // v = 6 m/s against 9.81: about 1.8 m up.
    EXPECT_NEAR(highest, 6 * 6 / (2 * 9.81f), 0.15f);
    EXPECT_TRUE(fell);
    EXPECT_THAT(TakeEvents(),
                ElementsAre("OnCharacterAbilityActive Jump true", "OnCharacterGrounded false",
                            "OnCharacterAbilityActive Fall true", "OnCharacterGrounded true",
                            "OnCharacterAbilityActive Fall false", "OnCharacterAbilityActive Jump false"));
}

// The input is held while the component is disabled and is still held when it is enabled again, so
// the walk resumes without a new press. A direct StartAbility is refused as well, not only one
// started by input.
TEST_F(KitTest, ADisabledLocomotionNeitherMovesNorStartsAbilities) {
    Floor();
    Character c = MakeCharacter("Still", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::Jump>(); });
    Step();
    c.locomotion->SetEnabled(false);
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    Step(10);
    ExpectNear(c.object->GetTransform().Position(), Vector3::Zero());
    EXPECT_FALSE(c.locomotion->GetAbility<kit::Jump>()->StartAbility());
    c.locomotion->SetEnabled(true);
    Step(3);
    EXPECT_GT(c.object->GetTransform().Position().x, 0.05f);
}

TEST_F(KitTest, TheCharactersOwnChildCollidersAreNotInItsWay) {
    Floor();
    Character c = MakeCharacter("Armed", {0, 0, 0});
    auto& gun = GameObject::Create("Gun", c.object);
    // The box spans x from 0.3 to 0.9 and so sticks out ahead of the capsule's radius of 0.4.
    // Counted as an obstacle, it would hold the character at its start.
    gun.GetTransform().SetLocalPosition({0.6f, 1.4f, 0});  // across the path of the head rays
    gun.AddComponent<engine::BoxCollider>().SetSize({0.6f, 0.2f, 0.2f});
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    Step(20);
    EXPECT_GT(c.object->GetTransform().Position().x, 1.0f);
}

TEST_F(KitTest, ACharacterWithABodyWalksIntoTriggersAndTheyHearIt) {
    // Keeps a name for every entry, so a repeated enter would show up as a second element.
    class Zone : public engine::Behaviour {
    public:
        void OnTriggerEnter(engine::Collider& other) override { entered.push_back(other.GetGameObject().Name()); }
        std::vector<std::string> entered;
    };
    Floor();
    auto& pickUp = GameObject::Create("PickUp");
    pickUp.GetTransform().SetPosition({2, 1, 0});
    auto& volume = pickUp.AddComponent<engine::SphereCollider>();
    // Set before the first frame; as a solid collider the sphere would stop the walker short of x
    // = 2.
    volume.SetIsTrigger(true);
    auto& zone = pickUp.AddComponent<Zone>();
    Character c = MakeCharacter(
        "Walker", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.GetGameObject().AddComponent<engine::Rigidbody>(); });
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    // 29 moving frames at 0.1 m give about 2.9 m, which takes the walker through the trigger's
    // centre at x = 2 and beyond.
    Step(30);
    EXPECT_THAT(zone.entered, ElementsAre("Walker"));
    EXPECT_GT(c.object->GetTransform().Position().x, 2.5f);  // triggers are not in the way
}

}  // namespace
}  // namespace kittest
