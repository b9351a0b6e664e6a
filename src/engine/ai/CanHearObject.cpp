/*
 * Finds the nearest known enemy within hearing range on each update and reports it through the
 * blackboard.
 */
#include "engine/ai/CanHearObject.hpp"

#include <algorithm>

#include "engine/ai/Blackboard.hpp"

namespace engine::ai {

void CanHearObject::AddEnemy(GameObject* enemy) {
    if (!enemy) return;
    if (std::find(m_Enemies.begin(), m_Enemies.end(), enemy) != m_Enemies.end()) return;
    m_Enemies.emplace_back(enemy);
}

TaskStatus CanHearObject::OnUpdate() {
    const Vector3 here = GetTransform().Position();
    GameObject* heard = nullptr;
    // Starting at the radius makes one comparison do both range and nearest: with a radius of 50,
    // enemies at 60, 50 and 20 are skipped, taken, then replaced. On a tie the later enemy wins.
    float best = m_HearingRadius;
    for (const Ref<GameObject>& ref : m_Enemies) {
        GameObject* enemy = ref.Get();
        if (!enemy || !enemy->ActiveInHierarchy() || (m_Filter && !m_Filter(*enemy))) continue;
        const float distance = Vector3::Distance(here, enemy->GetTransform().Position());
        if (distance <= best) {
            best = distance;
            heard = enemy;
        }
    }
    if (!heard) return TaskStatus::Failure;
    if (!m_ReturnedObject.empty()) GetBlackboard().Set(m_ReturnedObject, Ref<GameObject>(heard));
    return TaskStatus::Success;
}

}  // namespace engine::ai
