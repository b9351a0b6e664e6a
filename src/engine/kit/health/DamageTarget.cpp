/*
 * Tests a hit's numbers for NaN and infinity, and climbs from a struck object to the component
 * taking the hit.
 */
#include "engine/kit/health/DamageTarget.hpp"

#include <cmath>

namespace engine::kit {

bool DamageData::IsFinite() const {
    return std::isfinite(m_Amount) && m_Position.IsFinite() && m_Direction.IsFinite() &&
           std::isfinite(m_ForceMagnitude) && std::isfinite(m_Radius);
}

IDamageTarget* FindDamageTarget(const GameObject& hit) { return hit.GetComponentInParent<IDamageTarget>(); }

}  // namespace engine::kit
