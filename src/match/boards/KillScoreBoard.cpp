/*
 * Turns kill reports into team totals. Joining characters arrive over the event bus and open their
 * entries; a later report stores the new count, adds the totals up again from the characters still
 * counted and hands the reporting team's total to the derived board. A report for a team without
 * an entry is dropped, so a join has to come first.
 */
#include "match/boards/KillScoreBoard.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

namespace {
template <typename T>
void AppendOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}
}  // namespace

void KillScoreBoard::Awake() {
    ScoreBoard::Awake();
    m_AddedToken = engine::EventBus::Register("OnPlayerAddedToPool", this, &KillScoreBoard::OnPlayerAddedToPool);
    m_LeavedToken = engine::EventBus::Register("OnPlayerLeaved", this, &KillScoreBoard::OnPlayerLeaved);
}

void KillScoreBoard::OnDestroy() {
    engine::EventBus::Unregister(m_AddedToken);
    engine::EventBus::Unregister(m_LeavedToken);
    ScoreBoard::OnDestroy();
}

void KillScoreBoard::OnPlayerAddedToPool(CharacterManager* manager) {
    if (!manager || !manager->m_Character) return;
    const std::int32_t team = manager->m_Character->Team();
    const std::int32_t hashed = manager->m_Character->HashedUserId();
    // A character added again keeps its stored kills, while AppendOnce puts it back among the
    // counted ones if it had left.
    m_Kills[team].try_emplace(hashed, 0);
    m_Totals.try_emplace(team, 0);
    AppendOnce(m_Teams, team);
    AppendOnce(m_Counted[team], hashed);
    OnCharacterAdded(hashed, *manager);
}

void KillScoreBoard::OnPlayerLeaved(const std::string& userId) {
    // The id is resolved through the spawner's pool, so the character must still be there when the
    // event arrives; otherwise it stays counted.
    const auto it = NetworkSpawner::PlayerPool.find(userId);
    if (it == NetworkSpawner::PlayerPool.end()) return;
    const CharacterManager* manager = it->second.Get();
    if (!manager || !manager->m_Character) return;
    const auto counted = m_Counted.find(manager->m_Character->Team());
    // Only the counted list loses the id. The team total keeps its old value until the next
    // accepted report adds it up again.
    if (counted != m_Counted.end()) std::erase(counted->second, manager->m_Character->HashedUserId());
}

void KillScoreBoard::UpdateScores(std::int32_t hashedUserId, std::int32_t team, std::int32_t kills) {
    if (!NetworkSpawner::PlayerHashPool.contains(hashedUserId)) return;
    const auto teamKills = m_Kills.find(team);
    if (teamKills == m_Kills.end()) return;
    const auto stored = teamKills->second.find(hashedUserId);
    // A joined character starts at 0, so a first report of 0 stops here.
    if (stored != teamKills->second.end() && stored->second == kills) return;
    teamKills->second[hashedUserId] = kills;

    // All teams are added up again, not just the reporting one, so that players who left drop out
    // everywhere. Counted kills of 3 and 2 give 5; after the second player leaves, a report from
    // another team brings this total to 3.
    for (const std::int32_t t : m_Teams) {
        std::int32_t total = 0;
        const auto& killsOfTeam = m_Kills[t];
        for (const std::int32_t h : m_Counted[t]) {
            const auto k = killsOfTeam.find(h);
            if (k != killsOfTeam.end()) total += k->second;
        }
        m_Totals[t] = total;
    }
    OnTotalsChanged(team, m_Totals[team]);
}

std::int32_t KillScoreBoard::TeamTotal(std::int32_t team) const {
    const auto it = m_Totals.find(team);
    return it == m_Totals.end() ? 0 : it->second;
}

}  // namespace zk
