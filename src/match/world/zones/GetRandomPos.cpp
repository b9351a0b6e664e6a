/*
 * Picks a random point in the mesh's bounding box for each waypoint and moves the waypoint there;
 * without a mesh the waypoints stay where they are.
 */
#include "match/world/zones/GetRandomPos.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/device/Random.hpp"

namespace zk {

void GetRandomPos::OnEnable() {
    const auto* filter = GetComponent<engine::MeshFilter>();
    mesh = filter ? filter->SharedMesh() : nullptr;
    if (!mesh) {
        engine::Log::Warning("[world] " + GetGameObject().Name() + " scatters no waypoints: it has no mesh");
        return;
    }
    const engine::Bounds& bounds = mesh->GetBounds();
    const engine::Vector3 lo = bounds.Min();
    const engine::Vector3 hi = bounds.Max();
    for (const engine::Ref<engine::Transform>& waypoint : m_WayPoints) {
        if (!waypoint) continue;
        // With x bounds of -5 and 5 the local x falls between them, while y ignores the mesh's
        // height.
        const engine::Vector3 local{engine::Random::Range(lo.x, hi.x), y_amount, engine::Random::Range(lo.z, hi.z)};
        waypoint->SetPosition(GetTransform().TransformPoint(local));
    }
}

}  // namespace zk
