/*
 * Passes a shot's strength on to particle emission. SetStrength keeps the value and, when it is
 * above 0 and a modifier is set, has it rescale the listed systems.
 */
#include "characters/projectiles/StrenghableProjectile.hpp"

#include "engine/GameObject.hpp"
#include "engine/render/ParticleSystem.hpp"

namespace zk {

void RailGunParticleModifier::Modify(const std::vector<engine::Ref<engine::ParticleSystem>>& systems, float strength) {
    for (const engine::Ref<engine::ParticleSystem>& ref : systems) {
        engine::ParticleSystem* system = ref.Get();
        if (!system) continue;
        // Only the upper bound is read, and the lower one becomes 0. With m = 10 and strength 0.5
        // the new range is 0 to 15.
        const float m = system->RateOverDistance().constantMax;
        system->SetRateOverDistance(engine::MinMaxCurve::Range(0, m + m * strength * 100 / 100));
    }
}

void StrenghableProjectile::SetOriginator(engine::GameObject* originator) { m_Originator = originator; }

void StrenghableProjectile::SetStrength(float strength) {
    m_Strength = strength;
    if (strength > 0)
        if (RailGunParticleModifier* modifier = m_ParticleModifier.Get()) modifier->Modify(toModify, strength);
}

}  // namespace zk
