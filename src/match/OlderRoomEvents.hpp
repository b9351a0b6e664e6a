#pragma once
// The older room event family: plain records, each building its own payload (its fields in order) and
// raising its own code, still sent to the room server's logic by the ultimates, the fire and heal zones and
// the older storm. Codes: ServerEventCodes and OlderGroupEventCodes; payloads: OlderClientToServerPayloads.
// SendToServer goes to the server's logic alone (target actor -1); Send to a receiver group, which nothing
// in the game uses.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkEvent.hpp"
#include "match/RoomEventCodes.hpp"

namespace zk {

// The two ways of sending, for a record whose EventData() builds the payload.
template <typename Self, std::uint8_t Code>
struct OlderServerForm {
    bool SendToServer(engine::rooms::RoomClient& client = engine::rooms::RoomClient::Default()) const {
        return RaiseToServerLogic(client, Code, static_cast<const Self&>(*this).EventData());
    }
};
template <typename Self, std::uint8_t Code>
struct OlderGroupForm {
    bool Send(engine::rooms::ReceiverGroup receivers,
              engine::rooms::RoomClient& client = engine::rooms::RoomClient::Default()) const {
        return RaiseToGroup(client, Code, static_cast<const Self&>(*this).EventData(), receivers);
    }
};

// A hero ultimate's damage.
struct DamageEvent : OlderServerForm<DamageEvent, ServerEventCodes::OnDamageEventCode>,
                     OlderGroupForm<DamageEvent, ServerEventCodes::OnDamageEventCode> {
    static constexpr std::uint8_t DamageEventCode = ServerEventCodes::OnDamageEventCode;
    DamageEvent(std::int32_t victimActorNr, std::int32_t attackerActorNr, std::int32_t victimViewId,
                std::int32_t attackerViewId, float xPoint, float yPoint, float zPoint, float criticalDistance,
                float strength, bool bot, std::string attackerUserId, std::string victimUserId, bool reflected,
                std::string weaponId);
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::int32_t victimActorNr;
    std::int32_t attackerActorNr;
    std::int32_t victimViewId;
    std::int32_t attackerViewId;
    float xPoint;
    float yPoint;
    float zPoint;
    float criticalDistance;
    float strength;
    bool bot;
    std::string attackerUserId;
    std::string victimUserId;
    bool reflected;
    std::string weaponId;
};

// The older storm: a character outside it.
struct OutsideStormEvent : OlderServerForm<OutsideStormEvent, ServerEventCodes::OnOutsideStorm>,
                           OlderGroupForm<OutsideStormEvent, ServerEventCodes::OnOutsideStorm> {
    OutsideStormEvent(std::string victimUserId, std::int32_t victimViewId)
        : victimUserId(std::move(victimUserId)), victimViewId(victimViewId) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string victimUserId;
    std::int32_t victimViewId;
};

// The older storm: a character back inside.
struct InsideStormEvent : OlderServerForm<InsideStormEvent, ServerEventCodes::OnInsideStorm>,
                          OlderGroupForm<InsideStormEvent, ServerEventCodes::OnInsideStorm> {
    explicit InsideStormEvent(std::string userId) : userId(std::move(userId)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
};

struct OutsideMapEvent : OlderServerForm<OutsideMapEvent, ServerEventCodes::OnOutsideMap>,
                         OlderGroupForm<OutsideMapEvent, ServerEventCodes::OnOutsideMap> {
    OutsideMapEvent(std::int32_t victimActorNr, std::int32_t victimViewId)
        : victimActorNr(victimActorNr), victimViewId(victimViewId) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::int32_t victimActorNr;
    std::int32_t victimViewId;
};

struct PlayerInstantiateEvent : OlderServerForm<PlayerInstantiateEvent, ServerEventCodes::OnPlayerInstantiate>,
                                OlderGroupForm<PlayerInstantiateEvent, ServerEventCodes::OnPlayerInstantiate> {
    static constexpr std::uint8_t EventCode = ServerEventCodes::OnPlayerInstantiate;
    explicit PlayerInstantiateEvent(std::string userId) : userId(std::move(userId)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
};

struct SynchPlayerConfigEvent : OlderServerForm<SynchPlayerConfigEvent, ServerEventCodes::OnSynchPlayerConfig>,
                                OlderGroupForm<SynchPlayerConfigEvent, ServerEventCodes::OnSynchPlayerConfig> {
    explicit SynchPlayerConfigEvent(std::string userId) : userId(std::move(userId)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
};

// The heal zone while a character stays in it, and a hero ultimate's heal.
struct HealPlayerEvent : OlderServerForm<HealPlayerEvent, ServerEventCodes::OnHealPlayer>,
                         OlderGroupForm<HealPlayerEvent, ServerEventCodes::OnHealPlayer> {
    HealPlayerEvent(std::string userId, float amount) : userId(std::move(userId)), amount(amount) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
    float amount;
};

struct InstantKillEvent : OlderServerForm<InstantKillEvent, ServerEventCodes::OnInstantKill> {
    InstantKillEvent(std::string attackerId, std::string victimId)
        : attackerId(std::move(attackerId)), victimId(std::move(victimId)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string attackerId;
    std::string victimId;
};

// A hero ultimate: true when it starts, false when it ends.
struct UltimatumPlayer : OlderServerForm<UltimatumPlayer, ServerEventCodes::OnUltimatumPlayer> {
    UltimatumPlayer(std::string userId, bool ultimatum) : userId(std::move(userId)), ultimatum(ultimatum) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
    bool ultimatum;
};

// Hero ultimates: the damage reduction in percent while active (70 or 50), 0 when they end.
struct DamageReductionPlayer : OlderServerForm<DamageReductionPlayer, ServerEventCodes::OnSetPlayerDamageReduction> {
    DamageReductionPlayer(std::string userId, float reduction) : userId(std::move(userId)), reduction(reduction) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
    float reduction;
};

// A status effect: victimUserId is empty from the weapon ultimates, which name the victim by its view id.
struct DebuffPlayerEvent : OlderServerForm<DebuffPlayerEvent, ServerEventCodes::OnDebuffPlayer> {
    DebuffPlayerEvent(std::string victimUserId, std::int32_t victimViewId, std::int32_t debuffIndex)
        : victimUserId(std::move(victimUserId)), victimViewId(victimViewId), debuffIndex(debuffIndex) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string victimUserId;
    std::int32_t victimViewId;
    std::int32_t debuffIndex;
};

// Hero and weapon ultimates: the extra damage while active, 0 when they end.
struct ExtraDamageEvent : OlderServerForm<ExtraDamageEvent, ServerEventCodes::OnExtraDamage>,
                          OlderGroupForm<ExtraDamageEvent, ServerEventCodes::OnExtraDamage> {
    ExtraDamageEvent(std::string userId, float extraDamage) : userId(std::move(userId)), extraDamage(extraDamage) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string userId;
    float extraDamage;
};

// Its code 50 is not PlayerEntered's 50; only this group form could raise it, and nothing does.
struct FinishRoundEvent : OlderGroupForm<FinishRoundEvent, OlderGroupEventCodes::FinishRoundEventCode> {
    static constexpr std::uint8_t FinishRoundEventCode = OlderGroupEventCodes::FinishRoundEventCode;
    FinishRoundEvent(std::int32_t attackerTeam, std::int32_t victimTeam, std::int32_t greenTeamScore,
                     std::int32_t redTeamScore)
        : attackerTeam(attackerTeam),
          victimTeam(victimTeam),
          greenTeamScore(greenTeamScore),
          redTeamScore(redTeamScore) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::int32_t attackerTeam;
    std::int32_t victimTeam;
    std::int32_t greenTeamScore;
    std::int32_t redTeamScore;
};

struct PlayerKilledEvent : OlderGroupForm<PlayerKilledEvent, OlderGroupEventCodes::PlayerKilledEventCode> {
    static constexpr std::uint8_t PlayerKilledEventCode = OlderGroupEventCodes::PlayerKilledEventCode;
    PlayerKilledEvent(std::int32_t attackerId, std::int32_t victimId) : attackerId(attackerId), victimId(victimId) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::int32_t attackerId;
    std::int32_t victimId;
};

// No winner (-1): an empty payload; else the winner alone.
class TimeEndEvent : public OlderGroupForm<TimeEndEvent, OlderGroupEventCodes::TimeEndEventCode> {
public:
    static constexpr std::uint8_t TimeEndEventCode = OlderGroupEventCodes::TimeEndEventCode;
    explicit TimeEndEvent(std::int32_t winner) : _winner(winner) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

private:
    std::int32_t _winner = -1;
};

struct SendStagedRoomUuidEvent
    : OlderGroupForm<SendStagedRoomUuidEvent, OlderGroupEventCodes::SendStagedRoomUuidEventCode> {
    static constexpr std::uint8_t SendStagedRoomUuidEventCode = OlderGroupEventCodes::SendStagedRoomUuidEventCode;
    explicit SendStagedRoomUuidEvent(std::string roomUid) : roomUid(std::move(roomUid)) {}
    [[nodiscard]] engine::rooms::RoomArray EventData() const;

    std::string roomUid;
};

}  // namespace zk
