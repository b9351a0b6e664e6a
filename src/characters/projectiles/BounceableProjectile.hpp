#pragma once
// A chain: it starts where a projectile hit something (SetTarget: the first victim, never hit again by the
// chain) and jumps to the nearest further impact object (HitInterfaces.hpp) within searchRadius on targetLayer,
// chasing it at moveSpeed. Every collision uses up a bounce; a collision with the current target is a reduced
// hit that counts 1 / (4 - bounces left) of one (a half, a third, a quarter for the default 3: the event carries
// that factor, which the room server multiplies the damage by), reported only by the client that drives the
// originator's view (ProjectileHits.hpp). It removes itself (back to the object pool, or destroyed) when it has
// no chain start, finds nothing to chase, after its last bounce or kLifetime seconds after it was enabled.
// Needs a solid collider and a rigidbody on its object for its collisions. Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine {
class Transform;
}

namespace zk {

class BounceableProjectile : public engine::Behaviour, public engine::kit::Targetable, public engine::kit::Originable {
public:
    static constexpr float kLifetime = 5;

    // --- Designer-set.
    float moveSpeed = 5;
    float searchRadius = 10;
    int targetLayer = ~0;
    int m_Bounces = 3;

    void SetTarget(engine::GameObject* target) override;
    void SetOriginator(engine::GameObject* originator) override { m_Character = originator; }
    [[nodiscard]] engine::GameObject* GetOriginator() const override { return m_Character.Get(); }

    [[nodiscard]] engine::GameObject* CurrentTarget() const { return target.Get(); }
    [[nodiscard]] int BouncesLeft() const { return m_Bounces; }
    // The share of a hit that a chain's hit counts for, with that many bounces left after it (below 3).
    [[nodiscard]] static float ChainHitFactor(int bouncesLeft);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDisable() override;

private:
    void Remove();
    [[nodiscard]] bool Collided(const engine::GameObject* object) const;
    void FindTarget();

    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> collidedTargets;
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::GameObject> m_MainTarget;
    int m_DesignedBounces = 3;
    bool m_Removing = false;
};

}  // namespace zk
