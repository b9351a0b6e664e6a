/*
 * Converts a decoded typed-leaderboard answer into shared row objects. The page builder checks
 * that the data is there, converts the own row and then the listed rows through the same row
 * converter, and hands both to the page. A failure leaves as an exception, so no half-filled page
 * is returned.
 */
#include "profile/Leaderboard.hpp"

#include <optional>

#include "backend/HttpException.hpp"
#include "engine/Log.hpp"
#include "heroes/DecimalText.hpp"

namespace zk {

std::shared_ptr<LeadearboardPlayer> LeadearboardPlayer::FromResponse(const LeaderboardResponse& row) {
    if (row.positions.empty())
        throw MalformedAnswer("[leaderboard] the row of user \"" + row.user + "\" has no positions");
    // Later positions are ignored.
    const PositionResponse& first = row.positions.front();
    // The type travels as text: "3" is parsed to 3 and cast to KD below.
    const std::optional<std::int32_t> type = Zentrik::TryParseInt32(first.type);
    if (!type)
        throw MalformedAnswer("[leaderboard] the row of user \"" + row.user + "\" has the type \"" + first.type +
                              "\", not a decimal");
    return std::make_shared<LeadearboardPlayer>(row.user, first.playerNickname, first.verified,
                                                static_cast<zk::LeaderboardType>(*type), first.position, first.value,
                                                SocialNetworks::FromLeaderboardResponse(row));
}

std::shared_ptr<LeaderboardV2> LeaderboardV2::FromResponse(const LeaderboardHttpResponse& response) {
    // Logged before the check so that a failing answer leaves a line too; "False" means that data
    // is present.
    engine::Log::Info(std::string("[leaderboard] answer without data: ") + (response.data ? "False" : "True"));
    if (!response.data) throw MalformedAnswer("[leaderboard] the answer has no data");
    std::shared_ptr<LeadearboardPlayer> own = LeadearboardPlayer::FromResponse(response.data->myPosition);
    std::vector<std::shared_ptr<LeadearboardPlayer>> rows;
    rows.reserve(response.data->leaderboard.size());
    for (const LeaderboardResponse& row : response.data->leaderboard) rows.push_back(LeadearboardPlayer::FromResponse(row));
    return std::make_shared<LeaderboardV2>(std::move(own), std::move(rows));
}

}  // namespace zk
