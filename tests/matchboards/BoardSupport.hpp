#pragma once
// What the score-board tests share: match characters registered with the spawner as the networked character
// does it, and room events handed to the game's receiver registry as the room client hands them over.
#include <cstdint>
#include <string>

#include "characters/CharacterRecordSample.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"

namespace boardtest {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

inline std::string UserOf(std::int32_t hashed) { return "user" + std::to_string(hashed); }

// A character of the team, registered under its user id and hashed id and announced to the boards.
inline zk::CharacterManager& Join(std::int32_t hashed, std::int32_t team, bool announce = true) {
    RoomArray record = charactertest::SampleCharacterRecord();
    record[zk::CharacterSlot::UserId] = RoomValue{UserOf(hashed)};
    record[zk::CharacterSlot::Team] = RoomValue{team};
    record[zk::CharacterSlot::HashedUserId] = RoomValue{hashed};
    engine::GameObject& object = engine::GameObject::Create(UserOf(hashed));
    auto& manager = object.AddComponent<zk::CharacterManager>();
    manager.m_Character = zk::Character::fromObject(record);
    zk::NetworkSpawner::PlayerPool[UserOf(hashed)] = engine::Ref<zk::CharacterManager>(&manager);
    zk::NetworkSpawner::PlayerHashPool[hashed] = engine::Ref<zk::CharacterManager>(&manager);
    if (announce) engine::EventBus::Execute("OnPlayerAddedToPool", &manager);
    return manager;
}

inline void ClearRegistries() {
    zk::NetworkSpawner::PlayerPool.clear();
    zk::NetworkSpawner::PlayerHashPool.clear();
    zk::NetworkSpawner::MonsterPool.clear();
}

// The room server's event, dispatched to the registered receivers.
inline void FromServer(zk::NetworkEventHandler& handler, std::uint8_t code, RoomArray payload) {
    handler.OnEvent(code, RoomValue{std::move(payload)}, zk::kServerLogicSender);
}

inline RoomArray ScoreChanged(std::int32_t hashed, std::int32_t team, std::int32_t kills) {
    return {RoomValue{UserOf(hashed)},
            RoomValue{kills},
            RoomValue{0},
            RoomValue{0},
            RoomValue{team},
            RoomValue{hashed},
            RoomValue{std::to_string(kills)},
            RoomValue{"0"},
            RoomValue{"0"}};
}
inline RoomArray Died(std::int32_t attacker, std::int32_t victim, std::int32_t attackerTeam, std::int32_t victimTeam) {
    return {RoomValue{UserOf(attacker)}, RoomValue{UserOf(victim)}, RoomValue{attackerTeam},
            RoomValue{victimTeam},       RoomValue{attacker},       RoomValue{victim}};
}
inline RoomArray BaseHit(float damage, std::int32_t team) {
    return {RoomValue{damage}, RoomValue{1.0f}, RoomValue{std::string("attacker")}, RoomValue{team},
            RoomValue{std::to_string(static_cast<int>(damage))}};
}
inline RoomArray RoundOver(std::int32_t winner, std::int32_t round) { return {RoomValue{winner}, RoomValue{round}}; }
inline RoomArray MatchOver(std::int32_t position) { return {RoomValue{position}}; }

}  // namespace boardtest
