#pragma once
// The explosion: hits what is within its radius, once per object.
//
// Explode(damage, force, frames, originator) stores the originator as the explosion's attacker (SetOriginator
// does only that) and the damage as its m_DamageAmount (what hazards that read an explosion take, such as a gas
// cloud's damage per touch), then finds the colliders of m_ImpactLayers within m_Radius (triggers left out), nearest
// first. Each hit object counts once: the object of its network view (on it or a parent), else its damage
// target's owner, else the collider's rigidbody's object or its own. With m_LineOfSight an object counts only
// through a collider that a ray from the centre reaches before anything else. For each object counted:
//   - with a network view, when the attacker passes the ownership test (HitEvents.hpp): "OnHitscanImpact" on the
//     view's object with the position of that object and the zero vector, then a copy of each entry of
//     m_CollisionedSpawnableObjects on the object (HitEvents.hpp, SpawnOnHit);
//   - the kit's damage (unless the damage is 0) to its damage target, pushed away from the centre (towards the
//     collider's point nearest to it);
//   - "OnObjectImpact".
// The explosion goes back to the object pool (or is destroyed) m_Lifespan seconds after it exploded.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine::kit {

class Explosion : public Behaviour {
public:
    // --- Designer-set.
    float m_Radius = 5;
    int m_ImpactLayers = kDefaultImpactLayers;
    bool m_LineOfSight = true;
    float m_Lifespan = 3;  // seconds after exploding; 0: it stays
    // The damage of the explosion: designer-set for objects that carry an explosion without exploding (a gas
    // cloud), and the last Explode's amount.
    float m_DamageAmount = 0;
    std::vector<CollisionedSpawnableObjects> m_CollisionedSpawnableObjects;

    void Explode(float damageAmount, float impactForce, int impactForceFrames, GameObject* originator);
    void SetOriginator(GameObject* originator) { m_Attacker = originator; }
    [[nodiscard]] GameObject* Attacker() const { return m_Attacker.Get(); }
    // The objects the last explosion counted, in the order it hit them.
    [[nodiscard]] const std::vector<Ref<GameObject>>& HitObjects() const { return m_Hit; }

private:
    // The object a collider's hit counts for.
    static GameObject& HitObjectOf(Collider& collider);
    [[nodiscard]] bool InSight(Collider& collider, const GameObject& hitObject) const;

    Ref<GameObject> m_Attacker;
    std::vector<Ref<GameObject>> m_Hit;
};

}  // namespace engine::kit
