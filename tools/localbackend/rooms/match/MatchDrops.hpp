#pragma once
// What the match logic checks of a weapon pick-up (PlayerEquippedCTS): that a live weapon drop of the room,
// made by the master client, holds that weapon and rarity (its instantiation data, match/world/DropData.hpp),
// and that no equip has taken that drop yet. One equip per drop.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "localbackend/rooms/RoomServerLogic.hpp"

namespace localbackend::rooms::match {

class DropLedger {
public:
    // "" when a free drop holds the weapon (it is taken now); otherwise why the equip is refused.
    std::string TakeWeapon(const RoomLogicContext& room, const std::string& asset, const std::string& rarity);

private:
    std::set<std::pair<std::int32_t, std::int32_t>> m_Taken;  // (view, creation time) of the drops equipped from
};

}  // namespace localbackend::rooms::match
