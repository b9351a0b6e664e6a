/*
 * Forwards the query functions to the current engine's collision world. No state is kept here:
 * each call fetches the world again through detail::World(), so the placement of colliders, the
 * ignored pairs and the global trigger setting all live in the world.
 */
#include "engine/physics/Physics.hpp"

#include <algorithm>

#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace engine::Physics {

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    return detail::World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    // The nearest hit is found as in the other overload and then dropped; only whether there was
    // one is returned.
    return detail::World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction triggers) {
    return detail::World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    return detail::World().OverlapSphere(position, radius, layerMask, triggers);
}

int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, int layerMask,
                          QueryTriggerInteraction triggers) {
    std::vector<Collider*> all = detail::World().OverlapSphere(position, radius, layerMask, triggers);
    // With 5 colliders found and room for 3, the nearest 3 are written and 3 is returned. Entries
    // of results past the count are left as they were.
    const std::size_t count = std::min(all.size(), results.size());
    std::copy_n(all.begin(), count, results.begin());
    return static_cast<int>(count);
}

void IgnoreCollision(Collider& a, Collider& b, bool ignore) { detail::World().IgnoreCollision(a, b, ignore); }

bool GetIgnoreCollision(const Collider& a, const Collider& b) { return detail::World().GetIgnoreCollision(a, b); }

bool QueriesHitTriggers() { return detail::World().QueriesHitTriggers(); }

void SetQueriesHitTriggers(bool hit) { detail::World().SetQueriesHitTriggers(hit); }

void SyncTransforms() { detail::World().SyncTransforms(); }

}  // namespace engine::Physics
