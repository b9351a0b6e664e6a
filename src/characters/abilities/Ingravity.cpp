/*
 * Replaces the character's gravity direction for a set time, blends its vertical part back and
 * then stops itself, with the starting direction kept in m_StartGravity.
 */
#include "characters/abilities/Ingravity.hpp"

#include <algorithm>

#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace zk {

void Ingravity::AbilityStarted() {
    // Saved before it is overwritten, as both the blend and the stop need it.
    m_StartGravity = Locomotion().GravityDirection();
    Locomotion().SetGravityDirection(m_Gravity);
    m_ElapsedTime = 0;
    m_InterpolationElapsedTime = 0;
    Ability::AbilityStarted();
}

void Ingravity::Update() {
    const float dt = engine::Time::DeltaTime();
    m_ElapsedTime += dt;
    if (m_ElapsedTime < m_Duration) return Ability::Update();
    m_InterpolationElapsedTime += dt;
    const float s =
        m_InterpolationDuration > 0 ? std::clamp(m_InterpolationElapsedTime / m_InterpolationDuration, 0.0f, 1.0f) : 1;
    // From 0.095 back to -1, half of the blend gives 0.095 - 1.095 * 0.5 = -0.4525.
    Locomotion().SetGravityDirection({0, m_Gravity.y + (m_StartGravity.y - m_Gravity.y) * s, 0});
    if (m_InterpolationElapsedTime >= m_InterpolationDuration) {
        StopAbility(true);
        return;
    }
    Ability::Update();
}

void Ingravity::AbilityStopped(bool force) {
    Ability::AbilityStopped(force);
    // The blend sets x and z to 0, and a stop may come before it ends, so the saved vector is put
    // back whole.
    Locomotion().SetGravityDirection(m_StartGravity);
}

}  // namespace zk
