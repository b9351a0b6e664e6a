#pragma once
// 2D colliders for flat scenes (UI canvases): circles and boxes in the object's x-y plane, turned by its
// rotation about z. Two enabled 2D colliders of which at least one is a trigger report their overlap with
// OnTriggerEnter2D/Stay2D/Exit2D to the behaviours on both objects, after each fixed step; no rigidbody is
// needed. They are checked by the same world as the 3D colliders (PhysicsWorld).
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

// A 2D collider's volume in world space.
struct ColliderShape2D {
    enum class Kind { Circle, Box };
    Kind kind = Kind::Circle;
    Vector2 center;
    Vector2 axisX{1, 0};  // the box's own x axis (unit length); its y axis is this turned a quarter left
    float radius = 0;     // circle
    Vector2 halfExtents;  // box

    [[nodiscard]] bool HasArea() const;
    [[nodiscard]] bool IsFinite() const;
    // Overlapping or touching.
    [[nodiscard]] bool Overlaps(const ColliderShape2D& other) const;
    // The corners of the axis-aligned box around it.
    [[nodiscard]] Vector2 Min() const;
    [[nodiscard]] Vector2 Max() const;
};

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;

    [[nodiscard]] bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    [[nodiscard]] Vector2 Offset() const { return m_Offset; }
    // A non-finite offset is refused with an error line.
    void SetOffset(Vector2 offset);

    // The volume at the transform's current pose.
    [[nodiscard]] ColliderShape2D WorldShape() const;

protected:
    Collider2D() = default;
    // Each time it becomes enabled and active: joins the collision world.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves the world; the colliders it overlapped get their exits.
    void OnDisable() override;

    // The volume's size for the given (absolute) scale; the centre and axis are filled in by the caller.
    virtual ColliderShape2D ScaledShape(Vector2 scale) const = 0;

private:
    friend class PhysicsWorld;
    bool m_Registered = false;
    Vector2 m_Offset;
    bool m_IsTrigger = false;
};

class CircleCollider2D final : public Collider2D {
public:
    [[nodiscard]] float Radius() const { return m_Radius; }
    // Zero, negative or non-finite radii are refused with an error line.
    void SetRadius(float radius);

protected:
    ColliderShape2D ScaledShape(Vector2 scale) const override;

private:
    float m_Radius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
public:
    [[nodiscard]] Vector2 Size() const { return m_Size; }
    // Both sides must be finite and above zero; otherwise the size is refused with an error line.
    void SetSize(Vector2 size);

protected:
    ColliderShape2D ScaledShape(Vector2 scale) const override;

private:
    Vector2 m_Size = Vector2::One();
};

}  // namespace engine
