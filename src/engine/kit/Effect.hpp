#pragma once
// Character effects: timed changes to a character (a game's freeze, shakes) that the locomotion runs from
// its effect list. Like abilities they are owned by the locomotion (AddEffect<T>) and game effects derive
// from Effect, overriding the steps they need. An effect that already runs is not started again.
// See docs/kit/effects.md for the order the steps are called in.
#include <cstdint>
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::kit {

class CharacterLocomotion;

class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // --- Designer-set.
    // Start the effect whenever the locomotion (or the effect) becomes enabled.
    bool m_StartWhenEnabled = false;

    // --- Overridable steps, in the base's slot order.
    // Creation: once, when the locomotion awakes (or at once when added to an awake locomotion).
    virtual void Awake() {}
    // Started: the effect has just become active.
    virtual void EffectStarted() {}
    // Each frame while active.
    virtual void Update() {}
    // Stopped: the effect has just become inactive.
    virtual void EffectStopped() {}
    // Destruction: once, when the locomotion is destroyed, if the creation step ran.
    virtual void OnDestroy() {}
    // Start-when-enabled: whether the effect starts when the locomotion or the effect is enabled.
    [[nodiscard]] virtual bool CanStartWhenEnabled() const { return m_StartWhenEnabled; }
    // Start test: asked before the effect starts. The base answers whether it is enabled.
    virtual bool CanStartEffect() { return m_Enabled; }

    // --- State and operations.
    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    // Disabling a running effect stops it; enabling one that starts when enabled starts it.
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActive() const { return m_Active; }
    // Position in the locomotion's effect list: the same on every copy of the same template.
    [[nodiscard]] int Index() const { return m_Index; }
    // Asks the locomotion to start / stop this effect; true when it did.
    bool StartEffect();
    bool StopEffect();

    [[nodiscard]] CharacterLocomotion& Locomotion() const { return *m_Locomotion; }
    [[nodiscard]] GameObject& GetGameObject() const;
    [[nodiscard]] Transform& GetTransform() const;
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
    std::uint32_t m_ReportedSteps = 0;
};

}  // namespace engine::kit
