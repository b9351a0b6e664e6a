/*
 * Turns pointer events and raw values set by code into the numbers that input actions receive.
 * Buttons and joysticks each latch one pointer id and ignore other fingers until that one lifts,
 * then Sample contributes the held value. The pad instead sums drags between samples and empties
 * the sum when it is sampled. Regions are not sampled: they track a set of pointer ids and raise
 * events when it changes. Registration follows enabling and disabling.
 */
#include "engine/input/TouchControls.hpp"

#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

namespace {

// Returns true when the value is refused, so callers use it directly as their early-exit test and
// leave their fields untouched.
bool RefuseNonFinite(float value, const TouchControl& control, const char* what) {
    if (std::isfinite(value)) return false;
    Log::Error(std::string("[input] ") + what + " of '" + control.GetGameObject().Path() +
               "' must be a finite number; the value is refused");
    return true;
}

}  // namespace

// --- TouchControl

bool TouchControl::Feeds() const {
    if (!IsActiveAndEnabled()) return false;
    // The walk starts at the control's own object and goes on to the root, so an enabled manager
    // close by does not override a disabled one higher up.
    for (const GameObject* g = &GetGameObject(); g; g = g->Parent())
        if (const auto* manager = g->GetComponent<TouchControlManager>(); manager && !manager->Enabled()) return false;
    return true;
}

void TouchControl::OnEnable() { InputSystem::Get().Register(*this); }

void TouchControl::OnDisable() {
    // Unlike OnEnable, this accepts that the engine or the input system may be absent; then there
    // is no list to leave.
    if (Engine* engine = Engine::TryCurrent())
        if (auto* input = engine->FindSystem<InputSystem>()) input->Unregister(*this);
}

int TouchControl::ResolveAction(std::string_view name) {
    const InputSystem& input = InputSystem::Get();
    if (const InputAction* action = input.FindAction(name)) return action->id;
    Log::Error("[input] no action named '" + std::string(name) + "' in the input map; the control is not bound");
    return -1;
}

// --- TouchButton

bool TouchButton::SetAction(std::string_view actionName) {
    const int id = ResolveAction(actionName);
    if (id < 0) return false;
    m_ActionId = id;
    return true;
}

void TouchButton::SetRawValue(float value) {
    if (RefuseNonFinite(value, *this, "the raw value")) return;
    m_Value = Mathf::Clamp01(value);
}

void TouchButton::SetInteractable(bool interactable) {
    m_Interactable = interactable;
    // Only a press held by a finger is dropped; a value set through SetRawValue with no finger
    // down stays. Once m_Finger is -1, the later lift of that finger no longer matches and does
    // nothing.
    if (!interactable && m_Finger >= 0) {
        m_Finger = -1;
        m_Value = 0;
    }
}

void TouchButton::OnPointerDown(PointerEventData& data) {
    if (!m_Interactable || m_Finger >= 0) return;
    m_Finger = data.pointerId;
    m_Value = 1;
}

void TouchButton::OnPointerUp(PointerEventData& data) {
    if (data.pointerId != m_Finger) return;
    m_Finger = -1;
    m_Value = 0;
}

void TouchButton::Sample(InputSystem& input) { input.Contribute(m_ActionId, m_Value); }

// --- TouchJoystick

void TouchJoystick::SetRawValue(Vector2 value) {
    if (RefuseNonFinite(value.x, *this, "the stick's x value") ||
        RefuseNonFinite(value.y, *this, "the stick's y value"))
        return;
    // The length is limited, not each axis, so direction survives: (3, 4) becomes (0.6, 0.8).
    value = Vector2::ClampMagnitude(value, 1.0f);
    // The comparison comes after clamping, so a stick at (1, 0) that is given (2, 0) raises no
    // event.
    if (value == m_Value) return;
    m_Value = value;
    m_ValueChanged.Invoke(value);
}

void TouchJoystick::SetState(TouchInteractionState state) {
    if (state == m_State) return;
    m_State = state;
    m_StateChanged.Invoke(state);
}

void TouchJoystick::TouchDown() {
    if (IsTouched()) return;
    SetState(TouchInteractionState::Pressed);
    m_TouchDown.Invoke();
}

void TouchJoystick::TouchUp() {
    if (!IsTouched()) return;
    // Centring comes first, so value listeners still see IsTouched() as true; the state change and
    // then the touch-up event follow.
    SetRawValue(Vector2::Zero());
    SetState(TouchInteractionState::Normal);
    m_TouchUp.Invoke();
}

// Subtracting the rectangle's centre makes the result independent of where its local origin lies.
// In a 200 by 100 rectangle, a point 50 right of and 25 above the centre gives (0.5, 0.5).
void TouchJoystick::Follow(const PointerEventData& data) {
    const auto* rect = GetGameObject().GetComponent<RectTransform>();
    Vector2 local;
    if (!rect || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, data.position,
                                                                           data.pressEventCamera.Get(), local))
        return;
    const Rect r = rect->GetRect();
    const Vector2 half = r.Size() * 0.5f;
    // An empty rectangle would cause a division by zero; the stick keeps its last value instead.
    if (half.x <= 0 || half.y <= 0) return;
    const Vector2 offset = local - r.Center();
    SetRawValue({offset.x / half.x, offset.y / half.y});
}

void TouchJoystick::OnPointerDown(PointerEventData& data) {
    // A press begun by code through TouchDown also counts, so a finger is turned away until
    // TouchUp.
    if (IsTouched()) return;
    m_Finger = data.pointerId;
    TouchDown();
    // Following at once deflects the stick when the finger lands off centre, without waiting for a
    // drag, and after listeners have seen the Pressed state.
    Follow(data);
}

void TouchJoystick::OnDrag(PointerEventData& data) {
    if (IsTouched() && data.pointerId == m_Finger) Follow(data);
}

void TouchJoystick::OnPointerUp(PointerEventData& data) {
    if (data.pointerId != m_Finger) return;
    m_Finger = -1;
    TouchUp();
}

void TouchJoystick::Sample(InputSystem& input) {
    input.Contribute(m_HorizontalActionId, m_Value.x);
    input.Contribute(m_VerticalActionId, m_Value.y);
}

// --- TouchRegion

void TouchRegion::PointerDown(int pointerId) {
    // The set changes before the event is raised, so a handler that asks IsPointerDown() already
    // gets the new answer.
    if (!m_Down.insert(pointerId).second) return;
    m_PointerDown.Invoke(pointerId);
}

void TouchRegion::PointerUp(int pointerId) {
    if (m_Down.erase(pointerId) == 0) return;
    m_PointerUp.Invoke(pointerId);
}

// --- TouchPadControl

void TouchPadControl::SetHorizontalSensitivity(float sensitivity) {
    if (!RefuseNonFinite(sensitivity, *this, "the horizontal sensitivity")) m_HorizontalSensitivity = sensitivity;
}

void TouchPadControl::SetVerticalSensitivity(float sensitivity) {
    if (!RefuseNonFinite(sensitivity, *this, "the vertical sensitivity")) m_VerticalSensitivity = sensitivity;
}

void TouchPadControl::Drag(Vector2 delta) {
    // Both parts are checked before either is added, as one NaN would spoil the whole sum until
    // the next sample.
    if (RefuseNonFinite(delta.x, *this, "a drag") || RefuseNonFinite(delta.y, *this, "a drag")) return;
    m_Dragged += delta;
}

void TouchPadControl::Sample(InputSystem& input) {
    // Sensitivity is applied to the sum, so a change also affects drags already collected. Drags
    // of (3, 0) and (5, -2) at 0.5 on both axes give (4, -1).
    m_Value = {m_Dragged.x * m_HorizontalSensitivity, m_Dragged.y * m_VerticalSensitivity};
    // Without this reset the same movement would be fed again in the next frame.
    m_Dragged = {};
    input.Contribute(m_HorizontalActionId, m_Value.x);
    input.Contribute(m_VerticalActionId, m_Value.y);
}

}  // namespace engine
