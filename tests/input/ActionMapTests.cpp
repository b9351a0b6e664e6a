/*
 * Checks the actions a player reads by name or by id, and the on-screen controls that feed them.
 * Input given between frames, through InputSystem or a touch control, reaches the player's reads
 * only when the next frame begins, so the tests set a value, run a frame and then read. The
 * fixture defines the same five actions before each test, and the test makes its own scene. Bad
 * names, ids and numbers are refused with a returned error or a logged line, and the value held
 * before stays.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::InputActionType;
using engine::InputSystem;
using engine::TouchButton;
using engine::TouchInteractionState;
using engine::TouchJoystick;
using engine::Vector2;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The ids have gaps, so an id is not a position in the order of definition: Vertical is defined
// second but has id 2. The tests below also count on 12, 100, 101 and 999 being unused.
constexpr int kHorizontal = 0;
constexpr int kVertical = 2;
constexpr int kFire = 3;
constexpr int kInteract = 47;
constexpr int kSwitchCameraTarget = 55;

class ActionMapTest : public testsupport::EngineFixture {
protected:
    // DefineAction refuses an id or a name that is already taken, so these asserts would fail if a
    // former test's actions were still in the map. The actions defined without a type are the ones
    // read as buttons.
    void SetUp() override {
        EngineFixture::SetUp();
        InputSystem& input = InputSystem::Get();
        ASSERT_TRUE(input.DefineAction(kHorizontal, "Horizontal", InputActionType::Axis));
        ASSERT_TRUE(input.DefineAction(kVertical, "Vertical", InputActionType::Axis));
        ASSERT_TRUE(input.DefineAction(kFire, "Fire1"));
        ASSERT_TRUE(input.DefineAction(kInteract, "Interact"));
        ASSERT_TRUE(input.DefineAction(kSwitchCameraTarget, "Switch Camera Target"));
    }

    // Player 0 is the one the tests read; asking for player 1 gives null.
    static engine::InputPlayer& Player() { return *engine::Input::GetPlayer(0); }

    // held, down, up of one action this frame, by name and by id (which must agree).
    static std::vector<bool> Reads(const char* name, int id) {
        engine::InputPlayer& p = Player();
        EXPECT_EQ(p.GetButton(name), p.GetButton(id));
        EXPECT_EQ(p.GetButtonDown(name), p.GetButtonDown(id));
        EXPECT_EQ(p.GetButtonUp(name), p.GetButtonUp(id));
        return {p.GetButton(name), p.GetButtonDown(name), p.GetButtonUp(name)};
    }
};

TEST_F(ActionMapTest, AnActionGoesDownIsHeldAndGoesUpOverThreeFrames) {
    EmptyScene();
    InputSystem& input = InputSystem::Get();
    ASSERT_TRUE(input.PressAction("Switch Camera Target"));
    Frames(1);
    EXPECT_THAT(Reads("Switch Camera Target", kSwitchCameraTarget), ElementsAre(true, true, false));
    Frames(1);
    EXPECT_THAT(Reads("Switch Camera Target", kSwitchCameraTarget), ElementsAre(true, false, false));
    // Pressed by name and released by id: both ways must lead to the same action.
    ASSERT_TRUE(input.ReleaseAction(kSwitchCameraTarget));
    Frames(1);
    EXPECT_THAT(Reads("Switch Camera Target", kSwitchCameraTarget), ElementsAre(false, false, true));
    Frames(1);
    EXPECT_THAT(Reads("Switch Camera Target", kSwitchCameraTarget), ElementsAre(false, false, false));
    // Another action was never touched.
    EXPECT_THAT(Reads("Interact", kInteract), ElementsAre(false, false, false));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ActionMapTest, AnActionNamedByItsIdTextIsFoundToo) {
    EmptyScene();
    ASSERT_TRUE(InputSystem::Get().PressAction("47"));
    Frames(1);
    EXPECT_TRUE(Player().GetButtonDown("Interact"));
    // A held button read as an axis gives the full value 1.
    EXPECT_EQ(Player().GetAxis(kInteract), 1.0f);
}

TEST_F(ActionMapTest, UnknownActionsReadAsReleasedWithOneErrorLineEach) {
    EmptyScene();
    Frames(1);
    // Nine reads but two error lines: each unknown name or id is reported once, and 'Ultimate'
    // counts once although it is asked for both as a button and as an axis.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Player().GetButtonDown("Ultimate"));
        EXPECT_FALSE(Player().GetButton(999));
        EXPECT_EQ(Player().GetAxis("Ultimate"), 0.0f);
    }
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("no action named 'Ultimate'"));
    EXPECT_THAT(errors[1], HasSubstr("no action with id 999"));

    InputSystem& input = InputSystem::Get();
    EXPECT_THAT(input.PressAction("Ultimate").error, HasSubstr("no action named 'Ultimate'"));
    EXPECT_THAT(input.ReleaseAction(12).error, HasSubstr("no action with id 12"));
    // Here the id is taken, and the error names the action that holds it. In the next line the id
    // 100 is free but the name is not.
    EXPECT_THAT(input.DefineAction(kFire, "Fire9").error, HasSubstr("taken by 'Fire1'"));
    EXPECT_THAT(input.DefineAction(100, "Interact").error, HasSubstr("exists already"));
    EXPECT_FALSE(input.DefineAction(101, ""));
    EXPECT_EQ(engine::Input::GetPlayer(1), nullptr);
    EXPECT_THAT(input.SetActionValue(kHorizontal, std::numeric_limits<float>::quiet_NaN()).error, HasSubstr("finite"));
}

TEST_F(ActionMapTest, AnOnScreenButtonFeedsItsActionFromTheNextFrame) {
    TouchButton* button = nullptr;
    LoadScene("Hud", [&button](engine::Scene& scene) {
        // The button stands in a scene without a TouchControlManager and still feeds its action.
        button = &scene.CreateGameObject("Fire").AddComponent<TouchButton>(kFire);
    });
    // The control itself changes at once; only the action waits for the frame.
    button->SetRawValue(1);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(Player().GetButton(kFire)) << "the action changes when the next frame begins";
    Frames(1);
    EXPECT_TRUE(Player().GetButtonDown("Fire1"));
    button->SetRawValue(0);
    Frames(1);
    EXPECT_TRUE(Player().GetButtonUp("Fire1"));

    // A raw value set and cleared within one frame never reaches the action.
    button->SetRawValue(1);
    button->SetRawValue(0);
    Frames(1);
    EXPECT_FALSE(Player().GetButton(kFire));

    // Refused with a logged line, so the 0 set above stays.
    button->SetRawValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(button->RawValue(), 0.0f);
    EXPECT_TRUE(Logged("must be a finite number"));
}

TEST_F(ActionMapTest, AStrongerSourceWinsAndADisabledManagerSilencesItsControls) {
    TouchJoystick* stick = nullptr;
    engine::TouchControlManager* manager = nullptr;
    LoadScene("Hud", [&](engine::Scene& scene) {
        GameObject& canvas = scene.CreateGameObject("TouchControls");
        manager = &canvas.AddComponent<engine::TouchControlManager>();
        // The stick is a child of the manager's object, which is what lets the manager silence it.
        stick = &GameObject::Create("Stick", &canvas).AddComponent<TouchJoystick>(kHorizontal, kVertical);
    });
    // Both sources drive the horizontal axis: the stick with 0.25, the action value with -0.75.
    // The larger size wins and keeps its sign; a sum would read -0.5. The vertical axis has only
    // the stick's -0.5.
    stick->SetRawValue({0.25f, -0.5f});
    ASSERT_TRUE(InputSystem::Get().SetActionValue(kHorizontal, -0.75f));
    Frames(1);
    EXPECT_FLOAT_EQ(Player().GetAxis("Horizontal"), -0.75f);
    EXPECT_FLOAT_EQ(Player().GetAxis("Vertical"), -0.5f);

    // The stick keeps its raw value while the manager is off; only its effect on the action stops.
    manager->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(Player().GetAxis("Vertical"), 0.0f);
    manager->SetEnabled(true);
    // The manager is on again, so this zero comes from the stick's own switch.
    stick->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(Player().GetAxis("Vertical"), 0.0f);
    stick->SetEnabled(true);
    // The old -0.5 returns without a new SetRawValue, so disabling did not clear the stick.
    Frames(1);
    EXPECT_FLOAT_EQ(Player().GetAxis("Vertical"), -0.5f);
}

TEST_F(ActionMapTest, TheStickRaisesItsNotices) {
    TouchJoystick* stick = nullptr;
    LoadScene("Hud", [&stick](engine::Scene& scene) {
        stick = &scene.CreateGameObject("Stick").AddComponent<TouchJoystick>(kHorizontal, kVertical);
    });
    std::vector<std::string> notices;
    stick->OnValueChanged().AddListener(
        [&notices](Vector2 v) { notices.push_back("value " + std::to_string(v.x) + "," + std::to_string(v.y)); });
    stick->OnTouchDown().AddListener([&notices] { notices.push_back("down"); });
    stick->OnTouchUp().AddListener([&notices] { notices.push_back("up"); });
    stick->OnInteractionStateChanged().AddListener([&notices](TouchInteractionState s) {
        notices.push_back(s == TouchInteractionState::Pressed ? "pressed" : "normal");
    });

    stick->TouchDown();
    stick->TouchDown();  // down already: nothing
    EXPECT_TRUE(stick->IsTouched());
    stick->SetRawValue({0, 1});
    stick->SetRawValue({0, 1});  // unchanged: no notice
    // The length of (3, 4) is 5, so the value is scaled back to the unit circle as (3/5, 4/5) =
    // (0.6, 0.8), keeping its direction.
    stick->SetRawValue({3, 4});  // outside the circle: clamped
    EXPECT_FLOAT_EQ(stick->RawValue().x, 0.6f);
    EXPECT_FLOAT_EQ(stick->RawValue().y, 0.8f);
    // One bad component refuses the whole vector: the good 0 beside it is not taken over either.
    // Each of the two calls logs one error and raises no notice.
    stick->SetRawValue({std::numeric_limits<float>::quiet_NaN(), 0});
    stick->SetRawValue({0, std::numeric_limits<float>::infinity()});
    EXPECT_FLOAT_EQ(stick->RawValue().y, 0.8f) << "a NaN or infinite value changes nothing";
    // Letting go puts the stick back to zero, which raises a value notice ahead of "normal" and
    // "up".
    stick->TouchUp();
    EXPECT_EQ(stick->RawValue(), Vector2::Zero());
    EXPECT_EQ(stick->InteractionState(), TouchInteractionState::Normal);

    // The order is part of the check: the state changes before the touch is told, both on the way
    // down and on the way up. The six decimals come from std::to_string.
    EXPECT_THAT(notices, ElementsAre("pressed", "down", "value 0.000000,1.000000", "value 0.600000,0.800000",
                                     "value 0.000000,0.000000", "normal", "up"));
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("the stick's x value of 'Stick' must be a finite number"));
}

TEST_F(ActionMapTest, TouchRegionsReportPointersAndTouchPadsScaleTheirDrags) {
    engine::TouchRegion* region = nullptr;
    engine::TouchPadControl* pad = nullptr;
    LoadScene("Hud", [&](engine::Scene& scene) {
        region = &scene.CreateGameObject("Region").AddComponent<engine::TouchRegion>();
        pad = &scene.CreateGameObject("Pad").AddComponent<engine::TouchPadControl>(kHorizontal, kVertical);
    });
    std::vector<std::string> pointers;
    region->OnPointerDown().AddListener([&pointers](int id) { pointers.push_back("down " + std::to_string(id)); });
    region->OnPointerUp().AddListener([&pointers](int id) { pointers.push_back("up " + std::to_string(id)); });
    region->PointerDown(1);
    // A pointer that is down already raises no second notice; the repeated PointerUp(2) below is
    // ignored in the same way.
    region->PointerDown(1);
    region->PointerDown(2);
    region->PointerUp(1);
    // Pointer 1 is up but pointer 2 still holds the region.
    EXPECT_TRUE(region->IsPointerDown());
    region->PointerUp(2);
    region->PointerUp(2);
    EXPECT_FALSE(region->IsPointerDown());
    EXPECT_THAT(pointers, ElementsAre("down 1", "down 2", "up 1", "up 2"));

    pad->SetHorizontalSensitivity(0.25f);
    pad->SetVerticalSensitivity(0.5f);
    // A NaN is refused and the 0.5 set before stays.
    pad->SetVerticalSensitivity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(pad->VerticalSensitivity(), 0.5f);
    // Drags within one frame add up before they are scaled: x is (2 + 2) * 0.25 = 1 and y is (1 +
    // 1) * 0.5 = 1.
    pad->Drag({2, 1});
    pad->Drag({2, 1});
    Frames(1);
    EXPECT_FLOAT_EQ(Player().GetAxis(kHorizontal), 1.0f);
    EXPECT_FLOAT_EQ(Player().GetAxis(kVertical), 1.0f);
    Frames(1);
    EXPECT_EQ(pad->Value(), Vector2::Zero()) << "a drag counts in one frame only";
    EXPECT_FLOAT_EQ(Player().GetAxis(kHorizontal), 0.0f);
}

}  // namespace
