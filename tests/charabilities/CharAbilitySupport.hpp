// What the ability and status tests share: the match of the character tests (MatchCharactersBase) with three
// clients in a deathmatch, so one bot, and the players' records carrying the weapon a test needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/GameObject.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace abilitytest {

using namespace matchtest;
using engine::GameObject;

inline constexpr const char* kIceGun = "10";

class ThreeClientTest : public MatchCharactersBase {
protected:
    void SetUp() override {
        MatchCharactersBase::SetUp();
        StartMatch(3);
        ASSERT_EQ(bots.size(), 1u);
    }

    // The player's own record, its primary weapon made the asset given (what its loadout would carry).
    static RoomArray Carrying(const Player& p, const std::string& weaponAsset) {
        RoomArray record = Creation(p, p.userId);
        record.at(zk::CharacterSlot::Weapon(0, zk::CharacterSlot::WeaponAsset)) = RoomValue{weaponAsset};
        // The weapon the hub builds is the one of that definition (its catalogue entry has the same number).
        record.at(zk::CharacterSlot::DefinitionId) = RoomValue{static_cast<std::int32_t>(std::stoi(weaponAsset))};
        return record;
    }
};

}  // namespace abilitytest
