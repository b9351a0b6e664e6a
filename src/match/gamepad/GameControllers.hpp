#pragma once
// What follows from a game controller being connected (the player input's periodic check decides it and
// raises "OnInputControllerConnected" on the character and "OnInputControllerConnectedGlobal"):
// - GameControllerEnabledMonitor: the controller icon of the HUD, shown (alpha 1) while the character the
//   camera follows has a controller;
// - MobileLayoutManager: the on-screen touch controls, hidden (alpha 0) while a controller is connected;
// - NavigationControllerHandler: moves a focus marker between a screen's buttons with player 0's actions and
//   presses the focused one, only while a controller is connected.
// And the small platform switches: DesktopModeService ("desktop_mode", the touch canvas and its manager),
// DisableOnMobile, MobileInputStateHandler (kit state "Mobile"), UnlockCursor.
// Main thread only.
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "framework/Controller.hpp"

namespace engine {
class CanvasGroup;
class Selectable;
class Toggle;
class InputPlayer;
class TouchControlManager;
namespace kit {
class PlayerInput;
}
}  // namespace engine

namespace zk {

class GameControllerEnabledMonitor final : public engine::kit::CharacterMonitor {
public:
    engine::Ref<engine::CanvasGroup> m_ControllerIconCanvasGroup;

    // Moves the controller listening to the new character and shows its state at once.
    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    void OnDestroy() override;

private:
    void Apply(bool connected);

    engine::Ref<engine::GameObject> m_Listened;
    engine::EventToken m_Token = 0;
};

class MobileLayoutManager final : public engine::Behaviour {
public:
    engine::Ref<engine::CanvasGroup> m_MobileControlsCanvasGroup;
    bool m_HasController = false;

protected:
    // Creation: listens to the global controller event and to "OnGameInitialized".
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void Show();

    std::vector<engine::EventToken> m_Tokens;
};

class NavigationControllerButton final : public engine::Behaviour {
public:
    engine::Ref<engine::Selectable> m_Selectable;
    engine::Ref<NavigationControllerButton> m_RightButton;
    engine::Ref<NavigationControllerButton> m_LeftButton;
    engine::Ref<NavigationControllerButton> m_UpButton;
    engine::Ref<NavigationControllerButton> m_DownButton;
};

class NavigationControllerHandler final : public engine::Behaviour {
public:
    static constexpr float kMarkerX = -25;
    static constexpr float kMarkerY = 25;

    engine::Ref<engine::GameObject> m_ButtonOverlay;  // the focus marker
    int m_LeftActionId = 59;
    int m_RightActionId = 59;
    int m_UpActionId = 59;
    int m_DownActionId = 59;
    int m_PressActionId = 63;
    std::vector<engine::Ref<NavigationControllerButton>> m_Buttons;
    engine::Ref<NavigationControllerButton> m_CurrentButton;
    bool m_ControllerConnected = false;
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;
    engine::InputPlayer* m_Player = nullptr;

    void OnControllerConnected(bool connected);
    void HandleButtonTypeLayout(engine::Selectable* /*selectable*/) {}

protected:
    // Creation: player 0, focus on the first button, the controller state of the scene's player input.
    void Awake() override;
    // Each enable after the first: the controller state again.
    void OnEnable() override;
    // Every frame while a controller is connected: press, then left, right, up, down.
    void Update() override;

private:
    // Moves the focus to a neighbour; false when there is none (or its object is inactive).
    bool MoveTo(NavigationControllerButton* neighbour);
    void PlaceMarker();

    bool m_Created = false;
};

class DesktopModeService final : public Service {
public:
    static constexpr const char* kDesktopModeKey = "desktop_mode";

    engine::Ref<engine::Toggle> m_Toggle;
    engine::Ref<engine::GameObject> m_MobileCanvas;
    engine::Ref<engine::TouchControlManager> m_TouchController;
    // The key-binding screen's keyboard part, shown in desktop mode.
    engine::Ref<engine::GameObject> m_ControlMapper;

    void OnToggleChanged(bool value);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

// Shown only off mobile platforms.
class DisableOnMobile final : public engine::Behaviour {
protected:
    void Awake() override;
};

// The kit state "Mobile" on m_Target: on for Android and iOS.
class MobileInputStateHandler final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Target;

protected:
    void Start() override;
};

class UnlockCursor final : public engine::Behaviour {
public:
    bool m_UnlockCursor = false;

protected:
    void Awake() override;
};

}  // namespace zk
