/*
 * Resolves action names to ids and gathers look input between two readings by the camera. Update
 * adds the frame's axes to a raw and a smoothed sum; GetLookVector scales one of them, and
 * CameraLookVector also clears both so that no movement is used twice. Beside this, a check that
 * schedules itself again tracks whether a controller is connected, which decides if the touch area
 * or the action map supplies the look axes.
 */
#include "engine/kit/input/PlayerInput.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/EngineSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/StateManager.hpp"

namespace engine::kit {

namespace {
// Cached like a real id, so that a missing action is not looked up again.
constexpr int kUnknown = -1;
// Fingerprint readers some phones list as joysticks.
constexpr std::string_view kFingerprintReaders[] = {"uinput-fpc", "uinput-goodix"};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Depth first from an active root: the parents of a visited object are active, so its own flag is enough.
GameObject* FindTagged(GameObject& object, std::string_view tag) {
    // An inactive object hides its whole subtree from the search.
    if (!object.ActiveSelf()) return nullptr;
    if (object.CompareTag(tag)) return &object;
    for (const auto& child : object.Children())
        if (GameObject* found = FindTagged(*child, tag)) return found;
    return nullptr;
}

// The touch look area of a tag, looked for in the scenes once per frame for every player input that still
// lacks one (an area made later in the frame is found the next).
class TouchAreaSearch final : public EngineSystem {
public:
    // Results last one frame, so an area that was missing is searched for again in the next.
    void OnFrameBegin() override { m_Searched.clear(); }

    Component* Find(Engine& engine, const std::string& tag) {
        // A stored null counts as an answer too: several inputs without an area cost one scene
        // walk per tag and frame.
        for (const auto& [searched, found] : m_Searched)
            if (searched == tag) return found.Get();
        Component* found = Search(engine, tag);
        m_Searched.emplace_back(tag, Ref<Component>(found));
        return found;
    }

private:
    static Component* Search(Engine& engine, std::string_view tag) {
        // Only the first tagged object under each root is examined. If it has no usable look
        // source, the search goes on with the next root.
        for (Scene* scene : engine.Scenes().AllScenes())
            for (GameObject* root : scene->RootObjects())
                if (GameObject* tagged = FindTagged(*root, tag))
                    for (const auto& component : tagged->Components())
                        if (dynamic_cast<LookAxisSource*>(component.get()) && !component->IsDestroying())
                            return component.get();
        return nullptr;
    }

    std::vector<std::pair<std::string, Ref<Component>>> m_Searched;
};
}  // namespace

// --- Actions.

int PlayerInput::ActionId(std::string_view name) {
    // Names are compared as the caller wrote them, so "Mouse X" and "Mouse_X" get separate entries
    // with the same id when only the underscored action exists.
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
    // Stored even when nothing was found, which limits the error above to one line per name.
    m_ActionIds.emplace_back(std::string(name), id);
    return id;
}

bool PlayerInput::GetButton(std::string_view name) {
    // The id is tested first, so an unknown name reads false without asking the player.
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
                // Returned as set: the sensitivity and its multiplier are not applied. This branch
                // needs smoothed to be true; otherwise the scaled raw sum is returned in Manual
                // mode as well.
                return m_ManualLook;
        }
    }
    return look * m_LookSensitivity * m_LookSensitivityMultiplier;
}

void PlayerInput::SetLookSensitivityMultiplier(float multiplier) {
    if (!std::isfinite(multiplier)) {
        detail::Error(&GetGameObject(), "the look sensitivity multiplier must be finite; kept the old one");
        return;
    }
    m_LookSensitivityMultiplier = multiplier;
}

void PlayerInput::ResetLookVector() {
    // m_SmoothedFrame is left alone, so the smoothing tail of earlier movement still flows into
    // the sum after a reset. The manual vector also stays until SetLookVector replaces it.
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
    // Cleared after the reading, or the next call would turn the camera by the same movement
    // again.
    ResetLookVector();
    return {look.x, -look.y};
}

// The reference holds a Component, and LookAxisSource is a separate base, so a dynamic cast is
// needed to get across. An empty reference gives nullptr.
LookAxisSource* PlayerInput::TouchLookArea() const { return dynamic_cast<LookAxisSource*>(m_TouchArea.Get()); }

void PlayerInput::FindTouchLookArea() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    if (Component* found = engine->System<TouchAreaSearch>().Find(*engine, m_TouchLookTag)) m_TouchArea = found;
}

Vector2 PlayerInput::ReadLookAxes() {
    // A connected controller takes precedence over the touch area, which stays held and is used
    // again once the controller is gone.
    if (LookAxisSource* area = TouchLookArea(); area && !m_ControllerConnected)
        return {area->GetAxis(LookAxisSource::AxisHash(m_HorizontalLookInputName)),
                area->GetAxis(LookAxisSource::AxisHash(m_VerticalLookInputName))};
    return {GetAxis(m_HorizontalLookInputName), GetAxis(m_VerticalLookInputName)};
}

void PlayerInput::Update() {
    // Comes before the Manual return, so the area is found in that mode too. An empty reference
    // starts the search again in a later frame.
    if (m_HasFocus && !m_TouchArea) FindTouchLookArea();
    if (m_LookVectorMode == LookVectorMode::Manual) return;
    Vector2 frame = ReadLookAxes();
    // Must come before the sums: a NaN added to m_SmoothedFrame would stay there, since that value
    // is carried from frame to frame and never reset.
    if (!Finite(frame)) {
        detail::Error(&GetGameObject(), "the look input is not finite; this frame's look is dropped");
        return;
    }
    m_RawLook += frame;
    // The touch area's values are smoothed like the axes': on a phone the touch area is the only look input.
    const float keep = Mathf::Clamp(m_LookSmoothing, 0.0f, 0.99f);
    // Exponential smoothing. With keep 0.5, a single frame of 10 followed by zeros adds 5, 2.5,
    // 1.25 and so on, so the sum approaches the full 10, only spread over time. The upper limit of
    // 0.99 leaves new input a share; at 1 none would enter.
    m_SmoothedFrame = m_SmoothedFrame * keep + frame * (1.0f - keep);
    m_SmoothedLook += m_SmoothedFrame;
}

// --- Controllers.

bool PlayerInput::IsControllerConnected(const std::vector<std::string>& joystickNames) {
    if (joystickNames.empty()) return false;
    // One fingerprint reader in the list makes the answer false, even when another joystick is
    // listed beside it.
    return std::none_of(joystickNames.begin(), joystickNames.end(), [](const std::string& name) {
        return std::find(std::begin(kFingerprintReaders), std::end(kFingerprintReaders), name) !=
               std::end(kFingerprintReaders);
    });
}

void PlayerInput::CheckControllers() {
    const bool connected = IsControllerConnected(Input::GetJoystickNames());
    // Only changes are announced. The flag starts false, so creation without a controller raises
    // nothing.
    if (connected == m_ControllerConnected) return;
    m_ControllerConnected = connected;
    GameObject* character = &GetGameObject();
    // The state is set before the events, so their listeners already find it changed. An empty
    // state name skips this step but not the events.
    if (!m_ConnectedControllerState.empty()) StateManager::SetState(character, m_ConnectedControllerState, connected);
    detail::Raise(*character, events::OnInputControllerConnected, connected);
    detail::RaiseGlobal(character, events::OnInputControllerConnectedGlobal, connected);
}

void PlayerInput::ScheduleCheck() {
    // Written as a negation so that NaN stops the checks as well. The interval is read again in
    // each round; once it is not positive, the chain ends and nothing here restarts it.
    if (!(m_ControllerCheckInterval > 0)) return;
    Invoke(
        [this] {
            CheckControllers();
            ScheduleCheck();
        },
        m_ControllerCheckInterval);
}

void PlayerInput::Awake() {
    // The first check runs at once, so that the flag is right before the first interval has
    // passed.
    CheckControllers();
    ScheduleCheck();
}

}  // namespace engine::kit
