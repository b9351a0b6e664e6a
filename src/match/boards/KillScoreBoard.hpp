#pragma once
// The kill boards' shared part (deathmatch and battle royale): per team the kills of each character that
// joined, the characters still counted (a player who left stops counting), the team totals and the teams in
// the order they first appeared. The kill maps only grow.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "match/boards/ScoreBoard.hpp"

namespace zk {

class KillScoreBoard : public ScoreBoard {
public:
    // A player's kills as the room server reports them. Ignored for a character not in the spawner's hash
    // registry, a team no character joined, or an unchanged count.
    void UpdateScores(std::int32_t hashedUserId, std::int32_t team, std::int32_t kills);

    // The team's total (0 for an unknown team) and the teams in order of first appearance.
    [[nodiscard]] std::int32_t TeamTotal(std::int32_t team) const;
    [[nodiscard]] const std::vector<std::int32_t>& Teams() const { return m_Teams; }

protected:
    KillScoreBoard() : ScoreBoard(true) {}

    void Awake() override;
    void OnDestroy() override;
    // A character joined the board (after the shared bookkeeping).
    virtual void OnCharacterAdded(std::int32_t /*hashedUserId*/, CharacterManager& /*manager*/) {}
    // The totals changed after a score of `team`.
    virtual void OnTotalsChanged(std::int32_t team, std::int32_t total) = 0;

private:
    void OnPlayerAddedToPool(CharacterManager* manager);
    void OnPlayerLeaved(const std::string& userId);

    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> m_Kills;
    std::map<std::int32_t, std::vector<std::int32_t>> m_Counted;
    std::map<std::int32_t, std::int32_t> m_Totals;
    std::vector<std::int32_t> m_Teams;
    engine::EventToken m_AddedToken = 0;
    engine::EventToken m_LeavedToken = 0;
};

}  // namespace zk
