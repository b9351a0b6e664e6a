#pragma once
// The answers of "/quests/current" and "/quests/claim". Members are the JSON names; `data` and the category list
// are optional so that an answer without them fails instead of reading as no quests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"

namespace zk {

struct QuestRewardResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    bool isCrypto = false;
    std::int32_t index = 0;
};
ZK_JSON_RECORD(QuestRewardResponse, id, amount, isCrypto, index);

struct QuestResponse {
    std::string id;
    std::string description;
    std::int32_t progress = 0;
    std::string status;  // "in_progress", "completed" or "claimed"
    std::string type;
    bool isCrypto = false;  // not used
    std::int32_t maxProgress = 0;
    std::vector<QuestRewardResponse> rewards;
};
ZK_JSON_RECORD(QuestResponse, id, description, progress, status, type, isCrypto, maxProgress, rewards);

struct QuestResponseCategory {
    std::string category;
    bool isCrypto = false;
    std::int32_t endsAt = 0;
    std::vector<QuestResponse> quests;
};
ZK_JSON_RECORD(QuestResponseCategory, category, isCrypto, endsAt, quests);

struct QuestHttpResponseData {
    std::optional<std::vector<QuestResponseCategory>> categories;
};
ZK_JSON_RECORD(QuestHttpResponseData, categories);

// GET "/quests/current".
struct QuestHttpResponseRoot {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    std::optional<QuestHttpResponseData> data;
};
ZK_JSON_RECORD(QuestHttpResponseRoot, statusCode, success, message, data);

struct QuestClaimHttpData {
    std::optional<std::vector<QuestRewardResponse>> rewards;
};
ZK_JSON_RECORD(QuestClaimHttpData, rewards);

// POST "/quests/claim".
struct QuestClaimHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    std::optional<QuestClaimHttpData> data;
};
ZK_JSON_RECORD(QuestClaimHttpResponse, statusCode, success, message, data);

}  // namespace zk
