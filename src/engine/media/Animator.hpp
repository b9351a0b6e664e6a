#pragma once
// An animator without pixels: named parameters, the current state of its controller's state machine,
// transitions evaluated in Update, state-entered notices, animation events and the controller's clip table.
//
// Each Update (or manual Update(dt)): the animator's time and the state's time advance by the step times
// `speed`; clip table calls that have come due are sent; the state's events whose time has been reached fire
// (once per cycle); then the first transition that holds is taken (any-state transitions first, then those
// of the current state, each in the order added), at most one per frame. Taking a transition consumes the
// triggers its conditions name and enters the target state at time 0.
// A disabled animator holds still (a manual Update still steps it). Enabling it again re-enters the entry
// state unless keepStateOnDisable is set; parameters keep their values either way.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/media/AnimatorController.hpp"

namespace engine {

class Transform;

// The bones of a humanoid avatar that game code asks for by name.
enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

class Animator : public Behaviour {
public:
    // The id of a parameter name, for the setters and getters that take one (stable across runs).
    static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // Shares the controller and starts over in its entry state (at once when enabled, else on enable).
    // Faults in it are logged; parameters it declares are added with their defaults (existing values stay).
    // Clip table calls still pending are dropped.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetController(AnimatorController controller) {
        SetController(std::make_shared<const AnimatorController>(std::move(controller)));
    }
    [[nodiscard]] const AnimatorController* Controller() const { return m_Controller.get(); }

    // Setting a parameter the controller does not declare creates it; setting one of another type is
    // an error line and changes nothing. By id the parameter must exist (declared or set by name before).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(int id);
    void ResetTrigger(int id);
    void SetBool(int id, bool value);
    void SetInteger(int id, int value);
    void SetFloat(int id, float value);
    // Reading an unknown parameter (or one of another type) gives zero and one warning per name.
    [[nodiscard]] bool IsTriggerSet(const std::string& name) const;
    [[nodiscard]] bool GetBool(const std::string& name) const;
    [[nodiscard]] int GetInteger(const std::string& name) const;
    [[nodiscard]] float GetFloat(const std::string& name) const;
    [[nodiscard]] bool IsTriggerSet(int id) const;
    [[nodiscard]] bool GetBool(int id) const;
    [[nodiscard]] int GetInteger(int id) const;
    [[nodiscard]] float GetFloat(int id) const;
    [[nodiscard]] bool HasParameter(const std::string& name) const;
    [[nodiscard]] bool HasParameter(int id) const { return Find(id, nullptr) != nullptr; }

    // Empty when there is no controller or no state yet.
    [[nodiscard]] const std::string& CurrentStateName() const;
    // Seconds (of animation time) spent in the current state.
    [[nodiscard]] double CurrentStateTime() const { return m_StateTime; }
    // Enters the state at normalizedTime x its length (a looping state wraps; events before that time are
    // passed over). The layer is -1 (the default) or 0: the only one. An unknown state or layer, or a time
    // that is not finite, is an error line and changes nothing (false).
    bool Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);

    // Steps the animator by deltaTime seconds now (times its speed), whether it is enabled or not, as the
    // frame's Update does: for animators the game steps itself (level of detail). Nothing on an inactive
    // object; a negative or non-finite step is an error line.
    void Update(float deltaTime);

    [[nodiscard]] float Speed() const { return m_Speed; }
    // Negative speeds are taken as 0.
    void SetSpeed(float speed) { m_Speed = speed < 0 ? 0 : speed; }
    [[nodiscard]] bool KeepStateOnDisable() const { return m_KeepStateOnDisable; }
    void SetKeepStateOnDisable(bool keep) { m_KeepStateOnDisable = keep; }

    // Raises AnimationEvent(functionName) now, as a state's event would.
    void FireAnimationEvent(const std::string& functionName);
    // Sends a clip event's call now, as a due clip table row does: the named message to this object's
    // behaviours. None receiving it is an error line (once per method); false then.
    bool FireClipEvent(const std::string& method, const MessageArg& argument = {});
    // Clip table calls scheduled and not yet sent.
    [[nodiscard]] std::size_t PendingClipEventCount() const { return m_Pending.size(); }

    // A humanoid avatar maps bones to paths below the animator's object ("Hips/Spine/Chest/Neck/Head"),
    // as the model's rig names them; an animator with one is human. An empty map makes it generic again.
    void SetHumanoidAvatar(std::map<HumanBodyBones, std::string> bonePaths) { m_Bones = std::move(bonePaths); }
    [[nodiscard]] bool IsHuman() const { return !m_Bones.empty(); }
    // The bone's transform; nullptr when the animator is not human, the avatar lacks the bone, or no
    // object stands at its path (one warning per bone).
    [[nodiscard]] Transform* GetBoneTransform(HumanBodyBones bone) const;

    // The state entered (its name).
    Event<const std::string&> OnStateEntered;
    // An animation event's function name; the scene wires it to the components' operations.
    Event<const std::string&> AnimationEvent;

protected:
    // Each time the animator becomes enabled and active: enters the entry state unless it keeps its state.
    void OnEnable() override;
    // Every frame, with the game's delta time.
    void Update() override;

private:
    struct Parameter {
        int id;  // AnimatorHash of the name
        std::string name;
        AnimatorParameterType type;
        double value;
    };
    struct PendingClipEvent {
        double due;  // on m_Clock
        std::uint64_t seq;
        std::size_t row;
    };

    [[nodiscard]] std::string ParameterLabel(int id) const;
    Parameter* FindId(int id);
    [[nodiscard]] const Parameter* FindId(int id) const;
    Parameter* Find(int id, const std::string* name);
    [[nodiscard]] const Parameter* Find(int id, const std::string* name) const;
    Parameter* Writable(int id, const std::string* name, AnimatorParameterType type, const char* setter);
    [[nodiscard]] const Parameter* Readable(int id, const std::string* name, AnimatorParameterType type) const;
    void Write(int id, const std::string* name, AnimatorParameterType type, const char* setter, double value);
    [[nodiscard]] double Read(int id, const std::string* name, AnimatorParameterType type) const;
    // Queues the rows whose cause matches: the state entered (value null) or the parameter and its value.
    void Schedule(const std::vector<std::size_t>* rows, std::string_view cause, const double* value);
    [[nodiscard]] bool Holds(const AnimatorCondition& condition) const;
    [[nodiscard]] bool CanTake(const AnimatorTransition& transition) const;
    void Enter(std::size_t state, double startTime = 0, bool lengthPassed = false);
    void Advance(double step, bool manual);
    // Still stepped: enabled and active for the frame's step, active for a manual one.
    [[nodiscard]] bool Running(bool manual) const;
    // False when a callback moved the state, replaced the controller or switched the animator off.
    [[nodiscard]] bool StillRunning(std::uint64_t serial, bool manual) const;
    // Only from Advance, which holds the controller: the rows it sends must outlive a callback that replaces it.
    bool SendDueClipEvents(std::uint64_t serial, bool manual);
    // Fires the events of the current state up to its time; false when a callback changed the state.
    bool FireDueEvents(const AnimatorState& state, std::uint64_t serial, bool manual);
    void TakeTransition(const AnimatorController& controller);
    void WarnOnce(const std::string& key, const std::string& text) const;
    [[nodiscard]] std::string Who() const;

    // What every frame's step reads comes first, so that it shares the fewest cache lines.
    std::shared_ptr<const AnimatorController> m_Controller;
    // The animator's own time: the sum of its steps; clip table delays run on it.
    double m_Clock = 0;
    double m_StateTime = 0;
    std::optional<std::size_t> m_State;
    std::size_t m_NextEvent = 0;
    // Sorted by due time, in scheduling order among equals.
    std::vector<PendingClipEvent> m_Pending;
    float m_Speed = 1;
    // The state's length has been reached (in any cycle): after-length transitions may go.
    bool m_LengthPassed = false;
    // Transitions only change their answer when a parameter, the state or m_LengthPassed changes.
    bool m_Evaluate = false;
    bool m_KeepStateOnDisable = false;
    bool m_EverEnabled = false;
    // Bumped on every state entry so code raising notices can tell that a callback moved the state.
    std::uint64_t m_Serial = 0;
    std::uint64_t m_NextPendingSeq = 0;
    // In the order created, ids unique: an animator has a handful, so a walk beats hashing.
    std::vector<Parameter> m_Parameters;
    mutable std::set<std::string, std::less<>> m_Warned;
    std::set<std::string, std::less<>> m_MissingMethods;
    std::map<HumanBodyBones, std::string> m_Bones;
};

}  // namespace engine
