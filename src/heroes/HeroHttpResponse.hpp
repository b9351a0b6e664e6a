#pragma once
// The backend's hero record, nested in every answer that carries heroes. Members are the JSON names.
// A nested genetic, stats or skin object (or a stat) that the answer lacks or gives as null reads as an empty
// record, so a hero converts whatever parts its answer carries.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/JsonRecord.hpp"
#include "framework/Params.hpp"

namespace zk::Zentrik {

struct GeneticHttpResponse {
    std::string rarity;
    std::string type;
    std::string asset;
    std::string stat;
    std::string transferible;
};
ZK_JSON_RECORD(GeneticHttpResponse, rarity, type, asset, stat, transferible);

struct StatHttpResponse1 {
    std::string name;
    std::int32_t value = 0;
};
ZK_JSON_RECORD(StatHttpResponse1, name, value);

struct StatHttpResponse2 {
    std::string name;
    std::int32_t value = 0;
};
ZK_JSON_RECORD(StatHttpResponse2, name, value);

struct StatHttpResponse3 {
    std::string name;
    std::int32_t value = 0;
};
ZK_JSON_RECORD(StatHttpResponse3, name, value);

struct StatHttpResponse4 {
    std::string name;
    std::int32_t value = 0;
};
ZK_JSON_RECORD(StatHttpResponse4, name, value);

struct StatsHttpResponse {
    StatHttpResponse1 stat1;
    StatHttpResponse2 stat2;
    StatHttpResponse3 stat3;
    StatHttpResponse4 stat4;
};
ZK_JSON_RECORD(StatsHttpResponse, stat1, stat2, stat3, stat4);

// `serie` and `asset` keep an absent text apart from an empty one: an absent serie means the default
// art series, and a skin counts only when its asset is present and not blank.
struct SkinHttpResponse : public Params {
    std::string id;
    std::optional<std::string> serie;
    std::string type;
    std::optional<std::string> asset;
    std::string userId;

    // The display label of the skin catalogue for the serie, the type ("00" character skins, else weapon
    // skins) and the asset read as an integer; "????" for what the catalogue lacks. Throws
    // MalformedHeroRecord for a non-numeric asset and ItemNamesNotLive without a live catalogue.
    [[nodiscard]] std::string Name() const;
};
ZK_JSON_RECORD(SkinHttpResponse, id, serie, type, asset, userId);

struct HeroHttpResponse : public Params {
    std::string id;
    std::string name;
    std::string version;
    std::string userId;
    std::int32_t energy = 0;
    std::int32_t trainingLevel = 0;
    bool unseen = false;
    std::int32_t maxEnergy = 0;
    bool canCharge = false;
    GeneticHttpResponse genetic;
    StatsHttpResponse stats;
    SkinHttpResponse skin;
};
ZK_JSON_RECORD(HeroHttpResponse, id, name, version, userId, energy, trainingLevel, unseen, maxEnergy, canCharge,
               genetic, stats, skin);

}  // namespace zk::Zentrik
