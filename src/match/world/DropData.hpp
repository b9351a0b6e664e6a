#pragma once
// The instantiation data of a networked drop, as the master client writes it and every client and the room
// server read it: [0] the spawn index (int), then for a weapon drop [1] the two-digit weapon asset and [2] the
// four-digit rarity the master rolled, so that every copy shows, and the server equips, the same weapon.
// Header-only: the room server's logic reads the same layout.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/rooms/RoomValue.hpp"

namespace zk::drops {

// The drop templates' addressable keys start with this; the room server knows a drop by it.
inline constexpr const char* kTemplatePrefix = "Drops/";
// Weapon drops' keys start with this: their data carries the loot.
inline constexpr const char* kWeaponTemplatePrefix = "Drops/Weapon";
inline bool IsWeaponTemplate(const std::string& key) { return key.rfind(kWeaponTemplatePrefix, 0) == 0; }
// The weapon assets a drop rolls (00 to 19) and its rarity values (0001 to 9998).
inline constexpr int kRolledAssets = 20;
inline constexpr int kLowestRarity = 1;
inline constexpr int kHighestRarity = 9998;

struct Loot {
    std::string m_Asset;   // "00".."19"
    std::string m_Rarity;  // "0001".."9998"
    bool operator==(const Loot&) const = default;
};

inline bool AllDigits(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

inline std::string Padded(int value, std::size_t digits) {
    std::string text = std::to_string(value);
    while (text.size() < digits) text.insert(text.begin(), '0');
    return text;
}

// Why the loot cannot be a rolled drop's, or "".
inline std::string LootProblem(const Loot& loot) {
    if (!AllDigits(loot.m_Asset, 2) || std::stoi(loot.m_Asset) >= kRolledAssets)
        return "weapon asset \"" + loot.m_Asset + "\" is not 00 to 19";
    if (!AllDigits(loot.m_Rarity, 4) || std::stoi(loot.m_Rarity) < kLowestRarity ||
        std::stoi(loot.m_Rarity) > kHighestRarity)
        return "rarity \"" + loot.m_Rarity + "\" is not 0001 to 9998";
    return {};
}

inline engine::rooms::RoomArray Data(std::int32_t spawnIndex, const std::optional<Loot>& loot = std::nullopt) {
    engine::rooms::RoomArray data{engine::rooms::RoomValue{spawnIndex}};
    if (loot) {
        data.emplace_back(loot->m_Asset);
        data.emplace_back(loot->m_Rarity);
    }
    return data;
}

inline std::optional<std::int32_t> SpawnIndex(const engine::rooms::RoomArray& data) {
    if (data.empty()) return std::nullopt;
    const std::int32_t* index = data[0].Get<std::int32_t>();
    return index ? std::optional<std::int32_t>(*index) : std::nullopt;
}

// The loot of a weapon drop's data; nullopt when the data carries none (or not two texts).
inline std::optional<Loot> LootOf(const engine::rooms::RoomArray& data) {
    if (data.size() < 3) return std::nullopt;
    const std::string* asset = data[1].Get<std::string>();
    const std::string* rarity = data[2].Get<std::string>();
    if (!asset || !rarity) return std::nullopt;
    return Loot{*asset, *rarity};
}

}  // namespace zk::drops
