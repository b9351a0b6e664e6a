#pragma once
// The collision world: an engine system (Engine::System<PhysicsWorld>()) over Bullet's collision module.
// Main thread only.
//
// Each fixed step, after the behaviours' FixedUpdates (OnFixedStep):
//   1. the enabled rigidbodies move, in creation order (velocity x step, or to their MovePosition target);
//   2. every collider is placed where its transform is;
//   3. the touching pairs are found: two colliders are in contact when closer than ContactOffset; a pair
//      needs a rigidbody on at least one side, never the same one on both, and is skipped when either
//      excludes the other's layer or the two ignore each other; the same for the 2D colliders (at least
//      one trigger);
//   4. the pairs are compared with the last step's and the messages delivered: first every exit, then
//      every enter, then every trigger stay, each list ordered by the colliders' creation order. Each
//      message goes to the enabled behaviours of the collider's object, then of its rigidbody's object.
// A collider that is disabled, destroyed or whose object is deactivated leaves at once: the other side of
// each of its pairs hears the exit then, and so do its own object and its rigidbody's object when they stay
// active. An object already asked to be destroyed hears no more contact messages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/physics/Physics.hpp"

namespace engine {

class Collider;
class Collider2D;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    // Colliders closer than this are in contact.
    static constexpr float ContactOffset = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;

    void OnFixedStep(float fixedDelta) override;

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
    [[nodiscard]] bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
    [[nodiscard]] bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SyncTransforms();

    // Colliders and bodies in the world now (enabled and active); the 3D colliders with a usable pose.
    [[nodiscard]] std::size_t ColliderCount() const;
    [[nodiscard]] std::size_t Collider2DCount() const;
    [[nodiscard]] std::size_t RigidbodyCount() const;

    // Plumbing for the components.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Forget(const Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void Forget(const Collider2D& collider);

private:
    [[nodiscard]] bool HitsTriggers(QueryTriggerInteraction triggers) const;
    // The hits along a ray, nearest first; only the nearest with nearestOnly.
    std::vector<RaycastHit> Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers, bool nearestOnly);

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    bool m_QueriesHitTriggers = true;
};

}  // namespace engine
