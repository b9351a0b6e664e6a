#pragma once
// Every room event code of the match, declared once and referred to by name. A number means different
// things in different directions: 101 raised by a client is the older damage report, 101 received by a
// client is PlayerDamaged. Header-only with no dependencies, so that the room server's logic can share it.
#include <cstdint>

namespace zk {

// Raised by the room server's logic (sender actor 0) to the clients.
struct ServerToClientCodes {
    static constexpr std::uint8_t InstantiatePlayerEvent = 100;
    static constexpr std::uint8_t PlayerDamaged = 101;
    static constexpr std::uint8_t PlayerDied = 102;
    static constexpr std::uint8_t StartMatch = 103;
    static constexpr std::uint8_t PlayerPropertyChanged = 104;
    static constexpr std::uint8_t MatchTimeChanged = 105;
    static constexpr std::uint8_t AllPlayersReady = 106;
    static constexpr std::uint8_t MatchEnded = 107;
    static constexpr std::uint8_t Feedback = 108;
    static constexpr std::uint8_t DestroyPlayer = 109;
    static constexpr std::uint8_t PlayerHealed = 110;
    static constexpr std::uint8_t RespawnPlayer = 111;
    static constexpr std::uint8_t RespawnPlayerCountdown = 112;
    static constexpr std::uint8_t PlayerEquipped = 113;
    static constexpr std::uint8_t DropsSpawned = 114;
    static constexpr std::uint8_t BaseDamaged = 115;
    static constexpr std::uint8_t CloseRoom = 116;
    static constexpr std::uint8_t PlayerReceived = 117;
    static constexpr std::uint8_t AllPlayersOperative = 118;
    static constexpr std::uint8_t MatchEnding = 119;
    static constexpr std::uint8_t RoundEnded = 120;
    static constexpr std::uint8_t RestartRound = 121;
    static constexpr std::uint8_t PlayerScoreChanged = 122;
    static constexpr std::uint8_t StormStarted = 123;

    static constexpr std::uint8_t First = InstantiatePlayerEvent;
    static constexpr std::uint8_t Last = StormStarted;
    static constexpr bool Contains(std::uint8_t code) { return code >= First && code <= Last; }
};

// Raised by a client to the room server's logic alone (target actor -1).
struct ClientToServerCodes {
    static constexpr std::uint8_t PlayerHitted = 151;
    static constexpr std::uint8_t PlayerReady = 152;
    static constexpr std::uint8_t PlayerEquippedCTS = 153;
    static constexpr std::uint8_t HealPlayer = 154;
    static constexpr std::uint8_t PlayerRespawn = 155;
    static constexpr std::uint8_t PlayerDeath = 156;
    static constexpr std::uint8_t PlayerOperative = 157;
    static constexpr std::uint8_t PlayerLoad = 158;
};

// Player to player: heard by the characters themselves, not through NetworkEventHandler.
struct ClientToClientServerCodes {
    static constexpr std::uint8_t PlayerEntered = 50;
};

// The older family, raised by clients to the room server's logic (the ultimates, zones and older storm).
struct ServerEventCodes {
    static constexpr std::uint8_t OnDamageEventCode = 101;
    static constexpr std::uint8_t OnPlayerKilled = 102;
    static constexpr std::uint8_t OnStartRound = 103;
    static constexpr std::uint8_t OnFinishRound = 104;
    static constexpr std::uint8_t OnStartMatch = 105;
    static constexpr std::uint8_t OnInstantiated = 106;
    static constexpr std::uint8_t OnMatchEnd = 107;
    static constexpr std::uint8_t OnStartStorm = 108;
    static constexpr std::uint8_t OnOutsideStorm = 109;
    static constexpr std::uint8_t OnInsideStorm = 110;
    static constexpr std::uint8_t OnOutsideMap = 111;
    static constexpr std::uint8_t OnSynchData = 112;
    static constexpr std::uint8_t OnSomeOneLeaveOnPreestart = 113;
    static constexpr std::uint8_t OnPlayerInstantiate = 114;
    static constexpr std::uint8_t OnKickPlayer = 115;
    static constexpr std::uint8_t OnPlayerNotReady = 116;
    static constexpr std::uint8_t OnInstantiateBot = 117;
    static constexpr std::uint8_t OnSynchBotData = 118;
    static constexpr std::uint8_t OnSynchHealth = 119;
    static constexpr std::uint8_t OnSynchMatchTime = 120;
    static constexpr std::uint8_t OnSynchMatchMakingCountdown = 121;
    static constexpr std::uint8_t OnSynchPlayerConfig = 122;
    static constexpr std::uint8_t OnHealPlayer = 123;
    static constexpr std::uint8_t OnInstantKill = 124;
    static constexpr std::uint8_t OnUltimatumPlayer = 125;
    static constexpr std::uint8_t OnSetPlayerDamageReduction = 126;
    static constexpr std::uint8_t OnDebuffPlayer = 127;
    static constexpr std::uint8_t OnExtraDamage = 128;
    static constexpr std::uint8_t OnDestroyBot = 129;
    static constexpr std::uint8_t OnRespawnPlayer = 130;
    static constexpr std::uint8_t OnSynchBossHealth = 131;
};

// The older family's receiver-group events (nothing raises them; 50 collides with PlayerEntered).
struct OlderGroupEventCodes {
    static constexpr std::uint8_t FinishRoundEventCode = 50;
    static constexpr std::uint8_t PlayerKilledEventCode = 51;
    static constexpr std::uint8_t TimeEndEventCode = 52;
    static constexpr std::uint8_t SendStagedRoomUuidEventCode = 10;
};

// MatchEnding's seconds that cancel a running end countdown.
inline constexpr std::int32_t kMatchEndingCancel = -99;

// The actor number the room service gives events raised by the server's logic.
inline constexpr int kServerLogicSender = 0;

}  // namespace zk
