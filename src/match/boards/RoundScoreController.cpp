/*
 * Carries a round's result over to the next start countdown and then lights one point for the
 * winning side. A valid RoundEnded payload hides the board and sets m_Finished; the end of the
 * countdown shows the board, runs Animate and clears the flag. m_ImWinner, set by UpdateScores or
 * by the final position, picks the side, so it has to be set before Animate runs.
 */
#include "match/boards/RoundScoreController.hpp"

#include <cstddef>

#include "engine/Time.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

void RoundScoreController::Awake() {
    ScoreBoard::Awake();
    NetworkEventHandler::Register(RoundEnded::EvCode, RoomEventCallback(this, &RoundScoreController::OnRoundEnded));
    NetworkEventHandler::Register(MatchEnded::EvCode, RoomEventCallback(this, &RoundScoreController::OnMatchEnded));
}

void RoundScoreController::OnDestroy() {
    NetworkEventHandler::Unregister(RoundEnded::EvCode, RoomEventCallback(this, &RoundScoreController::OnRoundEnded));
    NetworkEventHandler::Unregister(MatchEnded::EvCode, RoomEventCallback(this, &RoundScoreController::OnMatchEnded));
    ScoreBoard::OnDestroy();
}

void RoundScoreController::UpdateScores(std::int32_t winnerTeam) {
    // With no known local team the result is false, so the point goes to the right side.
    const auto own = LocalTeam();
    m_ImWinner = own && *own == winnerTeam;
}

void RoundScoreController::OnRoundEnded(const engine::rooms::RoomArray& payload) {
    if (!RoundEnded::Read(payload)) return;
    Hide();
    m_Finished = true;
}

void RoundScoreController::OnCountdownFinish() {
    Show();
    Animate();
    // Cleared only after Animate, which returns early while the flag is false. A countdown with no
    // finished round before it therefore lights nothing.
    m_Finished = false;
}

void RoundScoreController::OnMatchEnded(const engine::rooms::RoomArray& payload) {
    const auto event = MatchEnded::Read(payload);
    if (!event) return;
    m_Finished = true;
    // Replaces the last round's result: position 0 lights the left side, any other position the
    // right.
    m_ImWinner = event->m_Position == 0;
    Animate();
}

void RoundScoreController::Animate() {
    if (!m_Finished) return;
    auto& side = m_ImWinner ? m_TeamLeftScores : m_TeamRightScores;
    std::int32_t& index = m_ImWinner ? m_TeamAIndex : m_TeamBIndex;
    // A side whose points are all lit changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= side.size()) return;
    engine::Ref<engine::Image> image = side[static_cast<std::size_t>(index)];
    // Advanced before the null check, so an empty slot still uses up its point.
    ++index;
    if (!image) return;
    StartRoutine(Light(image, image->GetColor()));
}

engine::Routine RoundScoreController::Light(engine::Ref<engine::Image> image, engine::Color from) {
    const engine::Vector3 enlarged{kLightScale, kLightScale, kLightScale};
    float elapsed = 0;
    while (elapsed < kLightSeconds) {
        if (!image) co_return;
        // After 0.25 s the factor is 0.25 / 0.5 = 0.5, halfway between the two colours.
        image->SetColor(engine::Color::Lerp(from, m_WinnedColor, elapsed / kLightSeconds));
        image->GetTransform().SetLocalScale(enlarged);
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    // The image may have gone during the last wait. The loop ends without drawing factor 1, so the
    // exact final colour is set here.
    if (!image) co_return;
    image->SetColor(m_WinnedColor);
    image->GetTransform().SetLocalScale(engine::Vector3::One());
}

}  // namespace zk
