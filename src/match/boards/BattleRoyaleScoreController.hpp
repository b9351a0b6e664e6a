#pragma once
// The battle-royale board: the local team's kill total and how many characters are alive (a player who leaves
// keeps counting until the server reports a death).
#include <cstdint>
#include <map>

#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/boards/KillScoreBoard.hpp"

namespace zk {

class BattleRoyaleScoreController : public KillScoreBoard {
public:
    // Designer-set.
    engine::Ref<engine::Text> m_LocalScore;
    engine::Ref<engine::Text> m_PlayersAlive;

    std::int32_t m_CurrentPlayersAlive = 0;

    // A character died.
    void PlayerDied(std::int32_t hashedUserId);

protected:
    void OnCharacterAdded(std::int32_t hashedUserId, CharacterManager& manager) override;
    void OnTotalsChanged(std::int32_t team, std::int32_t total) override;

private:
    void ShowAlive();

    std::map<std::int32_t, engine::Ref<CharacterManager>> m_Alive;
};

}  // namespace zk
