// The presenter's input commands, run as the app runs them: one line per frame, after the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/ui/TextPresenter.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Input;
using engine::InputSystem;
using engine::KeyCode;
using engine::TouchJoystick;
using engine::Vector2;
using ::testing::HasSubstr;

constexpr int kHorizontal = 0;
constexpr int kVertical = 2;
constexpr int kInteract = 47;

class InputCommandTest : public testsupport::EngineFixture {
protected:
    // The stick lies below Hud, so commands can reach it as Hud/Stick, while Hud itself serves as
    // an object that is no joystick.
    void SetUp() override {
        EngineFixture::SetUp();
        InputSystem& input = InputSystem::Get();
        ASSERT_TRUE(input.DefineAction(kHorizontal, "Horizontal", engine::InputActionType::Axis));
        ASSERT_TRUE(input.DefineAction(kVertical, "Vertical", engine::InputActionType::Axis));
        ASSERT_TRUE(input.DefineAction(kInteract, "Interact"));
        LoadScene("Hud", [this](engine::Scene& scene) {
            m_Stick = &engine::GameObject::Create("Stick", &scene.CreateGameObject("Hud"))
                           .AddComponent<TouchJoystick>(kHorizontal, kVertical);
        });
    }

    // Queues the line and runs frames until the presenter has run it.
    void Run(const std::string& line) {
        // The step comes first and the command runs after it, so what a command does to keys,
        // touches or actions can be read only after one more Step().
        m_Presenter.AddLine(line);
        Engine().Step(kFrame);
        m_Presenter.OnFrame();
    }

    // The streams are declared before the presenter because it is constructed with them, and
    // members are built in the order of declaration.
    std::ostringstream m_Out, m_Err;
    engine::TextPresenter m_Presenter{m_Out, m_Err};
    TouchJoystick* m_Stick = nullptr;
};

TEST_F(InputCommandTest, PressAndReleaseReachTheActionInTheFollowingFrames) {
    Run("press Interact");
    Engine().Step(kFrame);
    EXPECT_TRUE(Input::GetPlayer(0)->GetButtonDown("Interact"));
    // The action's id written as text works in place of its name.
    Run("release 47");
    Engine().Step(kFrame);
    EXPECT_TRUE(Input::GetPlayer(0)->GetButtonUp(kInteract));
    EXPECT_EQ(m_Err.str(), "");
}

TEST_F(InputCommandTest, AKeyTapIsDownInOneFrameAndUpInTheNext) {
    // Without "down" or "up" the command is a whole tap: this one line causes both the press and
    // the release in the frame after.
    Run("key Space");
    Engine().Step(kFrame);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Engine().Step(kFrame);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    Run("key Alpha1 down");
    Engine().Step(kFrame);
    // A second frame shows that a key sent with "down" stays held and does not end like a tap.
    Engine().Step(kFrame);
    EXPECT_TRUE(Input::GetKey(KeyCode::Alpha1));
    EXPECT_EQ(m_Err.str(), "");
}

TEST_F(InputCommandTest, TouchCommandsMoveAFinger) {
    Run("touch down 10 20 1");
    // The step inside this Run() takes in the touch at (10, 20) first, so the move is measured
    // from there: (15 - 10, 20 - 20) = (5, 0).
    Run("touch move 15 20 1");
    Engine().Step(kFrame);
    ASSERT_EQ(Input::TouchCount(), 1);
    // GetTouch() takes a position in the list of touches, not a finger id: finger 1 is at position
    // 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    Run("touch up 1");
    Engine().Step(kFrame);
    // A lifted finger can still be read in the frame that reports its end.
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_EQ(m_Err.str(), "");
}

TEST_F(InputCommandTest, TheStickIsMovedAndLetGoAsByAFinger) {
    std::vector<std::string> notices;
    m_Stick->OnTouchDown().AddListener([&notices] { notices.push_back("down"); });
    m_Stick->OnTouchUp().AddListener([&notices] { notices.push_back("up"); });
    // No path is given here, so the command finds the active joystick by itself.
    Run("stick 0 1");
    EXPECT_TRUE(m_Stick->IsTouched());
    Engine().Step(kFrame);
    EXPECT_FLOAT_EQ(Input::GetPlayer(0)->GetAxis("Vertical"), 1.0f);
    Run("stick Hud/Stick 0.5 0");
    // Zero on both axes lets the stick go instead of holding it at the centre. The moves before it
    // count as one touch, hence a single "down" and "up".
    Run("stick Hud/Stick 0 0");
    EXPECT_FALSE(m_Stick->IsTouched());
    EXPECT_EQ(m_Stick->RawValue(), Vector2::Zero());
    EXPECT_THAT(notices, ::testing::ElementsAre("down", "up"));
    EXPECT_EQ(m_Err.str(), "");
}

TEST_F(InputCommandTest, RefusedCommandsSayWhyAndTheScriptGoesOn) {
    // Each error repeats the refused line before the reason, so a script's author can find it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"press Ultimate", "error: press Ultimate: no action named 'Ultimate' in the input map"},
        {"release 999", "error: release 999: no action named '999' in the input map"},
        {"key Spacebar", "error: key Spacebar: no key named 'Spacebar'"},
        {"key Space up", "error: key Space up: key Space is not down"},
        {"touch up 3", "error: touch up 3: finger 3 is not down"},
        {"stick Hud 0 1", "error: stick Hud 0 1: 'Hud' is not an on-screen joystick"},
        {"stick Nowhere 0 1", "error: stick Nowhere 0 1: no active object at 'Nowhere'"},
    };
    for (const auto& [line, error] : cases) {
        SCOPED_TRACE(line);
        // Emptied for each case, so an earlier error cannot satisfy the check.
        m_Err.str("");
        Run(line);
        EXPECT_THAT(m_Err.str(), HasSubstr(error));
    }
    m_Stick->SetEnabled(false);
    m_Err.str("");
    Run("stick 0 1");
    EXPECT_THAT(m_Err.str(), HasSubstr("no on-screen joystick is active"));
    // Even after all these refusals the presenter still takes lines.
    EXPECT_FALSE(m_Presenter.Finished());
}

}  // namespace
