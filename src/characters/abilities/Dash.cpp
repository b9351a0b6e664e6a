/*
 * Runs a timed dash that scales the character's input, adds a force along it and blends an
 * animator value. m_AbilityTime is the remaining dash time: Update spends it and InactiveUpdate
 * refills it, while the cooldown counts up from zero after a stop. CanStartAbility needs both, so
 * InactiveUpdate must run between dashes.
 */
#include "characters/abilities/Dash.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace zk {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Dash::Awake() {
    Ability::Awake();
    // The configured time becomes the full dash, the base for SpeedMultiplier and the limit of the
    // refill.
    m_MaxAbilityTime = m_AbilityTime;
}

bool Dash::CanStartAbility() {
    // The cooldown counter begins at 0, so the first dash also has to wait out m_AbilityCooldown.
    return Ability::CanStartAbility() && m_AbilityTime > 0 && m_CurrentCooldown >= m_AbilityCooldown;
}

void Dash::AbilityStarted() {
    Ability::AbilityStarted();
    m_DashingAudioClipSet.PlayAudioClip(&GetGameObject(), m_DashingAudioModifier, -1);
}

float Dash::SpeedMultiplier() const {
    // With 0.25 of 0.5 seconds left f is 0.5, and the range 7 to 2 gives 7 - 5 * 0.5 = 4.5.
    const float f = m_MaxAbilityTime > 0 ? Clamp01(1 - m_AbilityTime / m_MaxAbilityTime) : 1;
    return m_SpeedRange.x + (m_SpeedRange.y - m_SpeedRange.x) * f;
}

void Dash::Update() {
    // Tested before the time is spent, so the dash stops in the update after the one that used it
    // up.
    if (m_AbilityTime <= 0) {
        StopAbility(true);
        return;
    }
    const float dt = engine::Time::DeltaTime();
    m_CurrentTime = std::min(m_CurrentTime + dt, m_AnimationDuration);
    const float k = SpeedMultiplier();
    auto scaled = [&](engine::Vector2 v) {
        // At a factor of 7 an input of 1 becomes 7, while 2 would become 14 and is cut to 10.
        return engine::Vector2{std::clamp(v.x * k, m_MinSpeedChangeValue, m_MaxSpeedChangeValue),
                               std::clamp(v.y * k, m_MinSpeedChangeValue, m_MaxSpeedChangeValue)};
    };
    engine::kit::CharacterLocomotion& locomotion = Locomotion();
    const engine::Vector2 input = scaled(locomotion.InputVector());
    locomotion.SetInputVector(input);
    locomotion.SetRawInputVector(scaled(locomotion.RawInputVector()));
    locomotion.AddForce({input.x * 0.1f, 0, input.y * 0.1f});
    ShowEffects(true);
    if (m_AbilityTime > 0) m_AbilityTime -= dt;
}

void Dash::UpdateAnimator() {
    SetAbilityIntDataParameter(m_StateIndex);
    // A duration of zero would divide by zero, so the end value is taken directly.
    const float blend = m_AnimationDuration > 0
                            ? m_StartValue + (m_EndValue - m_StartValue) * Clamp01(m_CurrentTime / m_AnimationDuration)
                            : m_EndValue;
    SetAbilityFloatDataParameter(m_CurrentTime >= m_AnimationDuration ? m_EndValue : blend);
}

void Dash::InactiveUpdate() {
    const float dt = engine::Time::DeltaTime();
    // No upper clamp: the time may end up to one frame above the maximum.
    if (m_AbilityTime < m_MaxAbilityTime && !IsActive()) m_AbilityTime += dt;
    if (m_CurrentCooldown < m_AbilityCooldown) m_CurrentCooldown += dt;
}

void Dash::AbilityStopped(bool force) {
    Ability::AbilityStopped(force);
    m_DashingAudioClipSet.Stop(&GetGameObject());
    m_CurrentCooldown = 0;
    m_CurrentTime = 0;
    ShowEffects(false);
}

void Dash::ShowEffects(bool shown) {
    for (const auto& effect : m_Effect)
        if (effect) effect->SetActive(shown);
}

}  // namespace zk
