#pragma once
// The destructible projectile: a trajectory object (a grenade, a rocket) that is destroyed after it hits
// something, making its explosion where it ends.
//
// At a collision, after the trajectory object's step: "OnProjectileCollision" is raised on the hit collider's
// object. The network view is looked for on the hit object and its parents (a collider on one of m_HiddenLayers
// counts as having none). With a view, and when the originator passes the ownership test (HitEvents.hpp): the
// view's object becomes the projectile's target and "OnHitscanImpact" is raised on it with the hit point and
// the projectile's velocity (unit; the zero vector when about 0), except that a hit on the originator's own
// view raises nothing unless m_SelfDamage (then isBot is false); the kit's damage is not applied. Otherwise the
// kit's damage goes to the hit object's damage target (not to the originator's own unless m_SelfDamage). Then
// "OnObjectImpact", and the destruction follows m_DestructionDelay seconds later (the first collision only).
//
// The destruction: a copy of m_Explosion from the object pool at the projectile's place explodes with the
// projectile's damage, force and originator; the projectile goes back to the pool (or is destroyed). A
// projectile still flying m_Lifespan seconds after it was fired is destroyed the same way.
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/weapons/TrajectoryObject.hpp"

namespace engine::kit {

class DestructibleProjectile : public TrajectoryObject {
public:
    // --- Designer-set.
    float m_DamageAmount = 10;
    float m_ImpactForce = 2;
    int m_ImpactForceFrames = 1;
    int m_HiddenLayers = 0;
    bool m_SelfDamage = false;
    float m_DestructionDelay = 0;  // seconds from the first collision to the destruction
    float m_Lifespan = 10;         // seconds of flight at most
    TemplateRef m_Explosion;

    // Also arms the lifespan; a projectile taken again from the pool starts over.
    void Initialize(Vector3 velocity, GameObject* originator) override;
    // The object of the network view it hit, or nullptr.
    [[nodiscard]] GameObject* Target() const { return m_Target.Get(); }
    // Destroys it now (see the class comment); a second call does nothing.
    void Destruct();

protected:
    void OnCollision(const RaycastHit& hit) override;

private:
    Ref<GameObject> m_Target;
    bool m_Collided = false;
    bool m_Destructed = false;
};

}  // namespace engine::kit
