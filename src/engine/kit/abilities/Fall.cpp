/*
 * Decides when a character begins and ends a fall, from the locomotion's grounded state and its
 * velocity along the up axis. The high variant runs the plain test first, then casts a ray
 * downwards; both end on the same grounded test.
 */
#include "engine/kit/abilities/Fall.hpp"

#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/physics/Physics.hpp"

namespace engine::kit {

Fall::Fall() {
    m_StartType = AbilityStartType::Automatic;
    m_StopType = AbilityStopType::Automatic;
}

bool Fall::CanStartAbility() {
    const CharacterLocomotion& locomotion = Locomotion();
    // Zero passes too, so a fall can begin at the very top of a jump.
    return Ability::CanStartAbility() && !locomotion.Grounded() &&
           Vector3::Dot(locomotion.Velocity(), locomotion.Up()) <= 0;
}

bool Fall::CanStopAbility() { return Locomotion().Grounded(); }

bool HighFall::CanStartAbility() {
    if (!Fall::CanStartAbility()) return false;
    const CharacterLocomotion& locomotion = Locomotion();
    // The radius is added because the ray begins inside the capsule: radius 0.3 and
    // m_MinFallHeight 4 cast 4.3 metres.
    const CharacterLocomotion::Capsule capsule = locomotion.WorldCapsule();
    // From inside the capsule, so the character's own collider is not hit.
    return !Physics::Raycast(capsule.bottom, -locomotion.Up(), capsule.radius + m_MinFallHeight,
                             locomotion.SolidObjectLayers(), QueryTriggerInteraction::Ignore);
}

}  // namespace engine::kit
