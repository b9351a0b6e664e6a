#include "engine/kit/input/PlayerInput.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/StateManager.hpp"

namespace engine::kit {

namespace {
constexpr int kUnknown = -1;
// Fingerprint readers some phones list as joysticks.
constexpr std::string_view kFingerprintReaders[] = {"uinput-fpc", "uinput-goodix"};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

GameObject* FindTagged(GameObject& object, std::string_view tag) {
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.CompareTag(tag)) return &object;
    for (const auto& child : object.Children())
        if (GameObject* found = FindTagged(*child, tag)) return found;
    return nullptr;
}
}  // namespace

// --- Actions.

int PlayerInput::ActionId(std::string_view name) {
    for (const auto& [known, id] : m_ActionIds)
        if (known == name) return id;
    const InputSystem& input = InputSystem::Get();
    const InputAction* action = input.FindAction(name);
    if (!action) {
        std::string underscored(name);
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        action = input.FindAction(underscored);
    }
    const int id = action ? action->id : kUnknown;
    if (!action) detail::Error(&GetGameObject(), "no input action \"" + std::string(name) + "\"; it reads released");
    m_ActionIds.emplace_back(std::string(name), id);
    return id;
}

bool PlayerInput::GetButton(std::string_view name) {
    const int id = ActionId(name);
    return id != kUnknown && InputSystem::Get().GetPlayer(0)->GetButton(id);
}

bool PlayerInput::GetButtonDown(std::string_view name) {
    const int id = ActionId(name);
    return id != kUnknown && InputSystem::Get().GetPlayer(0)->GetButtonDown(id);
}

bool PlayerInput::GetButtonUp(std::string_view name) {
    const int id = ActionId(name);
    return id != kUnknown && InputSystem::Get().GetPlayer(0)->GetButtonUp(id);
}

float PlayerInput::GetAxis(std::string_view name) {
    const int id = ActionId(name);
    return id == kUnknown ? 0.0f : InputSystem::Get().GetPlayer(0)->GetAxis(id);
}

Vector2 PlayerInput::MoveInput() { return {GetAxis(m_HorizontalInputName), GetAxis(m_ForwardInputName)}; }

// --- Look.

void PlayerInput::SetLookSensitivity(Vector2 sensitivity) {
    if (!Finite(sensitivity)) {
        detail::Error(&GetGameObject(), "the look sensitivity must be finite; kept the old one");
        return;
    }
    m_LookSensitivity = sensitivity;
}

Vector2 PlayerInput::GetLookVector(bool smoothed) const {
    Vector2 look = m_RawLook;
    if (smoothed) {
        switch (m_LookVectorMode) {
            case LookVectorMode::Smoothed:
                look = m_SmoothedLook;
                break;
            case LookVectorMode::EngineSmoothed:
            case LookVectorMode::Raw:
                look = m_RawLook;
                break;
            case LookVectorMode::Manual:
                return m_ManualLook;
        }
    }
    return look * m_LookSensitivity;
}

void PlayerInput::ResetLookVector() {
    m_RawLook = Vector2::Zero();
    m_SmoothedLook = Vector2::Zero();
}

void PlayerInput::SetLookVector(Vector2 look) {
    if (!Finite(look)) {
        detail::Error(&GetGameObject(), "a look vector must be finite; kept the old one");
        return;
    }
    m_ManualLook = look;
}

Vector2 PlayerInput::CameraLookVector() {
    const Vector2 look = GetLookVector();
    ResetLookVector();
    return {look.x, -look.y};
}

LookAxisSource* PlayerInput::TouchLookArea() const { return dynamic_cast<LookAxisSource*>(m_TouchArea.Get()); }

void PlayerInput::FindTouchLookArea() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    for (Scene* scene : engine->Scenes().AllScenes())
        for (GameObject* root : scene->RootObjects())
            if (GameObject* tagged = FindTagged(*root, m_TouchLookTag))
                for (const auto& component : tagged->Components())
                    if (dynamic_cast<LookAxisSource*>(component.get()) && !component->IsDestroying()) {
                        m_TouchArea = component.get();
                        return;
                    }
}

Vector2 PlayerInput::ReadLookAxes() {
    if (LookAxisSource* area = TouchLookArea(); area && !m_ControllerConnected)
        return {area->GetAxis(LookAxisSource::AxisHash(m_HorizontalLookInputName)),
                area->GetAxis(LookAxisSource::AxisHash(m_VerticalLookInputName))};
    return {GetAxis(m_HorizontalLookInputName), GetAxis(m_VerticalLookInputName)};
}

void PlayerInput::Update() {
    if (m_HasFocus && !m_TouchArea) FindTouchLookArea();
    if (m_LookVectorMode == LookVectorMode::Manual) return;
    const bool touch = TouchLookArea() && !m_ControllerConnected;
    Vector2 frame = ReadLookAxes();
    if (!Finite(frame)) {
        detail::Error(&GetGameObject(), "the look input is not finite; this frame's look is dropped");
        return;
    }
    m_RawLook += frame;
    if (touch) {
        // The touch area's values go in as they are, in place of the smoothed input.
        m_SmoothedLook += frame;
        m_SmoothedFrame = frame;
        return;
    }
    const float keep = Mathf::Clamp(m_LookSmoothing, 0.0f, 0.99f);
    m_SmoothedFrame = m_SmoothedFrame * keep + frame * (1.0f - keep);
    m_SmoothedLook += m_SmoothedFrame;
}

// --- Controllers.

bool PlayerInput::IsControllerConnected(const std::vector<std::string>& joystickNames) {
    if (joystickNames.empty()) return false;
    return std::none_of(joystickNames.begin(), joystickNames.end(), [](const std::string& name) {
        return std::find(std::begin(kFingerprintReaders), std::end(kFingerprintReaders), name) !=
               std::end(kFingerprintReaders);
    });
}

void PlayerInput::CheckControllers() {
    const bool connected = IsControllerConnected(Input::GetJoystickNames());
    if (connected == m_ControllerConnected) return;
    m_ControllerConnected = connected;
    GameObject* character = &GetGameObject();
    if (!m_ConnectedControllerState.empty()) StateManager::SetState(character, m_ConnectedControllerState, connected);
    detail::Raise(*character, events::OnInputControllerConnected, connected);
    detail::RaiseGlobal(character, events::OnInputControllerConnectedGlobal, connected);
}

void PlayerInput::ScheduleCheck() {
    if (!(m_ControllerCheckInterval > 0)) return;
    Invoke(
        [this] {
            CheckControllers();
            ScheduleCheck();
        },
        m_ControllerCheckInterval);
}

void PlayerInput::Awake() {
    CheckControllers();
    ScheduleCheck();
}

}  // namespace engine::kit
