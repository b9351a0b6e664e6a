#pragma once
// Input as game code reads it: keys and pointer buttons, raw touches, the "Horizontal" and "Vertical"
// axes, the connected controller names, and the action map of player 0 (actions by name or id: held, went
// down this frame, went up this frame), fed by injection and by the on-screen touch controls.
//
// Frame rule: devices are stood in for by injection (tests, the presenter), which is queued and latched by
// InputSystem::OnFrameBegin, before anything else of the frame runs. Every read in a frame answers the same
// thing, and a control changes at most once per frame: a press and a release injected between two frames
// show as "down" in one frame and "up" in the next, so neither is lost and each lasts exactly one frame.
// Finger moves queued between two frames count as one move. On-screen controls (TouchControls.hpp) are
// read at the same point.
//
// Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/Math.hpp"
#include "engine/input/KeyCode.hpp"

namespace engine {

class TouchControl;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class InputActionType { Button, Axis };

struct InputAction {
    int id = 0;
    std::string name;
    InputActionType type = InputActionType::Button;
};

// The answer to an injection: an empty error when it was taken.
struct InputResult {
    std::string error;

    [[nodiscard]] bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

class InputSystem;

// Player 0's actions. A name or id the map does not hold reads as released (and 0) with one error line
// per name or id.
class InputPlayer {
public:
    explicit InputPlayer(InputSystem& system) : m_System(&system) {}

    [[nodiscard]] int Id() const { return 0; }
    [[nodiscard]] bool GetButton(std::string_view action) const;
    [[nodiscard]] bool GetButton(int actionId) const;
    [[nodiscard]] bool GetButtonDown(std::string_view action) const;
    [[nodiscard]] bool GetButtonDown(int actionId) const;
    [[nodiscard]] bool GetButtonUp(std::string_view action) const;
    [[nodiscard]] bool GetButtonUp(int actionId) const;
    // The action's value this frame: 0/1 for a button, -1..1 for an axis.
    [[nodiscard]] float GetAxis(std::string_view action) const;
    [[nodiscard]] float GetAxis(int actionId) const;

private:
    InputSystem* m_System;
};

class InputSystem final : public EngineSystem {
public:
    // The current engine's input system (created on first use).
    static InputSystem& Get();

    InputSystem();

    // Start of the frame: latches what was injected since the last frame and reads the on-screen controls.
    void OnFrameBegin() override;

    // --- The action map (an asset of the game, defined by its content at start-up).
    // Refused when the id or the name is taken already, or the name is empty.
    InputResult DefineAction(int id, std::string name, InputActionType type = InputActionType::Button);
    [[nodiscard]] const InputAction* FindAction(std::string_view name) const;
    [[nodiscard]] const InputAction* FindAction(int id) const;
    // Player 0; nullptr (and an error line) for any other id.
    InputPlayer* GetPlayer(int playerId);

    // --- What the frame reads.
    [[nodiscard]] bool GetKey(KeyCode key) const { return KeyAt(key).held; }
    [[nodiscard]] bool GetKeyDown(KeyCode key) const { return KeyAt(key).down; }
    [[nodiscard]] bool GetKeyUp(KeyCode key) const { return KeyAt(key).up; }
    [[nodiscard]] int TouchCount() const { return static_cast<int>(m_Touches.size()); }
    // Touches in the order they began; a touch that ended or was cancelled is listed in that frame.
    // Throws std::out_of_range for an index outside [0, TouchCount()).
    [[nodiscard]] Touch GetTouch(int index) const;
    [[nodiscard]] const std::vector<Touch>& Touches() const { return m_Touches; }
    // "Horizontal" (RightArrow/D minus LeftArrow/A) and "Vertical" (UpArrow/W minus DownArrow/S), raw:
    // -1, 0 or 1. Any other name reads 0, with one error line per name.
    [[nodiscard]] float GetAxis(std::string_view axisName) const;
    [[nodiscard]] const std::vector<std::string>& JoystickNames() const { return m_JoystickNames; }

    // --- Injection: queued, latched at the start of the next frame.
    InputResult KeyDown(KeyCode key);
    InputResult KeyUp(KeyCode key);
    // A finger goes down, moves, lifts or is cancelled. Finger ids are 0 or more; a finger that is down
    // cannot go down again, one that is up cannot move or lift.
    InputResult TouchDown(int fingerId, Vector2 position);
    InputResult TouchMove(int fingerId, Vector2 position);
    InputResult TouchUp(int fingerId);
    InputResult TouchCancel(int fingerId);
    // The action pressed (value 1) or released (0) by the injected player, by name or by id.
    InputResult PressAction(std::string_view action);
    InputResult PressAction(int actionId);
    InputResult ReleaseAction(std::string_view action);
    InputResult ReleaseAction(int actionId);
    // An axis action's injected value, clamped to -1..1; NaN is refused.
    InputResult SetActionValue(int actionId, float value);
    void SetJoystickNames(std::vector<std::string> names);

    // --- On-screen controls.
    void Register(TouchControl& control);
    void Unregister(TouchControl& control);
    // Called by a control while it is read at the start of the frame: its value for an action. The value
    // of largest magnitude among the player's injection and the controls wins.
    void Contribute(int actionId, float value);

    // Lookups with one error line per unknown name or id; -1 when unknown.
    int ActionIndex(std::string_view name) const;
    int ActionIndex(int id) const;

    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
        void Update(bool nowHeld) {
            down = nowHeld && !held;
            up = !nowHeld && held;
            held = nowHeld;
        }
    };
    // By index from ActionIndex; a released state for -1.
    [[nodiscard]] const ButtonState& ActionState(int index) const;
    [[nodiscard]] float ActionValue(int index) const;

private:
    // An injected level and the changes queued behind it; one change is taken per frame.
    struct Latched {
        float level = 0;
        std::deque<float> pending;
        [[nodiscard]] float Predicted() const { return pending.empty() ? level : pending.back(); }
        void Latch();
    };
    struct KeyEntry {
        Latched injected;
        ButtonState state;
    };
    struct ActionEntry {
        InputAction action;
        Latched injected;
        float contributed = 0;
        float value = 0;
        ButtonState state;
    };
    enum class FingerEvent { Down, Move, Up, Cancel };
    struct FingerQueue {
        bool predictedDown = false;
        std::deque<std::pair<FingerEvent, Vector2>> pending;
    };

    [[nodiscard]] const ButtonState& KeyAt(KeyCode key) const;
    InputResult InjectKey(KeyCode key, bool down);
    InputResult InjectAction(int index, float value);
    InputResult InjectFinger(int fingerId, FingerEvent event, Vector2 position);
    void LatchTouches();
    void ReportOnce(std::set<std::string, std::less<>>& reported, const std::string& key,
                    const std::string& text) const;

    std::vector<KeyEntry> m_Keys;
    std::vector<ActionEntry> m_Actions;
    std::map<std::string, std::size_t, std::less<>> m_ActionByName;
    std::map<int, std::size_t> m_ActionById;
    std::map<int, FingerQueue> m_Fingers;
    std::vector<Touch> m_Touches;
    std::vector<std::string> m_JoystickNames;
    std::vector<std::string> m_PendingJoystickNames;
    bool m_JoystickNamesPending = false;
    float m_Horizontal = 0;
    float m_Vertical = 0;
    std::vector<TouchControl*> m_Controls;
    InputPlayer m_Player0{*this};
    mutable std::set<std::string, std::less<>> m_Reported;
};

// Static reads of the current engine's input, as game code writes them.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Pointer buttons: 0 primary, 1 secondary, 2 middle (KeyCode Mouse0..Mouse2); others read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static int TouchCount();
    // Throws std::out_of_range for an index outside [0, TouchCount()).
    static Touch GetTouch(int index);
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    static std::vector<std::string> GetJoystickNames();
    // Player 0 of the action map; nullptr (and an error line) for another id.
    static InputPlayer* GetPlayer(int playerId);
};

}  // namespace engine
