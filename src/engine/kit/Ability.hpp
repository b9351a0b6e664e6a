#pragma once
// Abilities: the steps a character's locomotion runs for it in a designer-ordered list (jump, fall, use,
// a game's dash...). An ability is not a component: the locomotion owns it (AddAbility<T>) and calls its
// steps; game abilities derive from Ability (or ItemAbility) and override the steps they need, calling the
// base step where they want the base behaviour.
//
// Start and stop rules (designer-set):
//   start type  Automatic   the locomotion tries to start it every frame while it is not active
//               Manual      only code starts it (StartAbility, CharacterLocomotion::TryStartAbility)
//               ButtonDown  started in the frame one of its input names goes down
//               ButtonUp    started in the frame one of its input names goes up
//   stop type   Automatic   the locomotion tries to stop it every frame while it is active (its stop test
//                           decides)
//               Manual      only code (or the ability itself) stops it
//               ButtonDown  stopped in the frame one of its input names goes down
//               ButtonUp    stopped in the frame one of its input names goes up
// Input is read from the character's PlayerInput, and only while the ability's input check answers true.
// An ability started by a press is not stopped by the same press: each frame an ability is checked either
// for its start (not active) or for its stop (active), never both.
//
// See docs/kit/abilities.md for the order the locomotion calls the steps in.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::kit {

class CharacterLocomotion;
class Inventory;

enum class AbilityStartType { Automatic, Manual, ButtonDown, ButtonUp };
enum class AbilityStopType { Automatic, Manual, ButtonDown, ButtonUp };

class Ability {
public:
    Ability() = default;
    virtual ~Ability() = default;
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    // --- Designer-set.
    AbilityStartType m_StartType = AbilityStartType::Manual;
    AbilityStopType m_StopType = AbilityStopType::Manual;
    // Action names of the character's input map (see PlayerInput for how names are matched).
    std::vector<std::string> m_InputNames;
    // Written to the animator's "AbilityIndex" while the ability runs; -1 leaves the animator alone.
    int m_AbilityIndexParameter = -1;

    // --- Overridable steps, in the base's slot order.
    // The animator's "AbilityIntData" when the ability starts (with an ability index parameter).
    [[nodiscard]] virtual int AbilityIntData() const { return 0; }
    // Creation: once, when the locomotion awakes (or at once when added to an awake locomotion).
    virtual void Awake() {}
    // Start test: asked before the ability starts (not when the start is forced). The base answers whether
    // the ability is enabled and the locomotion is enabled and active.
    virtual bool CanStartAbility();
    // Blocks-start test: asked of every active ability when another one is about to start.
    virtual bool ShouldBlockAbilityStart(Ability& startingAbility);
    // Started: the ability has just become active.
    virtual void AbilityStarted() {}
    // Each frame while the ability is not active.
    virtual void InactiveUpdate() {}
    // Each frame while the ability is active.
    virtual void Update() {}
    // Each frame while active, after every ability's update: set the animator data here
    // (SetAbilityIntDataParameter, SetAbilityFloatDataParameter).
    virtual void UpdateAnimator() {}
    // Stop test: asked before the ability stops (not when the stop is forced).
    virtual bool CanStopAbility() { return true; }
    // Stopped: the ability has just become inactive; force tells whether the stop was forced.
    virtual void AbilityStopped(bool /*force*/) {}
    // Input check: whether the locomotion reads the ability's input names for its start and stop rules.
    [[nodiscard]] virtual bool CanReceiveInput() const { return true; }
    // Destruction: once, when the locomotion is destroyed, if the creation step ran.
    virtual void OnDestroy() {}

    // --- State and operations.
    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    // Disabling an active ability stops it (forced).
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActive() const { return m_Active; }
    // Position in the locomotion's ability list.
    [[nodiscard]] int Index() const { return m_Index; }
    // Game time when the ability last started (-1 before its first start).
    [[nodiscard]] float ActivationTime() const { return m_ActivationTime; }
    // Asks the locomotion to start / stop this ability; true when it did.
    bool StartAbility(bool force = false);
    bool StopAbility(bool force = false);

    // The animator data of the character while this ability runs.
    void SetAbilityIntDataParameter(int value);
    void SetAbilityFloatDataParameter(float value);
    [[nodiscard]] int AbilityIntDataParameter() const { return m_IntData; }
    [[nodiscard]] float AbilityFloatDataParameter() const { return m_FloatData; }
    // The animator's "Speed" while this ability runs (0 when none sets it).
    void SetSpeedParameter(float value);
    [[nodiscard]] float SpeedParameter() const { return m_SpeedParameter; }

    [[nodiscard]] CharacterLocomotion& Locomotion() const { return *m_Locomotion; }
    [[nodiscard]] GameObject& GetGameObject() const;
    [[nodiscard]] Transform& GetTransform() const;
    // The character's inventory, or nullptr.
    [[nodiscard]] Inventory* GetInventory() const;
    // The class name, for log lines.
    [[nodiscard]] std::string TypeName() const;

private:
    friend class CharacterLocomotion;
    CharacterLocomotion* m_Locomotion = nullptr;
    int m_Index = -1;
    bool m_Enabled = true;
    bool m_Active = false;
    bool m_Awoken = false;
    bool m_Starting = false;
    bool m_PendingStop = false;
    bool m_PendingStopForced = false;
    float m_ActivationTime = -1;
    int m_IntData = 0;
    float m_FloatData = 0;
    float m_SpeedParameter = 0;
    // Steps whose exception has been logged once already (bit per step).
    std::uint32_t m_ReportedSteps = 0;
};

// An ability that works the character's items. It raises OnCharacterItemAbilityActive instead of
// OnCharacterAbilityActive.
class ItemAbility : public Ability {
public:
    // The item slot it works on; -1 for every slot.
    int m_SlotID = -1;
    // Told to listeners with the ability (a use with action id 0, 1 or 2 may mean different attacks).
    int m_ActionID = 0;
};

}  // namespace engine::kit
