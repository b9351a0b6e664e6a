/*
 * Checks how injected key, touch and controller events turn into what the static Input functions
 * report, one frame at a time. Except in the key name test, a test opens an empty scene, injects
 * events through In(), calls Frames to let them take effect, then reads Input. A key or touch
 * injection is checked at once and answers with success or an error text, but its effect waits for
 * the next frame. A press and release made between two frames are spread over successive frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Input;
using engine::InputSystem;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using ::testing::HasSubstr;

class InputTest : public testsupport::EngineFixture {
protected:
    InputSystem& In() { return InputSystem::Get(); }

    // Answers for one key in one frame. A press reads {true, true, false}, a held key {true,
    // false, false}, and the frame of the release {false, false, true}. The field order matters,
    // since values are given by position.
    struct ButtonFrame {
        bool held, down, up;
    };
    static ButtonFrame KeyFrame(KeyCode key) {
        return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)};
    }
};

TEST_F(InputTest, AKeyIsDownForOneFrameHeldThenUpForOneFrame) {
    EmptyScene();
    ASSERT_TRUE(In().KeyDown(KeyCode::Space));
    // Injected between frames: nothing changes until the next frame begins.
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    struct Step {
        const char* inject;
        ButtonFrame expected;
    };
    const std::vector<Step> frames = {
        {"", {true, true, false}},     // went down
        {"", {true, false, false}},    // held
        {"up", {false, false, true}},  // went up
        {"", {false, false, false}},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // The release goes in before Frames, so it shows in this row's frame. Comparing the bare
        // char pointers would compare addresses.
        if (std::string(frames[i].inject) == "up") {
            ASSERT_TRUE(In().KeyUp(KeyCode::Space));
        }
        Frames(1);
        const ButtonFrame got = KeyFrame(KeyCode::Space);
        EXPECT_EQ(got.held, frames[i].expected.held);
        EXPECT_EQ(got.down, frames[i].expected.down);
        EXPECT_EQ(got.up, frames[i].expected.up);
    }
    EXPECT_FALSE(Input::GetKey(KeyCode::Alpha1));
}

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesAreBothSeen) {
    EmptyScene();
    ASSERT_TRUE(In().KeyDown(KeyCode::Mouse0));
    // Accepted though no frame has shown the press yet: the check looks at what was injected last,
    // not at what Input reports.
    ASSERT_TRUE(In().KeyUp(KeyCode::Mouse0));
    // This frame shows the press alone and the release waits for the next. Applied together, they
    // would leave a quick click with no frame in which the button is held.
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, KeyInjectionsThatChangeNothingAreRefused) {
    EmptyScene();
    EXPECT_THAT(In().KeyUp(KeyCode::A).error, HasSubstr("key A is not down"));
    ASSERT_TRUE(In().KeyDown(KeyCode::A));
    EXPECT_THAT(In().KeyDown(KeyCode::A).error, HasSubstr("key A is down already"));
    EXPECT_FALSE(In().KeyDown(KeyCode::None));
}

TEST_F(InputTest, KeyNamesAreTheEngineNames) {
    for (auto [name, key] : std::vector<std::pair<const char*, KeyCode>>{{"Space", KeyCode::Space},
                                                                         {"Alpha1", KeyCode::Alpha1},
                                                                         {"LeftArrow", KeyCode::LeftArrow},
                                                                         {"Mouse0", KeyCode::Mouse0},
                                                                         {"F12", KeyCode::F12},
                                                                         {"Z", KeyCode::Z}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::KeyCodeFromName(name), key);
        EXPECT_STREQ(engine::KeyCodeName(key), name);
    }
    // Round trip over the values 0 to kKeyCodeCount - 1. It needs a different name for each value,
    // since two keys sharing a name could not both come back from the lookup.
    for (int i = 0; i < engine::kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(engine::KeyCodeFromName(engine::KeyCodeName(key)), key) << engine::KeyCodeName(key);
    }
    EXPECT_FALSE(engine::KeyCodeFromName("space"));
    EXPECT_FALSE(engine::KeyCodeFromName("Alpha10"));
}

TEST_F(InputTest, ArrowsAndLettersDriveTheTwoAxes) {
    EmptyScene();
    ASSERT_TRUE(In().KeyDown(KeyCode::RightArrow));
    ASSERT_TRUE(In().KeyDown(KeyCode::S));
    Frames(1);
    // Right counts +1 and S counts -1. A held key keeps driving its axis until it is released, so
    // RightArrow still counts in the second frame below, where 1 - 1 gives 0.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    ASSERT_TRUE(In().KeyDown(KeyCode::A));  // both directions: they cancel
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    // An unknown axis reads as 0 and logs an error. The same name read twice logs once, so code
    // that polls it does not flood the log.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << "one line per unknown axis";
    EXPECT_THAT(errors[0], HasSubstr("no input axis named 'Mouse X'"));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    EmptyScene();
    ASSERT_TRUE(In().TouchDown(0, {100, 200}));
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 200}));

    // Two moves before a frame count as one, from the last position.
    ASSERT_TRUE(In().TouchMove(0, {105, 200}));
    ASSERT_TRUE(In().TouchMove(0, {110, 190}));
    ASSERT_TRUE(In().TouchDown(3, {500, 500}));
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from where the last frame left the finger: (110,190) - (100,200) = (10,-10). The
    // stop at (105,200) is not visible.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, -10}));
    // GetTouch takes a position in the list of touches, not a finger number: finger 3 is at index
    // 1 here, and moves to index 0 once finger 0 is gone.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    ASSERT_TRUE(In().TouchUp(0));
    ASSERT_TRUE(In().TouchMove(3, {500, 500}));  // no movement: stationary
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    // A lifted finger stays in the list for one more frame, at its last position, so that its end
    // can be seen.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{110, 190}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2::Zero());

    ASSERT_TRUE(In().TouchCancel(3));
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    EmptyScene();
    ASSERT_TRUE(In().TouchDown(0, {1, 1}));
    ASSERT_TRUE(In().TouchUp(0));
    ASSERT_TRUE(In().TouchDown(0, {2, 2}));  // and down again
    // Three queued events take three frames: down, up, down. The fourth has nothing left to apply,
    // so the finger that is still down reads Stationary.
    std::vector<TouchPhase> seen;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        ASSERT_EQ(Input::TouchCount(), 1) << "frame " << i;
        seen.push_back(Input::GetTouch(0).phase);
    }
    EXPECT_THAT(
        seen, ::testing::ElementsAre(TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Stationary));
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{2, 2}));
}

TEST_F(InputTest, BadTouchesAreRefusedAndAReadOutOfRangeThrows) {
    EmptyScene();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THAT(In().TouchUp(0).error, HasSubstr("finger 0 is not down"));
    EXPECT_THAT(In().TouchMove(2, {1, 1}).error, HasSubstr("finger 2 is not down"));
    EXPECT_THAT(In().TouchDown(-1, {1, 1}).error, HasSubstr("0 or more"));
    EXPECT_THAT(In().TouchDown(0, {nan, 1}).error, HasSubstr("finite"));
    // Succeeds after the refused NaN touch, which shows that a refused TouchDown does not leave
    // the finger down.
    ASSERT_TRUE(In().TouchDown(0, {1, 1}));
    EXPECT_THAT(In().TouchDown(0, {1, 1}).error, HasSubstr("finger 0 is down already"));
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_THROW((void)Input::GetTouch(1), std::out_of_range);
    EXPECT_THROW((void)Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, ControllerNamesChangeAtTheNextFrame) {
    EmptyScene();
    In().SetJoystickNames({"Xbox Controller", "uinput-fpc"});
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    Frames(1);
    EXPECT_THAT(Input::GetJoystickNames(), ::testing::ElementsAre("Xbox Controller", "uinput-fpc"));
}

}  // namespace
