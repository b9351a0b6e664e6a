#include "engine/media/Animator.hpp"

#include <algorithm>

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

void Animator::WarnOnce(const std::string& name, const std::string& text) const {
    if (m_Warned.insert(name).second) Log::Warning(text);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_Controller = std::move(controller);
    m_State.reset();
    m_StateTime = 0;
    m_NextEvent = 0;
    m_LengthPassed = false;
    ++m_Serial;
    if (!m_Controller) return;
    for (const std::string& problem : m_Controller->Problems())
        Log::Error("[animator] '" + Who() + "': " + problem);
    for (const auto& p : m_Controller->Parameters()) {
        auto it = m_Parameters.find(p.name);
        if (it == m_Parameters.end()) m_Parameters.emplace(p.name, Parameter{p.type, p.defaultValue});
        else if (it->second.type != p.type) it->second = Parameter{p.type, p.defaultValue};
    }
    if (IsActiveAndEnabled()) {
        if (auto entry = m_Controller->EntryState()) Enter(*entry);
    }
}

Animator::Parameter* Animator::Writable(const std::string& name, AnimatorParameterType type, const char* setter) {
    auto it = m_Parameters.find(name);
    if (it == m_Parameters.end()) return &m_Parameters.emplace(name, Parameter{type, 0}).first->second;
    if (it->second.type != type) {
        Log::Error("[animator] '" + Who() + "': " + setter + "(\"" + name + "\") ignored: the parameter is of type " +
                   AnimatorParameterTypeName(it->second.type));
        return nullptr;
    }
    return &it->second;
}

const Animator::Parameter* Animator::Readable(const std::string& name, AnimatorParameterType type) const {
    auto it = m_Parameters.find(name);
    if (it == m_Parameters.end()) {
        WarnOnce(name, "[animator] '" + Who() + "' has no parameter '" + name + "'");
        return nullptr;
    }
    if (it->second.type != type) {
        WarnOnce(name, "[animator] '" + Who() + "': parameter '" + name + "' is of type " +
                           AnimatorParameterTypeName(it->second.type) + ", read as " + AnimatorParameterTypeName(type));
        return nullptr;
    }
    return &it->second;
}

void Animator::SetTrigger(const std::string& name) {
    if (Parameter* p = Writable(name, AnimatorParameterType::Trigger, SetterName(AnimatorParameterType::Trigger)))
        p->value = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* p = Writable(name, AnimatorParameterType::Trigger, "ResetTrigger")) p->value = 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Parameter* p = Writable(name, AnimatorParameterType::Bool, SetterName(AnimatorParameterType::Bool)))
        p->value = value ? 1 : 0;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (Parameter* p = Writable(name, AnimatorParameterType::Int, SetterName(AnimatorParameterType::Int)))
        p->value = value;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Parameter* p = Writable(name, AnimatorParameterType::Float, SetterName(AnimatorParameterType::Float)))
        p->value = value;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    const Parameter* p = Readable(name, AnimatorParameterType::Trigger);
    return p && p->value != 0;
}

bool Animator::GetBool(const std::string& name) const {
    const Parameter* p = Readable(name, AnimatorParameterType::Bool);
    return p && p->value != 0;
}

int Animator::GetInteger(const std::string& name) const {
    const Parameter* p = Readable(name, AnimatorParameterType::Int);
    return p ? static_cast<int>(p->value) : 0;
}

float Animator::GetFloat(const std::string& name) const {
    const Parameter* p = Readable(name, AnimatorParameterType::Float);
    return p ? static_cast<float>(p->value) : 0.0f;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string kNone;
    return m_Controller && m_State ? m_Controller->States()[*m_State].name : kNone;
}

bool Animator::Play(const std::string& stateName) {
    std::optional<std::size_t> state = m_Controller ? m_Controller->FindState(stateName) : std::nullopt;
    if (!state) {
        Log::Error("[animator] '" + Who() + "' has no state '" + stateName + "'");
        return false;
    }
    Enter(*state);
    return true;
}

void Animator::FireAnimationEvent(const std::string& functionName) { AnimationEvent(functionName); }

void Animator::Enter(std::size_t state) {
    m_State = state;
    m_StateTime = 0;
    m_NextEvent = 0;
    m_LengthPassed = false;
    ++m_Serial;
    // A copy: a callback may replace the controller that holds the name.
    const std::string name = m_Controller->States()[state].name;
    OnStateEntered(name);
}

void Animator::OnEnable() {
    const bool resume = m_EverEnabled && m_KeepStateOnDisable && m_State;
    m_EverEnabled = true;
    if (resume || !m_Controller) return;
    if (auto entry = m_Controller->EntryState()) Enter(*entry);
}

bool Animator::FireDueEvents(const AnimatorState& state, std::uint64_t serial) {
    while (m_NextEvent < state.events.size() && state.events[m_NextEvent].time <= m_StateTime + kEpsilon) {
        const std::string name = state.events[m_NextEvent].functionName;
        ++m_NextEvent;
        AnimationEvent(name);
        // A callback may have moved the state, replaced the controller or switched the animator off.
        if (m_Serial != serial || !IsActiveAndEnabled()) return false;
    }
    return true;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
    auto it = m_Parameters.find(condition.parameter);
    if (it == m_Parameters.end()) {
        WarnOnce(condition.parameter,
                 "[animator] '" + Who() + "': a transition reads the unknown parameter '" + condition.parameter + "'");
        return false;
    }
    const Parameter& p = it->second;
    const bool numeric = p.type == AnimatorParameterType::Int || p.type == AnimatorParameterType::Float;
    bool typeFits = false;
    bool holds = false;
    switch (condition.mode) {
        case AnimatorConditionMode::Trigger:
            typeFits = p.type == AnimatorParameterType::Trigger;
            holds = p.value != 0;
            break;
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            typeFits = p.type == AnimatorParameterType::Bool;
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

bool Animator::CanTake(const AnimatorTransition& transition) const {
    if (transition.afterLength && !m_LengthPassed) return false;
    for (const auto& c : transition.conditions)
        if (!Holds(c)) return false;
    return true;
}

void Animator::Update() {
    // Held for the whole update: a callback may replace it.
    const std::shared_ptr<const AnimatorController> controller = m_Controller;
    if (!controller || !m_State) return;
    const std::uint64_t serial = m_Serial;
    const AnimatorState& state = controller->States()[*m_State];
    const double length = state.length > 0 ? state.length : 0.0;

    m_StateTime += static_cast<double>(Time::DeltaTime()) * m_Speed;
    if (length <= 0 || m_StateTime + kEpsilon >= length) m_LengthPassed = true;
    if (!FireDueEvents(state, serial)) return;
    if (state.loop && length > 0) {
        for (int wraps = 0; wraps < kMaxWrapsPerFrame && m_StateTime + kEpsilon >= length; ++wraps) {
            m_StateTime = std::max(0.0, m_StateTime - length);
            m_NextEvent = 0;
            if (!FireDueEvents(state, serial)) return;
        }
    }

    const std::size_t current = *m_State;
    const AnimatorTransition* taken = nullptr;
    std::size_t target = 0;
    // Any-state transitions first, then the current state's, each list in the order added.
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        for (const auto& t : controller->Transitions()) {
            const bool anyState = t.from.empty();
            if (pass == 0 ? !anyState : (anyState || t.from != state.name)) continue;
            std::optional<std::size_t> to = controller->FindState(t.to);
            if (!to || (anyState && *to == current && !t.canTransitionToSelf)) continue;
            if (!CanTake(t)) continue;
            taken = &t;
            target = *to;
            break;
        }
    }
    if (!taken) return;
    for (const auto& c : taken->conditions)
        if (c.mode == AnimatorConditionMode::Trigger) m_Parameters[c.parameter].value = 0;
    Enter(target);
}

}  // namespace engine
