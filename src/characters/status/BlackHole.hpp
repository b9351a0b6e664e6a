#pragma once
// Black hole: a spawned object with a trigger volume that grows to targetSize over scaleDuration at full
// pull, pulls at the least for 1 s more, shrinks to nothing over downscaleDuration and goes. Each physics
// step it pulls every character inside towards its centre (stronger the closer) and hits one within 0.75 of
// the centre at most once per fireRate (one fiftieth of a hit of the originator's weapon). The fire timer is
// shared: with several characters inside it advances once for each of them per step. A visitor without a
// networked view, a controlling player or a locomotion, or at the very centre, is neither pulled nor hit.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine {
class GameObject;
}

namespace zk {

class BlackHole : public engine::Behaviour, public engine::kit::Originable {
public:
    static constexpr float kHitDistance = 0.75f;
    static constexpr float kCentre = 0.1f;
    static constexpr float kHoldSeconds = 1;

    float minPullForce = 5;
    float maxPullForce = 20;
    float scaleDuration = 5;
    engine::Vector3 targetSize{2, 2, 2};
    float downscaleDuration = 2;
    float m_Reducer = 50;
    bool canFire = true;
    float fireRate = 0.5f;
    float timer = 0;
    float currentPullForce = 0;

    void SetOriginator(engine::GameObject* originator) override { m_Orignator = originator; }
    [[nodiscard]] engine::GameObject* GetOriginator() const override { return m_Orignator.Get(); }

    // One visitor of one physics step (the trigger's stay call).
    void Visit(engine::Collider& other, float stepTime);

protected:
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    enum class Phase { Growing, Holding, Shrinking, Gone };
    Phase m_Phase = Phase::Growing;
    float m_Elapsed = 0;
    engine::Vector3 m_FromScale;
    engine::Ref<engine::GameObject> m_Orignator;
};

}  // namespace zk
