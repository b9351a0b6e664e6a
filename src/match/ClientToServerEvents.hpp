#pragma once
// The room events a client sends to the room server's logic (codes 151 to 158), all with SendToServer.
// Payloads: match/RoomEventPayloads.hpp (ClientToServerPayloads) and docs/match.md.
#include <cstdint>
#include <string>
#include <utility>

#include "match/NetworkEvent.hpp"
#include "match/RoomEventCodes.hpp"

namespace zk {

// The critical-hit multiplier of a hit whose point lies `distance` from the victim's critical point:
// 0.8 on the point, falling linearly to 0 at one unit and beyond.
float HitMultiplier(float distance);

// A hit on a character (or a base, with an empty victim), or damage from the storm or a collision (with
// an empty attacker and weapon and multiplier 0). One object per impact handler, refilled for every hit.
class PlayerHitted final : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = ClientToServerCodes::PlayerHitted;

    PlayerHitted(std::string attackerUserId, std::string victimUserId, std::string attackerWeaponId, float multiplier,
                 float reducer);

    // Overwrites all five fields; returns this same object.
    PlayerHitted& Refill(std::string attackerUserId, std::string victimUserId, std::string attackerWeaponId,
                         float multiplier, float reducer);
    [[nodiscard]] float Reducer() const { return m_Reducer; }

    [[nodiscard]] engine::rooms::RoomArray EventData() const override;

private:
    std::string m_AttackerUserId;
    std::string m_VictimUserId;
    std::string m_AttackerWeaponId;
    float m_Multiplier;
    float m_Reducer;
};

// The events that carry one user id: PlayerReady, HealPlayer, PlayerRespawn, PlayerOperative, PlayerLoad.
template <std::uint8_t Code>
class UserIdEvent : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = Code;

    explicit UserIdEvent(std::string userId) : NetworkEvent(Code), m_UserId(std::move(userId)) {}

    [[nodiscard]] engine::rooms::RoomArray EventData() const override { return {engine::rooms::RoomValue{m_UserId}}; }

private:
    std::string m_UserId;
};

// The map has loaded on this client.
class PlayerReady final : public UserIdEvent<ClientToServerCodes::PlayerReady> {
public:
    using UserIdEvent::UserIdEvent;
};

// A health pick-up healed this character by a non-zero amount; the server decides the heal.
class HealPlayer final : public UserIdEvent<ClientToServerCodes::HealPlayer> {
public:
    using UserIdEvent::UserIdEvent;
};

// The player asks to respawn.
class PlayerRespawn final : public UserIdEvent<ClientToServerCodes::PlayerRespawn> {
public:
    using UserIdEvent::UserIdEvent;
};

// The local player is operative (on the waiting map, then on the map).
class PlayerOperative final : public UserIdEvent<ClientToServerCodes::PlayerOperative> {
public:
    using UserIdEvent::UserIdEvent;
};

// The waiting map has loaded on this client.
class PlayerLoad final : public UserIdEvent<ClientToServerCodes::PlayerLoad> {
public:
    using UserIdEvent::UserIdEvent;
};

// A character picked a weapon up.
class PlayerEquippedCTS final : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = ClientToServerCodes::PlayerEquippedCTS;

    // asset: the two-digit weapon asset code; rarity: the four-digit rarity value; slotId: the character's
    // current weapon slot (0 primary, 1 secondary, 2 complement).
    PlayerEquippedCTS(std::string userId, std::string asset, std::string rarity, std::int32_t slotId);

    [[nodiscard]] engine::rooms::RoomArray EventData() const override;

private:
    std::string m_UserId;
    std::string m_Asset;
    std::string m_Rarity;
    std::int32_t m_SlotId;
};

// A character fell into a death volume. Always five elements: the user id, then four empty ones.
class PlayerDeath final : public NetworkEvent {
public:
    static constexpr std::uint8_t EvCode = ClientToServerCodes::PlayerDeath;

    explicit PlayerDeath(std::string userId);

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] engine::rooms::RoomArray EventData() const override;

private:
    std::string m_UserId;
};

}  // namespace zk
