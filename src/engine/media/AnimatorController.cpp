/*
 * Stores the state machine and resolves its names into indices as it is built, so that an animator
 * can follow transitions and find clip rows without searching by name. AddState and AddTransition
 * each link to whatever the other has already stored, so states and transitions may be added in
 * either order and end up with the same links. Nothing is refused while building: duplicates and
 * unknown names are kept as given, and Problems describes them on request.
 */
#include "engine/media/AnimatorController.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger: return "trigger";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Float: return "float";
    }
    return "unknown";
}

void AnimatorController::AddState(AnimatorState state) {
    // Sorted so the animator can walk them with one index per cycle.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimatorStateEvent& a, const AnimatorStateEvent& b) { return a.time < b.time; });
    const std::size_t index = m_States.size();
    // emplace leaves an existing entry alone: with "Idle" added at index 0 and again at 3, the
    // name keeps meaning 0. The second state is still stored and gets its own list of leaving
    // transitions.
    const bool firstOfName = m_StateIndex.emplace(state.name, index).second;
    // Grows in step with m_States, one list per state. The loop picks up transitions added before
    // this state, and walking i upward keeps them in the order added.
    std::vector<std::size_t>& leaving = m_TransitionsFrom.emplace_back();
    for (std::size_t i = 0; i < m_Transitions.size(); ++i) {
        const AnimatorTransition& t = m_Transitions[i];
        if (!t.from.empty() && t.from == state.name) leaving.push_back(i);
        // Only the first state of a name may claim the target; otherwise a later duplicate would
        // redirect transitions already bound and disagree with FindState.
        if (firstOfName && t.to == state.name) m_TransitionTargets[i] = index;
    }
    m_States.push_back(std::move(state));
}

void AnimatorController::AddClipEvent(AnimatorClipEvent clipEvent) {
    const std::size_t row = m_ClipEvents.size();
    // The key is the hash, so names with equal hashes share a list and only the row's own text
    // tells them apart.
    if (!clipEvent.state.empty()) m_ClipEventsByState[AnimatorHash(clipEvent.state)].push_back(row);
    if (!clipEvent.parameter.empty()) m_ClipEventsByParameter[AnimatorHash(clipEvent.parameter)].push_back(row);
    m_ClipEvents.push_back(std::move(clipEvent));
}

void AnimatorController::AddTransition(AnimatorTransition transition) {
    const std::size_t index = m_Transitions.size();
    if (transition.from.empty()) m_AnyStateTransitions.push_back(index);
    for (std::size_t s = 0; s < m_States.size(); ++s)
        if (!transition.from.empty() && m_States[s].name == transition.from) m_TransitionsFrom[s].push_back(index);
    // None while the target state is missing; AddState fills the slot when a state of that name
    // arrives.
    m_TransitionTargets.push_back(FindState(transition.to));
    m_Transitions.push_back(std::move(transition));
}

std::optional<std::size_t> AnimatorController::FindState(std::string_view name) const {
    auto it = m_StateIndex.find(name);
    if (it == m_StateIndex.end()) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> AnimatorController::EntryState() const {
    if (m_States.empty()) return std::nullopt;
    if (m_EntryState.empty()) return 0;
    return FindState(m_EntryState);
}

std::vector<std::string> AnimatorController::Problems() const {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const auto& s : m_States) {
        if (s.name.empty()) out.emplace_back("a state has no name");
        else if (!seen.insert(s.name).second) out.push_back("state '" + s.name + "' is defined twice");
        if (s.length < 0) out.push_back("state '" + s.name + "' has a negative length");
        for (const auto& e : s.events) {
            if (e.time < 0) out.push_back("event '" + e.functionName + "' of state '" + s.name + "' has a negative time");
            else if (s.loop && s.length > 0 && e.time > s.length)
                out.push_back("event '" + e.functionName + "' of looping state '" + s.name + "' lies past its length");
        }
    }
    std::set<std::string, std::less<>> params;
    for (const auto& p : m_Parameters)
        if (!params.insert(p.name).second) out.push_back("parameter '" + p.name + "' is defined twice");
    for (const auto& t : m_Transitions) {
        if (!t.from.empty() && !FindState(t.from))
            out.push_back("a transition leaves the unknown state '" + t.from + "'");
        if (!FindState(t.to)) out.push_back("a transition leads to the unknown state '" + t.to + "'");
    }
    for (const auto& e : m_ClipEvents) {
        const std::string what = "clip event '" + e.method + "'";
        // Equal emptiness means both causes are set or both are missing, so one comparison catches
        // either case.
        if (e.state.empty() == e.parameter.empty())
            out.push_back(what + " needs either a state or a parameter");
        else if (!e.state.empty() && !FindState(e.state))
            out.push_back(what + " is on the unknown state '" + e.state + "'");
        if (e.method.empty()) out.emplace_back("a clip event has no method");
        // The negated test is true for NaN as well as for -1; isfinite is what catches positive
        // infinity.
        if (!(e.delay >= 0) || !std::isfinite(e.delay)) out.push_back(what + " has a negative or invalid delay");
    }
    if (!m_EntryState.empty() && !FindState(m_EntryState))
        out.push_back("the entry state '" + m_EntryState + "' is unknown");
    return out;
}

}  // namespace engine
