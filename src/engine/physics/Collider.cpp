/*
 * Turns a collider's local sizes and its object's transform chain into a world-space volume, and
 * answers geometric questions about that volume. WorldShape composes the pose from the root down,
 * lets the concrete collider scale its own dimensions, then places and turns the result; bounds,
 * closest point and ray tests work on that value alone. Setters pass new values through shared
 * checks that log and keep the old value on refusal. Enabling and disabling add the collider to
 * and remove it from the physics world, and the destructor makes the world forget it.
 */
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

Vector3 UnitAxis(int axis) { return axis == 0 ? Vector3::Right() : (axis == 1 ? Vector3::Up() : Vector3::Forward()); }

}  // namespace

// ---- the world-space volume ----

bool ColliderShape::IsFinite() const {
    return center.IsFinite() && std::isfinite(radius) && std::isfinite(halfSegment) && halfExtents.IsFinite();
}

// Finiteness is tested first because an infinite radius would pass the comparisons with zero. A
// capsule may have a zero segment, which makes it a sphere.
bool ColliderShape::HasVolume() const {
    if (!IsFinite()) return false;
    switch (kind) {
        case Kind::Sphere:
            return radius > 0;
        case Kind::Capsule:
            return radius > 0 && halfSegment >= 0;
        case Kind::Box:
            return halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0;
    }
    return false;
}

Bounds ColliderShape::GetBounds() const {
    switch (kind) {
        case Kind::Sphere:
            return {center, {radius, radius, radius}};
        case Kind::Capsule: {
            // The bounds are those of the segment widened by the radius: upright with halfSegment
            // 1 and radius 0.5, the extents are (0.5, 1.5, 0.5).
            Vector3 reach = Abs(rotation * UnitAxis(axis)) * halfSegment;
            return {center, reach + Vector3{radius, radius, radius}};
        }
        case Kind::Box: {
            // Each world axis gets the projections of the three turned half sides.
            Vector3 x = Abs(rotation * Vector3{halfExtents.x, 0, 0});
            // Absolute values make the three contributions add up whatever their signs. Half sides
            // of 1 turned 45 degrees about z give x and y extents of about 1.414, and z stays 1.
            Vector3 y = Abs(rotation * Vector3{0, halfExtents.y, 0});
            Vector3 z = Abs(rotation * Vector3{0, 0, halfExtents.z});
            return {center, x + y + z};
        }
    }
    return {center, {}};
}

Vector3 ColliderShape::ClosestPoint(Vector3 p) const {
    // A point within the radius comes back unchanged, bit for bit; the capsule ray test relies on
    // that to recognise an inside start. It also avoids dividing by zero at the centre.
    auto towardsSphere = [](Vector3 point, Vector3 sphereCenter, float r) {
        Vector3 d = point - sphereCenter;
        float m = d.Magnitude();
        return m <= r ? point : sphereCenter + d * (r / m);
    };
    switch (kind) {
        case Kind::Sphere:
            return towardsSphere(p, center, radius);
        case Kind::Capsule: {
            Vector3 dir = rotation * UnitAxis(axis);
            // The nearest point of the segment reduces the capsule to a single sphere around that
            // point.
            float t = Mathf::Clamp(Vector3::Dot(p - center, dir), -halfSegment, halfSegment);
            return towardsSphere(p, center + dir * t, radius);
        }
        case Kind::Box: {
            Vector3 local = rotation.Inverse() * (p - center);
            Vector3 clamped = Vector3::Min(Vector3::Max(local, -halfExtents), halfExtents);
            // An inside point is returned as given, so the trip through the rotation and back adds
            // no rounding.
            return clamped == local ? p : center + rotation * clamped;
        }
    }
    return p;
}

namespace {

// First entry of a ray (origin outside) into a sphere: the smaller root of |o + t d - c| = r, when not behind.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
    // Needs a unit direction, since the quadratic's leading coefficient is taken as 1. From z = -5
    // along +z at a unit sphere on the origin: b = -5, disc = 25 - 24 = 1, t = 4.
    Vector3 oc = o - c;
    float b = Vector3::Dot(oc, d);
    float disc = b * b - (oc.SqrMagnitude() - r * r);
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

// The direction must be unit length for the sphere and capsule roots to hold and for distance to
// be in world units. Rays starting inside report no hit. When a hit lies beyond maxDistance,
// normal has already been written but distance has not.
bool ColliderShape::Raycast(Vector3 origin, Vector3 direction, float maxDistance, float& distance,
                            Vector3& normal) const {
    float t = Mathf::Infinity;
    switch (kind) {
        case Kind::Sphere: {
            if ((origin - center).SqrMagnitude() < radius * radius || !RaySphere(origin, direction, center, radius, t))
                return false;
            normal = (origin + direction * t - center).Normalized();
            break;
        }
        case Kind::Capsule: {
            const Vector3 axisDir = rotation * UnitAxis(axis);
            const Vector3 a = center - axisDir * halfSegment;
            if ((origin - ClosestPoint(origin)).SqrMagnitude() == 0) return false;  // starts inside
            // The capsule is a cylinder and two spheres: the first entry into any of them.
            float cap = 0;
            // An end sphere may be entered at a point buried in the cylinder, but then the
            // cylinder was entered earlier and the minimum below picks that.
            if (RaySphere(origin, direction, a, radius, cap)) t = cap;
            if (RaySphere(origin, direction, center + axisDir * halfSegment, radius, cap)) t = std::min(t, cap);
            const Vector3 ao = origin - a;
            const float along = Vector3::Dot(direction, axisDir);
            const Vector3 dPerp = direction - axisDir * along;
            const Vector3 oPerp = ao - axisDir * Vector3::Dot(ao, axisDir);
            const float qa = dPerp.SqrMagnitude();
            // A ray parallel to the axis can only enter through an end sphere, and dividing by a
            // near-zero qa would be meaningless.
            if (qa > 1e-12f && halfSegment > 0) {
                const float qb = Vector3::Dot(oPerp, dPerp);
                const float disc = qb * qb - qa * (oPerp.SqrMagnitude() - radius * radius);
                if (disc >= 0) {
                    const float body = (-qb - std::sqrt(disc)) / qa;
                    // Height of the hit above the lower end a. The quadratic describes an endless
                    // cylinder, so only hits between 0 and 2 * halfSegment count.
                    const float y = Vector3::Dot(ao, axisDir) + body * along;
                    if (body >= 0 && y >= 0 && y <= 2 * halfSegment) t = std::min(t, body);
                }
            }
            if (!(t < Mathf::Infinity)) return false;
            const Vector3 p = origin + direction * t;
            // Measuring from the nearest segment point serves both cases: on the side the normal
            // is perpendicular to the axis, on an end it is that sphere's normal.
            const float s = Mathf::Clamp(Vector3::Dot(p - center, axisDir), -halfSegment, halfSegment);
            normal = (p - (center + axisDir * s)).Normalized();
            break;
        }
        case Kind::Box: {
            // Slabs in the box's own space.
            const Quaternion back = rotation.Inverse();
            const Vector3 o = back * (origin - center);
            const Vector3 d = back * direction;
            const float lo[3] = {o.x, o.y, o.z};
            const float dir[3] = {d.x, d.y, d.z};
            const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
            // The ray is inside the box between the latest entry and the earliest exit over the
            // axes. With half sides of 1, from x = -3 along +x, enter is 2, leave is 4 and the
            // normal is -x.
            float enter = -Mathf::Infinity, leave = Mathf::Infinity;
            int face = -1;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of faces: the ray is between them for its whole length or
                // never.
                if (std::fabs(dir[i]) < 1e-12f) {
                    if (lo[i] < -half[i] || lo[i] > half[i]) return false;
                    continue;
                }
                float t0 = (-half[i] - lo[i]) / dir[i];
                float t1 = (half[i] - lo[i]) / dir[i];
                // A negative direction meets the positive face first.
                if (t0 > t1) std::swap(t0, t1);
                // The axis entered last owns the face that is hit; on a tie, at an edge, the lower
                // axis keeps it.
                if (t0 > enter) {
                    enter = t0;
                    face = i;
                }
                leave = std::min(leave, t1);
            }
            if (face < 0 || enter > leave || enter < 0) return false;  // missed, or starts inside or past it
            t = enter;
            Vector3 n{};
            (face == 0 ? n.x : (face == 1 ? n.y : n.z)) = dir[face] > 0 ? -1.0f : 1.0f;
            normal = rotation * n;
            break;
        }
    }
    if (t > maxDistance) return false;
    distance = t;
    return true;
}

// ---- Collider ----

Collider::~Collider() {
    // Goes through FindWorld, not World, because a collider may be destroyed when no engine is
    // current.
    if (PhysicsWorld* world = detail::FindWorld()) world->Forget(*this);
}

void Collider::SetCenter(Vector3 center) {
    if (detail::AcceptFinite(*this, center.IsFinite(), "centre")) m_Center = center;
}

ColliderShape Collider::WorldShape() const {
    detail::WorldPose pose = detail::PoseOf(GetGameObject());
    ColliderShape shape = ScaledShape(Abs(pose.scale));
    // The offset uses the signed scale, so a negative scale mirrors it, while the sizes above take
    // the absolute scale. With x scale -2, a centre at 1 moves to -2 and sizes double.
    shape.center = pose.position + pose.rotation * (pose.scale * m_Center);
    shape.rotation = pose.rotation.Normalized();
    // IsFinite on the shape does not look at the rotation, so a broken pose is carried by the
    // centre.
    if (!pose.IsFinite())
        shape.center = Vector3{detail::kNaN, detail::kNaN, detail::kNaN};  // a broken pose leaves the shape non-finite
    return shape;
}

// Searches the collider's own object, then its ancestors. Inactive or disabled bodies are passed
// over, so one further up can take their place.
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
    // A sphere cannot become an ellipsoid, so the largest scale wins: radius 0.5 under (1, 2, 3)
    // gives 1.5.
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
    // Height includes both round ends. Height 2 with radius 0.5 leaves a half segment of 0.5;
    // height 1 with radius 1 would give -0.5, which is clamped to 0 and leaves a sphere.
    shape.halfSegment = std::max(0.0f, m_Height * Coordinate(scale, m_Direction) * 0.5f - shape.radius);
    return shape;
}

// All or nothing: the first refused side is logged and the whole old size stays.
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
// The child's offset is scaled, then turned, then moved by the parent: local x = 1 under an
// unrotated parent at x = 10 with scale 2 lands at 12. Scales multiply per axis, so no shear is
// represented.
WorldPose Compose(const WorldPose& parent, const Transform& t) {
    return {parent.position + parent.rotation * (parent.scale * t.LocalPosition()), parent.rotation * t.LocalRotation(),
            parent.scale * t.LocalScale()};
}
}  // namespace

// Recurses to the root and is computed afresh on each call.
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

// An object also counts as going away when any ancestor is being destroyed, even if its own flag
// is not set.
bool StaysLive(const GameObject& object) {
    if (!object.IsLive()) return false;
    for (const GameObject* g = &object; g; g = g->Parent())
        if (g->IsDestroying()) return false;
    return true;
}

}  // namespace detail

}  // namespace engine
