#pragma once
// The answer of GET "/social/social-profile": the player's three links. Members are the JSON names.
#include <optional>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace zk {

struct SocialProfileResponse {
    SocialNetworksResponse socialNetworks;
};
ZK_JSON_RECORD(SocialProfileResponse, socialNetworks);

struct SocialProfileHttpResponseData {
    std::optional<SocialProfileResponse> socialProfile;
};
ZK_JSON_RECORD(SocialProfileHttpResponseData, socialProfile);

// GET "/social/social-profile".
struct SocialProfileHttpResponse : APIResponse {
    std::optional<SocialProfileHttpResponseData> data;
};
ZK_JSON_RECORD(SocialProfileHttpResponse, statusCode, success, message, data);

}  // namespace zk
