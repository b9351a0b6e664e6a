#pragma once
// On-screen touch controls held as data on HUD objects: buttons, a joystick, touch regions and a touch
// pad. Buttons, joysticks and pads feed actions of the action map: the input system reads them at the
// start of each frame (Input.hpp), so a value set during a frame reaches the actions in the next one.
// Their own values and notices change at once. Game code (and tests, and the presenter's stick command)
// drive them by setting raw values, as a finger would.
//
// A control feeds its actions while it is enabled and active and no TouchControlManager above it is
// disabled. Fingers reach them as pointer events (ui/EventSystem.hpp) when their object has a
// RectTransform and a raycast target (an Image): a button is pressed while a finger that went down on it
// is down, a joystick follows the finger that went down on it (its value the finger's offset from the
// rectangle's centre over half its size), a region reports its pointers, a pad takes the drags.
// Main thread only.
#include <set>
#include <string_view>

#include "engine/Component.hpp"
#include "engine/EventList.hpp"
#include "engine/Math.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class InputSystem;

// Turns every touch control on its object and below it on or off (desktop mode switches it off).
class TouchControlManager final : public Behaviour {};

class TouchControl : public Behaviour {
public:
    // Start of the frame, from the input system: hands the control's values to its actions.
    virtual void Sample(InputSystem& input) = 0;
    // Enabled, active, and no disabled TouchControlManager on its object or above it.
    [[nodiscard]] bool Feeds() const;

protected:
    // When enabled and active: joins the input system's controls.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves them.
    void OnDisable() override;

    // An action id from a name of the action map; -1 (and an error line) when it holds no such name.
    static int ResolveAction(std::string_view name);
};

class TouchButton final : public TouchControl, public IPointerDownHandler, public IPointerUpHandler {
public:
    TouchButton() = default;
    explicit TouchButton(int actionId) : m_ActionId(actionId) {}

    [[nodiscard]] int ActionId() const { return m_ActionId; }
    void SetActionId(int actionId) { m_ActionId = actionId; }
    // False (and an error line) for a name the action map does not hold; the binding is then kept.
    bool SetAction(std::string_view actionName);

    [[nodiscard]] float RawValue() const { return m_Value; }
    [[nodiscard]] bool IsPressed() const { return m_Value > 0; }
    // 1 pressed, 0 released (clamped to 0..1); NaN is refused with an error line. Code may set it whether
    // or not the button is interactable.
    void SetRawValue(float value);

    // A button that is not interactable takes no finger; turning it off lets go of a finger's press.
    [[nodiscard]] bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    void Sample(InputSystem& input) override;

private:
    int m_ActionId = -1;
    float m_Value = 0;
    bool m_Interactable = true;
    int m_Finger = -1;  // the finger holding it down, -1 when none
};

enum class TouchInteractionState { Normal, Pressed };

class TouchJoystick final : public TouchControl,
                            public IPointerDownHandler,
                            public IDragHandler,
                            public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    TouchJoystick() = default;
    TouchJoystick(int horizontalActionId, int verticalActionId)
        : m_HorizontalActionId(horizontalActionId), m_VerticalActionId(verticalActionId) {}

    [[nodiscard]] int HorizontalActionId() const { return m_HorizontalActionId; }
    [[nodiscard]] int VerticalActionId() const { return m_VerticalActionId; }
    void SetActionIds(int horizontalActionId, int verticalActionId) {
        m_HorizontalActionId = horizontalActionId;
        m_VerticalActionId = verticalActionId;
    }

    [[nodiscard]] Vector2 RawValue() const { return m_Value; }
    // Clamped to the unit circle; a NaN or infinite part is refused with an error line. Raises
    // OnValueChanged when the value changes.
    void SetRawValue(Vector2 value);

    // A finger goes down on the stick: state Pressed, OnTouchDown. Nothing when it is down already.
    void TouchDown();
    // The finger lifts: the stick returns to the centre (OnValueChanged), state Normal, OnTouchUp.
    void TouchUp();
    [[nodiscard]] bool IsTouched() const { return m_State == TouchInteractionState::Pressed; }
    [[nodiscard]] TouchInteractionState InteractionState() const { return m_State; }

    EventList<Vector2>& OnValueChanged() { return m_ValueChanged; }
    EventList<>& OnTouchDown() { return m_TouchDown; }
    EventList<>& OnTouchUp() { return m_TouchUp; }
    EventList<TouchInteractionState>& OnInteractionStateChanged() { return m_StateChanged; }

    void Sample(InputSystem& input) override;

private:
    void SetState(TouchInteractionState state);
    void Follow(const PointerEventData& data);

    int m_Finger = -1;  // the finger on the stick, -1 when none
    int m_HorizontalActionId = -1;
    int m_VerticalActionId = -1;
    Vector2 m_Value;
    TouchInteractionState m_State = TouchInteractionState::Normal;
    EventList<Vector2> m_ValueChanged;
    EventList<> m_TouchDown;
    EventList<> m_TouchUp;
    EventList<TouchInteractionState> m_StateChanged;
};

// An area of the screen that reports pointers going down and up on it.
class TouchRegion final : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& data) override { PointerDown(data.pointerId); }
    void OnPointerUp(PointerEventData& data) override { PointerUp(data.pointerId); }

    // A pointer goes down on / lifts from the region; repeated downs of one pointer and ups of a pointer
    // that is not down raise nothing.
    void PointerDown(int pointerId);
    void PointerUp(int pointerId);
    [[nodiscard]] bool IsPointerDown() const { return !m_Down.empty(); }

    EventList<int>& OnPointerDown() { return m_PointerDown; }
    EventList<int>& OnPointerUp() { return m_PointerUp; }

private:
    std::set<int> m_Down;
    EventList<int> m_PointerDown;
    EventList<int> m_PointerUp;
};

// A drag area whose movement feeds two axis actions, scaled by a sensitivity per axis (the calibration
// the camera-sensitivity settings write).
class TouchPadControl final : public TouchControl, public IInitializePotentialDragHandler, public IDragHandler {
public:
    // Every movement of a finger on the pad counts, without a threshold.
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(PointerEventData& data) override { Drag(data.delta); }

    TouchPadControl() = default;
    TouchPadControl(int horizontalActionId, int verticalActionId)
        : m_HorizontalActionId(horizontalActionId), m_VerticalActionId(verticalActionId) {}

    [[nodiscard]] float HorizontalSensitivity() const { return m_HorizontalSensitivity; }
    [[nodiscard]] float VerticalSensitivity() const { return m_VerticalSensitivity; }
    // NaN or infinite values are refused with an error line.
    void SetHorizontalSensitivity(float sensitivity);
    void SetVerticalSensitivity(float sensitivity);

    // A finger dragged by delta pixels; drags add up until the next frame.
    void Drag(Vector2 delta);
    // This frame's value: the drags since the previous frame times the sensitivities.
    [[nodiscard]] Vector2 Value() const { return m_Value; }

    void Sample(InputSystem& input) override;

private:
    int m_HorizontalActionId = -1;
    int m_VerticalActionId = -1;
    float m_HorizontalSensitivity = 1;
    float m_VerticalSensitivity = 1;
    Vector2 m_Dragged;
    Vector2 m_Value;
};

}  // namespace engine
