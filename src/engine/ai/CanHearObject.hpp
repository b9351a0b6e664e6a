#pragma once
// A condition of the AI add-on: succeeds while one of the owner's known enemies is within hearing range
// (active, not destroyed); the nearest such enemy is written to the blackboard under m_ReturnedObject when
// that name is set. Enemies are added by the game as the teams become known; with m_Filter set, only the
// enemies it agrees to count (the bots' trees hear only living ones).
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/ai/TreeTask.hpp"

namespace engine::ai {

class CanHearObject final : public Conditional {
public:
    float m_HearingRadius = 50.0f;
    // The blackboard name that receives the heard object; empty for none.
    std::string m_ReturnedObject;
    // Whether a known enemy counts now; empty: every active one.
    std::function<bool(const GameObject&)> m_Filter;

    // Adds an enemy once; an empty object is ignored.
    void AddEnemy(GameObject* enemy);
    [[nodiscard]] const std::vector<Ref<GameObject>>& Enemies() const { return m_Enemies; }

    TaskStatus OnUpdate() override;

private:
    std::vector<Ref<GameObject>> m_Enemies;
};

}  // namespace engine::ai
