/*
 * Gives the tests a small set of structs that convert to and from JSON, from a flat pair of fields
 * up to nested lists, maps, optionals and a shared pointer. Each struct is followed by a macro
 * call naming the members that take part, and the comparison and print functions let GoogleTest
 * compare records and show them when they differ.
 */
#pragma once
// Wire records shared by the JSON tests, declared the way game code declares them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"

namespace zk::wiretest {

struct SkinData {
    std::string id;
    bool owned = false;
    bool operator==(const SkinData&) const = default;
};
// The names listed here are also the JSON keys, as in {"id":"red","owned":true}.
ZK_JSON_RECORD(SkinData, id, owned);

struct StatsData {
    int hp = 100;
    double speed = 1.5;
    bool operator==(const StatsData&) const = default;
};
ZK_JSON_RECORD(StatsData, hp, speed);

// Defaults that differ from the member types' own, so absent (keeps these) and null (empties) differ.
struct HeroData {
    std::string id = "none";
    int level = 1;
    std::int64_t xp = 0;
    float power = 0.5f;
    double rating = 0.0;
    bool active = true;
    std::optional<std::string> nickname;
    std::optional<int> rank;
    std::vector<SkinData> skins;
    // Not empty by default, so a list that was left alone can be told from one that was cleared.
    std::vector<int> scores{1, 2};
    std::vector<std::string> tags;
    std::map<std::string, int> prices;
    std::map<std::string, SkinData> skinById;
    // Differs from StatsData's own 100 and 1.5, which shows whether the outer default was kept.
    StatsData stats{7, 2.0};
    std::shared_ptr<StatsData> shared;

    // Written by hand because a defaulted comparison would compare shared by address, and two
    // records read separately would differ even with equal contents. A new member has to be added
    // here and to the macro list below.
    bool operator==(const HeroData& other) const {
        // Both pointers must be null or both set before the contents are compared, so neither
        // dereference can meet a null.
        auto sameShared = (shared == nullptr) == (other.shared == nullptr) && (!shared || *shared == *other.shared);
        return id == other.id && level == other.level && xp == other.xp && power == other.power &&
               rating == other.rating && active == other.active && nickname == other.nickname && rank == other.rank &&
               skins == other.skins && scores == other.scores && tags == other.tags && prices == other.prices &&
               skinById == other.skinById && stats == other.stats && sameShared;
    }
};
ZK_JSON_RECORD(HeroData, id, level, xp, power, rating, active, nickname, rank, skins, scores, tags, prices, skinById,
               stats, shared);

struct RosterData {
    std::vector<HeroData> heroes;
    std::string owner;
};
ZK_JSON_RECORD(RosterData, heroes, owner);

// GoogleTest prints records as their JSON.
inline void PrintTo(const HeroData& hero, std::ostream* os) { *os << engine::json::WriteRecordText(hero); }
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// records' namespace.
inline void PrintTo(const SkinData& skin, std::ostream* os) { *os << engine::json::WriteRecordText(skin); }
inline void PrintTo(const StatsData& stats, std::ostream* os) { *os << engine::json::WriteRecordText(stats); }

}  // namespace zk::wiretest
