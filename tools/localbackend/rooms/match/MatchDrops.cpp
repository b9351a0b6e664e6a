/*
 * Matches a weapon equip to a live weapon drop in the room and marks that drop as taken, so that
 * each drop serves one equip.
 */
#include "localbackend/rooms/match/MatchDrops.hpp"

#include <vector>

#include "match/world/DropData.hpp"

namespace localbackend::rooms::match {

std::string DropLedger::TakeWeapon(const RoomLogicContext& room, const std::string& asset, const std::string& rarity) {
    const std::vector<RoomLogicContext::Creation> creations = room.RoomObjectCreations();
    // Drops destroyed since are forgotten.
    std::set<std::pair<std::int32_t, std::int32_t>> live;
    for (const RoomLogicContext::Creation& c : creations) live.emplace(c.view, c.time);
    std::erase_if(m_Taken, [&](const auto& taken) { return live.count(taken) == 0; });

    bool heldTaken = false;
    const zk::drops::Loot wanted{asset, rarity};
    for (const RoomLogicContext::Creation& c : creations) {
        if (!zk::drops::IsWeaponTemplate(c.key) || zk::drops::LootOf(c.data) != wanted) continue;
        // The insert succeeds only for a drop not yet taken, so equal drops are used up in turn:
        // with two alike, two equips pass and the third is told that every one has been taken.
        if (m_Taken.insert({c.view, c.time}).second) return {};
        heldTaken = true;
    }
    return heldTaken ? "every weapon drop of " + asset + " at rarity " + rarity + " has been taken"
                     : "no weapon drop holds " + asset + " at rarity " + rarity;
}

}  // namespace localbackend::rooms::match
