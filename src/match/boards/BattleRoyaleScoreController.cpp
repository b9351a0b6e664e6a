/*
 * Keeps the living characters in a map keyed by hashed user id and shows its size, beside the own
 * team's kill total.
 */
#include "match/boards/BattleRoyaleScoreController.hpp"

#include <string>

#include "characters/hub/CharacterManager.hpp"

namespace zk {

void BattleRoyaleScoreController::OnCharacterAdded(std::int32_t hashedUserId, CharacterManager& manager) {
    // An id that is already present keeps its entry, so a character announced twice counts once.
    m_Alive.try_emplace(hashedUserId, &manager);
    ShowAlive();
}

void BattleRoyaleScoreController::PlayerDied(std::int32_t hashedUserId) {
    // Erasing an absent id does nothing, so a repeated death cannot lower the count twice.
    m_Alive.erase(hashedUserId);
    ShowAlive();
}

void BattleRoyaleScoreController::ShowAlive() {
    m_CurrentPlayersAlive = static_cast<std::int32_t>(m_Alive.size());
    if (m_PlayersAlive) m_PlayersAlive->SetText(std::to_string(m_CurrentPlayersAlive));
}

void BattleRoyaleScoreController::OnTotalsChanged(std::int32_t team, std::int32_t total) {
    const auto own = AttachedTeam();
    if (own && team == *own && m_LocalScore) m_LocalScore->SetText(std::to_string(total));
}

}  // namespace zk
