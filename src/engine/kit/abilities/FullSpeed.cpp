/*
 * Limits a speed change by a time budget that active frames spend and inactive frames refill. The
 * scaling itself comes from the base class.
 */
#include "engine/kit/abilities/FullSpeed.hpp"

#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace engine::kit {

FullSpeed::FullSpeed() {
    m_SpeedChangeMultiplier = 2;
    m_MinSpeedChangeValue = -2;
    m_MaxSpeedChangeValue = 2;
    m_InputNames = {"Full Speed"};
}

// 2 seconds left of 5 gives 40; a maximum of zero gives 0 instead of a division by zero.
float FullSpeed::AbilityProgress() const { return m_MaxAbilityTime > 0 ? m_AbilityTime * 100 / m_MaxAbilityTime : 0; }

// Overwrites a maximum set earlier, so the starting budget alone decides it.
void FullSpeed::Awake() { m_MaxAbilityTime = m_AbilityTime; }

bool FullSpeed::CanStartAbility() {
    return Ability::CanStartAbility() && (m_AbilityTime > 0 || !m_RequireMovement || Locomotion().Moving());
}

void FullSpeed::AbilityStarted() {
    if (m_SpeedParameter != -1) SetSpeedParameter(m_SpeedParameter);
}

void FullSpeed::Update() {
    // Tested before spending: with 0.01 left, a 0.02 second frame still sprints and the next one
    // stops.
    if ((m_RequireMovement && !Locomotion().Moving()) || m_AbilityTime <= 0) {
        StopAbility(true);
        return;
    }
    ApplySpeedChange();
    m_AbilityTime -= Time::DeltaTime();
}

void FullSpeed::InactiveUpdate() {
    if (m_AbilityTime < m_MaxAbilityTime) m_AbilityTime += Time::DeltaTime();
}

void FullSpeed::AbilityStopped(bool /*force*/) { SetSpeedParameter(0); }

}  // namespace engine::kit
