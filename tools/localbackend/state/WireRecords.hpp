#pragma once
// Answer records the client does not declare yet, named and shaped as the client reads them (member names
// are the JSON names). Answers whose client record exists (the profile, the hero) use that record itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"

namespace localbackend {

// data of the session answers of "/auth/".
struct SessionHttpResponseData {
    std::string session;
    std::string wsToken;
    std::string refreshToken;
    bool newUser = false;
};
ZK_JSON_RECORD(SessionHttpResponseData, session, wsToken, refreshToken, newUser);

// data of "/heroes/all".
struct HeroesData {
    std::vector<zk::Zentrik::HeroHttpResponse> heroes;
};
ZK_JSON_RECORD(HeroesData, heroes);

// data of "/heroes/selected"; the primary weapon travels as `weapon`.
struct SelectedHeroesData {
    zk::Zentrik::HeroHttpResponse character;
    zk::Zentrik::HeroHttpResponse weapon;
    zk::Zentrik::HeroHttpResponse secondary;
    zk::Zentrik::HeroHttpResponse complement;
};
ZK_JSON_RECORD(SelectedHeroesData, character, weapon, secondary, complement);

// "/regions" is answered with this object alone, without the envelope.
struct Flag {
    std::string flag;  // the flag image's address
    std::string ip;    // the region's room server
    std::string key;
};
ZK_JSON_RECORD(Flag, flag, ip, key);

struct RegionResponse {
    std::vector<Flag> flags;
};
ZK_JSON_RECORD(RegionResponse, flags);

struct AttributesItemResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    std::string image;
};
ZK_JSON_RECORD(AttributesItemResponse, id, amount, image);

// The item attributes of a prize.
struct Attributes {
    std::string asset;
    std::string type;
    std::string serie;
    std::string rarity;
    std::vector<AttributesItemResponse> items;  // a bundle's contents; no prize here is a bundle
};
ZK_JSON_RECORD(Attributes, asset, type, serie, rarity, items);

struct BattlePassInfoRewardHttpResponse {
    std::int32_t id = 0;  // item id
    std::string name;
    std::int32_t step = 0;  // 1 to 150
    std::int32_t amount = 0;
    Attributes attributes;
};
ZK_JSON_RECORD(BattlePassInfoRewardHttpResponse, id, name, step, amount, attributes);

struct BattlePassHttpResponse {
    std::int32_t seassonId = 0;
    std::int32_t type = 0;  // 0 FREE, 1 GOLD, 2 CRYPTO
    std::vector<BattlePassInfoRewardHttpResponse> prizes;
};
ZK_JSON_RECORD(BattlePassHttpResponse, seassonId, type, prizes);

// data of "/battle-pass/info/": the season's three tracks, or one track as battlePass.
struct BattlePassInfoDataHttpResponse {
    std::optional<BattlePassHttpResponse> battlePass;
    std::optional<BattlePassHttpResponse> normal;
    std::optional<BattlePassHttpResponse> gold;
    std::optional<BattlePassHttpResponse> crypto;
};
ZK_JSON_RECORD(BattlePassInfoDataHttpResponse, battlePass, normal, gold, crypto);

}  // namespace localbackend
