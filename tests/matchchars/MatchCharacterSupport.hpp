// What the match character tests share: the records the server sent and the templates they name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/records/Character.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace matchtest {

// The record the server sent this player to create (its own, or a bot's on the master client).
inline RoomArray Creation(const Player& p, const std::string& userId) {
    for (const RoomArray& r : p.Of(S2C::InstantiatePlayerEvent))
        if (RecordUser(r) == userId) return r;
    ADD_FAILURE() << "no InstantiatePlayerEvent for " << userId;
    return {};
}

// The template key of a record's character, as the spawner builds it.
inline std::string KeyOf(const RoomArray& record) {
    const zk::CharacterPtr c = zk::Character::fromObject(record);
    return c->IsBot()
               ? "BotCharacter/SX/SX" + c->CharacterSkin() + "_" + c->CharacterAssetObject()
               : "SmartCharacter/" + c->CharacterSkin() + "/" + c->CharacterSkin() + "_" + c->CharacterAssetObject();
}

}  // namespace matchtest
