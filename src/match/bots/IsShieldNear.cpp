/*
 * Answers at once with success or failure, never running, from the drops copied at the last
 * notice.
 */
#include "match/bots/IsShieldNear.hpp"

#include "engine/Math.hpp"

namespace zk {

engine::ai::TaskStatus IsShieldNear::OnUpdate() {
    using engine::ai::TaskStatus;
    if (!m_HealthPickups.HasList()) return TaskStatus::Failure;
    for (const auto& drop : m_HealthPickups.Drops()) {
        const engine::Transform* transform = drop.Get();
        if (!transform) continue;
        const float distance = engine::Vector3::Distance(GetTransform().Position(), transform->Position());
        // The bound is strict: with m_Range 2, a distance of 1.9 succeeds and exactly 2 fails.
        return distance < m_Range ? TaskStatus::Success : TaskStatus::Failure;
    }
    return TaskStatus::Failure;
}

}  // namespace zk
