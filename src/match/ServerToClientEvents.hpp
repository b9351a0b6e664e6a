#pragma once
// The room events the room server's logic sends to the clients (codes 100 to 123). The client never builds
// or sends one: the classes carry their code (receivers register with X::EvCode) and, for the events whose
// payload is read, a checked reader. Each Read refuses a payload that does not fit its shape with one
// "[match]" error line and gives nothing, so a receiver changes nothing. Shapes: ServerToClientPayloads.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/Math.hpp"
#include "match/NetworkEvent.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/RoomPayloadShape.hpp"

namespace zk {

// True when the payload fits the shape; otherwise logs "[match] <name> (<code>) refused: ..." and is false.
bool AcceptPayload(const PayloadShape& shape, const engine::rooms::RoomArray& payload);

// What the match flow reads of a character record before the character exists; the record itself is
// passed on unchanged as the instantiation data of the character's networked object.
struct InstantiationRecord {
    engine::rooms::RoomArray m_Data;  // all 75 slots
    std::string m_UserId;
    std::string m_CharacterSkin;
    float m_Speed = 0;
    bool m_IsBot = false;
    std::int32_t m_Team = 0;
    std::int32_t m_ActorNumber = 0;  // the client that creates the character
    std::string m_CharacterAssetObject;
    std::int32_t m_HashedUserId = 0;
};

// Bases of the server-to-client classes: a user id that EventData carries (or not), or a counter.
template <std::uint8_t Code, bool InPayload = true>
class ServerUserIdEvent : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = Code;
    explicit ServerUserIdEvent(std::string id) : NetworkEvent(Code), userId(std::move(id)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const override {
        if constexpr (InPayload)
            return {engine::rooms::RoomValue{userId}};
        else
            return {};
    }
    std::string userId;
};

template <std::uint8_t Code, bool InPayload>
class ServerCounterEvent : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = Code;
    explicit ServerCounterEvent(std::int32_t value) : NetworkEvent(Code), counter(value) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const override {
        if constexpr (InPayload)
            return {engine::rooms::RoomValue{counter}};
        else
            return {};
    }
    std::int32_t counter;
};

template <std::uint8_t Code>
class ServerEmptyEvent : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = Code;
    ServerEmptyEvent() : NetworkEvent(Code) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const override { return {}; }
};

using S2C = ServerToClientCodes;

// 100: a character for this client to create (a player's own, or a bot on the master client).
class InstantiatePlayerEvent final : public ServerUserIdEvent<S2C::InstantiatePlayerEvent> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    static std::optional<InstantiationRecord> Read(const engine::rooms::RoomArray& payload);
};

// 101: damage the server applied to a character.
class PlayerDamaged final : public ServerUserIdEvent<S2C::PlayerDamaged> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        float m_AppliedDamage = 0;
        float m_Multiplier = 0;
        std::int32_t m_AttackerHashedUserId = 0;
        std::int32_t m_VictimHashedUserId = 0;
        std::string m_FinalDamageText;
        std::string m_FormattedHealth;  // the victim's
        std::string m_FormattedShield;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 102: a character died.
class PlayerDied final : public ServerUserIdEvent<S2C::PlayerDied> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_AttackerUserId;
        std::string m_VictimUserId;
        std::int32_t m_AttackerTeam = 0;
        std::int32_t m_VictimTeam = 0;
        std::int32_t m_AttackerHashedUserId = 0;
        std::int32_t m_VictimHashedUserId = 0;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 103: the map pass begins.
class StartMatch final : public ServerUserIdEvent<S2C::StartMatch, false> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// 104: no receiver.
class PlayerPropertyChanged final : public ServerUserIdEvent<S2C::PlayerPropertyChanged> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// 105: the match clock.
class MatchTimeChanged final : public ServerUserIdEvent<S2C::MatchTimeChanged> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::int32_t m_Seconds = 0;
        std::string m_Text;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 106: every client has loaded the map.
class AllPlayersReady final : public ServerUserIdEvent<S2C::AllPlayersReady> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// 107: the match is over; the receiving player's own final position.
class MatchEnded final : public ServerUserIdEvent<S2C::MatchEnded> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::int32_t m_Position = 0;  // 0 = won
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 108: a message for the feedback list.
class Feedback final : public ServerUserIdEvent<S2C::Feedback> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_Message;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 109: a player left; its character goes.
class DestroyPlayer final : public ServerUserIdEvent<S2C::DestroyPlayer> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_UserId;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 110: a heal the server applied.
class PlayerHealed final : public ServerUserIdEvent<S2C::PlayerHealed> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_UserId;
        float m_Health = 0;
        float m_Shield = 0;
        std::int32_t m_HashedUserId = 0;
        std::string m_FormattedHealth;
        std::string m_FormattedShield;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 111: a character comes back.
class RespawnPlayer final : public ServerUserIdEvent<S2C::RespawnPlayer> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_UserId;
        std::int32_t m_HashedUserId = 0;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 112: seconds until the local player may respawn.
class RespawnPlayerCountdown final : public ServerUserIdEvent<S2C::RespawnPlayerCountdown> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::int32_t m_Seconds = 0;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 113: a weapon the server hands a character.
class PlayerEquipped final : public ServerUserIdEvent<S2C::PlayerEquipped> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::string m_UserId;
        std::string m_WeaponAsset;        // decimal digits
        std::int32_t m_DefinitionId = 0;  // the asset read as a decimal integer
        std::string m_WeaponId;
        std::int32_t m_Ammo = 0;
        float m_FireRate = 0;
        engine::Vector3 m_RecoilMin{};
        engine::Vector3 m_RecoilMax{};
        float m_RecoilAccumulative = 0;
        std::int32_t m_RarityId = 0;
        float m_Accuracy = 0;  // sent as an int; a float is taken too
        std::string m_WeaponName;
        std::int32_t m_ClipSize = 0;
    };
    // Also refuses an asset that is not a decimal integer.
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 114: the master client fills the free drop points.
class DropsSpawned final : public ServerEmptyEvent<S2C::DropsSpawned> {};

// 115: damage the server applied to a team base.
class BaseDamaged final : public ServerUserIdEvent<S2C::BaseDamaged> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        float m_AppliedDamage = 0;
        float m_Multiplier = 0;
        std::string m_AttackerUserId;
        std::int32_t m_Team = 0;  // of the damaged base
        std::string m_FinalDamageText;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 116: the master client closes the room.
class CloseRoom final : public ServerUserIdEvent<S2C::CloseRoom, false> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// 117: a character record every client preloads, ahead of its InstantiatePlayerEvent.
class PlayerReceived final : public ServerEmptyEvent<S2C::PlayerReceived> {
public:
    static std::optional<InstantiationRecord> Read(const engine::rooms::RoomArray& payload);
};

// 118: every client is operative; the master client starts the countdown.
class AllPlayersOperative final : public ServerUserIdEvent<S2C::AllPlayersOperative> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// 119: the end countdown; -99 cancels it.
class MatchEnding final : public ServerCounterEvent<S2C::MatchEnding, true> {
public:
    using ServerCounterEvent::ServerCounterEvent;
    static constexpr std::int32_t kCancel = kMatchEndingCancel;
    struct Payload {
        std::int32_t m_Seconds = 0;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 120: a round is over.
class RoundEnded final : public ServerCounterEvent<S2C::RoundEnded, false> {
public:
    using ServerCounterEvent::ServerCounterEvent;
    struct Payload {
        std::int32_t m_WinnerTeam = 0;
        std::int32_t m_Round = 0;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 121: the characters stop for the next round.
class RestartRound final : public ServerCounterEvent<S2C::RestartRound, false> {
public:
    using ServerCounterEvent::ServerCounterEvent;
};

// 122: a player's score.
class PlayerScoreChanged final : public ServerUserIdEvent<S2C::PlayerScoreChanged> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
    struct Payload {
        std::int32_t m_Kills = 0;
        std::int32_t m_Deaths = 0;
        std::int32_t m_Damage = 0;
        std::int32_t m_Team = 0;
        std::int32_t m_HashedUserId = 0;
        std::string m_KillsText;
        std::string m_DeathsText;
        std::string m_DamageText;
    };
    static std::optional<Payload> Read(const engine::rooms::RoomArray& payload);
};

// 123: the master client starts the storm.
class StormStarted final : public ServerUserIdEvent<S2C::StormStarted> {
public:
    using ServerUserIdEvent::ServerUserIdEvent;
};

// Code 50 (ClientToClientServerCodes::PlayerEntered), heard by the characters from the room's event notice
// directly: the user id of the player who entered, or nothing (with an error line) for another payload.
std::optional<std::string> ReadPlayerEntered(const engine::rooms::RoomValue& data);

}  // namespace zk
