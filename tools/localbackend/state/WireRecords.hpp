#pragma once
// Answer records the client does not declare yet, named and shaped as the client reads them (member names
// are the JSON names). Answers whose client record exists (the profile, the heroes, the inventory, the
// regions) use that record itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/RegionResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/HeroesResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace localbackend {

// data of the session answers of "/auth/".
struct SessionHttpResponseData {
    std::string session;
    std::string wsToken;
    std::string refreshToken;
    bool newUser = false;
};
ZK_JSON_RECORD(SessionHttpResponseData, session, wsToken, refreshToken, newUser);

// The client's own records where it has them.
using zk::Flag;
using zk::RegionResponse;
using zk::Zentrik::Attributes;
using zk::Zentrik::AttributesItemResponse;
using zk::Zentrik::HeroesData;
using zk::Zentrik::SelectedHeroesData;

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
