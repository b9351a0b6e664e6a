#pragma once
// The designer-set state machine an Animator runs: parameters with defaults, states with an optional
// length and animation events, and transitions with conditions. Scene builders fill one in, e.g.
//
//   engine::AnimatorController cover;
//   cover.AddTrigger("Start");
//   cover.AddState({.name = "Idle"});
//   cover.AddState({.name = "Covering", .length = 0.5f, .events = {{0.5f, "OnCovered"}}});
//   cover.AddState({.name = "Covered"});
//   cover.AddTransition({.from = "Idle", .to = "Covering", .conditions = {engine::AnimatorCondition::Trigger("Start")}});
//   cover.AddTransition({.from = "Covering", .to = "Covered", .afterLength = true});
//
// and hand it to the animator, which shares it (a controller is like an asset: many animators may run one).
//
// Its clip table stands in for the clips' own events: "when parameter P becomes v, or state S is played,
// call method M on the object after d seconds", e.g.
//
//   cover.AddClipEvent({.state = "Covered", .delay = 0.2f, .method = "OnAnimationEnd"});
//   cover.AddClipEvent({.parameter = "Open", .value = 0, .delay = 0.5f, .method = "OnClose"});
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.hpp"

namespace engine {

// The id of a parameter or state name (32-bit FNV-1a): the same in every run and on every platform.
constexpr int AnimatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

enum class AnimatorParameterType { Trigger, Bool, Int, Float };

const char* AnimatorParameterTypeName(AnimatorParameterType type);

enum class AnimatorConditionMode {
    Trigger,   // the trigger is set (and is consumed when the transition is taken)
    If,        // the bool is true
    IfNot,     // the bool is false
    Greater,   // int or float > threshold
    Less,      // int or float < threshold
    Equals,    // int or float == threshold
    NotEqual,  // int or float != threshold
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    std::string parameter{};
    double threshold = 0;

    static AnimatorCondition Trigger(std::string name) { return {AnimatorConditionMode::Trigger, std::move(name), 0}; }
    static AnimatorCondition Bool(std::string name, bool value) {
        return {value ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot, std::move(name), 0};
    }
    static AnimatorCondition Greater(std::string name, double threshold) {
        return {AnimatorConditionMode::Greater, std::move(name), threshold};
    }
    static AnimatorCondition Less(std::string name, double threshold) {
        return {AnimatorConditionMode::Less, std::move(name), threshold};
    }
    static AnimatorCondition Equals(std::string name, double value) {
        return {AnimatorConditionMode::Equals, std::move(name), value};
    }
    static AnimatorCondition NotEqual(std::string name, double value) {
        return {AnimatorConditionMode::NotEqual, std::move(name), value};
    }
};

// An animation event: when the state's time passes `time`, the animator raises AnimationEvent(functionName).
struct AnimatorStateEvent {
    float time = 0;
    std::string functionName{};
};

struct AnimatorState {
    std::string name{};
    // Seconds; 0 for a state that has no length (it holds until a transition leaves it).
    float length = 0;
    // With a length: starts over after it, and its events fire again each cycle.
    bool loop = false;
    std::vector<AnimatorStateEvent> events{};
};

struct AnimatorTransition {
    // Empty: from any state.
    std::string from{};
    std::string to{};
    // All must hold.
    std::vector<AnimatorCondition> conditions{};
    // Taken only once the source state's length has passed (at once for a state without length).
    bool afterLength = false;
    // Any-state transitions only: whether it may re-enter the state it leads to.
    bool canTransitionToSelf = false;
};

// One row of a clip table. Exactly one of `state` and `parameter` is set.
struct AnimatorClipEvent {
    // Played: each time the animator enters this state (by a transition, Play or the entry on enable).
    std::string state{};
    // Becomes: each time a setter changes this parameter to `value` (true is 1); every SetTrigger counts.
    std::string parameter{};
    double value = 1;
    // Seconds of the animator's time (game time x its speed) before the call.
    float delay = 0;
    // The named message sent to the animator's object (Behaviour::RegisterMessage), with its argument.
    std::string method{};
    MessageArg argument{};
};

struct AnimatorParameter {
    std::string name{};
    AnimatorParameterType type = AnimatorParameterType::Float;
    double defaultValue = 0;
};

class AnimatorController {
public:
    // The first state added is the entry state unless SetEntryState names another.
    void AddState(AnimatorState state);
    void AddTransition(AnimatorTransition transition);
    void SetEntryState(std::string name) { m_EntryState = std::move(name); }

    void AddTrigger(std::string name) { AddParameter({std::move(name), AnimatorParameterType::Trigger, 0}); }
    void AddBool(std::string name, bool value = false) {
        AddParameter({std::move(name), AnimatorParameterType::Bool, value ? 1.0 : 0.0});
    }
    void AddInt(std::string name, int value = 0) {
        AddParameter({std::move(name), AnimatorParameterType::Int, static_cast<double>(value)});
    }
    void AddFloat(std::string name, float value = 0) {
        AddParameter({std::move(name), AnimatorParameterType::Float, static_cast<double>(value)});
    }
    void AddParameter(AnimatorParameter parameter) { m_Parameters.push_back(std::move(parameter)); }
    void AddClipEvent(AnimatorClipEvent clipEvent);

    [[nodiscard]] const std::vector<AnimatorState>& States() const { return m_States; }
    [[nodiscard]] const std::vector<AnimatorTransition>& Transitions() const { return m_Transitions; }
    [[nodiscard]] const std::vector<AnimatorParameter>& Parameters() const { return m_Parameters; }
    [[nodiscard]] const std::vector<AnimatorClipEvent>& ClipEvents() const { return m_ClipEvents; }
    // Indices into ClipEvents() of the rows on a state or parameter (by AnimatorHash of its name); nullptr
    // when there are none.
    [[nodiscard]] const std::vector<std::size_t>* ClipEventsOnState(int stateHash) const {
        return Rows(m_ClipEventsByState, stateHash);
    }
    [[nodiscard]] const std::vector<std::size_t>* ClipEventsOnParameter(int parameterHash) const {
        return Rows(m_ClipEventsByParameter, parameterHash);
    }
    // Indices into Transitions(), in the order added: those from any state, and those leaving the state of
    // that index (by its name).
    [[nodiscard]] const std::vector<std::size_t>& AnyStateTransitions() const { return m_AnyStateTransitions; }
    [[nodiscard]] const std::vector<std::size_t>& TransitionsFrom(std::size_t state) const {
        return m_TransitionsFrom[state];
    }
    // The state a transition leads to (the first of its name); none while no state has that name.
    [[nodiscard]] std::optional<std::size_t> TransitionTarget(std::size_t transition) const {
        return m_TransitionTargets[transition];
    }
    // Index of the named state (the first of that name).
    [[nodiscard]] std::optional<std::size_t> FindState(std::string_view name) const;
    // Index of the entry state; none when there are no states or the entry name is unknown.
    [[nodiscard]] std::optional<std::size_t> EntryState() const;

    // One line per fault: duplicate state or parameter names, transitions to or from unknown states,
    // an unknown entry state, events outside a state's length, negative lengths, clip table rows without
    // one cause, on an unknown state, without a method or with a negative delay.
    [[nodiscard]] std::vector<std::string> Problems() const;

private:
    using RowIndex = std::unordered_map<int, std::vector<std::size_t>>;
    static const std::vector<std::size_t>* Rows(const RowIndex& index, int hash) {
        auto it = index.find(hash);
        return it == index.end() ? nullptr : &it->second;
    }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<AnimatorState> m_States;
    // First state of each name: transitions look their targets up here.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_StateIndex;
    std::vector<AnimatorTransition> m_Transitions;
    // Resolved as states and transitions are added, so the animator compares no names.
    std::vector<std::size_t> m_AnyStateTransitions;
    std::vector<std::vector<std::size_t>> m_TransitionsFrom;
    std::vector<std::optional<std::size_t>> m_TransitionTargets;
    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorClipEvent> m_ClipEvents;
    RowIndex m_ClipEventsByState;
    RowIndex m_ClipEventsByParameter;
    std::string m_EntryState;
};

}  // namespace engine
