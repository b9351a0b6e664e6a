/*
 * Resizes the character's solid capsule while active and puts it back on stopping. The change
 * really applied is kept from start to stop, where both the test for headroom and the restoring
 * step use it.
 */
#include "engine/kit/abilities/HeightChange.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace engine::kit {

namespace {
CapsuleCollider* SolidCapsule(const GameObject& character) {
    for (CapsuleCollider* capsule : character.GetComponents<CapsuleCollider>())
        if (!capsule->IsTrigger()) return capsule;
    return nullptr;
}

// The capsule's long axis, along which the centre must shift when the height changes.
Vector3 Axis(const CapsuleCollider& capsule) {
    return capsule.Direction() == 0 ? Vector3::Right() : capsule.Direction() == 2 ? Vector3::Forward() : Vector3::Up();
}
}  // namespace

HeightChange::HeightChange() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::ButtonDown;
    m_InputNames = {"Crouch"};
}

bool HeightChange::CanStartAbility() { return Ability::CanStartAbility() && SolidCapsule(GetGameObject()) != nullptr; }

void HeightChange::AbilityStarted() {
    CapsuleCollider* capsule = SolidCapsule(GetGameObject());
    m_AppliedChange = 0;
    if (!capsule) return;
    const float height = capsule->Height();
    // A capsule cannot be lower than two radii. Height 1.8 with change -0.8 gives 1.0, but with
    // radius 0.6 it gives 1.2, so the applied change is -0.6 and the centre drops 0.3.
    const float changed = std::max(height + m_HeightChange, 2 * capsule->Radius());
    m_AppliedChange = changed - height;
    capsule->SetHeight(changed);
    // The bottom stays where it is.
    capsule->SetCenter(capsule->Center() + Axis(*capsule) * (m_AppliedChange * 0.5f));
}

bool HeightChange::CanStopAbility() {
    // A capsule that grew or kept its height needs no extra room to go back.
    if (m_AppliedChange >= 0) return true;
    const CharacterLocomotion& locomotion = Locomotion();
    const CharacterLocomotion::Capsule capsule = locomotion.WorldCapsule();
    // The applied change is negative here, so subtracting it lengthens the ray: radius 0.3 and
    // change -0.8 give 1.1 plus the skin width.
    return !Physics::Raycast(capsule.top, locomotion.Up(), capsule.radius - m_AppliedChange + locomotion.m_SkinWidth,
                             locomotion.SolidObjectLayers(), QueryTriggerInteraction::Ignore);
}

void HeightChange::AbilityStopped(bool /*force*/) {
    CapsuleCollider* capsule = SolidCapsule(GetGameObject());
    if (capsule && m_AppliedChange != 0) {
        // Undoes the recorded change, not m_HeightChange, which may have been limited at the start
        // or edited since.
        capsule->SetHeight(capsule->Height() - m_AppliedChange);
        capsule->SetCenter(capsule->Center() - Axis(*capsule) * (m_AppliedChange * 0.5f));
    }
    m_AppliedChange = 0;
}

}  // namespace engine::kit
