#pragma once
// The battle pass's answers: the season's prize tables ("/battle-pass/info/"), what the player bought and
// claimed ("/battle-pass/purchased/"), and the claims. Members are the JSON names (`seassonId` as on the
// wire). The parts an answer must carry are optional, so that a missing track, prize list or claimed list
// is told apart from an empty one and fails the load instead of reading as nothing.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace zk::Zentrik {

// One prize of a track.
struct BattlePassInfoRewardHttpResponse {
    std::int32_t id = 0;  // item id
    std::string name;
    std::int32_t step = 0;  // 1 to 150
    std::int32_t amount = 0;
    Attributes attributes;
};
ZK_JSON_RECORD(BattlePassInfoRewardHttpResponse, id, name, step, amount, attributes);

// One track's prize table.
struct BattlePassHttpResponse {
    std::int32_t seassonId = 0;
    std::int32_t type = 0;  // 0 FREE, 1 GOLD, 2 CRYPTO
    std::optional<std::vector<BattlePassInfoRewardHttpResponse>> prizes;
};
ZK_JSON_RECORD(BattlePassHttpResponse, seassonId, type, prizes);

// The season's three tracks (normal is FREE), or one track as battlePass.
struct BattlePassInfoDataHttpResponse {
    std::optional<BattlePassHttpResponse> battlePass;
    std::optional<BattlePassHttpResponse> normal;
    std::optional<BattlePassHttpResponse> gold;
    std::optional<BattlePassHttpResponse> crypto;
};
ZK_JSON_RECORD(BattlePassInfoDataHttpResponse, battlePass, normal, gold, crypto);

// GET "/battle-pass/info/" + season [+ "/" + type]; cached per season for the process.
struct BattlePassInfoHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    BattlePassInfoDataHttpResponse data;
};
ZK_JSON_RECORD(BattlePassInfoHttpResponse, statusCode, success, message, data);

// One track's purchase: whether it is bought and the steps claimed on it.
struct BattlePassPurchasedResponse {
    bool isPurchased = false;
    std::int32_t seassonId = 0;
    std::int32_t type = 0;
    std::string userId;
    std::optional<std::vector<std::int32_t>> claimeds;
};
ZK_JSON_RECORD(BattlePassPurchasedResponse, isPurchased, seassonId, type, userId, claimeds);

struct BattlePassPurchasedDataHttpResponse {
    std::optional<BattlePassPurchasedResponse> purchased;
    std::optional<BattlePassPurchasedResponse> normal;
    std::optional<BattlePassPurchasedResponse> gold;
    std::optional<BattlePassPurchasedResponse> crypto;
};
ZK_JSON_RECORD(BattlePassPurchasedDataHttpResponse, purchased, normal, gold, crypto);

// GET "/battle-pass/purchased/" + season [+ "/" + type].
struct BattlePassPurchasedHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    BattlePassPurchasedDataHttpResponse data;
};
ZK_JSON_RECORD(BattlePassPurchasedHttpResponse, statusCode, success, message, data);

// `hero` is required and is a hero prize exactly when it has an "id" member (any text, "" included), so it is
// kept as the JSON object and read as a HeroHttpResponse once that is known; without an id the prize is `item`.
struct BattlePassClaimHttpResponseData {
    std::optional<InventoryItemHttpResponse> item;
    std::optional<nlohmann::json> hero;
};
ZK_JSON_RECORD(BattlePassClaimHttpResponseData, item, hero);

// POST "/battle-pass/claim".
struct BattlePassHttpClaimResponse : APIResponse {
    std::optional<BattlePassClaimHttpResponseData> data;
};
ZK_JSON_RECORD(BattlePassHttpClaimResponse, statusCode, success, message, data);

struct BattlePassClaimFullHttpResponseData {
    std::vector<InventoryItemHttpResponse> items;
    std::vector<HeroHttpResponse> heroes;
};
ZK_JSON_RECORD(BattlePassClaimFullHttpResponseData, items, heroes);

// POST "/battle-pass/claim-all".
struct BattlePassHttpClaimFullResponse : APIResponse {
    BattlePassClaimFullHttpResponseData data;
};
ZK_JSON_RECORD(BattlePassHttpClaimFullResponse, statusCode, success, message, data);

}  // namespace zk::Zentrik
