#pragma once
// The player input: the kit component on a character that reads the character's input from the engine's
// action map (player 0, fed by injection and the on-screen touch controls): the move axes the locomotion
// takes each frame, the buttons of the abilities' input names, and the look input.
//
// Action names: a name is looked up in the action map as it is, then with its spaces as underscores
// ("Mouse X" finds an action "Mouse_X", "Change Speeds" one called "Change_Speeds"). A name found neither
// way reads released and 0, with one error line per name.
//
// Look input, each frame: the look axes (m_HorizontalLookInputName, m_VerticalLookInputName) are read and
// added to the raw accumulation, and, smoothed over the frames (m_LookSmoothing), to the smoothed one. While
// the application has focus the component looks for an object tagged m_TouchLookTag until it finds one
// with a LookAxisSource (the touch look area); while it holds one and no controller is connected, the
// area's axes for the hashes of the look axis names are read instead (raw and smoothed alike). Whoever turns
// the camera reads GetLookVector (times the look sensitivity) and then calls ResetLookVector; the camera
// controller's handler does both through CameraLookVector (ICameraLookInput).
//
// Controller check: at creation and then every m_ControllerCheckInterval seconds (while positive), a
// controller counts as connected when the engine's joystick list is not empty and holds no fingerprint
// reader ("uinput-fpc", "uinput-goodix"). A change sets the state m_ConnectedControllerState on the
// character, then raises "OnInputControllerConnected"(bool) on the character and the global
// "OnInputControllerConnectedGlobal"(bool).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/media/AnimatorController.hpp"

namespace engine::kit {

// Implemented by a touch look area (a component on the object tagged "MobileTouchPad").
class LookAxisSource {
public:
    virtual ~LookAxisSource() = default;
    // The hash a look axis name is asked for by.
    static constexpr int AxisHash(std::string_view axisName) { return AnimatorHash(axisName); }
    // This frame's value of the axis with that hash (0 for an unknown one).
    virtual float GetAxis(int axisHash) = 0;
};

// How GetLookVector combines the look input.
enum class LookVectorMode {
    Smoothed = 0,        // the smoothed accumulation
    EngineSmoothed = 1,  // the engine's own axis smoothing; the engine has none, so it reads as Raw
    Raw = 2,             // the raw accumulation
    Manual = 3,          // what code set with SetLookVector; the look axes are not read
};

class PlayerInput final : public Behaviour, public ICameraLookInput {
public:
    // --- Designer-set.
    std::string m_HorizontalInputName = "Horizontal";
    std::string m_ForwardInputName = "Vertical";
    std::string m_HorizontalLookInputName = "Mouse X";
    std::string m_VerticalLookInputName = "Mouse Y";
    LookVectorMode m_LookVectorMode = LookVectorMode::Smoothed;
    // Share of the previous frame's smoothed look kept in this frame's (0: no smoothing; below 1).
    float m_LookSmoothing = 0.5f;
    float m_ControllerCheckInterval = 1;
    std::string m_ConnectedControllerState = "ConnectedController";
    std::string m_TouchLookTag = "MobileTouchPad";

    // --- Actions.
    [[nodiscard]] bool GetButton(std::string_view name);
    [[nodiscard]] bool GetButtonDown(std::string_view name);
    [[nodiscard]] bool GetButtonUp(std::string_view name);
    [[nodiscard]] float GetAxis(std::string_view name);
    // The engine's axes are not smoothed: the same as GetAxis.
    [[nodiscard]] float GetAxisRaw(std::string_view name) { return GetAxis(name); }
    // (horizontal, forward) of this frame.
    [[nodiscard]] Vector2 MoveInput();

    // --- Look.
    // Horizontal and vertical factors the look input is multiplied by (non-finite values are refused).
    [[nodiscard]] Vector2 LookSensitivity() const { return m_LookSensitivity; }
    void SetLookSensitivity(Vector2 sensitivity);
    // One more factor on both axes (1 by default; non-finite values are refused).
    [[nodiscard]] float LookSensitivityMultiplier() const { return m_LookSensitivityMultiplier; }
    void SetLookSensitivityMultiplier(float multiplier);
    // The look input since the last reset, times the sensitivity and its multiplier: by m_LookVectorMode when smoothed
    // is set, else the raw accumulation.
    [[nodiscard]] Vector2 GetLookVector(bool smoothed = true) const;
    [[nodiscard]] Vector2 RawLookVector() const { return m_RawLook; }
    [[nodiscard]] Vector2 SmoothedLookVector() const { return m_SmoothedLook; }
    void ResetLookVector();
    // The look vector of the Manual mode (non-finite values are refused).
    void SetLookVector(Vector2 look);
    // The touch look area held, or nullptr.
    [[nodiscard]] LookAxisSource* TouchLookArea() const;
    // What the camera turns by: GetLookVector() as (yaw, pitch), pitch positive down (a look up is a positive
    // vertical axis), then ResetLookVector().
    Vector2 CameraLookVector() override;

    // --- Controllers.
    [[nodiscard]] bool ControllerConnected() const { return m_ControllerConnected; }
    // The controller rule on a joystick name list.
    static bool IsControllerConnected(const std::vector<std::string>& joystickNames);
    // One controller check now (the periodic check calls it).
    void CheckControllers();

protected:
    // Once, when the object first becomes active: the first controller check, which schedules the next.
    void Awake() override;
    // Every frame: the look input (see the class comment).
    void Update() override;
    // Application focus notices: the touch look area is looked for only with focus.
    void OnApplicationFocus(bool hasFocus) override { m_HasFocus = hasFocus; }

private:
    // The action map id for a name (-1 when there is none), resolved once per name.
    int ActionId(std::string_view name);
    void ScheduleCheck();
    void FindTouchLookArea();
    Vector2 ReadLookAxes();

    Vector2 m_LookSensitivity{2, 2};
    float m_LookSensitivityMultiplier = 1;
    Vector2 m_RawLook;
    Vector2 m_SmoothedLook;
    Vector2 m_SmoothedFrame;
    Vector2 m_ManualLook;
    bool m_ControllerConnected = false;
    bool m_HasFocus = true;
    Ref<Component> m_TouchArea;
    std::vector<std::pair<std::string, int>> m_ActionIds;
};

}  // namespace engine::kit
