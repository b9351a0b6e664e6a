/*
 * Ties an ability to the locomotion that owns it: start and stop requests go to its
 * TryStartAbility and TryStopAbility, which hold the rules and change the state. Until the
 * locomotion has adopted the ability, its back pointer is null and such requests answer false.
 */
#include "engine/kit/Ability.hpp"

#include <typeinfo>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

bool Ability::CanStartAbility() { return m_Enabled && m_Locomotion && m_Locomotion->IsActiveAndEnabled(); }

bool Ability::ShouldBlockAbilityStart(Ability& /*startingAbility*/) { return false; }

void Ability::SetEnabled(bool enabled) {
    m_Enabled = enabled;
    // Forced, so CanStopAbility cannot keep a disabled ability running.
    if (!enabled && m_Active && m_Locomotion) m_Locomotion->TryStopAbility(*this, true);
}

bool Ability::StartAbility(bool force) { return m_Locomotion && m_Locomotion->TryStartAbility(*this, force); }

bool Ability::StopAbility(bool force) { return m_Locomotion && m_Locomotion->TryStopAbility(*this, force); }

void Ability::SetAbilityIntDataParameter(int value) { m_IntData = value; }
void Ability::SetAbilityFloatDataParameter(float value) { m_FloatData = value; }
void Ability::SetSpeedParameter(float value) { m_SpeedParameter = value; }

// Needs an adopted ability, as GetTransform does; GetInventory answers nullptr instead.
GameObject& Ability::GetGameObject() const { return m_Locomotion->GetGameObject(); }
Transform& Ability::GetTransform() const { return m_Locomotion->GetTransform(); }
Inventory* Ability::GetInventory() const { return m_Locomotion ? m_Locomotion->GetInventory() : nullptr; }
std::string Ability::TypeName() const { return detail::TypeName(typeid(*this)); }

}  // namespace engine::kit
