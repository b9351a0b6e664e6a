#pragma once
// Bot tree condition: the first live drop of the last drop notice lies within m_Range of the bot. Only that
// first drop is measured, not the nearest one; without a notice yet, or with no live drop, it fails.
#include <vector>

#include "engine/ai/TreeTask.hpp"
#include "match/bots/DropList.hpp"

namespace zk {

class IsShieldNear final : public engine::ai::Conditional {
public:
    float m_Range = 2;

    // The drops of the last notice (empty before the first).
    [[nodiscard]] const std::vector<engine::Ref<engine::Transform>>& HealthPickups() const {
        return m_HealthPickups.Drops();
    }

    void OnAwake() override { m_HealthPickups.Subscribe(); }
    engine::ai::TaskStatus OnUpdate() override;
    void OnDestroy() override { m_HealthPickups.Unsubscribe(); }

private:
    DropList m_HealthPickups;
};

}  // namespace zk
