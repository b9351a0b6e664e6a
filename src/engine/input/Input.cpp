/*
 * Turns queued input changes into one fixed state per frame. Injection calls only append to
 * queues; OnFrameBegin takes from them in a set order: keys, the two axes made from keys, touches,
 * then actions, where on-screen controls compete with injected values. InputPlayer and the static
 * Input calls read what that pass left in InputSystem. Actions live in one list that the name and
 * id maps point into by index, so DefineAction has to run before an action can be pressed or read
 * as anything but released.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/input/TouchControls.hpp"

namespace engine {

namespace {

// Shared answer for unknown actions and keys. The lookups return references, so it has to outlive
// the call.
const InputSystem::ButtonState kReleased{};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string FingerText(int fingerId) { return "finger " + std::to_string(fingerId); }

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "Began";
}

// --- InputPlayer

bool InputPlayer::GetButton(std::string_view action) const {
    // An unknown action gives index -1, which ActionState and ActionValue turn into released and
    // 0, so none of these reads needs its own check.
    return m_System->ActionState(m_System->ActionIndex(action)).held;
}
bool InputPlayer::GetButton(int actionId) const { return m_System->ActionState(m_System->ActionIndex(actionId)).held; }
bool InputPlayer::GetButtonDown(std::string_view action) const {
    return m_System->ActionState(m_System->ActionIndex(action)).down;
}
bool InputPlayer::GetButtonDown(int actionId) const {
    return m_System->ActionState(m_System->ActionIndex(actionId)).down;
}
bool InputPlayer::GetButtonUp(std::string_view action) const {
    return m_System->ActionState(m_System->ActionIndex(action)).up;
}
bool InputPlayer::GetButtonUp(int actionId) const { return m_System->ActionState(m_System->ActionIndex(actionId)).up; }
float InputPlayer::GetAxis(std::string_view action) const {
    return m_System->ActionValue(m_System->ActionIndex(action));
}
float InputPlayer::GetAxis(int actionId) const { return m_System->ActionValue(m_System->ActionIndex(actionId)); }

// --- InputSystem

InputSystem& InputSystem::Get() { return Engine::Current().System<InputSystem>(); }

// One slot per KeyCode, so a key's value is its index. The slot for None exists but InjectKey
// refuses to fill it.
InputSystem::InputSystem() : m_Keys(static_cast<std::size_t>(kKeyCodeCount)) {}

// Takes at most one change per frame, which keeps a quick press visible. With level 0 and 1, 0
// queued, the first frame gives 1 and the second 0. Repeats cost no frame: with level 1 and 1, 0
// queued, the 1 is dropped and the level becomes 0 at once.
void InputSystem::Latched::Latch() {
    // Queued values equal to the one in effect change nothing; take the first real change.
    while (!pending.empty() && pending.front() == level) pending.pop_front();
    // With nothing new queued the level stays, so a key or action remains held until its release
    // is injected.
    if (pending.empty()) return;
    level = pending.front();
    pending.pop_front();
}

void InputSystem::OnFrameBegin() {
    // The flag, not the list's size, says that names are waiting, so an empty list can replace a
    // full one.
    if (m_JoystickNamesPending) {
        m_JoystickNames = std::move(m_PendingJoystickNames);
        m_PendingJoystickNames.clear();
        m_JoystickNamesPending = false;
    }
    for (KeyEntry& key : m_Keys) {
        key.injected.Latch();
        // Update runs for each key on each frame, changed or not, because that is what clears last
        // frame's down and up.
        key.state.Update(key.injected.level != 0);
    }
    // Reads key states, so it must come after the loop above. Two keys on one side still count as
    // 1, and opposite sides cancel: D and RightArrow with A give 1 - 1 = 0.
    auto axis = [this](KeyCode plus1, KeyCode plus2, KeyCode minus1, KeyCode minus2) {
        const float plus = GetKey(plus1) || GetKey(plus2) ? 1.0f : 0.0f;
        const float minus = GetKey(minus1) || GetKey(minus2) ? 1.0f : 0.0f;
        return plus - minus;
    };
    m_Horizontal = axis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
    m_Vertical = axis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
    // Touches are latched before the controls are sampled, so a control that reads them sees this
    // frame's touches.
    LatchTouches();

    // Each action starts again from its injected level, so a control's value lasts only for the
    // frame in which it was contributed.
    for (ActionEntry& entry : m_Actions) {
        entry.injected.Latch();
        entry.contributed = entry.injected.level;
    }
    for (TouchControl* control : m_Controls)
        if (control->Feeds()) control->Sample(*this);
    // Values are settled only after all controls have contributed. Any value but 0 counts as held,
    // so an axis at -0.4 is held, and going from 0.5 to -0.5 gives neither an up nor a down.
    for (ActionEntry& entry : m_Actions) {
        entry.value = entry.contributed;
        entry.state.Update(entry.value != 0);
    }
}

// Builds this frame's touch list from the last one and the finger queues. Continuing touches keep
// their order and new ones go to the end. Each finger takes one step per frame: a run of moves, a
// lift or cancel, or a press.
void InputSystem::LatchTouches() {
    std::vector<Touch> next;
    next.reserve(m_Touches.size() + 1);
    // Touches that were down go on: moved, stationary, lifted or cancelled; those that ended are gone.
    for (Touch touch : m_Touches) {
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
        FingerQueue& queue = m_Fingers[touch.fingerId];
        touch.deltaPosition = {};
        touch.phase = TouchPhase::Stationary;
        // Joins the moves at the front of the queue and stops at the first other event. From (10,
        // 10), moves to (12, 10) and (15, 10) followed by a lift give Moved with delta (5, 0) now
        // and Ended next frame. Moves that finish where they started leave the touch Stationary.
        if (!queue.pending.empty() && queue.pending.front().first == FingerEvent::Move) {
            Vector2 position = touch.position;
            while (!queue.pending.empty() && queue.pending.front().first == FingerEvent::Move) {
                position = queue.pending.front().second;
                queue.pending.pop_front();
            }
            touch.deltaPosition = position - touch.position;
            touch.position = position;
            if (touch.deltaPosition != Vector2::Zero()) touch.phase = TouchPhase::Moved;
        } else if (!queue.pending.empty()) {
            const FingerEvent event = queue.pending.front().first;
            queue.pending.pop_front();
            // Only the event kind is used, so an ended or cancelled touch keeps its last position,
            // with a zero delta.
            touch.phase = event == FingerEvent::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
        }
        next.push_back(touch);
    }
    // Fingers that are up and have a press queued begin now, in finger order.
    for (auto& [fingerId, queue] : m_Fingers) {
        if (queue.pending.empty() || queue.pending.front().first != FingerEvent::Down) continue;
        const int id = fingerId;
        // A finger that ended in this frame and is already pressed again waits until the next one.
        // Otherwise the list would hold the same finger id twice.
        if (std::any_of(next.begin(), next.end(), [id](const Touch& t) { return t.fingerId == id; })) continue;
        next.push_back(Touch{fingerId, queue.pending.front().second, {}, TouchPhase::Began});
        queue.pending.pop_front();
    }
    m_Touches = std::move(next);
    // A finger that is down keeps its entry even with an empty queue, because predictedDown is
    // what lets InjectFinger accept its next move or lift.
    std::erase_if(m_Fingers,
                  [](const auto& entry) { return !entry.second.predictedDown && entry.second.pending.empty(); });
}

Touch InputSystem::GetTouch(int index) const {
    // Checked while still signed, since a negative index would become a huge one in the cast
    // below.
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " is out of range (" +
                                std::to_string(TouchCount()) + " touches)");
    return m_Touches[static_cast<std::size_t>(index)];
}

float InputSystem::GetAxis(std::string_view axisName) const {
    if (axisName == "Horizontal") return m_Horizontal;
    if (axisName == "Vertical") return m_Vertical;
    ReportOnce(m_Reported, "axis:" + std::string(axisName),
               "[input] no input axis named '" + std::string(axisName) +
                   "' (the axes are \"Horizontal\" and \"Vertical\"); it reads 0");
    return 0;
}

// None and values outside the key list read as released; a negative value turns into a large index
// and fails the same test.
const InputSystem::ButtonState& InputSystem::KeyAt(KeyCode key) const {
    const auto index = static_cast<std::size_t>(key);
    return index < m_Keys.size() && key != KeyCode::None ? m_Keys[index].state : kReleased;
}

InputResult InputSystem::DefineAction(int id, std::string name, InputActionType type) {
    if (name.empty()) return {"an action needs a name"};
    // Both checks come before any change, so a refused definition leaves the maps and the list as
    // they were.
    if (m_ActionById.count(id) != 0)
        return {"action id " + std::to_string(id) + " is taken by '" + m_Actions[m_ActionById[id]].action.name + "'"};
    if (m_ActionByName.find(name) != m_ActionByName.end()) return {"an action named '" + name + "' exists already"};
    // The size before push_back is the new entry's index. Entries are only ever appended, so
    // stored indexes stay right. The name is moved last because the map still needs it.
    m_ActionById[id] = m_Actions.size();
    m_ActionByName[name] = m_Actions.size();
    m_Actions.push_back(ActionEntry{InputAction{id, std::move(name), type}, {}, 0, 0, {}});
    return {};
}

// Unlike ActionIndex, this logs nothing for an unknown action. The pointer leads into m_Actions,
// so don't keep it across DefineAction, which may move the entries.
const InputAction* InputSystem::FindAction(std::string_view name) const {
    auto it = m_ActionByName.find(name);
    return it == m_ActionByName.end() ? nullptr : &m_Actions[it->second].action;
}

const InputAction* InputSystem::FindAction(int id) const {
    auto it = m_ActionById.find(id);
    return it == m_ActionById.end() ? nullptr : &m_Actions[it->second].action;
}

InputPlayer* InputSystem::GetPlayer(int playerId) {
    if (playerId == 0) return &m_Player0;
    ReportOnce(m_Reported, "player:" + std::to_string(playerId),
               "[input] there is no input player " + std::to_string(playerId) + " (only player 0)");
    return nullptr;
}

void InputSystem::ReportOnce(std::set<std::string, std::less<>>& reported, const std::string& key,
                             const std::string& text) const {
    // insert reports true only the first time a key is seen. The prefixes in the callers' keys
    // keep an action named "3" apart from the action with id 3.
    if (reported.insert(key).second) Log::Error(text);
}

int InputSystem::ActionIndex(std::string_view name) const {
    auto it = m_ActionByName.find(name);
    if (it != m_ActionByName.end()) return static_cast<int>(it->second);
    ReportOnce(m_Reported, "action:" + std::string(name),
               "[input] no action named '" + std::string(name) + "' in the input map; it reads as released");
    return -1;
}

int InputSystem::ActionIndex(int id) const {
    auto it = m_ActionById.find(id);
    if (it != m_ActionById.end()) return static_cast<int>(it->second);
    ReportOnce(m_Reported, "action-id:" + std::to_string(id),
               "[input] no action with id " + std::to_string(id) + " in the input map; it reads as released");
    return -1;
}

const InputSystem::ButtonState& InputSystem::ActionState(int index) const {
    return index < 0 ? kReleased : m_Actions[static_cast<std::size_t>(index)].state;
}

float InputSystem::ActionValue(int index) const {
    return index < 0 ? 0.0f : m_Actions[static_cast<std::size_t>(index)].value;
}

// Counts only between the seeding and settling loops of OnFrameBegin; a value given at another
// time is overwritten. Unknown ids and non-finite values are ignored without a log line.
void InputSystem::Contribute(int actionId, float value) {
    auto it = m_ActionById.find(actionId);
    if (it == m_ActionById.end() || !std::isfinite(value)) return;
    float& contributed = m_Actions[it->second].contributed;
    // Compares sizes without sign: an injected 0.3 loses to -0.8. On a tie the earlier value
    // stays, so a following 0.8 does not replace -0.8.
    if (std::fabs(value) > std::fabs(contributed)) contributed = value;
}

// Keeps a plain pointer and does not own the control, which must be unregistered before it is
// destroyed. Registering twice has no effect, so a control is sampled once per frame.
void InputSystem::Register(TouchControl& control) {
    if (std::find(m_Controls.begin(), m_Controls.end(), &control) == m_Controls.end()) m_Controls.push_back(&control);
}

void InputSystem::Unregister(TouchControl& control) { std::erase(m_Controls, &control); }

// --- Injection

InputResult InputSystem::InjectKey(KeyCode key, bool down) {
    if (key == KeyCode::None || static_cast<int>(key) >= kKeyCodeCount) return {"not a key"};
    Latched& latched = m_Keys[static_cast<std::size_t>(key)].injected;
    // Judged by where the queue will end, not by the current state. With a press still queued, a
    // second press is refused but a release is accepted.
    const bool predicted = latched.Predicted() != 0;
    if (predicted == down)
        return {std::string("key ") + KeyCodeName(key) + (down ? " is down already" : " is not down")};
    latched.pending.push_back(down ? 1.0f : 0.0f);
    return {};
}

InputResult InputSystem::KeyDown(KeyCode key) { return InjectKey(key, true); }
InputResult InputSystem::KeyUp(KeyCode key) { return InjectKey(key, false); }

InputResult InputSystem::InjectFinger(int fingerId, FingerEvent event, Vector2 position) {
    if (fingerId < 0) return {"a finger id is 0 or more, not " + std::to_string(fingerId)};
    if (!Finite(position)) return {"a touch position must be a finite number"};
    FingerQueue& queue = m_Fingers[fingerId];
    if (event == FingerEvent::Down && queue.predictedDown) return {FingerText(fingerId) + " is down already"};
    if (event != FingerEvent::Down && !queue.predictedDown) {
        // The lookup above created an entry if there was none, so an empty one is removed again.
        // If events are queued, the entry must stay or they would be lost.
        if (queue.pending.empty()) m_Fingers.erase(fingerId);
        return {FingerText(fingerId) + " is not down"};
    }
    queue.pending.emplace_back(event, position);
    // Records the state after the whole queue has run, so the next injection is checked against
    // that rather than against the touches now shown.
    queue.predictedDown = event == FingerEvent::Down || event == FingerEvent::Move;
    return {};
}

InputResult InputSystem::TouchDown(int fingerId, Vector2 position) {
    return InjectFinger(fingerId, FingerEvent::Down, position);
}
InputResult InputSystem::TouchMove(int fingerId, Vector2 position) {
    return InjectFinger(fingerId, FingerEvent::Move, position);
}
InputResult InputSystem::TouchUp(int fingerId) { return InjectFinger(fingerId, FingerEvent::Up, {}); }
InputResult InputSystem::TouchCancel(int fingerId) { return InjectFinger(fingerId, FingerEvent::Cancel, {}); }

InputResult InputSystem::InjectAction(int index, float value) {
    if (index < 0) return {"no such action"};
    // Repeats are accepted here, unlike for keys, and Latch skips them. Differing values take a
    // frame each: 0.2 then 0.5 shows 0.2 first and 0.5 a frame later.
    m_Actions[static_cast<std::size_t>(index)].injected.pending.push_back(value);
    return {};
}

namespace {

// An action named by its name, or by its id written as a whole number when no action has that name.
int FindActionIndex(const InputSystem& system, std::string_view action) {
    // Names win over ids, so an action named "7" is found before the one with id 7.
    if (const InputAction* byName = system.FindAction(action)) return system.ActionIndex(byName->id);
    int id = 0;
    auto result = std::from_chars(action.data(), action.data() + action.size(), id);
    // The number must use up the whole text: "12" is taken as an id, "12a" is not. FindAction
    // comes first because ActionIndex would log an unknown id.
    if (!action.empty() && result.ec == std::errc() && result.ptr == action.data() + action.size())
        if (system.FindAction(id)) return system.ActionIndex(id);
    return -1;
}

std::string UnknownAction(std::string_view action) {
    return "no action named '" + std::string(action) + "' in the input map";
}

std::string UnknownActionId(int id) { return "no action with id " + std::to_string(id) + " in the input map"; }

}  // namespace

InputResult InputSystem::PressAction(std::string_view action) {
    const int index = FindActionIndex(*this, action);
    return index < 0 ? InputResult{UnknownAction(action)} : InjectAction(index, 1);
}
InputResult InputSystem::PressAction(int actionId) {
    // The id is checked first so that an unknown one comes back in the result instead of being
    // logged by ActionIndex.
    return FindAction(actionId) ? InjectAction(ActionIndex(actionId), 1) : InputResult{UnknownActionId(actionId)};
}
InputResult InputSystem::ReleaseAction(std::string_view action) {
    const int index = FindActionIndex(*this, action);
    return index < 0 ? InputResult{UnknownAction(action)} : InjectAction(index, 0);
}
InputResult InputSystem::ReleaseAction(int actionId) {
    return FindAction(actionId) ? InjectAction(ActionIndex(actionId), 0) : InputResult{UnknownActionId(actionId)};
}
InputResult InputSystem::SetActionValue(int actionId, float value) {
    if (!FindAction(actionId)) return {UnknownActionId(actionId)};
    // Tested before the clamp, so infinity is refused rather than becoming 1, while 2.5 is
    // accepted as 1.
    if (!std::isfinite(value)) return {"an action value must be a finite number"};
    return InjectAction(ActionIndex(actionId), Mathf::Clamp(value, -1.0f, 1.0f));
}

// Replaces the whole list at the next frame; of several calls before then, the last wins.
void InputSystem::SetJoystickNames(std::vector<std::string> names) {
    m_PendingJoystickNames = std::move(names);
    m_JoystickNamesPending = true;
}

// --- Input

bool Input::GetKey(KeyCode key) { return InputSystem::Get().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return InputSystem::Get().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return InputSystem::Get().GetKeyUp(key); }

namespace {
// Relies on Mouse0 to Mouse2 being consecutive: button 2 gives Mouse2. Other numbers give None,
// which reads as released.
KeyCode MouseKey(int button) {
    return button >= 0 && button <= 2 ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                                      : KeyCode::None;
}
}  // namespace

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
int Input::TouchCount() { return InputSystem::Get().TouchCount(); }
Touch Input::GetTouch(int index) { return InputSystem::Get().GetTouch(index); }
float Input::GetAxis(std::string_view axisName) { return InputSystem::Get().GetAxis(axisName); }
// Same value as GetAxis, since the axes are not smoothed.
float Input::GetAxisRaw(std::string_view axisName) { return InputSystem::Get().GetAxis(axisName); }
std::vector<std::string> Input::GetJoystickNames() { return InputSystem::Get().JoystickNames(); }
InputPlayer* Input::GetPlayer(int playerId) { return InputSystem::Get().GetPlayer(playerId); }

}  // namespace engine
