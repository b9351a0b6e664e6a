#pragma once
// A flying projectile (a turret's or a weapon's shot): it flies straight along its forward at `speed` (250 unless
// immutableSpeed), or towards Target along the direction taken at its first physics step, until it touches
// something or kLifetime seconds after its start. At the touch it stops and leaves its effects where it hit:
// the gravity zone, the hit effect, its trails (Detached, which stay in the world) and a copy of each
// m_SpawnOnDestruct template (a chain there gets the originator). Then it is destroyed (m_Destroy) or disabled
// for reuse, telling OnProjectileDisabled; a reused one flies again at its start speed. It reports no hit
// itself: what it spawns does. Needs a rigidbody and a solid collider on its object. Main thread only.
#include <functional>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace engine {
class Collider;
}

namespace zk {

class ProjectileMover : public engine::Behaviour, public engine::kit::Originable {
public:
    static constexpr float kLaunchSpeed = 250;
    static constexpr float kLifetime = 5;

    // --- Designer-set.
    float speed = 15;
    bool immutableSpeed = false;
    float hitOffset = 0;
    bool UseFirePointRotation = false;
    engine::Vector3 rotationOffset;  // degrees
    engine::TemplateRef hit;
    std::vector<engine::TemplateRef> m_SpawnOnDestruct;
    engine::TemplateRef flash;
    std::vector<engine::Ref<engine::GameObject>> Detached;
    engine::TemplateRef gravityZone;
    bool preventCollision = false;
    engine::Ref<engine::GameObject> Target;
    bool m_Destroy = true;
    engine::Ref<engine::Collider> m_Collider;
    std::function<void(engine::GameObject*)> OnProjectileDisabled;

    void SetOriginator(engine::GameObject* originator) override;
    [[nodiscard]] engine::GameObject* GetOriginator() const override { return m_Originator.Get(); }
    // Its collider makes no contacts with that layer (a turret's shot passes its own turret).
    void SetExcludeLayer(int layer);
    // Deactivates the object for reuse and tells OnProjectileDisabled.
    void Disable();

    [[nodiscard]] float Speed() const { return speed; }
    [[nodiscard]] engine::Vector3 Direction() const { return m_Direction; }

protected:
    // After the copies of m_SpawnOnDestruct were made at a touch (at the hit's place and rotation); the
    // projectile is still there.
    virtual void AfterSpawns(const engine::Collision& /*collision*/, engine::Vector3 /*at*/,
                             engine::Quaternion /*rotation*/) {}

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDisable() override;

private:
    // A copy of an effect template destroyed once its particle system has played (nullptr when not made).
    engine::GameObject* Effect(const engine::TemplateRef& ref, engine::Vector3 at, engine::Quaternion rotation);

    engine::Ref<engine::GameObject> m_Originator;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::RigidbodyConstraints m_InitialConstraints = engine::RigidbodyConstraints::None;
    engine::Vector3 m_Direction;
    bool m_DirectionSetted = false;
    float m_InitialSpeed = 0;
};

// The same flight, never reused (destroyed kLifetime seconds after its start and at its touch), and what it
// leaves on the object it touched: a copy of each m_CollisionedSpawnableObjects entry at the hit, parented to
// that object when sticky, given the originator (Originable) and that object (Targetable): a chain, a sticky
// bomb.
class MoveableProjectile : public ProjectileMover {
public:
    std::vector<engine::kit::CollisionedSpawnableObjects> m_CollisionedSpawnableObjects;

    MoveableProjectile() { m_Destroy = true; }

protected:
    void Start() override;
    void AfterSpawns(const engine::Collision& collision, engine::Vector3 at, engine::Quaternion rotation) override;
};

}  // namespace zk
