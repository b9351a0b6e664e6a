#pragma once
// Colliders: sphere, capsule and box volumes on game objects, registered with the collision world
// (PhysicsWorld) while they are enabled and their object is active in a loaded scene.
//
// A collider takes its pose from its object's transform (position, rotation and the product of the scales
// up the hierarchy) and its layer from its object. A trigger reports overlaps (OnTriggerEnter/Stay/Exit);
// a solid collider reports touches with other solid colliders (OnCollisionEnter/Exit). Contacts are only
// looked for between two colliders of which at least one belongs to a Rigidbody (on its object or a
// parent), never between two colliders of the same Rigidbody.
#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/physics/Bounds.hpp"

namespace engine {

class GameObject;
class Rigidbody;
class Transform;

namespace detail {
struct ColliderSlot;
}

// A collider's volume in world space.
struct ColliderShape {
    enum class Kind { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    Vector3 center;
    Quaternion rotation;
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the centres of its caps
    int axis = 1;           // capsule: the local axis it lies along (0 x, 1 y, 2 z)
    Vector3 halfExtents;    // box

    // Finite, with a positive size (a capsule's segment may be 0).
    [[nodiscard]] bool HasVolume() const;
    [[nodiscard]] bool IsFinite() const;
    [[nodiscard]] Bounds GetBounds() const;
    [[nodiscard]] Vector3 ClosestPoint(Vector3 p) const;
    // Where a ray from origin along the unit direction first enters the volume, within maxDistance:
    // false when it misses or starts inside.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, float& distance, Vector3& normal) const;
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    [[nodiscard]] bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    // Offset of the volume in the object's own space.
    [[nodiscard]] Vector3 Center() const { return m_Center; }
    // A non-finite centre is refused with an error line.
    void SetCenter(Vector3 center);
    // Layers (bit i: layer i) this collider makes no contacts with; queries are not affected.
    [[nodiscard]] int ExcludeLayers() const { return m_ExcludeLayers; }
    void SetExcludeLayers(int mask) { m_ExcludeLayers = mask; }

    // The volume at the transform's current pose.
    [[nodiscard]] ColliderShape WorldShape() const;
    // The world-space box around the volume.
    [[nodiscard]] Bounds GetBounds() const { return WorldShape().GetBounds(); }
    // The point of the volume nearest to position: position itself when it is inside.
    [[nodiscard]] Vector3 ClosestPoint(Vector3 position) const { return WorldShape().ClosestPoint(position); }
    // The nearest enabled Rigidbody on this object or a parent; nullptr when there is none.
    [[nodiscard]] Rigidbody* AttachedRigidbody() const;

protected:
    Collider() = default;
    // Each time it becomes enabled and active: joins the collision world.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves the world; the colliders it touched get their exits.
    void OnDisable() override;

    // The volume's size for the given (absolute) scale; the centre and rotation are filled in by the caller.
    virtual ColliderShape ScaledShape(Vector3 scale) const = 0;

private:
    friend class PhysicsWorld;
    detail::ColliderSlot* m_Slot = nullptr;
    Vector3 m_Center;
    int m_ExcludeLayers = 0;
    bool m_IsTrigger = false;
};

class SphereCollider final : public Collider {
public:
    [[nodiscard]] float Radius() const { return m_Radius; }
    // Zero, negative or non-finite radii are refused with an error line.
    void SetRadius(float radius);

protected:
    ColliderShape ScaledShape(Vector3 scale) const override;

private:
    float m_Radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    [[nodiscard]] float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    // The whole length, caps included; a height below twice the radius makes a sphere.
    [[nodiscard]] float Height() const { return m_Height; }
    void SetHeight(float height);
    // The local axis it lies along: 0 x, 1 y (the default), 2 z; other values are refused.
    [[nodiscard]] int Direction() const { return m_Direction; }
    void SetDirection(int axis);

protected:
    ColliderShape ScaledShape(Vector3 scale) const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
};

class BoxCollider final : public Collider {
public:
    [[nodiscard]] Vector3 Size() const { return m_Size; }
    // Each side must be finite and above zero; otherwise the size is refused with an error line.
    void SetSize(Vector3 size);

protected:
    ColliderShape ScaledShape(Vector3 scale) const override;

private:
    Vector3 m_Size = Vector3::One();
};

// One point where two colliders touch, seen from the collider that receives it.
struct ContactPoint {
    Vector3 point;         // on the other collider's surface
    Vector3 normal;        // unit length, from the other collider towards this one
    float separation = 0;  // negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Exit receive: the other collider, its rigidbody and where they touch. Pointers stay
// valid for the callback (objects are only freed at the end of the frame).
struct Collision {
    Collider* collider = nullptr;        // the other collider
    Rigidbody* rigidbody = nullptr;      // its rigidbody, or nullptr
    GameObject* gameObject = nullptr;    // the rigidbody's object, or else the collider's
    Transform* transform = nullptr;      // that object's transform
    std::vector<ContactPoint> contacts;  // empty on exit

    [[nodiscard]] int ContactCount() const { return static_cast<int>(contacts.size()); }
    [[nodiscard]] const ContactPoint& GetContact(int index) const {
        return contacts.at(static_cast<std::size_t>(index));
    }
};

}  // namespace engine
