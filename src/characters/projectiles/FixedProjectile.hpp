#pragma once
// A zone held at a weapon's fire point while the trigger is (a flame): every collider of the target layers that
// stays inside it and belongs to a networked hierarchy is hit each executionRate seconds. One timer serves all
// the colliders inside, so with several inside the hits come faster. The shooter is the root of the zone's
// hierarchy (the weapon holds it under its fire point); its own colliders are never hit. Only the client that
// drives the shooter's view reports (ProjectileHits.hpp): the other clients' copies of the flame burn for show.
// Needs a trigger collider (and a rigidbody, for its contacts) on its object. Main thread only.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine::rooms {
class NetworkView;
}

namespace zk {

class FixedProjectile : public engine::Behaviour {
public:
    // --- Designer-set.
    int m_TargetLayerMask = ~0;
    float executionRate = 0.5f;  // seconds between hits

    [[nodiscard]] engine::GameObject* Shooter() const { return m_Character.Get(); }

protected:
    // Each enable: the shooter is the root of the hierarchy, its view the attacker's.
    void OnEnable() override;
    // Each physics step for each collider inside (see the class comment).
    void OnTriggerStay(engine::Collider& other) override;

private:
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::rooms::NetworkView> m_AttackerView;
    bool isExecuting = false;
    float timer = 0;
};

}  // namespace zk
