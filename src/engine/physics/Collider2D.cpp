/*
 * Turns a 2D collider's transform and settings into a world-space circle or box, and tests two
 * such shapes against each other. WorldShape gets the size from the subclass through ScaledShape,
 * then fills in the axis and the centre itself. The collision world reads that shape for its
 * registered colliders on each fixed step, using Min and Max to narrow down the pairs and Overlaps
 * for the exact answer. Enabling and disabling join and leave the world, and the setters keep the
 * old value when a check refuses the new one.
 */
#include "engine/physics/Collider2D.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace engine {

namespace {

Vector2 Perp(Vector2 v) { return {-v.y, v.x}; }
Vector2 AbsV(Vector2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Half the width of the box seen along the unit axis n.
float ProjectedHalf(const ColliderShape2D& box, Vector2 n) {
    // A box with half extents 0.5 and 0.5 turned by 45 degrees gives 0.707 * 0.5 + 0.707 * 0.5 =
    // 0.707 along x.
    return std::fabs(Vector2::Dot(box.axisX, n)) * box.halfExtents.x +
           std::fabs(Vector2::Dot(Perp(box.axisX), n)) * box.halfExtents.y;
}

bool CircleTouchesBox(const ColliderShape2D& circle, const ColliderShape2D& box) {
    Vector2 d = circle.center - box.center;
    // In the box's own frame the box is axis-aligned, so clamping each coordinate gives its
    // nearest point.
    Vector2 local{Vector2::Dot(d, box.axisX), Vector2::Dot(d, Perp(box.axisX))};
    Vector2 nearest{Mathf::Clamp(local.x, -box.halfExtents.x, box.halfExtents.x),
                    Mathf::Clamp(local.y, -box.halfExtents.y, box.halfExtents.y)};
    return (local - nearest).SqrMagnitude() <= circle.radius * circle.radius;
}

// Separating axes: the two sides of each box.
bool BoxTouchesBox(const ColliderShape2D& a, const ColliderShape2D& b) {
    Vector2 d = b.center - a.center;
    // Two rectangles are apart exactly when one of these four directions shows a gap. Equal sums
    // are no gap, so touching boxes overlap.
    for (Vector2 n : {a.axisX, Perp(a.axisX), b.axisX, Perp(b.axisX)})
        if (std::fabs(Vector2::Dot(d, n)) > ProjectedHalf(a, n) + ProjectedHalf(b, n)) return false;
    return true;
}

}  // namespace

bool ColliderShape2D::IsFinite() const {
    return Finite(center) && Finite(axisX) && std::isfinite(radius) && Finite(halfExtents);
}

bool ColliderShape2D::HasArea() const {
    if (!IsFinite()) return false;
    return kind == Kind::Circle ? radius > 0 : halfExtents.x > 0 && halfExtents.y > 0;
}

bool ColliderShape2D::Overlaps(const ColliderShape2D& other) const {
    if (kind == Kind::Circle && other.kind == Kind::Circle) {
        float reach = radius + other.radius;
        return (center - other.center).SqrMagnitude() <= reach * reach;
    }
    if (kind == Kind::Circle) return CircleTouchesBox(*this, other);
    if (other.kind == Kind::Circle) return CircleTouchesBox(other, *this);
    return BoxTouchesBox(*this, other);
}

Vector2 ColliderShape2D::Min() const {
    if (kind == Kind::Circle) return center - Vector2{radius, radius};
    return center - (AbsV(axisX) * halfExtents.x + AbsV(Perp(axisX)) * halfExtents.y);
}

Vector2 ColliderShape2D::Max() const {
    if (kind == Kind::Circle) return center + Vector2{radius, radius};
    return center + (AbsV(axisX) * halfExtents.x + AbsV(Perp(axisX)) * halfExtents.y);
}

Collider2D::~Collider2D() {
    // FindWorld, so that destroying a collider does not create a world just to leave it.
    if (PhysicsWorld* world = detail::FindWorld()) world->Forget(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    if (detail::AcceptFinite(*this, Finite(offset), "offset")) m_Offset = offset;
}

ColliderShape2D Collider2D::WorldShape() const {
    detail::WorldPose pose = detail::PoseOf(GetGameObject());
    ColliderShape2D shape = ScaledShape(AbsV({pose.scale.x, pose.scale.y}));
    Vector3 x = pose.rotation.Normalized() * Vector3::Right();
    shape.axisX = Vector2{x.x, x.y}.Normalized();
    if (shape.axisX == Vector2::Zero()) shape.axisX = Vector2::Right();  // turned edge-on: keep the plane's axes
    // The offset keeps the scale's sign while the size uses its absolute value: offset (1, 0)
    // under scale (-2, 1) moves the centre by -2 along the axis.
    Vector2 offset = m_Offset * Vector2{pose.scale.x, pose.scale.y};
    shape.center = Vector2{pose.position.x, pose.position.y} + shape.axisX * offset.x + Perp(shape.axisX) * offset.y;
    // A non-finite z would not show in the 2D fields, so the NaN centre carries it to IsFinite.
    if (!pose.IsFinite())
        shape.center = Vector2{detail::kNaN, detail::kNaN};  // a broken pose leaves the shape non-finite
    return shape;
}

void Collider2D::OnEnable() { detail::World().Add(*this); }

void Collider2D::OnDisable() { detail::World().Remove(*this); }

void CircleCollider2D::SetRadius(float radius) {
    if (detail::AcceptSize(*this, radius, "radius")) m_Radius = radius;
}

ColliderShape2D CircleCollider2D::ScaledShape(Vector2 scale) const {
    ColliderShape2D shape;
    shape.kind = ColliderShape2D::Kind::Circle;
    // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 under scale (2, 3)
    // gives 1.5.
    shape.radius = m_Radius * std::max(scale.x, scale.y);
    return shape;
}

void BoxCollider2D::SetSize(Vector2 size) {
    // Both sides must pass before either is stored, so a refused size changes nothing.
    if (detail::AcceptSize(*this, size.x, "size x") && detail::AcceptSize(*this, size.y, "size y")) m_Size = size;
}

ColliderShape2D BoxCollider2D::ScaledShape(Vector2 scale) const {
    ColliderShape2D shape;
    shape.kind = ColliderShape2D::Kind::Box;
    shape.halfExtents = m_Size * scale * 0.5f;
    return shape;
}

}  // namespace engine
