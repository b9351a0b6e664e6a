/*
 * Runs a state machine on a game object: a step moves the clocks, sends the calls and events that
 * have fallen due, and then takes at most one transition. Setters only store a value, ask for the
 * transitions to be evaluated and queue clip calls; the next step acts on them. Sent calls run
 * outside code that may play another state, replace the controller or disable the object. Enter
 * and SetController therefore raise m_Serial, and the step compares it after its callbacks to
 * learn whether to stop. Parameters are looked up by name hash, then checked by name and type.
 */
#include "engine/media/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace engine {

namespace {
// Frame deltas are floats summed into a double: a little slack so 30 frames of 1/60 s reach 0.5 s.
constexpr double kEpsilon = 1e-5;
// A looping state shorter than a frame wraps at most this many times per frame.
constexpr int kMaxWrapsPerFrame = 64;

const char* SetterName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger: return "SetTrigger";
        case AnimatorParameterType::Bool: return "SetBool";
        case AnimatorParameterType::Int: return "SetInteger";
        case AnimatorParameterType::Float: return "SetFloat";
    }
    return "Set";
}
}  // namespace

std::string Animator::Who() const { return GetGameObject().Path(); }

// A name is logged for its first problem only: reads and transitions share the parameter name as
// key, so a later, different complaint about that name stays silent.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
    if (m_Warned.insert(key).second) Log::Warning(text);
}

// Restarts playback but keeps the parameters: one already stored with the same type keeps its
// value, so values set by name before the controller arrives survive. A parameter whose type
// differs is replaced, default value included.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_Controller = std::move(controller);
    m_State.reset();
    m_StateTime = 0;
    m_NextEvent = 0;
    m_LengthPassed = false;
    // Pending calls hold row indexes into the old controller's clip events, which would mean other
    // rows in the new one.
    m_Pending.clear();
    // Tells a step that is in the middle of a callback that its state is gone, even when no entry
    // state follows.
    ++m_Serial;
    if (!m_Controller) return;
    // Problems are only reported; the controller is used all the same.
    for (const std::string& problem : m_Controller->Problems())
        Log::Error("[animator] '" + Who() + "': " + problem);
    for (const auto& p : m_Controller->Parameters()) {
        const int id = AnimatorHash(p.name);
        Parameter* known = FindId(id);
        if (!known) m_Parameters.push_back(Parameter{id, p.name, p.type, p.defaultValue});
        else if (known->type != p.type) *known = Parameter{id, p.name, p.type, p.defaultValue};
    }
    // When inactive, the entry state waits for OnEnable, which finds m_State empty and so cannot
    // resume.
    if (IsActiveAndEnabled()) {
        if (auto entry = m_Controller->EntryState()) Enter(*entry);
    }
}

// ---- Parameters

std::string Animator::ParameterLabel(int id) const {
    const Parameter* p = FindId(id);
    return p ? p->name : "#" + std::to_string(id);
}

const Animator::Parameter* Animator::FindId(int id) const {
    for (const Parameter& p : m_Parameters)
        if (p.id == id) return &p;
    return nullptr;
}

Animator::Parameter* Animator::FindId(int id) {
    return const_cast<Parameter*>(static_cast<const Animator*>(this)->FindId(id));
}

const Animator::Parameter* Animator::Find(int id, const std::string* name) const {
    const Parameter* p = FindId(id);
    // Two names with one id: the one stored keeps it, the other is unknown.
    if (!p || (name && p->name != *name)) return nullptr;
    return p;
}

Animator::Parameter* Animator::Find(int id, const std::string* name) {
    return const_cast<Parameter*>(static_cast<const Animator*>(this)->Find(id, name));
}

// Setting by name creates a missing parameter, with or without a controller. An id alone carries
// no name to store, so an unknown id is refused. The pointer goes into a vector and holds only
// until a parameter is added.
Animator::Parameter* Animator::Writable(int id, const std::string* name, AnimatorParameterType type,
                                        const char* setter) {
    Parameter* found = FindId(id);
    if (!found) {
        if (name) return &m_Parameters.emplace_back(Parameter{id, *name, type, 0});
        Log::Error("[animator] '" + Who() + "': " + setter + "(" + std::to_string(id) +
                   ") ignored: no parameter has that id");
        return nullptr;
    }
    Parameter& p = *found;
    if (name && p.name != *name) {
        Log::Error("[animator] '" + Who() + "': " + setter + "(\"" + *name + "\") ignored: its id is taken by '" +
                   p.name + "'");
        return nullptr;
    }
    if (p.type != type) {
        Log::Error("[animator] '" + Who() + "': " + setter + "(\"" + p.name + "\") ignored: the parameter is of type " +
                   AnimatorParameterTypeName(p.type));
        return nullptr;
    }
    return &p;
}

// A null result makes Read return 0, so a wrong name or type reads as false or zero after one
// warning.
const Animator::Parameter* Animator::Readable(int id, const std::string* name, AnimatorParameterType type) const {
    const Parameter* p = Find(id, name);
    if (p && p->type == type) return p;
    const std::string label = name ? *name : ParameterLabel(id);
    if (!p) WarnOnce(label, "[animator] '" + Who() + "' has no parameter '" + label + "'");
    else
        WarnOnce(label, "[animator] '" + Who() + "': parameter '" + label + "' is of type " +
                            AnimatorParameterTypeName(p->type) + ", read as " + AnimatorParameterTypeName(type));
    return nullptr;
}

void Animator::Write(int id, const std::string* name, AnimatorParameterType type, const char* setter, double value) {
    Parameter* p = Writable(id, name, type, setter);
    if (!p) return;
    // Raising a trigger counts as a change even when it is already set. SetTrigger twice queues
    // its clip calls twice, while SetInteger with 3 twice queues them once.
    const bool changed = p->value != value || (type == AnimatorParameterType::Trigger && value != 0);
    p->value = value;
    // Set even for an equal value; the transitions are looked at in the next step, not here.
    m_Evaluate = true;
    if (changed && m_Controller) Schedule(m_Controller->ClipEventsOnParameter(id), p->name, &p->value);
}

double Animator::Read(int id, const std::string* name, AnimatorParameterType type) const {
    const Parameter* p = Readable(id, name, type);
    return p ? p->value : 0.0;
}

void Animator::SetTrigger(const std::string& name) {
    Write(AnimatorHash(name), &name, AnimatorParameterType::Trigger, SetterName(AnimatorParameterType::Trigger), 1);
}
void Animator::ResetTrigger(const std::string& name) {
    Write(AnimatorHash(name), &name, AnimatorParameterType::Trigger, "ResetTrigger", 0);
}
void Animator::SetBool(const std::string& name, bool value) {
    Write(AnimatorHash(name), &name, AnimatorParameterType::Bool, SetterName(AnimatorParameterType::Bool),
          value ? 1 : 0);
}
void Animator::SetInteger(const std::string& name, int value) {
    Write(AnimatorHash(name), &name, AnimatorParameterType::Int, SetterName(AnimatorParameterType::Int), value);
}
void Animator::SetFloat(const std::string& name, float value) {
    Write(AnimatorHash(name), &name, AnimatorParameterType::Float, SetterName(AnimatorParameterType::Float), value);
}
void Animator::SetTrigger(int id) {
    Write(id, nullptr, AnimatorParameterType::Trigger, SetterName(AnimatorParameterType::Trigger), 1);
}
void Animator::ResetTrigger(int id) { Write(id, nullptr, AnimatorParameterType::Trigger, "ResetTrigger", 0); }
void Animator::SetBool(int id, bool value) {
    Write(id, nullptr, AnimatorParameterType::Bool, SetterName(AnimatorParameterType::Bool), value ? 1 : 0);
}
void Animator::SetInteger(int id, int value) {
    Write(id, nullptr, AnimatorParameterType::Int, SetterName(AnimatorParameterType::Int), value);
}
void Animator::SetFloat(int id, float value) {
    Write(id, nullptr, AnimatorParameterType::Float, SetterName(AnimatorParameterType::Float), value);
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return Read(AnimatorHash(name), &name, AnimatorParameterType::Trigger) != 0;
}
bool Animator::GetBool(const std::string& name) const {
    return Read(AnimatorHash(name), &name, AnimatorParameterType::Bool) != 0;
}
int Animator::GetInteger(const std::string& name) const {
    return static_cast<int>(Read(AnimatorHash(name), &name, AnimatorParameterType::Int));
}
float Animator::GetFloat(const std::string& name) const {
    return static_cast<float>(Read(AnimatorHash(name), &name, AnimatorParameterType::Float));
}
bool Animator::IsTriggerSet(int id) const { return Read(id, nullptr, AnimatorParameterType::Trigger) != 0; }
bool Animator::GetBool(int id) const { return Read(id, nullptr, AnimatorParameterType::Bool) != 0; }
int Animator::GetInteger(int id) const { return static_cast<int>(Read(id, nullptr, AnimatorParameterType::Int)); }
float Animator::GetFloat(int id) const { return static_cast<float>(Read(id, nullptr, AnimatorParameterType::Float)); }

bool Animator::HasParameter(const std::string& name) const { return Find(AnimatorHash(name), &name) != nullptr; }

// ---- Clip table

void Animator::Schedule(const std::vector<std::size_t>* rows, std::string_view cause, const double* value) {
    if (!rows) return;
    for (std::size_t row : *rows) {
        const AnimatorClipEvent& e = m_Controller->ClipEvents()[row];
        // value is null for a state entered; rows of one id may belong to another name.
        if ((value ? e.parameter : e.state) != cause || (value && e.value != *value)) continue;
        // A negative, infinite or NaN delay becomes 0; NaN fails the comparison with 0.
        const double delay = e.delay > 0 && std::isfinite(e.delay) ? e.delay : 0.0;
        // Due times are on m_Clock, which moves by steps already multiplied by m_Speed: at speed
        // 2, a delay of 1 is reached after 0.5 s of frame time.
        const PendingClipEvent pending{m_Clock + delay, m_NextPendingSeq++, row};
        // Keeps the list sorted by due time, with equal times in the order queued: a new 1.0 among
        // 1.0 and 2.0 goes between them. Advance relies on this when it looks only at the front.
        auto at = std::upper_bound(m_Pending.begin(), m_Pending.end(), pending.due,
                                   [](double due, const PendingClipEvent& p) { return due < p.due; });
        m_Pending.insert(at, pending);
    }
}

bool Animator::FireClipEvent(const std::string& method, const MessageArg& argument) {
    if (GetGameObject().SendMessage(method, argument) > 0) return true;
    if (m_MissingMethods.insert(method).second)
        Log::Error("[animator] '" + Who() + "': clip event '" + method +
                   "' has no receiver (no enabled behaviour on the object registered it)");
    return false;
}

// Sends the due calls in order, and returns false when the step must end: the animator stopped
// running, or a callback entered a state or replaced the controller. A mere state change does not
// cut the sending short; it is reported once the due calls are out.
bool Animator::SendDueClipEvents(std::uint64_t serial, bool manual) {
    // Calls scheduled while these are sent (a delay of 0) wait for the next step, so two rows that set
    // each other's parameter cannot loop within one.
    const std::uint64_t limit = m_NextPendingSeq;
    while (true) {
        // Searched from the start each round, because a callback may have inserted or cleared
        // entries. The search passes over due calls that are too new, and stops at the first one
        // not yet due, since later ones cannot be due either.
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(), [this, limit](const PendingClipEvent& p) {
            return p.due > m_Clock + kEpsilon || p.seq < limit;
        });
        if (it == m_Pending.end() || it->due > m_Clock + kEpsilon) break;
        // Only rows scheduled before this loop are sent, and SetController drops those: so the row is one of the
        // controller Advance holds for the step, and outlives a callback that replaces it.
        const AnimatorClipEvent& e = m_Controller->ClipEvents()[it->row];
        // Removed before the call, so a callback that steps the animator again does not send it
        // twice.
        m_Pending.erase(it);
        FireClipEvent(e.method, e.argument);
        // A call once scheduled is made whatever state the animator has moved to, while it still runs.
        if (!Running(manual)) return false;
    }
    return m_Serial == serial;
}

// ---- States

const std::string& Animator::CurrentStateName() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string kNone;
    return m_Controller && m_State ? m_Controller->States()[*m_State].name : kNone;
}

bool Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Log::Error("[animator] '" + Who() + "' has no layer " + std::to_string(layer) + " (Play(\"" + stateName +
                   "\"))");
        return false;
    }
    if (!std::isfinite(normalizedTime)) {
        Log::Error("[animator] '" + Who() + "': Play(\"" + stateName + "\") ignored: the normalised time is not finite");
        return false;
    }
    std::optional<std::size_t> state = m_Controller ? m_Controller->FindState(stateName) : std::nullopt;
    if (!state) {
        Log::Error("[animator] '" + Who() + "' has no state '" + stateName + "'");
        return false;
    }
    const AnimatorState& s = m_Controller->States()[*state];
    const double t = std::max(0.0, static_cast<double>(normalizedTime));
    double start = 0;
    bool lengthPassed = false;
    // A state without a positive length starts at 0 whatever time was asked; Advance marks its
    // length as passed in the next step.
    if (s.length > 0) {
        if (s.loop) {
            // For length 2 and normalised time 1.25, a looping state starts at 0.5 with one lap
            // counted as passed; a non-looping one starts at 2.5, beyond its end.
            start = (t - std::floor(t)) * s.length;
            lengthPassed = t >= 1;
        } else {
            start = t * s.length;
            lengthPassed = start + kEpsilon >= s.length;
        }
    }
    // Playing the state that is already current starts it again, and its entry calls are queued
    // once more.
    Enter(*state, start, lengthPassed);
    return true;
}

void Animator::FireAnimationEvent(const std::string& functionName) { AnimationEvent(functionName); }

// All fields are set before OnStateEntered runs, because that callback may call Play and enter
// another state; anything written after it would overwrite the newer state.
void Animator::Enter(std::size_t state, double startTime, bool lengthPassed) {
    const AnimatorState& s = m_Controller->States()[state];
    m_State = state;
    m_StateTime = startTime;
    // Events before the start time are skipped, while one at the start still fires in the next
    // step: starting at 0.5 passes an event at 0.2 and keeps one at 0.5. The scan needs the events
    // in time order.
    m_NextEvent = 0;
    while (m_NextEvent < s.events.size() && s.events[m_NextEvent].time + kEpsilon < startTime) ++m_NextEvent;
    m_LengthPassed = lengthPassed;
    // Lets the next step try the new state's transitions even if no parameter is written
    // meanwhile.
    m_Evaluate = true;
    ++m_Serial;
    // A copy: a callback may replace the controller that holds the name.
    const std::string name = s.name;
    Schedule(m_Controller->ClipEventsOnState(AnimatorHash(name)), name, nullptr);
    OnStateEntered(name);
}

void Animator::OnEnable() {
    // Resuming needs an earlier enable, so the first one goes to the entry state even if a state
    // was played before it.
    const bool resume = m_EverEnabled && m_KeepStateOnDisable && m_State;
    m_EverEnabled = true;
    if (resume || !m_Controller) return;
    if (auto entry = m_Controller->EntryState()) Enter(*entry);
}

// A manual step needs only an active object, so a disabled animator can still be stepped by hand.
bool Animator::Running(bool manual) const {
    return manual ? GetGameObject().ActiveInHierarchy() : IsActiveAndEnabled();
}

bool Animator::StillRunning(std::uint64_t serial, bool manual) const { return m_Serial == serial && Running(manual); }

bool Animator::FireDueEvents(const AnimatorState& state, std::uint64_t serial, bool manual) {
    while (m_NextEvent < state.events.size() && state.events[m_NextEvent].time <= m_StateTime + kEpsilon) {
        const std::string name = state.events[m_NextEvent].functionName;
        // Moved on before the call: a callback that enters a state resets this index, and raising
        // it afterwards would skip that state's first event.
        ++m_NextEvent;
        AnimationEvent(name);
        if (!StillRunning(serial, manual)) return false;
    }
    return true;
}

// ---- Transitions

bool Animator::Holds(const AnimatorCondition& condition) const {
    const Parameter* found = Find(AnimatorHash(condition.parameter), &condition.parameter);
    if (!found) {
        WarnOnce(condition.parameter,
                 "[animator] '" + Who() + "': a transition reads the unknown parameter '" + condition.parameter + "'");
        return false;
    }
    const Parameter& p = *found;
    const bool numeric = p.type == AnimatorParameterType::Int || p.type == AnimatorParameterType::Float;
    bool typeFits = false;
    bool holds = false;
    switch (condition.mode) {
        case AnimatorConditionMode::Trigger:
            typeFits = p.type == AnimatorParameterType::Trigger;
            // Only read here. TakeTransition clears the trigger once the whole transition is
            // taken, so it stays set when another condition fails.
            holds = p.value != 0;
            break;
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            typeFits = p.type == AnimatorParameterType::Bool;
            // With If this holds for a non-zero value, with IfNot for zero.
            holds = (p.value != 0) == (condition.mode == AnimatorConditionMode::If);
            break;
        case AnimatorConditionMode::Greater:
            typeFits = numeric;
            holds = p.value > condition.threshold;
            break;
        case AnimatorConditionMode::Less:
            typeFits = numeric;
            holds = p.value < condition.threshold;
            break;
        case AnimatorConditionMode::Equals:
            typeFits = numeric;
            // Compared exactly, without the slack used for times, for floats too.
            holds = p.value == condition.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            typeFits = numeric;
            holds = p.value != condition.threshold;
            break;
    }
    if (!typeFits) {
        WarnOnce(condition.parameter, "[animator] '" + Who() + "': a transition's condition does not fit parameter '" +
                                          condition.parameter + "' of type " + AnimatorParameterTypeName(p.type));
        return false;
    }
    return holds;
}

// Every condition must hold. A transition with no conditions and no afterLength is taken at the
// first evaluation that reaches it.
bool Animator::CanTake(const AnimatorTransition& transition) const {
    if (transition.afterLength && !m_LengthPassed) return false;
    for (const auto& c : transition.conditions)
        if (!Holds(c)) return false;
    return true;
}

void Animator::TakeTransition(const AnimatorController& controller) {
    const std::size_t current = *m_State;
    const AnimatorTransition* taken = nullptr;
    std::size_t target = 0;
    // Any-state transitions first, then the current state's, each list in the order added.
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        const bool anyState = pass == 0;
        for (std::size_t i : anyState ? controller.AnyStateTransitions() : controller.TransitionsFrom(current)) {
            const AnimatorTransition& t = controller.Transitions()[i];
            std::optional<std::size_t> to = controller.TransitionTarget(i);
            // Skips a transition without a target, and an any-state one that would re-enter the
            // current state unless it allows that; otherwise it could restart the state at each
            // evaluation.
            if (!to || (anyState && *to == current && !t.canTransitionToSelf)) continue;
            if (!CanTake(t)) continue;
            taken = &t;
            target = *to;
            break;
        }
    }
    // Cleared before Enter, which sets it again, so a chain of transitions moves on by one state
    // per step. If none is taken, evaluation rests until a parameter is written or the length
    // passes.
    m_Evaluate = false;
    if (!taken) return;
    // Triggers used by the taken transition are spent before the new state's callback can see
    // them. The value is written directly, so no clip calls are queued for the reset.
    for (const auto& c : taken->conditions)
        if (c.mode == AnimatorConditionMode::Trigger)
            if (Parameter* p = Find(AnimatorHash(c.parameter), &c.parameter)) p->value = 0;
    Enter(target);
}

// ---- Stepping

void Animator::Update() { Advance(static_cast<double>(Time::DeltaTime()) * m_Speed, false); }

void Animator::Update(float deltaTime) {
    if (!std::isfinite(deltaTime) || deltaTime < 0) {
        Log::Error("[animator] '" + Who() + "': Update(" + std::to_string(deltaTime) +
                   ") ignored: the step must be a finite, non-negative number of seconds");
        return;
    }
    if (!GetGameObject().ActiveInHierarchy()) return;
    // An object whose animator was never enabled has no state yet, so a manual step enters the
    // entry state first.
    if (m_Controller && !m_State) {
        if (auto entry = m_Controller->EntryState()) Enter(*entry);
    }
    Advance(static_cast<double>(deltaTime) * m_Speed, true);
}

// Moves the clocks, then works in a fixed order: clip calls, the state's events, loop wraps, and
// last the transition. After each group of callbacks it stops if the state it works on was left.
void Animator::Advance(double step, bool manual) {
    if (!m_Controller) return;
    m_Clock += step;
    bool due = !m_Pending.empty() && m_Pending.front().due <= m_Clock + kEpsilon;
    if (m_State) {
        const AnimatorState& state = m_Controller->States()[*m_State];
        const double length = state.length > 0 ? state.length : 0.0;
        m_StateTime += step;
        // A length of 0 passes in the first step. The flag stays set through later laps, so an
        // afterLength transition may be taken at any point after the first one.
        if (!m_LengthPassed && (length <= 0 || m_StateTime + kEpsilon >= length)) {
            m_LengthPassed = true;
            m_Evaluate = true;
        }
        due = due ||
              (m_NextEvent < state.events.size() && state.events[m_NextEvent].time <= m_StateTime + kEpsilon) ||
              (state.loop && length > 0 && m_StateTime + kEpsilon >= length);
    }
    // Most frames of most animators: nothing is due and nothing changed.
    if (!due && !m_Evaluate) return;

    // Held for the rest of the step: a callback may replace it.
    const std::shared_ptr<const AnimatorController> controller = m_Controller;
    const std::uint64_t serial = m_Serial;
    if (!SendDueClipEvents(serial, manual)) return;
    if (!m_State) {
        // Without a state there is nothing to evaluate; clearing this lets the following idle
        // steps return early.
        m_Evaluate = false;
        return;
    }
    const AnimatorState& state = controller->States()[*m_State];
    const double length = state.length > 0 ? state.length : 0.0;
    // Sends the rest of the current lap before the time wraps, or events near the end would be
    // lost.
    if (!FireDueEvents(state, serial, manual)) return;
    if (state.loop && length > 0) {
        // Each lap replays its events: with length 0.5, a time of 1.2 wraps to 0.7 and then to
        // 0.2. Time left over at the cap stays in m_StateTime and is worked off in later steps.
        for (int wraps = 0; wraps < kMaxWrapsPerFrame && m_StateTime + kEpsilon >= length; ++wraps) {
            // The slack allows a wrap just short of the length, where the difference would be
            // slightly negative.
            m_StateTime = std::max(0.0, m_StateTime - length);
            m_NextEvent = 0;
            if (!FireDueEvents(state, serial, manual)) return;
        }
    }
    if (m_Evaluate) TakeTransition(*controller);
}

// Looks the path up again at each call. An unmapped bone gives nullptr silently, while a mapped
// path with no object warns once; the "bone:" prefix keeps that key apart from parameter names.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    auto it = m_Bones.find(bone);
    if (it == m_Bones.end()) return nullptr;
    Transform* found = GetTransform().Find(it->second);
    if (!found)
        WarnOnce("bone:" + it->second,
                 "[animator] '" + Who() + "': no object at the avatar's bone path '" + it->second + "'");
    return found;
}

}  // namespace engine
