#pragma once
// The character's locomotion: the kit component on a character's root object. It moves the character
// kinematically over the collision world in the fixed step, and runs the character's ordered ability list
// and effect list every frame.
//
// Movement, each fixed step (dt = the fixed delta x TimeScale()):
//   1. forces added with AddForce are applied (each spread over its frames) to Velocity();
//   2. gravity: GravityDirection() x m_GravityMagnitude is added to the velocity while airborne or rising;
//      the velocity across the up axis is damped (m_GroundDamping on the ground, m_AirDamping in the air);
//   3. the motor: (input.x x acceleration.x, 0, input.y x acceleration.z) x m_MotorSpeedFactor in the
//      character's own frame (acceleration = MotorAcceleration() on the ground, MotorAirborneAcceleration()
//      in the air), in metres per second;
//   4. the move: across the up axis the character is stopped by solid colliders (rays from its capsule at
//      foot and head height, then a slide along the wall), along it it lands on the ground or stops under
//      a ceiling; on the ground it follows steps down of up to m_StepDownDistance;
//   5. the grounded test: a short cast down from the foot (m_GroundedDistance); a change raises
//      "OnCharacterGrounded"(bool) on the character.
// Solid colliders are those of the character layer manager's solid-object layers (triggers never); the
// character's own colliders are never in its way. The capsule is the first solid CapsuleCollider on the
// object (a 0.4 m x 1.8 m one standing on the object's position without).
//
// Each frame (Update), in this order: the PlayerInput's move axes become the raw and the input vector;
// the abilities' start and stop rules; every ability's update (active) or inactive update; every active
// ability's animator step; every active effect's update. Abilities change the input vector within the
// frame; the fixed steps of the next frame move by it. See docs/kit/locomotion.md.
//
// A respawn (CharacterRespawner) drops the speed and the pending forces before "OnRespawn" is heard.
//
// A disabled locomotion neither moves nor runs abilities or effects, and refuses to start them; stops
// still work. Main thread only.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/Effect.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
struct RaycastHit;
}  // namespace engine

namespace engine::kit {

class Inventory;
class Item;
class PlayerInput;
class LookSource;
class CharacterLayerManager;

class CharacterLocomotion final : public Behaviour, public IRespawnHandler {
public:
    CharacterLocomotion();
    ~CharacterLocomotion() override;

    // --- Designer-set tuning.
    float m_MotorSpeedFactor = 50;     // motor acceleration x input x this = metres per second
    float m_GravityMagnitude = 9.81f;  // metres per second squared for a gravity direction of length 1
    float m_GroundDamping = 10;        // per second, of the velocity across the up axis, on the ground
    float m_AirDamping = 0.5f;         // the same in the air
    float m_SkinWidth = 0.02f;         // kept between the capsule and what stops it
    float m_GroundedDistance = 0.05f;  // length of the grounded cast below the foot
    float m_StepDownDistance = 0.3f;   // a character on the ground follows the ground down this far
    float m_SlopeLimit = 45;           // degrees: steeper surfaces stop the character like walls
    // The character animator; found in the object's children at creation when not set.
    Ref<Animator> m_Animator;

    // --- Motion.
    [[nodiscard]] Vector3 MotorAcceleration() const { return m_MotorAcceleration; }
    // Non-finite values are refused with an error line.
    void SetMotorAcceleration(Vector3 acceleration);
    [[nodiscard]] Vector3 MotorAirborneAcceleration() const { return m_MotorAirborneAcceleration; }
    void SetMotorAirborneAcceleration(Vector3 acceleration);
    // Scales the character's movement time (1 normal, 0.05 nearly frozen); negative or non-finite refused.
    [[nodiscard]] float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float timeScale);
    // Not normalised: its length scales m_GravityMagnitude (a zero vector turns gravity off).
    [[nodiscard]] Vector3 GravityDirection() const { return m_GravityDirection; }
    void SetGravityDirection(Vector3 direction);
    // The character's up: its transform's up.
    [[nodiscard]] Vector3 Up() const;
    // x sideways, y forwards, in the character's own frame; written by the player input each frame and by
    // abilities within the frame. Non-finite values are refused with an error line.
    [[nodiscard]] Vector2 InputVector() const { return m_InputVector; }
    void SetInputVector(Vector2 input);
    [[nodiscard]] Vector2 RawInputVector() const { return m_RawInputVector; }
    void SetRawInputVector(Vector2 input);
    // Adds a velocity change (metres per second), spread evenly over `frames` fixed steps (at least 1).
    void AddForce(Vector3 force, int frames = 1);
    // Gravity, jumps and forces (without the motor), metres per second.
    [[nodiscard]] Vector3 Velocity() const { return m_Velocity; }
    // Moved across the up axis in the last fixed step.
    [[nodiscard]] bool Moving() const { return m_Moving; }
    [[nodiscard]] bool Grounded() const { return m_Grounded; }
    // The start step (runs before the first frame; run it again after taking the character over): looks up
    // the character's parts again, clears velocity and pending forces and runs the grounded test.
    void StartStep();
    // The respawner placed the character (before "OnRespawn"): its speed and pending forces are dropped and the
    // grounded test runs at the new pose.
    void OnRespawnPlacement(Vector3 position, Quaternion rotation) override;

    // --- Abilities, in list order.
    template <typename T, typename... A>
    T& AddAbility(A&&... args) {
        static_assert(std::is_base_of_v<Ability, T>, "AddAbility takes Ability types");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Adopt(std::move(owned));
        return ref;
    }
    [[nodiscard]] int AbilityCount() const { return static_cast<int>(m_Abilities.size()); }
    // nullptr (and an error line) for an index outside the list.
    [[nodiscard]] Ability* GetAbility(int index) const;
    // The first ability of type T or derived from it; nullptr when there is none.
    template <typename T>
    [[nodiscard]] T* GetAbility() const {
        for (const auto& a : m_Abilities)
            if (auto* t = dynamic_cast<T*>(a.get())) return t;
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> GetAbilities() const {
        std::vector<T*> out;
        for (const auto& a : m_Abilities)
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }
    // Starts the ability unless it is active, disabled, the locomotion is disabled, its start test fails
    // or an active ability blocks it; `force` skips the start test and the blocks. True when it started.
    bool TryStartAbility(Ability& ability, bool force = false);
    // Stops an active ability when its stop test passes, or at once with `force`. True when it stopped.
    bool TryStopAbility(Ability& ability, bool force = false);
    // Tries to stop every active ability, last in the list first; answers how many stopped.
    int TryStopAllActiveAbilities(bool force = false);

    // --- Effects, in list order.
    template <typename T, typename... A>
    T& AddEffect(A&&... args) {
        static_assert(std::is_base_of_v<Effect, T>, "AddEffect takes Effect types");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Adopt(std::move(owned));
        return ref;
    }
    [[nodiscard]] int EffectCount() const { return static_cast<int>(m_Effects.size()); }
    // nullptr (and an error line) for an index outside the list.
    [[nodiscard]] Effect* GetEffect(int index) const;
    template <typename T>
    [[nodiscard]] T* GetEffect() const {
        for (const auto& e : m_Effects)
            if (auto* t = dynamic_cast<T*>(e.get())) return t;
        return nullptr;
    }
    // Starts the effect unless it runs already, the locomotion is disabled or its start test fails.
    bool TryStartEffect(Effect& effect);
    bool TryStopEffect(Effect& effect);
    // Stops every running effect, last in the list first; answers how many stopped.
    int StopAllEffects();

    // --- The character's parts (looked up by the start step).
    [[nodiscard]] Inventory* GetInventory() const { return m_Inventory.Get(); }
    [[nodiscard]] PlayerInput* GetPlayerInput() const { return m_PlayerInput.Get(); }
    [[nodiscard]] Animator* GetAnimator() const { return m_Animator.Get(); }
    [[nodiscard]] CharacterLayerManager* GetLayerManager() const { return m_LayerManager.Get(); }
    // The look source last attached to the character ("OnCharacterAttachLookSource"), or nullptr.
    [[nodiscard]] LookSource* GetLookSource() const { return m_LookSource.Get(); }
    // The inventory's active item in the slot, or nullptr.
    [[nodiscard]] Item* ActiveItem(int slot) const;
    // The layer mask movement and the kit's ground casts collide with.
    [[nodiscard]] int SolidObjectLayers() const;

    // The capsule in world space: the centres of its bottom and top spheres, and its radius.
    struct Capsule {
        Vector3 bottom;
        Vector3 top;
        float radius = 0;
    };
    [[nodiscard]] Capsule WorldCapsule() const;

protected:
    // Once, when the object first becomes active: looks up the parts and runs every ability's and effect's
    // creation step in list order.
    void Awake() override;
    // Each time it becomes enabled: starts the effects that start when enabled, in list order.
    void OnEnable() override;
    // Before the first frame: the start step.
    void Start() override;
    // Each fixed step: the movement.
    void FixedUpdate() override;
    // Every frame: input, then the abilities and effects (see the class comment).
    void Update() override;
    // Once, when destroyed: the abilities' and effects' destruction steps, in list order.
    void OnDestroy() override;

private:
    friend class Ability;
    friend class Effect;

    enum class Step : unsigned {
        IntData,
        Awake,
        CanStart,
        ShouldBlock,
        Started,
        InactiveUpdate,
        Update,
        UpdateAnimator,
        CanStop,
        Stopped,
        CanReceiveInput,
        Destroy,
        EffectAwake,
        EffectStarted,
        EffectUpdate,
        EffectStopped,
        EffectDestroy,
        EffectWhenEnabled,
        EffectCanStart
    };

    void Adopt(std::unique_ptr<Ability> ability);
    void Adopt(std::unique_ptr<Effect> effect);
    void LookUpParts();
    void AwakeAbility(Ability& ability);
    void AwakeEffect(Effect& effect);

    // Runs an ability's or effect's step; an exception is logged (once per step) and false answered.
    // (Part is Ability or Effect.)
    template <typename Part, typename Fn>
    bool Call(Part& part, Step step, const char* name, Fn&& fn);

    void ReadInput();
    void RunStartStopRules();
    void RaiseAbilityActive(Ability& ability, bool active);
    void WriteAnimator();
    void Move(float dt);
    Vector3 MoveAcross(Vector3 position, Vector3 motion, const Capsule& capsule) const;
    Vector3 MoveAlong(Vector3 position, float distance, bool followGround, const Capsule& capsule);
    void TestGrounded(const Capsule& capsule);
    // Nearest solid hit along the ray, skipping the character's own colliders.
    bool Cast(Vector3 origin, Vector3 direction, float distance, RaycastHit& hit) const;
    void OnAttachLookSource(LookSource* source);
    void OnAnimationEvent(const std::string& name);

    Vector3 m_MotorAcceleration{0.1f, 0, 0.1f};
    Vector3 m_MotorAirborneAcceleration{0.05f, 0, 0.05f};
    float m_TimeScale = 1;
    Vector3 m_GravityDirection{0, -1, 0};
    Vector2 m_InputVector;
    Vector2 m_RawInputVector;
    Vector3 m_Velocity;
    struct PendingForce {
        Vector3 perStep;
        int steps;
    };
    std::vector<PendingForce> m_Forces;
    bool m_Moving = false;
    bool m_Grounded = false;
    bool m_Awoken = false;
    bool m_ReportedBadInput = false;

    std::vector<std::unique_ptr<Ability>> m_Abilities;
    std::vector<std::unique_ptr<Effect>> m_Effects;

    Ref<Inventory> m_Inventory;
    Ref<PlayerInput> m_PlayerInput;
    Ref<CharacterLayerManager> m_LayerManager;
    Ref<CapsuleCollider> m_Capsule;
    Ref<LookSource> m_LookSource;
    Ref<Animator> m_ListenedAnimator;
    EventToken m_AnimatorToken = 0;
    EventToken m_LookSourceToken = 0;

    // What was last written to the animator, so only changes are written.
    struct AnimatorState {
        int abilityIndex = 0;
        int intData = 0;
        float floatData = 0;
        float speed = 0;
    } m_Written;
    bool m_AnimatorWritten = false;
};

template <typename Part, typename Fn>
bool CharacterLocomotion::Call(Part& part, Step step, const char* name, Fn&& fn) {
    const auto bit = 1u << static_cast<unsigned>(step);
    const bool quiet = (part.m_ReportedSteps & bit) != 0;
    if (detail::Guarded(&GetGameObject(), quiet, std::forward<Fn>(fn), [&] { return part.TypeName() + " " + name; }))
        return true;
    part.m_ReportedSteps |= bit;
    return false;
}

}  // namespace engine::kit
