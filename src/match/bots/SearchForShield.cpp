/*
 * Picks its drop once, in OnStart, by measuring a path to each live one; OnUpdate then only
 * reports on the walk. m_PathFound links the two, and drops announced later count only at the next
 * start.
 */
#include "match/bots/SearchForShield.hpp"

#include <limits>

namespace zk {

void SearchForShield::OnStart() {
    NavMeshMovement::OnStart();
    m_PathFound = false;
    // Starting from infinity lets the first drop with a finite path become the best so far.
    float best = std::numeric_limits<float>::infinity();
    const engine::Vector3 from = GetTransform().Position();
    for (const auto& drop : m_HealthPickups.Drops()) {
        const engine::Transform* transform = drop.Get();
        if (!transform) continue;
        const engine::Vector3 target = transform->Position();
        if (!engine::NavMesh::CalculatePath(from, target, engine::NavMesh::AllAreas, m_NavMeshPath)) continue;
        if (m_NavMeshPath.Corners().empty()) continue;
        const float length = m_NavMeshPath.Length();
        if (length < best) {
            best = length;
            m_TargetPosition = target;
            m_PathFound = true;
        }
    }
    // A refused destination counts as no path, so OnUpdate fails instead of reporting a walk.
    if (m_PathFound && !SetDestination(m_TargetPosition)) m_PathFound = false;
}

engine::ai::TaskStatus SearchForShield::OnUpdate() {
    using engine::ai::TaskStatus;
    if (!m_PathFound) return TaskStatus::Failure;
    return HasArrived() ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace zk
