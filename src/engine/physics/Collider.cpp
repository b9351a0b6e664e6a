#include "engine/physics/Collider.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace engine {

namespace {

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float Coordinate(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vector3 UnitAxis(int axis) {
    return axis == 0 ? Vector3::Right() : (axis == 1 ? Vector3::Up() : Vector3::Forward());
}

}  // namespace

// ---- the world-space volume ----

bool ColliderShape::IsFinite() const {
    return center.IsFinite() && std::isfinite(radius) && std::isfinite(halfSegment) &&
           halfExtents.IsFinite();
}

bool ColliderShape::HasVolume() const {
    if (!IsFinite()) return false;
    switch (kind) {
        case Kind::Sphere: return radius > 0;
        case Kind::Capsule: return radius > 0 && halfSegment >= 0;
        case Kind::Box: return halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0;
    }
    return false;
}

Bounds ColliderShape::GetBounds() const {
    switch (kind) {
        case Kind::Sphere: return {center, {radius, radius, radius}};
        case Kind::Capsule: {
            Vector3 reach = Abs(rotation * UnitAxis(axis)) * halfSegment;
            return {center, reach + Vector3{radius, radius, radius}};
        }
        case Kind::Box: {
            // Each world axis gets the projections of the three turned half sides.
            Vector3 x = Abs(rotation * Vector3{halfExtents.x, 0, 0});
            Vector3 y = Abs(rotation * Vector3{0, halfExtents.y, 0});
            Vector3 z = Abs(rotation * Vector3{0, 0, halfExtents.z});
            return {center, x + y + z};
        }
    }
    return {center, {}};
}

Vector3 ColliderShape::ClosestPoint(Vector3 p) const {
    auto towardsSphere = [](Vector3 point, Vector3 sphereCenter, float r) {
        Vector3 d = point - sphereCenter;
        float m = d.Magnitude();
        return m <= r ? point : sphereCenter + d * (r / m);
    };
    switch (kind) {
        case Kind::Sphere: return towardsSphere(p, center, radius);
        case Kind::Capsule: {
            Vector3 dir = rotation * UnitAxis(axis);
            float t = Mathf::Clamp(Vector3::Dot(p - center, dir), -halfSegment, halfSegment);
            return towardsSphere(p, center + dir * t, radius);
        }
        case Kind::Box: {
            Vector3 local = rotation.Inverse() * (p - center);
            Vector3 clamped = Vector3::Min(Vector3::Max(local, -halfExtents), halfExtents);
            return clamped == local ? p : center + rotation * clamped;
        }
    }
    return p;
}

// ---- Collider ----

Collider::~Collider() {
    if (PhysicsWorld* world = detail::FindWorld()) world->Forget(*this);
}

void Collider::SetCenter(Vector3 center) {
    if (detail::AcceptFinite(*this, center.IsFinite(), "centre")) m_Center = center;
}

ColliderShape Collider::WorldShape() const {
    detail::WorldPose pose = detail::PoseOf(GetGameObject());
    ColliderShape shape = ScaledShape(Abs(pose.scale));
    shape.center = pose.position + pose.rotation * (pose.scale * m_Center);
    shape.rotation = pose.rotation.Normalized();
    if (!pose.IsFinite()) shape.center = Vector3{detail::kNaN, detail::kNaN, detail::kNaN};  // a broken pose leaves the shape non-finite
    return shape;
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const GameObject* g = &GetGameObject(); g; g = g->Parent())
        for (Rigidbody* body : g->GetComponents<Rigidbody>())
            if (body->IsActiveAndEnabled()) return body;
    return nullptr;
}

void Collider::OnEnable() { detail::World().Add(*this); }

void Collider::OnDisable() { detail::World().Remove(*this); }

// ---- shapes ----

void SphereCollider::SetRadius(float radius) {
    if (detail::AcceptSize(*this, radius, "radius")) m_Radius = radius;
}

ColliderShape SphereCollider::ScaledShape(Vector3 scale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Sphere;
    shape.radius = m_Radius * std::max({scale.x, scale.y, scale.z});
    return shape;
}

void CapsuleCollider::SetRadius(float radius) {
    if (detail::AcceptSize(*this, radius, "radius")) m_Radius = radius;
}

void CapsuleCollider::SetHeight(float height) {
    if (detail::AcceptSize(*this, height, "height")) m_Height = height;
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("[physics] capsule on '" + GetGameObject().Path() + "': direction " + std::to_string(axis) +
                   " is not an axis (0 x, 1 y, 2 z); kept " + std::to_string(m_Direction));
        return;
    }
    m_Direction = axis;
}

ColliderShape CapsuleCollider::ScaledShape(Vector3 scale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.axis = m_Direction;
    // The radius takes the larger of the two scales across the axis; the length the scale along it.
    float across = m_Direction == 0 ? std::max(scale.y, scale.z)
                                    : (m_Direction == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
    shape.radius = m_Radius * across;
    shape.halfSegment = std::max(0.0f, m_Height * Coordinate(scale, m_Direction) * 0.5f - shape.radius);
    return shape;
}

void BoxCollider::SetSize(Vector3 size) {
    if (detail::AcceptSize(*this, size.x, "size x") && detail::AcceptSize(*this, size.y, "size y") &&
        detail::AcceptSize(*this, size.z, "size z"))
        m_Size = size;
}

ColliderShape BoxCollider::ScaledShape(Vector3 scale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Box;
    shape.halfExtents = m_Size * scale * 0.5f;
    return shape;
}

// ---- shared helpers ----

namespace detail {

namespace {
WorldPose Compose(const WorldPose& parent, const Transform& t) {
    return {parent.position + parent.rotation * (parent.scale * t.LocalPosition()), parent.rotation * t.LocalRotation(),
            parent.scale * t.LocalScale()};
}
}  // namespace

WorldPose PoseOf(const GameObject& object) {
    const Transform& t = object.GetTransform();
    if (const GameObject* parent = object.Parent()) return Compose(PoseOf(*parent), t);
    return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
}

bool AcceptSize(const Component& component, float value, const char* what) {
    if (std::isfinite(value) && value > 0) return true;
    Log::Error("[physics] collider on '" + component.GetGameObject().Path() + "': " + what + " " +
               std::to_string(value) + " refused; sizes must be finite and above zero");
    return false;
}

bool AcceptFinite(const Component& component, bool finite, const char* what) {
    if (finite) return true;
    Log::Error("[physics] '" + component.GetGameObject().Path() + "': a non-finite " + what + " was refused");
    return false;
}

PhysicsWorld& World() { return Engine::Current().System<PhysicsWorld>(); }

PhysicsWorld* FindWorld() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindSystem<PhysicsWorld>() : nullptr;
}

bool StaysLive(const GameObject& object) {
    if (!object.IsLive()) return false;
    for (const GameObject* g = &object; g; g = g->Parent())
        if (g->IsDestroying()) return false;
    return true;
}

}  // namespace detail

}  // namespace engine
