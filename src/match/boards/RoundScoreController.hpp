#pragma once
// The round board: one point per won round, the local team's on the left, the opponents' on the right. A
// round's point lights up when the next round's start countdown ends; the match end lights the last point at
// once. Lighting fades the point from its colour to m_WinnedColor over half a second, enlarged meanwhile.
#include <cstdint>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/boards/ScoreBoard.hpp"

namespace zk {

class RoundScoreController : public ScoreBoard {
public:
    RoundScoreController() : ScoreBoard(true) {}

    static constexpr float kLightSeconds = 0.5f;
    static constexpr float kLightScale = 1.5f;

    // Designer-set.
    std::vector<engine::Ref<engine::Image>> m_TeamLeftScores;
    std::vector<engine::Ref<engine::Image>> m_TeamRightScores;
    engine::Color m_WinnedColor = engine::Color::White();

    std::int32_t m_TeamAIndex = 0;
    std::int32_t m_TeamBIndex = 0;
    bool m_Finished = false;
    bool m_ImWinner = false;

    // The adapter's step on RoundEnded: whether the local team won the round.
    void UpdateScores(std::int32_t winnerTeam);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnCountdownFinish() override;

private:
    void OnRoundEnded(const engine::rooms::RoomArray& payload);
    void OnMatchEnded(const engine::rooms::RoomArray& payload);
    // Lights the next point of the winning side, when a round or the match has finished.
    void Animate();
    engine::Routine Light(engine::Ref<engine::Image> image, engine::Color from);
};

}  // namespace zk
