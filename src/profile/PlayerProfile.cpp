/*
 * Builds another player's card from the decoded answer, turning its four hero records into heroes.
 */
#include "profile/PlayerProfile.hpp"

namespace zk {

std::shared_ptr<PlayerProfile> PlayerProfile::FromResponse(const PlayerHttpResponse& response) {
    const PlayerHttpResponseData& data = response.data;
    // The four conversions are arguments of one call, so their order is unspecified and none may
    // rely on another.
    return std::make_shared<PlayerProfile>(data.nickname, data.verified, Zentrik::Hero::FromResponse(data.character),
                                           Zentrik::Hero::FromResponse(data.primary),
                                           Zentrik::Hero::FromResponse(data.secondary),
                                           Zentrik::Hero::FromResponse(data.complement));
}

}  // namespace zk
