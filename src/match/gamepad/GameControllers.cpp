/*
 * Adapts interface parts to a connected game controller, the platform and the desktop-mode toggle.
 * The HUD icon and the touch layout react to kit events by writing a canvas group's alpha, while
 * button navigation reads the player input when created or enabled and polls its actions each
 * frame. Listeners are given back in OnDestroy, because their callbacks hold a raw pointer to the
 * component. The platform switches act once, at creation or start.
 */
#include "match/gamepad/GameControllers.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/device/Platform.hpp"
#include "engine/input/Cursor.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

namespace kit = engine::kit;

// ---- GameControllerEnabledMonitor

void GameControllerEnabledMonitor::Attach(engine::Ref<engine::GameObject> character) {
    // The base call comes first because m_Listened is then taken from Character(), not from the
    // argument.
    CharacterMonitor::Attach(character);
    // Without this the previous character's controller events would still drive the icon. Token 0
    // means no listener, so nothing is unregistered twice.
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
    m_Listened = Character();
    engine::GameObject* attached = m_Listened.Get();
    if (!attached) {
        Apply(false);
        return;
    }
    m_Token = kit::Listen(attached, kit::events::OnInputControllerConnected, [this](bool c) { Apply(c); });
    // The event only reports later changes, so the current state is read here too; a character
    // without PlayerInput counts as having no controller.
    auto* input = attached->GetComponent<kit::PlayerInput>();
    Apply(input && input->ControllerConnected());
}

void GameControllerEnabledMonitor::OnDestroy() {
    CharacterMonitor::OnDestroy();
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void GameControllerEnabledMonitor::Apply(bool connected) {
    if (engine::CanvasGroup* icon = m_ControllerIconCanvasGroup.Get()) icon->SetAlpha(connected ? 1.0f : 0.0f);
}

// ---- MobileLayoutManager

void MobileLayoutManager::Awake() {
    // Until a controller event arrives m_HasController keeps its initial false, so
    // "OnGameInitialized" shows the touch controls at alpha 1.
    m_Tokens = {
        kit::Listen(nullptr, kit::events::OnInputControllerConnectedGlobal,
                    [this](bool connected) {
                        m_HasController = connected;
                        Show();
                    }),
        engine::EventBus::Register("OnGameInitialized", [this] { Show(); }),
    };
}

void MobileLayoutManager::OnDestroy() {
    for (engine::EventToken token : m_Tokens) engine::EventBus::Unregister(token);
    m_Tokens.clear();
}

void MobileLayoutManager::Show() {
    if (engine::CanvasGroup* group = m_MobileControlsCanvasGroup.Get()) group->SetAlpha(m_HasController ? 0.0f : 1.0f);
}

// ---- NavigationControllerHandler

void NavigationControllerHandler::Awake() {
    m_Player = engine::Input::GetPlayer(0);
    if (!m_Buttons.empty()) m_CurrentButton = m_Buttons.front();
    // A player input set beforehand wins over the scene search; with neither, the connected state
    // stays as it was.
    if (!m_PlayerInput) m_PlayerInput = engine::Scenes().FindObjectOfType<kit::PlayerInput>();
    if (kit::PlayerInput* input = m_PlayerInput.Get()) OnControllerConnected(input->ControllerConnected());
    m_Created = true;
}

void NavigationControllerHandler::OnEnable() {
    if (!m_Created) return;  // creation made the call already
    if (kit::PlayerInput* input = m_PlayerInput.Get()) OnControllerConnected(input->ControllerConnected());
}

void NavigationControllerHandler::OnControllerConnected(bool connected) {
    m_ControllerConnected = connected;
    if (engine::GameObject* marker = m_ButtonOverlay.Get()) marker->SetActive(connected);
    PlaceMarker();
}

void NavigationControllerHandler::PlaceMarker() {
    engine::GameObject* marker = m_ButtonOverlay.Get();
    NavigationControllerButton* focused = m_CurrentButton.Get();
    if (!marker || !focused) return;
    // Parenting comes first because position and scale are local: the marker ends at (-25, 25, 0)
    // relative to the new button, at scale 1.
    marker->GetTransform().SetParent(&focused->GetTransform(), false);
    marker->GetTransform().SetLocalPosition({kMarkerX, kMarkerY, 0});
    marker->GetTransform().SetLocalScale({1, 1, 1});
}

bool NavigationControllerHandler::MoveTo(NavigationControllerButton* neighbour) {
    if (!neighbour || !neighbour->GetGameObject().ActiveInHierarchy()) return false;
    m_CurrentButton = neighbour;
    PlaceMarker();
    return true;
}

void NavigationControllerHandler::Update() {
    if (!m_ControllerConnected || !m_Player) return;
    NavigationControllerButton* focused = m_CurrentButton.Get();
    if (!focused) return;
    // The press is handled before the moves, so it submits the button focused when the frame
    // began. A selectable that is no ISubmitHandler is skipped.
    if (m_Player->GetButtonDown(m_PressActionId)) {
        if (auto* submit = dynamic_cast<engine::ISubmitHandler*>(focused->m_Selectable.Get())) {
            engine::BaseEventData data;
            submit->OnSubmit(data);
        }
    }
    // Left, right and up end the frame's moves when the focused button has no such neighbour.
    if (m_Player->GetButtonDown(m_LeftActionId) && !MoveTo(focused->m_LeftButton.Get())) return;
    // Focus is read again after each move, so moves in one frame chain: after left goes from B to
    // A, up follows A's neighbour, not B's.
    focused = m_CurrentButton.Get();
    if (m_Player->GetButtonDown(m_RightActionId) && !MoveTo(focused->m_RightButton.Get())) return;
    focused = m_CurrentButton.Get();
    if (m_Player->GetButtonDown(m_UpActionId) && !MoveTo(focused->m_UpButton.Get())) return;
    focused = m_CurrentButton.Get();
    if (m_Player->GetButtonDown(m_DownActionId)) MoveTo(focused->m_DownButton.Get());
}

// ---- DesktopModeService

void DesktopModeService::Awake() {
    if (engine::Toggle* toggle = m_Toggle.Get())
        m_Token = toggle->OnValueChanged().AddListener([this](bool value) { OnToggleChanged(value); });
}

void DesktopModeService::OnDestroy() {
    if (engine::Toggle* toggle = m_Toggle.Get(); toggle && m_Token != 0)
        toggle->OnValueChanged().RemoveListener(m_Token);
    m_Token = 0;
}

// With true the touch canvas is hidden, its manager disabled, the keyboard part shown and true
// stored. The manager is only changed when the canvas exists; storing depends on none of the
// references.
void DesktopModeService::OnToggleChanged(bool value) {
    if (engine::GameObject* canvas = m_MobileCanvas.Get()) {
        canvas->SetActive(!value);
        if (engine::TouchControlManager* touch = m_TouchController.Get()) touch->SetEnabled(!value);
    }
    if (engine::GameObject* keyboard = m_ControlMapper.Get()) keyboard->SetActive(value);
    StoreValue<bool>(kDesktopModeKey, value);
}

// ---- Platform switches

void DisableOnMobile::Awake() { GetGameObject().SetActive(!engine::Platform::IsMobilePlatform()); }

// The state is written both ways, so off mobile it is explicitly set to false.
void MobileInputStateHandler::Start() {
    engine::kit::StateManager::SetState(m_Target.Get(), "Mobile", engine::Platform::IsMobilePlatform());
}

void UnlockCursor::Awake() {
    if (m_UnlockCursor) engine::Cursor::SetLockState(engine::CursorLockMode::None);
}

}  // namespace zk
