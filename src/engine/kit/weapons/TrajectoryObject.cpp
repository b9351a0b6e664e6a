/*
 * Moves an object one fixed step at a time, casting a ray along the path before each move.
 * Initialize starts the flight, FixedUpdate advances it and hands a hit to OnCollision, and Stop
 * ends it. m_InFlight gates the steps, and m_Velocity carries over from one to the next.
 */
#include "engine/kit/weapons/TrajectoryObject.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/physics/Collider.hpp"

namespace engine::kit {

namespace {
constexpr float kRestSpeed = 0.5f;
}

void TrajectoryObject::Initialize(Vector3 velocity, GameObject* originator) {
    m_Originator = originator;
    m_OriginatorLocomotion = originator ? originator->GetComponent<CharacterLocomotion>() : nullptr;
    if (!velocity.IsFinite()) {
        detail::Error(&GetGameObject(), "a flight with a non-finite velocity refused");
        Stop();
        return;
    }
    m_Velocity = velocity;
    // Reset so that an object launched again can pass its new shooter at the start.
    m_LeftOriginator = false;
    m_InFlight = true;
}

void TrajectoryObject::Stop() {
    m_InFlight = false;
    m_Velocity = Vector3::Zero();
}

void TrajectoryObject::FixedUpdate() {
    if (!m_InFlight) return;
    const float dt = Time::DeltaTime();
    if (dt <= 0) return;
    m_Velocity += Vector3::Down() * (m_GravityMagnitude * dt);
    const Vector3 position = GetTransform().Position();
    const Vector3 move = m_Velocity * dt;
    const float distance = move.Magnitude();
    if (distance < 1e-6f) return;
    const Vector3 direction = move / distance;
    RaycastHit hit;
    // The ray reaches m_Radius past the move because the object stops that far short: a move of
    // 0.30 with radius 0.05 casts 0.35, and a hit at 0.33 advances it 0.28.
    bool met = NearestHit(position, direction, distance + m_Radius, m_ImpactLayers, &GetGameObject(), hit);
    // A launch from within or beside the shooter's capsule passes it until the flight has once been clear of
    // it; a shot that comes back to the shooter later meets it.
    if (const GameObject* originator = m_Originator.Get(); !m_LeftOriginator && originator) {
        if (met && InHierarchy(&hit.collider->GetGameObject(), *originator))
            met = NearestHit(position, direction, distance + m_Radius, m_ImpactLayers, originator, hit);
        else
            m_LeftOriginator = true;
    }
    if (!met) {
        GetTransform().SetPosition(position + move);
        return;
    }
    // A hit closer than m_Radius would give a negative advance; the clamp keeps the object where
    // it is.
    GetTransform().SetPosition(position + direction * std::max(0.0f, hit.distance - m_Radius));
    OnCollision(hit);
}

void TrajectoryObject::OnCollision(const RaycastHit& hit) {
    if (m_CollisionMode == CollisionMode::Collide) {
        Stop();
        return;
    }
    // With m_Bounciness 0.4, (0, -5, 0) off a floor with normal (0, 1, 0) becomes (0, 2, 0) and
    // flies on, while an impact at 1 m/s leaves 0.4 and rests.
    m_Velocity = Vector3::Reflect(m_Velocity, hit.normal) * m_Bounciness;
    if (m_Velocity.Magnitude() < kRestSpeed) Stop();
}

}  // namespace engine::kit
