/*
 * Assigns its defaults in the constructor body, over those of ItemAbility.
 */
#include "engine/kit/abilities/Aim.hpp"

namespace engine::kit {

Aim::Aim() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::ButtonUp;
    m_InputNames = {"Fire2"};
}

}  // namespace engine::kit
