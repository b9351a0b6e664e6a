// The player input: action names, look accumulation and modes, the touch look area, the controller check.
#include <gmock/gmock.h>

#include "KitFixture.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Jump.hpp"

namespace kittest {
namespace {

using ::testing::ElementsAre;

// A touch look area that answers fixed values for the default look axes.
class FakeLookArea : public engine::Behaviour, public kit::LookAxisSource {
public:
    float horizontal = 0;
    float vertical = 0;
    // The axis arrives as a hash, so the two names are hashed for the comparison. Any other axis
    // reads 0, which keeps a wrong lookup from passing as look input.
    float GetAxis(int axisHash) override {
        if (axisHash == AxisHash("Mouse X")) return horizontal;
        if (axisHash == AxisHash("Mouse Y")) return vertical;
        return 0;
    }
};

// Each test starts with one character whose look sensitivity is 2 for x and 3 for y. The two
// factors differ so that a swapped or forgotten one changes the expected numbers.
class PlayerInputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The controller test asks whether this state is active on the character, so the state has
        // to be defined first.
        kit::StateManager::Get().DefineState("ConnectedController");
        hero = MakeCharacter("Hero", {0, 0, 0});
        hero.input->SetLookSensitivity({2, 3});
    }
    Character hero;
};

TEST_F(PlayerInputTest, NamesFindActionsAsWrittenOrWithUnderscores) {
    auto& input = engine::InputSystem::Get();
    // The press comes before the frame and is never released, so after one Step the action is both
    // newly down and held. It is pressed with an underscore and asked for in both spellings.
    input.PressAction("Change_Speeds");
    input.SetActionValue(kMouseX, 0.5f);
    Step();
    EXPECT_TRUE(hero.input->GetButtonDown("Change Speeds"));
    EXPECT_TRUE(hero.input->GetButton("Change_Speeds"));
    EXPECT_FLOAT_EQ(hero.input->GetAxis("Mouse X"), 0.5f);
    // An unknown name reads released, with one error line however often it is asked.
    EXPECT_FALSE(hero.input->GetButton("Teleport"));
    EXPECT_FALSE(hero.input->GetButtonDown("Teleport"));
    // The two queries above share a single error line, and the next count shows that this line
    // also names the character.
    EXPECT_EQ(ErrorsWith("no input action \"Teleport\""), 1);
    EXPECT_EQ(ErrorsWith("'Hero'"), 1);
}

TEST_F(PlayerInputTest, LookInputAccumulatesRawAndSmoothedUntilReset) {
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kMouseX, 1);
    input.SetActionValue(kMouseY, -0.5f);
    // Three frames add up the raw input: 3 x 1 = 3 for x and 3 x -0.5 = -1.5 for y.
    Step(3);
    EXPECT_EQ(hero.input->RawLookVector(), (Vector2{3, -1.5f}));
    // Smoothing keeps half of the previous frame: 0.5, then 0.75, then 0.875 of the input.
    EXPECT_FLOAT_EQ(hero.input->SmoothedLookVector().x, 0.5f + 0.75f + 0.875f);
    // GetLookVector multiplies by the sensitivity and by default takes the smoothed sum: 2.125 x 2
    // = 4.25. Passing false takes the raw sum instead: -1.5 x 3 = -4.5.
    EXPECT_FLOAT_EQ(hero.input->GetLookVector().x, (0.5f + 0.75f + 0.875f) * 2);
    EXPECT_FLOAT_EQ(hero.input->GetLookVector(false).y, -1.5f * 3);
    hero.input->ResetLookVector();
    EXPECT_EQ(hero.input->GetLookVector(), Vector2::Zero());
}

TEST_F(PlayerInputTest, EachLookModeReadsItsOwnAccumulation) {
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kMouseX, 1);
    // Set before the frames run, so the test also shows that reading the axes does not overwrite
    // the manual vector.
    hero.input->SetLookVector({7, 8});
    Step(2);
    struct Case {
        kit::LookVectorMode mode;
        float x;
    };
    // The mode is switched with no frame in between, so each sum must have been kept during the
    // same two frames. Smoothed gives 1.25 x 2 = 2.5 and both other axis modes give 2 x 2 = 4. The
    // manual 7 comes back without the sensitivity.
    for (const Case& c :
         {Case{kit::LookVectorMode::Smoothed, (0.5f + 0.75f) * 2}, Case{kit::LookVectorMode::EngineSmoothed, 2 * 2},
          Case{kit::LookVectorMode::Raw, 2 * 2}, Case{kit::LookVectorMode::Manual, 7}}) {
        hero.input->m_LookVectorMode = c.mode;
        EXPECT_FLOAT_EQ(hero.input->GetLookVector().x, c.x) << static_cast<int>(c.mode);
    }
    // In the manual mode the look axes are not read at all.
    hero.input->ResetLookVector();
    // The mode is still Manual from the last case of the loop, so that case has to stay last. The
    // mouse axis is still 1 and would give a raw x of 2 if it were read.
    Step(2);
    EXPECT_EQ(hero.input->RawLookVector(), Vector2::Zero());
}

TEST_F(PlayerInputTest, TheTouchLookAreaFeedsTheLookWhileNoControllerIsConnected) {
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kMouseX, 1);
    // The character runs a frame before the pad exists, so the test also covers a look area that
    // appears later.
    Step();
    auto& pad = GameObject::Create("TouchPad");
    pad.SetTag("MobileTouchPad");
    auto& area = pad.AddComponent<FakeLookArea>();
    area.horizontal = 0.25f;
    area.vertical = 0.5f;
    // Drops what the mouse axis added in the first frame, leaving only touch input to be measured.
    hero.input->ResetLookVector();
    Step(2);
    EXPECT_EQ(hero.input->TouchLookArea(), &area);
    // Two frames of 0.25 and 0.5. The mouse axis is still held at 1, so an x of 0.5 shows that it
    // is not mixed in.
    EXPECT_EQ(hero.input->RawLookVector(), (Vector2{0.5f, 1}));
    // The smoothed look smooths the touch input as it does the axes: half of it, then three quarters.
    EXPECT_FLOAT_EQ(hero.input->SmoothedLookVector().y, 0.5f * 0.5f + 0.75f * 0.5f);
    EXPECT_LT(hero.input->SmoothedLookVector().y, hero.input->RawLookVector().y);

    input.SetJoystickNames({"Gamepad"});
    // A new joystick is noticed by a periodic check, not at once, and 1.1 s is long enough for one
    // to run.
    Seconds(1.1f, kFixed);
    ASSERT_TRUE(hero.input->ControllerConnected());
    // The wait above accumulated look input too, so it is cleared before counting two frames of
    // the mouse axis.
    hero.input->ResetLookVector();
    Step(2);
    EXPECT_EQ(hero.input->RawLookVector(), (Vector2{2, 0}));  // the action map's axes again
}

TEST_F(PlayerInputTest, TheControllerCheckFollowsTheJoystickListAndIgnoresFingerprintReaders) {
    std::vector<std::string> seen;
    // The state is read inside the listener, so the recorded text shows whether it had already
    // changed when the event arrived.
    engine::EventBus::Register(hero.object, kit::events::OnInputControllerConnected, [&](bool on) {
        seen.push_back(std::string("character ") + (on ? "on" : "off") +
                       (kit::StateManager::IsStateActive(hero.object, "ConnectedController") ? " state" : ""));
    });
    engine::EventBus::Register(kit::events::OnInputControllerConnectedGlobal,
                               [&](bool on) { seen.push_back(std::string("global ") + (on ? "on" : "off")); });
    auto& input = engine::InputSystem::Get();
    struct Case {
        std::vector<std::string> joysticks;
        bool connected;
    };
    // A fingerprint reader makes the whole list count as not connected, even with a gamepad beside
    // it, as the second case shows.
    for (const Case& c : {Case{{"uinput-goodix"}, false}, Case{{"Gamepad", "uinput-fpc"}, false},
                          Case{{"Gamepad"}, true}, Case{{}, false}})
        EXPECT_EQ(kit::PlayerInput::IsControllerConnected(c.joysticks), c.connected);

    input.SetJoystickNames({"uinput-goodix"});
    Seconds(2.1f, kFixed);
    EXPECT_THAT(seen, ::testing::IsEmpty());  // a fingerprint reader alone changes nothing
    input.SetJoystickNames({"Gamepad"});
    Seconds(0.5f, kFixed);
    EXPECT_THAT(seen, ::testing::IsEmpty());  // not before the next check
    // Together with the 0.5 s above this makes 1.1 s since the list changed.
    Seconds(0.6f, kFixed);
    // Order matters here: the character's event comes before the global one. The state is already
    // active at "on" and already gone at "off".
    EXPECT_THAT(seen, ElementsAre("character on state", "global on"));
    input.SetJoystickNames({});
    Seconds(1.1f, kFixed);
    EXPECT_THAT(seen, ElementsAre("character on state", "global on", "character off", "global off"));
}

TEST_F(PlayerInputTest, TheMoveAxesBecomeTheLocomotionsInputEachFrame) {
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kHorizontal, -0.5f);
    input.SetActionValue(kVertical, 1);
    Step();
    EXPECT_EQ(hero.locomotion->InputVector(), (Vector2{-0.5f, 1}));
    EXPECT_EQ(hero.locomotion->RawInputVector(), (Vector2{-0.5f, 1}));
    // The move axes keep their values, so an enabled player input would overwrite the vector set
    // next with {-0.5, 1}.
    hero.input->SetEnabled(false);
    hero.locomotion->SetInputVector({0.2f, 0});
    Step();
    EXPECT_EQ(hero.locomotion->InputVector(), (Vector2{0.2f, 0}));  // without player input, code drives it
}

// Uses the plain fixture because this character needs the Jump ability, which is added while it is
// being made.
TEST_F(KitTest, OnScreenControlsDriveTheCharacterThroughTheActionMap) {
    Floor();
    Character c = MakeCharacter("Hero", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::Jump>(); });
    auto& hud = GameObject::Create("HUD");
    auto& jumpButton = hud.AddComponent<engine::TouchButton>(kJump);
    auto& stick = hud.AddComponent<engine::TouchJoystick>();
    // The stick and the button write to the same action ids that the player input reads, so
    // nothing here touches the character directly.
    stick.SetActionIds(kHorizontal, kVertical);
    Step();
    stick.SetRawValue({0, 1});
    Step(2);
    EXPECT_EQ(c.locomotion->InputVector(), (Vector2{0, 1}));
    jumpButton.SetRawValue(1);
    Step();
    EXPECT_TRUE(c.locomotion->GetAbility<kit::Jump>()->IsActive());
    jumpButton.SetRawValue(0);
    // The stick is still pushed forward, so during these frames the character both rises from the
    // jump and moves along z.
    Step(5);
    EXPECT_GT(c.object->GetTransform().Position().y, 0.1f);
    EXPECT_GT(c.object->GetTransform().Position().z, 0.1f);
}

}  // namespace
}  // namespace kittest
