/*
 * Moves a body by writing its transform: velocity and move target are only stored by their
 * setters, then Integrate turns them into a position once per step.
 */
#include "engine/physics/Rigidbody.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace engine {

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (detail::AcceptFinite(*this, velocity.IsFinite(), "velocity")) m_Velocity = velocity;
}

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }

void Rigidbody::SetPosition(Vector3 position) {
    if (detail::AcceptFinite(*this, position.IsFinite(), "position")) GetTransform().SetPosition(position);
}

void Rigidbody::MovePosition(Vector3 position) {
    if (detail::AcceptFinite(*this, position.IsFinite(), "move target")) m_MoveTarget = position;
}

void Rigidbody::Integrate(float dt) {
    Transform& transform = GetTransform();
    const Vector3 from = transform.Position();
    // A pending target replaces velocity for this step; otherwise x = 1 with velocity 2 and dt 0.5
    // gives 2.
    Vector3 to = m_MoveTarget ? *m_MoveTarget : from + m_Velocity * dt;
    // Cleared even if constraints block the move, so a target lasts one step.
    m_MoveTarget.reset();
    // Frozen axes hold against MovePosition targets too, but SetPosition bypasses them.
    if (HasConstraint(m_Constraints, RigidbodyConstraints::FreezePositionX)) to.x = from.x;
    if (HasConstraint(m_Constraints, RigidbodyConstraints::FreezePositionY)) to.y = from.y;
    if (HasConstraint(m_Constraints, RigidbodyConstraints::FreezePositionZ)) to.z = from.z;
    if (to != from) transform.SetPosition(to);
}

void Rigidbody::OnEnable() { detail::World().Add(*this); }

void Rigidbody::OnDisable() { detail::World().Remove(*this); }

}  // namespace engine
