#pragma once
// A trajectory object: a thrown or fired object that flies under gravity in the fixed step until it hits
// something (a grenade, a thrown knife, a rocket). Each fixed step while in flight: gravity
// (m_GravityMagnitude down the world's up axis) is added to the velocity, then the object moves by it, unless a
// ray along the move meets a collider of m_ImpactLayers first (triggers and the object's own colliders are
// never met). At a hit the object stops m_Radius short of the surface and OnCollision runs: the base stops
// the flight (Collide) or bounces off the surface keeping m_Bounciness of the speed (Reflect; below 0.5 m/s
// it comes to rest). Derived objects (the destructible projectile, game projectiles) run the base step first.
//
// Frame-order slot: FixedUpdate (before the collision world's step).
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Physics.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class CharacterLocomotion;

class TrajectoryObject : public Behaviour {
public:
    enum class CollisionMode { Collide, Reflect };

    // --- Designer-set.
    float m_GravityMagnitude = 9.81f;
    float m_Radius = 0.05f;
    int m_ImpactLayers = kDefaultImpactLayers;
    CollisionMode m_CollisionMode = CollisionMode::Collide;
    float m_Bounciness = 0.4f;

    // Starts a flight from where the object is, at the velocity (m/s), thrown or fired by the originator. A
    // non-finite velocity is an error line and nothing flies.
    virtual void Initialize(Vector3 velocity, GameObject* originator);

    [[nodiscard]] Vector3 Velocity() const { return m_Velocity; }
    [[nodiscard]] bool InFlight() const { return m_InFlight; }
    [[nodiscard]] GameObject* Originator() const { return m_Originator.Get(); }
    // The originator's locomotion, when it has one.
    [[nodiscard]] CharacterLocomotion* OriginatorLocomotion() const { return m_OriginatorLocomotion.Get(); }

protected:
    // Each fixed step in flight: gravity, then the move (see the class comment).
    void FixedUpdate() override;
    // A collision in flight: stops or bounces the object (see the class comment).
    virtual void OnCollision(const RaycastHit& hit);
    // Ends the flight where the object is.
    void Stop();

private:
    Vector3 m_Velocity;
    bool m_InFlight = false;
    bool m_LeftOriginator = false;  // a step of the flight has been clear of the originator's colliders
    Ref<GameObject> m_Originator;
    Ref<CharacterLocomotion> m_OriginatorLocomotion;
};

}  // namespace engine::kit
