#pragma once
// The base-defense board: the health of the local team's base and of the enemy's, as sliders and "{0}/{1}"
// counters. It is not hidden by the match-ending countdown.
#include <cstdint>

#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/boards/ScoreBoard.hpp"

namespace zk {

class BaseDefenseScoreController : public ScoreBoard {
public:
    BaseDefenseScoreController() : ScoreBoard(false) {}

    // Designer-set.
    engine::Ref<engine::Slider> m_LocalBaseHealth;
    engine::Ref<engine::Slider> m_EnemyBaseHealth;
    engine::Ref<engine::Text> m_LocalBaseHealthCounter;
    engine::Ref<engine::Text> m_EnemyBaseHealthCounter;
    float m_BaseHealth = 5000;

    // Shows a base's current health on its side.
    void UpdateScores(bool isOwnBase, std::int32_t health);

protected:
    // First frame: both sides full.
    void Start() override;
};

}  // namespace zk
