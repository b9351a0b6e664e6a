#pragma once
// The deathmatch board: the local team's kill total, and the highest total any other team has reached (it
// never goes down, even when a player of that team leaves).
#include <cstdint>

#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/boards/KillScoreBoard.hpp"

namespace zk {

class DeathmatchScoreController : public KillScoreBoard {
public:
    // Designer-set.
    engine::Ref<engine::Text> m_LocalScore;
    engine::Ref<engine::Text> m_EnemyScore;

    std::int32_t m_CurrentEnemyScore = 0;

protected:
    void OnTotalsChanged(std::int32_t team, std::int32_t total) override;
};

}  // namespace zk
