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

// The character of a record, registered under its user id and hashed id (as the spawner's AddPlayer does) and
// announced to the boards.
inline zk::CharacterManager& Register(const RoomArray& record, bool announce = true) {
    zk::CharacterPtr character = zk::Character::fromObject(record);
    engine::GameObject& object = engine::GameObject::Create(character->UserId());
    auto& manager = object.AddComponent<zk::CharacterManager>();
    manager.m_Character = character;
    zk::NetworkSpawner::PlayerPool[character->UserId()] = engine::Ref<zk::CharacterManager>(&manager);
    zk::NetworkSpawner::PlayerHashPool[character->HashedUserId()] = engine::Ref<zk::CharacterManager>(&manager);
    if (announce) engine::EventBus::Execute("OnPlayerAddedToPool", &manager);
    return manager;
}

// A character of the team with a made-up record.
inline zk::CharacterManager& Join(std::int32_t hashed, std::int32_t team, bool announce = true) {
    RoomArray record = charactertest::SampleCharacterRecord();
    record[zk::CharacterSlot::UserId] = RoomValue{UserOf(hashed)};
    record[zk::CharacterSlot::Team] = RoomValue{team};
    record[zk::CharacterSlot::HashedUserId] = RoomValue{hashed};
    return Register(record, announce);
}

// An object created inactive, so that its components wake when the test activates it.
inline engine::GameObject& Inactive(const std::string& name) {
    engine::GameObject& g = engine::GameObject::Create(name);
    g.SetActive(false);
    return g;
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
