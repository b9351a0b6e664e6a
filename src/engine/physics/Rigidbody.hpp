#pragma once
// A kinematic body: the collision world moves its object by its velocity (or to the position given to
// MovePosition) at each fixed step; nothing pushes it back. The colliders on its object and its children
// belong to it: they report contacts with static colliders, and messages go to its object too.
#include <optional>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

// Axes a body may not move along. The rotation bits are kept for designers' data: bodies here never turn.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody final : public Behaviour {
public:
    [[nodiscard]] Vector3 Velocity() const { return m_Velocity; }
    // A non-finite velocity is refused with an error line.
    void SetVelocity(Vector3 velocity);
    [[nodiscard]] RigidbodyConstraints Constraints() const { return m_Constraints; }
    void SetConstraints(RigidbodyConstraints constraints) { m_Constraints = constraints; }

    // The object's world position.
    [[nodiscard]] Vector3 Position() const;
    // Puts the object there now.
    void SetPosition(Vector3 position);
    // At the next fixed step the body goes to position (frozen axes keep theirs) instead of moving by its
    // velocity. A non-finite position is refused with an error line.
    void MovePosition(Vector3 position);

protected:
    // Each time it becomes enabled and active: the world starts moving it.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: the world stops moving it; its colliders become static.
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // One fixed step of dt seconds.
    void Integrate(float dt);

    Vector3 m_Velocity;
    RigidbodyConstraints m_Constraints = RigidbodyConstraints::None;
    std::optional<Vector3> m_MoveTarget;
};

}  // namespace engine
