#pragma once
// The answers of "/rankeds/...". Members are the JSON names (`seasson` as on the wire). `data` and the lists and
// records a mapping reads are optional, so that an answer missing one fails the operation instead of reading as
// an empty result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"

namespace zk {

struct RankedRequirementsResponse {
    std::int32_t minLevel = 0;
};
ZK_JSON_RECORD(RankedRequirementsResponse, minLevel);

struct RankedRewardResponse {
    std::int32_t id = 0;  // item id
    std::int32_t amount = 0;
    std::int32_t position = 0;  // zero-based
    bool claimed = false;
};
ZK_JSON_RECORD(RankedRewardResponse, id, amount, position, claimed);

struct RankedResponse {
    std::string id;
    std::int32_t category = 0;
    std::int32_t seasson = 0;  // read, not used
    std::int32_t type = 0;
    std::int32_t cost = 0;
    RankedRequirementsResponse requirements;
    std::int32_t endsAt = 0;
    std::vector<RankedRewardResponse> rewards;
};
ZK_JSON_RECORD(RankedResponse, id, category, seasson, type, cost, requirements, endsAt, rewards);

struct RankedResponseData {
    std::optional<std::vector<RankedResponse>> rankeds;
};
ZK_JSON_RECORD(RankedResponseData, rankeds);

// GET "/rankeds/current".
struct RankedHttpResponse : APIResponse {
    std::optional<RankedResponseData> data;
};
ZK_JSON_RECORD(RankedHttpResponse, statusCode, success, message, data);

struct RewardResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    bool isCrypto = false;
    std::int32_t index = 0;
};
ZK_JSON_RECORD(RewardResponse, id, amount, isCrypto, index);

struct RankedClaimResponseData {
    std::optional<RewardResponse> reward;
};
ZK_JSON_RECORD(RankedClaimResponseData, reward);

// POST "/rankeds/claim".
struct RankedClaimResponse : APIResponse {
    std::optional<RankedClaimResponseData> data;
};
ZK_JSON_RECORD(RankedClaimResponse, statusCode, success, message, data);

struct RankedParticipatorResponse {
    std::string userId;
    std::string nickname;
    std::int32_t position = 0;  // zero-based
    std::int32_t score = 0;
    std::string rankedId;  // empty or absent: in no league
};
ZK_JSON_RECORD(RankedParticipatorResponse, userId, nickname, position, score, rankedId);

struct RankedParticipatorResponseData {
    std::optional<RankedParticipatorResponse> participator;
};
ZK_JSON_RECORD(RankedParticipatorResponseData, participator);

// GET "/rankeds".
struct RankedParticipatorHttpResponse : APIResponse {
    std::optional<RankedParticipatorResponseData> data;
};
ZK_JSON_RECORD(RankedParticipatorHttpResponse, statusCode, success, message, data);

struct RankedParticipatorCollectionResponseData {
    std::string rankedId;  // not used
    std::optional<std::vector<RankedParticipatorResponse>> participators;
};
ZK_JSON_RECORD(RankedParticipatorCollectionResponseData, rankedId, participators);

// GET "/rankeds/participators/" + league id + "/" + page.
struct RankedParticipatorCollectionResponse : APIResponse {
    std::optional<RankedParticipatorCollectionResponseData> data;
};
ZK_JSON_RECORD(RankedParticipatorCollectionResponse, statusCode, success, message, data);

}  // namespace zk
