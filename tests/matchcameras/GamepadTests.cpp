// A game controller as the device reports it (the injected joystick names): the character's periodic check
// turns the HUD's controller icon on and the touch controls off; a fingerprint reader counts as none. Gamepad
// navigation between a screen's buttons by player 0's actions, and the desktop mode switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/EventBus.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/gamepad/GameControllers.hpp"
#include "matchcameras/KitSceneFixture.hpp"

namespace {

using engine::GameObject;
namespace kit = engine::kit;

// Sets joystick names and presses actions in the input system, then checks what the screen makes
// of them. In a match the character's check turns a change of device into a state on the character
// and an announcement on the bus, and the touch controls and the icon change their alpha to suit.
// Match() builds that scene and has to run before its members are used. The navigation tests build
// their own screen with Screen(), and the desktop mode test wires its own objects, so neither
// calls Match().
class GamepadTest : public cameratest::KitSceneTest {
protected:
    // The local character followed by the main camera, the touch controls' group and the HUD's icon.
    void Match() {
        GameObject& camera = GameObject::Create("Main Camera");
        camera.SetTag(engine::Camera::kMainCameraTag);
        auto& controller = camera.AddComponent<kit::CameraController>();
        GameObject& root = GameObject::Create("Hero");
        // Kept inactive until the template has added its parts, so that they wake together on a
        // complete character.
        root.SetActive(false);
        character = content::BuildKitCharacter(root);
        root.SetActive(true);
        controller.SetCharacter(&root);

        GameObject& controls = GameObject::Create("Controls");
        touch = &controls.AddComponent<engine::CanvasGroup>();
        controls.AddComponent<zk::MobileLayoutManager>().m_MobileControlsCanvasGroup = touch;
        GameObject& hud = GameObject::Create("Hud");
        // The monitor receives its icon before it wakes, because the HUD is activated only after
        // the assignment.
        hud.SetActive(false);
        icon = &GameObject::Create("ControllerIcon", &hud).AddComponent<engine::CanvasGroup>();
        hud.AddComponent<zk::GameControllerEnabledMonitor>().m_ControllerIconCanvasGroup = icon;
        hud.SetActive(true);
        // Registered before the start notice is sent, so that an announcement made during the
        // start would be recorded too.
        m_Announcements =
            engine::EventBus::Register("OnInputControllerConnectedGlobal", [this](bool c) { announced.push_back(c); });
        engine::EventBus::Execute("OnGameInitialized");
        Frames(1);
    }

    // The bus outlives the test: its handler must not call into a test that has gone.
    void TearDown() override {
        engine::EventBus::Unregister(m_Announcements);
        KitSceneTest::TearDown();
    }

    content::KitCharacterParts character;
    // Stays 0 in tests that do not call Match, and TearDown then passes 0 to Unregister. That
    // value must therefore not belong to a real handler.
    engine::EventToken m_Announcements = 0;
    engine::CanvasGroup* touch = nullptr;
    engine::CanvasGroup* icon = nullptr;
    // One entry for each announcement, in order. This lets a test check the number of
    // announcements as well as the last value.
    std::vector<bool> announced;
};

TEST_F(GamepadTest, AGamepadConnectedDuringTheMatchHidesTheTouchControlsWithinACheckAndShowsTheIcon) {
    Match();
    EXPECT_FLOAT_EQ(touch->Alpha(), 1);
    EXPECT_FLOAT_EQ(icon->Alpha(), 0);

    // Fingerprint readers, alone or beside a gamepad, are no controller: nothing is announced.
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"uinput-goodix"}, std::vector<std::string>{"Gamepad", "uinput-fpc"}}) {
        engine::InputSystem::Get().SetJoystickNames(names);
        // Long enough for at least two of the checks that run once a second, so unchanged controls
        // mean that the names were refused and not that no check has run yet. In the second list
        // the reader's name outweighs the gamepad beside it.
        Seconds(2.5f);
        EXPECT_FLOAT_EQ(touch->Alpha(), 1) << names.front();
        EXPECT_FLOAT_EQ(icon->Alpha(), 0) << names.front();
    }
    EXPECT_TRUE(announced.empty());

    engine::InputSystem::Get().SetJoystickNames({"Gamepad"});
    ASSERT_TRUE(Until([&] { return touch->Alpha() == 0; }, 90));  // the check runs once a second
    EXPECT_FLOAT_EQ(icon->Alpha(), 1);
    EXPECT_TRUE(kit::StateManager::IsStateActive(character.root, "ConnectedController"));
    EXPECT_EQ(announced, std::vector<bool>{true});
    // The start of the match again (a new reveal) keeps them hidden while the gamepad is there.
    engine::EventBus::Execute("OnGameInitialized");
    EXPECT_FLOAT_EQ(touch->Alpha(), 0);

    // An empty list stands for the gamepad being unplugged, and the next check has to undo both
    // changes.
    engine::InputSystem::Get().SetJoystickNames({});
    ASSERT_TRUE(Until([&] { return touch->Alpha() == 1; }, 90));
    EXPECT_FLOAT_EQ(icon->Alpha(), 0);
    // Two entries for the whole test: the repeated start notice hid nothing anew and announced
    // nothing.
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

// Buttons in a row (Left - Middle - Right) with Middle's up neighbour inactive; player 0's actions by id move
// the focus marker and press the focused button.
class NavigationTest : public GamepadTest {
protected:
    static constexpr int kLeft = 3, kRight = 4, kUp = 7, kDown = 8, kPress = 11;  // ids of the input map

    // The button and its navigation part share one object, and a click is recorded under the
    // button's name. The listener keeps the pointer and not a copy of the text, so the name has to
    // outlive the button, as the string literals passed here do.
    zk::NavigationControllerButton& Row(GameObject& screen, const char* name) {
        GameObject& object = GameObject::Create(name, &screen);
        auto& button = object.AddComponent<engine::Button>();
        button.OnClick().AddListener([this, name] { clicked.emplace_back(name); });
        auto& nav = object.AddComponent<zk::NavigationControllerButton>();
        nav.m_Selectable = &button;
        return nav;
    }
    zk::NavigationControllerHandler& Screen(bool controller) {
        if (controller) engine::InputSystem::Get().SetJoystickNames({"Gamepad"});
        Frames(1);  // the device's list is read at the start of a frame
        GameObject& root = GameObject::Create("Hero");
        root.SetActive(false);
        content::BuildKitCharacter(root);
        root.SetActive(true);
        GameObject& screen = GameObject::Create("Screen");
        // The screen wakes after the neighbours, the action ids and the button list are set, so
        // the handler starts with complete links.
        screen.SetActive(false);
        left = &Row(screen, "Left");
        middle = &Row(screen, "Middle");
        right = &Row(screen, "Right");
        hidden = &Row(screen, "Hidden");
        hidden->GetGameObject().SetActive(false);
        // Each link goes one way and is set by hand. Right leads down to Left, for example, but
        // Left has no link back up, so a move and its opposite need not cancel out.
        left->m_RightButton = middle;
        middle->m_LeftButton = left;
        middle->m_RightButton = right;
        middle->m_UpButton = hidden;
        right->m_LeftButton = middle;
        right->m_DownButton = left;
        marker = &GameObject::Create("Marker", &screen);
        auto& handler = screen.AddComponent<zk::NavigationControllerHandler>();
        handler.m_ButtonOverlay = marker;
        handler.m_LeftActionId = kLeft;
        handler.m_RightActionId = kRight;
        handler.m_UpActionId = kUp;
        handler.m_DownActionId = kDown;
        handler.m_PressActionId = kPress;
        // The first entry gets the focus at the start, so the tests begin at Middle although Left
        // comes first in the row.
        handler.m_Buttons = {middle, left, right};
        screen.SetActive(true);
        return handler;
    }
    // The actions pressed together in one frame, then released.
    void Press(const std::vector<int>& ids) {
        // All ids go down before the frame runs, so the handler sees them together. The frame
        // after the release lets the next Press count as a new one, even for the same action.
        for (int id : ids) engine::InputSystem::Get().PressAction(id);
        Frames(1);
        for (int id : ids) engine::InputSystem::Get().ReleaseAction(id);
        Frames(1);
    }

    zk::NavigationControllerButton* left = nullptr;
    zk::NavigationControllerButton* middle = nullptr;
    zk::NavigationControllerButton* right = nullptr;
    zk::NavigationControllerButton* hidden = nullptr;
    GameObject* marker = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(NavigationTest, TheFocusMovesByNeighboursAndAMissingOneEndsTheFramesMoves) {
    zk::NavigationControllerHandler& handler = Screen(true);
    ASSERT_TRUE(handler.m_ControllerConnected);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_EQ(handler.m_CurrentButton.Get(), middle);
    EXPECT_EQ(marker->GetTransform().Parent(), &middle->GetTransform());
    // The marker has become a child of the focused button, so this is its offset from that button
    // and not a place on the screen.
    EXPECT_EQ(marker->GetTransform().LocalPosition(), (engine::Vector3{-25, 25, 0}));

    struct Step {
        std::vector<int> pressed;
        // Points to the fixture's pointer, such as &middle, so a table row can name a button by
        // its member.
        zk::NavigationControllerButton** focused;
        const char* why;
    };
    // Each row starts from the focus the row before it left, so their order matters. From Right,
    // left leads to Middle, where down has no neighbour. Had down been served first, the focus
    // would have gone to Left and stayed there. At Left, the failed left move ends the frame, or
    // right would have led to Middle. The doubled right moves one step to Middle and not on to
    // Right.
    const Step steps[] = {
        {{kUp}, &middle, "an inactive neighbour counts as none"},
        {{kRight}, &right, "right"},
        {{kLeft, kDown}, &middle, "left, then down from the new focus (Middle has none)"},
        {{kLeft}, &left, "left"},
        {{kLeft, kRight}, &left, "no left neighbour: right is ignored in that frame"},
        {{kRight, kRight}, &middle, "one move per action and frame"},
    };
    for (const Step& step : steps) {
        Press(step.pressed);
        EXPECT_EQ(handler.m_CurrentButton.Get(), *step.focused) << step.why;
        EXPECT_EQ(marker->GetTransform().Parent(), &(*step.focused)->GetTransform()) << step.why;
    }
    // The last row left the focus on Middle, so one press gives one click on that button.
    Press({kPress});
    EXPECT_EQ(clicked, std::vector<std::string>{"Middle"});
}

TEST_F(NavigationTest, WithoutAControllerTheMarkerIsHiddenAndNothingMoves) {
    zk::NavigationControllerHandler& handler = Screen(false);
    EXPECT_FALSE(marker->ActiveSelf());
    Press({kRight});
    Press({kPress});
    // The first button is still taken as the current one without a controller. Only the marker is
    // hidden, and moves and presses have no effect.
    EXPECT_EQ(handler.m_CurrentButton.Get(), middle);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(GamepadTest, DesktopModeHidesTheTouchCanvasAndItsManagerAndIsStored) {
    GameObject& canvas = GameObject::Create("MobileCanvas");
    auto& manager = canvas.AddComponent<engine::TouchControlManager>();
    GameObject& keyboard = GameObject::Create("KeyboardPart");
    // Starts in the opposite state to the touch canvas, as it should be while desktop mode is off.
    keyboard.SetActive(false);
    GameObject& settings = GameObject::Create("Settings");
    // Inactive until the service has its toggle and its three targets, so that it wakes fully
    // wired.
    settings.SetActive(false);
    auto& toggle = settings.AddComponent<engine::Toggle>();
    auto& service = settings.AddComponent<zk::DesktopModeService>();
    service.m_Toggle = &toggle;
    service.m_MobileCanvas = &canvas;
    service.m_TouchController = &manager;
    service.m_ControlMapper = &keyboard;
    settings.SetActive(true);

    // The checks follow without a frame in between, so the change of the toggle has to reach the
    // service and its targets within this call.
    toggle.SetIsOn(true);
    EXPECT_FALSE(canvas.ActiveSelf());
    EXPECT_FALSE(manager.Enabled());
    EXPECT_TRUE(keyboard.ActiveSelf());
    EXPECT_EQ(engine::Preferences::GetInt(zk::DesktopModeService::kDesktopModeKey), 1);
    // Turning the mode off has to reverse all three switches and store 0, so each is checked again
    // in the other direction.
    toggle.SetIsOn(false);
    EXPECT_TRUE(canvas.ActiveSelf());
    EXPECT_TRUE(manager.Enabled());
    EXPECT_FALSE(keyboard.ActiveSelf());
    EXPECT_EQ(engine::Preferences::GetInt(zk::DesktopModeService::kDesktopModeKey), 0);
}

}  // namespace
