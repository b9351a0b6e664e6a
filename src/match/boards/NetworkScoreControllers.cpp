/*
 * Connects room events to the score boards. Each controller registers its handlers in Awake,
 * removes them in OnDestroy and has the event's Read check the payload before using it. Scores,
 * deaths and round results go straight to the board, whereas base damage is only noted on arrival
 * and shown from LateUpdate.
 */
#include "match/boards/NetworkScoreControllers.hpp"

#include "engine/GameObject.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/world/Base.hpp"

namespace zk {

namespace {
// Removal passes a newly built callback rather than a stored handle, so each OnDestroy must name
// the same code, target and method as its Awake.
template <typename T, typename M>
void Listen(bool on, std::uint8_t code, T* target, M method) {
    if (on)
        NetworkEventHandler::Register(code, RoomEventCallback(target, method));
    else
        NetworkEventHandler::Unregister(code, RoomEventCallback(target, method));
}
}  // namespace

// --- Deathmatch.

void NetworkDeatchmatchScoreController::Awake() {
    Listen(true, PlayerScoreChanged::EvCode, this, &NetworkDeatchmatchScoreController::OnPlayerScoreChanged);
}
void NetworkDeatchmatchScoreController::OnDestroy() {
    Listen(false, PlayerScoreChanged::EvCode, this, &NetworkDeatchmatchScoreController::OnPlayerScoreChanged);
}
void NetworkDeatchmatchScoreController::OnPlayerScoreChanged(const engine::rooms::RoomArray& payload) {
    const auto event = PlayerScoreChanged::Read(payload);
    // Of the reported score only the kills go on; the board adds up the team total itself.
    if (event && m_ScoreController)
        m_ScoreController->UpdateScores(event->m_HashedUserId, event->m_Team, event->m_Kills);
}

// --- Battle royale.

void NetworkBattleRoyaleScoreController::Awake() {
    Listen(true, PlayerScoreChanged::EvCode, this, &NetworkBattleRoyaleScoreController::OnPlayerScoreChanged);
    Listen(true, PlayerDied::EvCode, this, &NetworkBattleRoyaleScoreController::OnPlayerDied);
}
void NetworkBattleRoyaleScoreController::OnDestroy() {
    Listen(false, PlayerScoreChanged::EvCode, this, &NetworkBattleRoyaleScoreController::OnPlayerScoreChanged);
    Listen(false, PlayerDied::EvCode, this, &NetworkBattleRoyaleScoreController::OnPlayerDied);
}
void NetworkBattleRoyaleScoreController::OnPlayerScoreChanged(const engine::rooms::RoomArray& payload) {
    const auto event = PlayerScoreChanged::Read(payload);
    if (event && m_ScoreController)
        m_ScoreController->UpdateScores(event->m_HashedUserId, event->m_Team, event->m_Kills);
}
void NetworkBattleRoyaleScoreController::OnPlayerDied(const engine::rooms::RoomArray& payload) {
    const auto event = PlayerDied::Read(payload);
    // The victim's id is passed, not the attacker's, because the board takes that character off
    // its list of the living.
    if (event && m_ScoreController) m_ScoreController->PlayerDied(event->m_VictimHashedUserId);
}

// --- Base defense.

void NetworkBaseDefenseScoreController::Awake() {
    Listen(true, BaseDamaged::EvCode, this, &NetworkBaseDefenseScoreController::OnBaseDamaged);
}
void NetworkBaseDefenseScoreController::OnDestroy() {
    Listen(false, BaseDamaged::EvCode, this, &NetworkBaseDefenseScoreController::OnBaseDamaged);
}
void NetworkBaseDefenseScoreController::OnBaseDamaged(const engine::rooms::RoomArray& payload) {
    // The payload carries the damage, not the health that remains, so only the team is noted and
    // the health is read later from the base itself.
    if (const auto event = BaseDamaged::Read(payload)) m_DamagedTeams.insert(event->m_Team);
}
void NetworkBaseDefenseScoreController::LateUpdate() {
    if (m_DamagedTeams.empty()) return;
    // The noted teams are taken out before the checks below, so they are used up even when the
    // board or the own team is missing. The clear gives the moved-from member a definite empty
    // state for the next events.
    const auto teams = std::move(m_DamagedTeams);
    m_DamagedTeams.clear();
    if (!m_ScoreController) return;
    const auto own = m_ScoreController->LocalTeam();
    if (!own) return;
    for (const std::int32_t team : teams) {
        // The pool is searched by team number here. A team with no entry, an empty reference or no
        // Base component is skipped, and the remaining teams are still shown.
        const auto it = NetworkSpawner::MonsterPool.find(team);
        if (it == NetworkSpawner::MonsterPool.end() || !it->second) continue;
        const Base* base = it->second->GetComponent<Base>();
        // With own team 1, damage to team 2 compares as false and updates the enemy side.
        if (base) m_ScoreController->UpdateScores(team == *own, base->m_Health);
    }
}

// --- Rounds.

void NetworkRoundScoreController::Awake() {
    Listen(true, RoundEnded::EvCode, this, &NetworkRoundScoreController::OnRoundEnded);
}
void NetworkRoundScoreController::OnDestroy() {
    Listen(false, RoundEnded::EvCode, this, &NetworkRoundScoreController::OnRoundEnded);
}
void NetworkRoundScoreController::OnRoundEnded(const engine::rooms::RoomArray& payload) {
    const auto event = RoundEnded::Read(payload);
    // The winning team alone is passed on; the round number in the payload is not used here.
    if (event && m_ScoreController) m_ScoreController->UpdateScores(event->m_WinnerTeam);
}

}  // namespace zk
