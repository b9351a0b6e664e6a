/*
 * Scales the locomotion's input and raw input in place, once per active frame. Derived abilities
 * can call the scaling step from their own update.
 */
#include "engine/kit/abilities/SpeedChange.hpp"

#include "engine/Math.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace engine::kit {

SpeedChange::SpeedChange() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::ButtonUp;
    m_InputNames = {"Change Speeds"};
}

void SpeedChange::Update() { ApplySpeedChange(); }

void SpeedChange::ApplySpeedChange() {
    // With the defaults, 0.5 becomes 1 and -1.5 becomes -2, not -3. The components are limited
    // separately, so a diagonal input can change direction.
    auto scale = [this](Vector2 v) {
        return Vector2{Mathf::Clamp(v.x * m_SpeedChangeMultiplier, m_MinSpeedChangeValue, m_MaxSpeedChangeValue),
                       Mathf::Clamp(v.y * m_SpeedChangeMultiplier, m_MinSpeedChangeValue, m_MaxSpeedChangeValue)};
    };
    CharacterLocomotion& locomotion = Locomotion();
    locomotion.SetInputVector(scale(locomotion.InputVector()));
    locomotion.SetRawInputVector(scale(locomotion.RawInputVector()));
}

}  // namespace engine::kit
