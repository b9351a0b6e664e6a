/*
 * Builds the payloads of the hit, weapon pick-up and death events and computes the critical-hit
 * multiplier. Each constructor hands its event code to NetworkEvent and stores the fields;
 * EventData then packs them into an array. Values travel without names, so their order and number
 * are the contract with the receiver.
 */
#include "match/ClientToServerEvents.hpp"

#include <utility>

namespace zk {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

// At distance 0.25 the result is 0.8 - 0.2 = 0.6. The distance must not be negative, or the result
// would exceed 0.8; NaN fails the comparison and gives 0.
float HitMultiplier(float distance) { return distance < 1.0f ? 0.8f - 0.8f * distance : 0.0f; }

PlayerHitted::PlayerHitted(std::string attackerUserId, std::string victimUserId, std::string attackerWeaponId,
                           float multiplier, float reducer)
    : NetworkEvent(EvCode),
      m_AttackerUserId(std::move(attackerUserId)),
      m_VictimUserId(std::move(victimUserId)),
      m_AttackerWeaponId(std::move(attackerWeaponId)),
      m_Multiplier(multiplier),
      m_Reducer(reducer) {}

PlayerHitted& PlayerHitted::Refill(std::string attackerUserId, std::string victimUserId, std::string attackerWeaponId,
                                   float multiplier, float reducer) {
    // Every field is replaced, so nothing of the previous hit reaches the next payload. The event
    // code stays as constructed.
    m_AttackerUserId = std::move(attackerUserId);
    m_VictimUserId = std::move(victimUserId);
    m_AttackerWeaponId = std::move(attackerWeaponId);
    m_Multiplier = multiplier;
    m_Reducer = reducer;
    return *this;
}

RoomArray PlayerHitted::EventData() const {
    return {RoomValue{m_AttackerUserId}, RoomValue{m_VictimUserId}, RoomValue{m_AttackerWeaponId},
            RoomValue{m_Multiplier}, RoomValue{m_Reducer}};
}

PlayerEquippedCTS::PlayerEquippedCTS(std::string userId, std::string asset, std::string rarity, std::int32_t slotId)
    : NetworkEvent(EvCode),
      m_UserId(std::move(userId)),
      m_Asset(std::move(asset)),
      m_Rarity(std::move(rarity)),
      m_SlotId(slotId) {}

RoomArray PlayerEquippedCTS::EventData() const {
    return {RoomValue{m_UserId}, RoomValue{m_Asset}, RoomValue{m_Rarity}, RoomValue{m_SlotId}};
}

PlayerDeath::PlayerDeath(std::string userId) : NetworkEvent(EvCode), m_UserId(std::move(userId)) {}

RoomArray PlayerDeath::EventData() const {
    // The empty values hold their positions, keeping the array at its fixed length.
    return {RoomValue{m_UserId}, RoomValue{}, RoomValue{}, RoomValue{}, RoomValue{}};
}

}  // namespace zk
