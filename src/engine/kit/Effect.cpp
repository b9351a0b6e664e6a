/*
 * Forwards an effect's enable, start and stop requests to its locomotion, which runs them; without
 * a locomotion, enabling only records the flag.
 */
#include "engine/kit/Effect.hpp"

#include <typeinfo>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

void Effect::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    // Set before the start below, because the base CanStartEffect answers m_Enabled and would
    // refuse.
    m_Enabled = enabled;
    if (!m_Locomotion) return;
    if (!enabled && m_Active) m_Locomotion->TryStopEffect(*this);
    if (enabled && !m_Active && m_Awoken && m_Locomotion->IsActiveAndEnabled()) {
        bool start = false;
        // If the step throws, Call logs it and start stays false, so the effect stays stopped.
        m_Locomotion->Call(*this, CharacterLocomotion::Step::EffectWhenEnabled, "start-when-enabled step",
                           [&] { start = CanStartWhenEnabled(); });
        if (start) m_Locomotion->TryStartEffect(*this);
    }
}

bool Effect::StartEffect() { return m_Locomotion && m_Locomotion->TryStartEffect(*this); }
bool Effect::StopEffect() { return m_Locomotion && m_Locomotion->TryStopEffect(*this); }

// Needs a non-null m_Locomotion, whereas StartEffect and StopEffect answer false without one.
GameObject& Effect::GetGameObject() const { return m_Locomotion->GetGameObject(); }
Transform& Effect::GetTransform() const { return m_Locomotion->GetTransform(); }
std::string Effect::TypeName() const { return detail::TypeName(typeid(*this)); }

}  // namespace engine::kit
