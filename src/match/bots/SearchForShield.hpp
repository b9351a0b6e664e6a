#pragma once
// Bot tree movement: at its start, walks towards the live drop of the last drop notice with the shortest
// path over the navigation mesh (ties keep the earlier drop); succeeds on arrival, fails when no drop could
// be reached (or no notice has come yet).
#include <vector>

#include "engine/Math.hpp"
#include "engine/kit/ai/NavMeshMovement.hpp"
#include "engine/nav/NavMesh.hpp"
#include "match/bots/DropList.hpp"

namespace zk {

class SearchForShield final : public engine::kit::NavMeshMovement {
public:
    [[nodiscard]] const std::vector<engine::Ref<engine::Transform>>& HealthPickups() const {
        return m_HealthPickups.Drops();
    }
    [[nodiscard]] bool PathFound() const { return m_PathFound; }
    [[nodiscard]] engine::Vector3 TargetPosition() const { return m_TargetPosition; }

    void OnAwake() override { m_HealthPickups.Subscribe(); }
    void OnStart() override;
    engine::ai::TaskStatus OnUpdate() override;
    void OnDestroy() override { m_HealthPickups.Unsubscribe(); }

private:
    DropList m_HealthPickups;
    engine::Vector3 m_TargetPosition;
    engine::NavMeshPath m_NavMeshPath;
    bool m_PathFound = false;
};

}  // namespace zk
