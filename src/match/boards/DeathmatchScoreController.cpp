/*
 * Routes a changed team total to the own or the enemy text, and drops it while the own team is
 * unknown.
 */
#include "match/boards/DeathmatchScoreController.hpp"

#include <string>

namespace zk {

void DeathmatchScoreController::OnTotalsChanged(std::int32_t team, std::int32_t total) {
    const auto own = AttachedTeam();
    if (!own) return;
    if (team == *own) {
        if (m_LocalScore) m_LocalScore->SetText(std::to_string(total));
    } else if (total > m_CurrentEnemyScore) {
        // Enemy totals of 3, then 5, then 4 leave the text at 5.
        m_CurrentEnemyScore = total;
        if (m_EnemyScore) m_EnemyScore->SetText(std::to_string(total));
    }
}

}  // namespace zk
