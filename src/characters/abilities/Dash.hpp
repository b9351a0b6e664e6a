#pragma once
// Dash: a short speed burst. While it runs the input is multiplied by a factor that falls from
// m_SpeedRange.x at the start of a full dash to m_SpeedRange.y at its end and pushes the character along it;
// afterwards a cooldown of m_AbilityCooldown seconds must pass before the next one, shown to the HUD's dash
// button through AbilityProgress(). The dash time refills one second per second while it rests.
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/AudioClipSet.hpp"

namespace engine {
class GameObject;
}

namespace zk {

class Dash : public engine::kit::Ability {
public:
    float m_AbilityTime = 0.5f;
    float m_MinSpeedChangeValue = -10;
    float m_MaxSpeedChangeValue = 10;
    float m_AbilityCooldown = 3;
    engine::Vector2 m_SpeedRange{7, 2};
    engine::kit::AudioClipSet m_DashingAudioClipSet;
    engine::kit::AudioModifier m_DashingAudioModifier;
    std::vector<engine::Ref<engine::GameObject>> m_Effect;
    int m_StateIndex = 0;
    float m_StartValue = 0;
    float m_EndValue = 0.5f;
    float m_AnimationDuration = 1;

    // Percent of the cooldown that has passed; 100 or more lets a dash start.
    [[nodiscard]] float AbilityProgress() const { return m_CurrentCooldown * 100 / m_AbilityCooldown; }
    [[nodiscard]] float AbilityCooldown() const { return m_AbilityCooldown; }
    [[nodiscard]] float CurrentCooldown() const { return m_CurrentCooldown; }
    [[nodiscard]] float AbilityTime() const { return m_AbilityTime; }
    void SetAbilityTime(float seconds) { m_AbilityTime = seconds; }
    [[nodiscard]] float MaxAbilityTime() const { return m_MaxAbilityTime; }
    void SetMaxAbilityTime(float seconds) { m_MaxAbilityTime = seconds; }
    // The input multiplier at this moment of the dash.
    [[nodiscard]] float SpeedMultiplier() const;

    [[nodiscard]] int AbilityIntData() const override { return m_StateIndex; }
    void Awake() override;
    bool CanStartAbility() override;
    void AbilityStarted() override;
    void InactiveUpdate() override;
    void Update() override;
    void UpdateAnimator() override;
    bool CanStopAbility() override { return true; }
    void AbilityStopped(bool force) override;

private:
    void ShowEffects(bool shown);

    float m_MaxAbilityTime = 0.5f;
    float m_CurrentCooldown = 0;
    float m_CurrentTime = 0;
};

}  // namespace zk
