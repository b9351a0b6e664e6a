#pragma once
// A thrown melee object (a knife, an axe): the kit's trajectory object, gone kLifetime seconds after it is
// enabled. When its flight meets a collider of a networked hierarchy on the enemy layer (29, as the local
// client sees it) and the thrower is a networked character with a locomotion, the hit object gets
// "OnHitscanImpact" at the hit point, reported only by the client that drives the thrower's view
// (ProjectileHits.hpp). Main thread only.
#include "engine/kit/weapons/TrajectoryObject.hpp"

namespace zk {

class MeleeThrowableObject : public engine::kit::TrajectoryObject {
public:
    // --- Designer-set: seconds from enabling to removal.
    float m_DestroyOn = 5;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCollision(const engine::RaycastHit& hit) override;
};

}  // namespace zk
