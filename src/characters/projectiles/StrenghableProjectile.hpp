#pragma once
// The strength of a shot in a projectile's particles: the weapon hands a StrenghableProjectile the shot's
// strength and the shooter; a strength above 0 goes to its particle modifier. RailGunParticleModifier raises
// each system's emission over distance: its maximum m becomes m + m x strength (range 0 .. that). Calls add up:
// a second call starts from the raised rate. Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine {
class ParticleSystem;
}

namespace zk {

class RailGunParticleModifier : public engine::Behaviour {
public:
    void Modify(const std::vector<engine::Ref<engine::ParticleSystem>>& systems, float strength);
};

class StrenghableProjectile : public engine::Behaviour, public engine::kit::IStrenghable {
public:
    // --- Designer-set.
    engine::Ref<RailGunParticleModifier> m_ParticleModifier;
    std::vector<engine::Ref<engine::ParticleSystem>> toModify;

    void SetStrength(float strength) override;
    void SetOriginator(engine::GameObject* originator) override;
    [[nodiscard]] engine::GameObject* Originator() const { return m_Originator.Get(); }
    [[nodiscard]] float Strength() const { return m_Strength; }

private:
    float m_Strength = 0;
    engine::Ref<engine::GameObject> m_Originator;
};

}  // namespace zk
