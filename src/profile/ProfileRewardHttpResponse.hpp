#pragma once
// The answers of the profile repository's reward-track, roulette and onboarding endpoints. Members are the JSON
// names. What a conversion needs is optional here, so that an answer lacking it (no `data`, a reward without its
// item, a spin without its picked slot) fails instead of reading as zeros; the lists the answers may leave out
// read as empty.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace zk {

// ---- "/profile/level-rewards".

struct LevelRewardHttpResponseItem {
    std::int32_t level = 0;
    std::optional<Zentrik::InventoryItemHttpResponse> reward;
};
ZK_JSON_RECORD(LevelRewardHttpResponseItem, level, reward);

// A level whose reward the player has claimed.
struct LevelRewardTrackHttpResponse {
    std::string userId;
    std::int32_t level = 0;
};
ZK_JSON_RECORD(LevelRewardTrackHttpResponse, userId, level);

struct LevelRewardHttpResponseData {
    std::optional<std::vector<LevelRewardHttpResponseItem>> rewards;
    std::vector<LevelRewardTrackHttpResponse> track;
};
ZK_JSON_RECORD(LevelRewardHttpResponseData, rewards, track);

struct LevelRewardHttpResponse : APIResponse {
    std::optional<LevelRewardHttpResponseData> data;
};
ZK_JSON_RECORD(LevelRewardHttpResponse, statusCode, success, message, data);

// The items a claim granted (level and unlock-mode claims).
struct ClaimRewardHttpResponseData {
    std::optional<std::vector<Zentrik::InventoryItemHttpResponse>> rewards;
};
ZK_JSON_RECORD(ClaimRewardHttpResponseData, rewards);

struct ClaimLevelRewardHttpResponse : APIResponse {
    std::optional<ClaimRewardHttpResponseData> data;
};
ZK_JSON_RECORD(ClaimLevelRewardHttpResponse, statusCode, success, message, data);

// ---- "/profile/trophy-road-rewards".

struct TrophyRoadRewardHttpResponseItem {
    std::string id;
    std::int32_t trophiesNeeded = 0;
    bool tracked = false;  // claimed
    std::optional<Zentrik::InventoryItemHttpResponse> reward;
};
ZK_JSON_RECORD(TrophyRoadRewardHttpResponseItem, id, trophiesNeeded, tracked, reward);

struct TrophyRoadRewardTrackHttpResponse {
    std::string userId;
    std::string rewardId;
};
ZK_JSON_RECORD(TrophyRoadRewardTrackHttpResponse, userId, rewardId);

struct TrophyRoadRewardHttpResponseData {
    std::optional<std::vector<TrophyRoadRewardHttpResponseItem>> rewards;
    std::vector<TrophyRoadRewardTrackHttpResponse> track;  // not read
};
ZK_JSON_RECORD(TrophyRoadRewardHttpResponseData, rewards, track);

struct TrophyRoadRewardHttpResponse : APIResponse {
    std::optional<TrophyRoadRewardHttpResponseData> data;
};
ZK_JSON_RECORD(TrophyRoadRewardHttpResponse, statusCode, success, message, data);

// `heros` as the backend spells it.
struct ClaimTrophyRoadRewardHttpResponseData {
    std::vector<Zentrik::InventoryItemHttpResponse> rewards;
    std::vector<Zentrik::HeroHttpResponse> heros;
};
ZK_JSON_RECORD(ClaimTrophyRoadRewardHttpResponseData, rewards, heros);

struct ClaimTrophyRoadRewardHttpResponse : APIResponse {
    std::optional<ClaimTrophyRoadRewardHttpResponseData> data;
};
ZK_JSON_RECORD(ClaimTrophyRoadRewardHttpResponse, statusCode, success, message, data);

// ---- "/profile/unlock-mode-rewards".

struct UnlockModeRewardHttpResponseItem {
    std::int32_t modeId = 0;
    std::optional<Zentrik::InventoryItemHttpResponse> reward;
    std::int32_t trophies = 0;
};
ZK_JSON_RECORD(UnlockModeRewardHttpResponseItem, modeId, reward, trophies);

// A mode whose reward the player has claimed.
struct UnlockModeRewardTrackHttpResponse {
    std::string userId;
    std::int32_t modeId = 0;
};
ZK_JSON_RECORD(UnlockModeRewardTrackHttpResponse, userId, modeId);

struct UnlockModeRewardHttpResponseData {
    std::optional<std::vector<UnlockModeRewardHttpResponseItem>> rewards;
    std::vector<UnlockModeRewardTrackHttpResponse> track;
};
ZK_JSON_RECORD(UnlockModeRewardHttpResponseData, rewards, track);

struct UnlockModeRewardHttpResponse : APIResponse {
    std::optional<UnlockModeRewardHttpResponseData> data;
};
ZK_JSON_RECORD(UnlockModeRewardHttpResponse, statusCode, success, message, data);

struct ClaimUnlockModeRewardHttpResponse : APIResponse {
    std::optional<ClaimRewardHttpResponseData> data;
};
ZK_JSON_RECORD(ClaimUnlockModeRewardHttpResponse, statusCode, success, message, data);

// ---- "/profile/roulette-rewards", "/profile/roulette-ad-verify", "/profile/roulette-ad-signature".

struct RouletteRewardHttpResponsePicked {
    std::string id;
    std::int32_t probability = 0;
    std::string rank;
    std::optional<Zentrik::InventoryItemHttpResponse> reward;
};
ZK_JSON_RECORD(RouletteRewardHttpResponsePicked, id, probability, rank, reward);

// `hero` is a hero prize exactly when it carries an "id" that is not null, so it is kept as the JSON object and
// read as a HeroHttpResponse once that is known; otherwise the prize is `item`.
struct RouletteRewardHttpResponseData {
    std::optional<RouletteRewardHttpResponsePicked> picked;
    std::vector<RouletteRewardHttpResponsePicked> normal;
    std::vector<RouletteRewardHttpResponsePicked> hot;
    std::vector<RouletteRewardHttpResponsePicked> ultra;
    std::optional<Zentrik::InventoryItemHttpResponse> item;
    std::optional<nlohmann::json> hero;
};
ZK_JSON_RECORD(RouletteRewardHttpResponseData, picked, normal, hot, ultra, item, hero);

struct RouletteRewardHttpResponse : APIResponse {
    std::optional<RouletteRewardHttpResponseData> data;
};
ZK_JSON_RECORD(RouletteRewardHttpResponse, statusCode, success, message, data);

struct RouletteRewardAdSignatureHttpResponseData {
    std::string signature;
    std::string hash;
};
ZK_JSON_RECORD(RouletteRewardAdSignatureHttpResponseData, signature, hash);

struct RouletteRewardAdSignatureHttpResponse : APIResponse {
    std::optional<RouletteRewardAdSignatureHttpResponseData> data;
};
ZK_JSON_RECORD(RouletteRewardAdSignatureHttpResponse, statusCode, success, message, data);

// ---- "/profile/on-boarding".

struct OnBoardingStepHttpResponseDataStep {
    std::string _id;
    std::string userId;
    std::string step;  // a decimal number
};
ZK_JSON_RECORD(OnBoardingStepHttpResponseDataStep, _id, userId, step);

struct OnBoardingStepHttpResponseData {
    std::optional<OnBoardingStepHttpResponseDataStep> step;
};
ZK_JSON_RECORD(OnBoardingStepHttpResponseData, step);

struct OnBoardingStepHttpResponse : APIResponse {
    std::optional<OnBoardingStepHttpResponseData> data;
};
ZK_JSON_RECORD(OnBoardingStepHttpResponse, statusCode, success, message, data);

}  // namespace zk
