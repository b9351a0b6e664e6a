#pragma once
// The answer of "/box/open": the items and heroes an opened box gave. Members are the JSON names.
#include <cstdint>
#include <optional>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace zk::Zentrik {

struct OpenBoxRewardHttpResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    bool isCrypto = false;
    std::int32_t index = 0;
    Attributes attributes;  // skins need them
};
ZK_JSON_RECORD(OpenBoxRewardHttpResponse, id, amount, isCrypto, index, attributes);

struct OpenBoxDataHttpResponse {
    std::vector<OpenBoxRewardHttpResponse> rewards;
    std::vector<HeroHttpResponse> heroes;
};
ZK_JSON_RECORD(OpenBoxDataHttpResponse, rewards, heroes);

// POST "/box/open".
struct OpenBoxHttpResponse : APIResponse {
    std::optional<OpenBoxDataHttpResponse> data;
};
ZK_JSON_RECORD(OpenBoxHttpResponse, statusCode, success, message, data);

}  // namespace zk::Zentrik
