#pragma once
// The score boards' adapters: plain scene components that register for the room events their board shows,
// read each payload with its checked reader (a bad payload is one log line and is left out) and forward it.
// Registered at creation, unregistered at destruction.
#include <cstdint>
#include <set>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "match/boards/BaseDefenseScoreController.hpp"
#include "match/boards/BattleRoyaleScoreController.hpp"
#include "match/boards/DeathmatchScoreController.hpp"
#include "match/boards/RoundScoreController.hpp"

namespace zk {

// 122 PlayerScoreChanged -> the deathmatch board.
class NetworkDeatchmatchScoreController : public engine::Behaviour {
public:
    engine::Ref<DeathmatchScoreController> m_ScoreController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlayerScoreChanged(const engine::rooms::RoomArray& payload);
};

// 122 PlayerScoreChanged and 102 PlayerDied -> the battle-royale board.
class NetworkBattleRoyaleScoreController : public engine::Behaviour {
public:
    engine::Ref<BattleRoyaleScoreController> m_ScoreController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlayerScoreChanged(const engine::rooms::RoomArray& payload);
    void OnPlayerDied(const engine::rooms::RoomArray& payload);
};

// 115 BaseDamaged -> the base-defense board, with the damaged base's health. The health is read after every
// receiver of the frame's events has run (in LateUpdate), so the board shows the base's health after the hit
// whichever of the base and this adapter registered first.
class NetworkBaseDefenseScoreController : public engine::Behaviour {
public:
    engine::Ref<BaseDefenseScoreController> m_ScoreController;

protected:
    void Awake() override;
    // After the frame's room events: shows the health of each base damaged in them.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnBaseDamaged(const engine::rooms::RoomArray& payload);

    std::set<std::int32_t> m_DamagedTeams;
};

// 120 RoundEnded -> the round board.
class NetworkRoundScoreController : public engine::Behaviour {
public:
    engine::Ref<RoundScoreController> m_ScoreController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnRoundEnded(const engine::rooms::RoomArray& payload);
};

}  // namespace zk
