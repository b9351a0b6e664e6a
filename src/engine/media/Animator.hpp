#pragma once
// An animator without pixels: named parameters, the current state of its controller's state machine,
// transitions evaluated in Update, state-entered notices and animation events.
//
// Each Update: the state's time advances by the game delta times `speed`; the state's events whose time
// has been reached fire (once per cycle); then the first transition that holds is taken (any-state
// transitions first, then those of the current state, each in the order added), at most one per frame.
// Taking a transition consumes the triggers its conditions name and enters the target state at time 0.
// A disabled animator holds still. Enabling it again re-enters the entry state unless keepStateOnDisable
// is set; parameters keep their values either way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/media/AnimatorController.hpp"

namespace engine {

class Animator : public Behaviour {
public:
    // Shares the controller and starts over in its entry state (at once when enabled, else on enable).
    // Faults in it are logged; parameters it declares are added with their defaults (existing values stay).
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetController(AnimatorController controller) {
        SetController(std::make_shared<const AnimatorController>(std::move(controller)));
    }
    [[nodiscard]] const AnimatorController* Controller() const { return m_Controller.get(); }

    // Setting a parameter the controller does not declare creates it; setting one of another type is
    // an error line and changes nothing.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    // Reading an unknown parameter (or one of another type) gives zero and one warning per name.
    [[nodiscard]] bool IsTriggerSet(const std::string& name) const;
    [[nodiscard]] bool GetBool(const std::string& name) const;
    [[nodiscard]] int GetInteger(const std::string& name) const;
    [[nodiscard]] float GetFloat(const std::string& name) const;
    [[nodiscard]] bool HasParameter(const std::string& name) const { return m_Parameters.count(name) != 0; }

    // Empty when there is no controller or no state yet.
    [[nodiscard]] const std::string& CurrentStateName() const;
    // Seconds (of animation time) spent in the current state.
    [[nodiscard]] double CurrentStateTime() const { return m_StateTime; }
    // Enters the state at time 0; an unknown name is an error line and changes nothing (false).
    bool Play(const std::string& stateName);

    [[nodiscard]] float Speed() const { return m_Speed; }
    // Negative speeds are taken as 0.
    void SetSpeed(float speed) { m_Speed = speed < 0 ? 0 : speed; }
    [[nodiscard]] bool KeepStateOnDisable() const { return m_KeepStateOnDisable; }
    void SetKeepStateOnDisable(bool keep) { m_KeepStateOnDisable = keep; }

    // Raises AnimationEvent(functionName) now, as a state's event would.
    void FireAnimationEvent(const std::string& functionName);

    // The state entered (its name).
    Event<const std::string&> OnStateEntered;
    // An animation event's function name; the scene wires it to the components' operations.
    Event<const std::string&> AnimationEvent;

protected:
    // Each time the animator becomes enabled and active: enters the entry state unless it keeps its state.
    void OnEnable() override;
    // Every frame: advances the state's time, fires its events, takes at most one transition.
    void Update() override;

private:
    struct Parameter {
        AnimatorParameterType type;
        double value;
    };

    Parameter* Writable(const std::string& name, AnimatorParameterType type, const char* setter);
    [[nodiscard]] const Parameter* Readable(const std::string& name, AnimatorParameterType type) const;
    [[nodiscard]] bool Holds(const AnimatorCondition& condition) const;
    [[nodiscard]] bool CanTake(const AnimatorTransition& transition) const;
    void Enter(std::size_t state);
    // Fires the events of the current state up to its time; false when a callback changed the state.
    bool FireDueEvents(const AnimatorState& state, std::uint64_t serial);
    void WarnOnce(const std::string& name, const std::string& text) const;
    [[nodiscard]] std::string Who() const;

    std::shared_ptr<const AnimatorController> m_Controller;
    std::unordered_map<std::string, Parameter> m_Parameters;
    mutable std::set<std::string, std::less<>> m_Warned;
    std::optional<std::size_t> m_State;
    double m_StateTime = 0;
    std::size_t m_NextEvent = 0;
    // The state's length has been reached (in any cycle): after-length transitions may go.
    bool m_LengthPassed = false;
    // Bumped on every state entry so code raising notices can tell that a callback moved the state.
    std::uint64_t m_Serial = 0;
    float m_Speed = 1;
    bool m_KeepStateOnDisable = false;
    bool m_EverEnabled = false;
};

}  // namespace engine
