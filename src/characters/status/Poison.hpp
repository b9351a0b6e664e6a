#pragma once
// Poison: an object an explosion leaves stuck to the character it hit, handed its originator and target. It
// hits the target m_Hits times, first 1.5 s after it wakes and then every m_PoisonOnSeconds, each a reduced
// hit (half a hit of the originator's weapon) reported the usual way, then goes. It goes at once when it
// is not stuck to anything, when the target or the originator has lost its networked view, or when it is
// disabled; a target outside m_TargetLayerMask is simply not hit that time.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace zk {

class Poison : public engine::Behaviour, public engine::kit::Originable, public engine::kit::Targetable {
public:
    static constexpr float kFirstHitDelay = 1.5f;
    static constexpr float kHitDivisor = 2;

    int m_TargetLayerMask = -1;
    float m_PoisonOnSeconds = 3;
    std::vector<engine::Ref<engine::ParticleSystem>> m_ParticleSystem;
    int m_Hits = 3;

    void SetOriginator(engine::GameObject* originator) override { m_Originator = originator; }
    [[nodiscard]] engine::GameObject* GetOriginator() const override { return m_Originator.Get(); }
    void SetTarget(engine::GameObject* target) override { m_Target = target; }

    // One tick (the repeated step).
    void HitStep();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::GameObject> m_Originator;
    engine::Ref<engine::GameObject> m_Target;
    engine::InvokeId m_Repeat = 0;
};

}  // namespace zk
