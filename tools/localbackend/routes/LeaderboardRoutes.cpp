// "/leaderboard/": the trophy ranking as pages of full profiles, and the typed ranking (trophies, kills,
// deaths, kill-death ratio) as pages of rows with the player's social links. Both rank every account, highest
// value first (ties by user id), 20 rows a page; positions are 0-based.
#include <algorithm>
#include <cstdint>

#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace localbackend {

namespace {

constexpr std::size_t kPageSize = 20;

// The ranked value of a profile for a typed leaderboard.
std::int32_t Value(const zk::ProfileHttpResponseData& data, int type) {
    const zk::ProfileStatsHttpResponseProfile& stats = data.stats;
    switch (type) {
        case 1:
            return stats.kills;
        case 2:
            return stats.deaths;
        case 3:
            return stats.deaths > 0 ? stats.kills / stats.deaths : stats.kills;
        default:
            return data.profile.cups.value;
    }
}

std::vector<zk::ProfileHttpResponseData> Ranked(const GameState& state, int type) {
    std::vector<zk::ProfileHttpResponseData> all = state.Profiles();
    std::sort(all.begin(), all.end(), [type](const auto& a, const auto& b) {
        const std::int32_t left = Value(a, type);
        const std::int32_t right = Value(b, type);
        return left != right ? left > right : a.profile.id < b.profile.id;
    });
    return all;
}

std::size_t PositionOf(const std::vector<zk::ProfileHttpResponseData>& ranked, const std::string& user) {
    auto it = std::find_if(ranked.begin(), ranked.end(), [&user](const auto& d) { return d.profile.id == user; });
    return static_cast<std::size_t>(it - ranked.begin());
}

zk::LeaderboardResponse Row(const GameState& state, const zk::ProfileHttpResponseData& data, std::size_t position,
                            int type) {
    zk::LeaderboardResponse row;
    row.user = data.profile.id;
    // The links as the player saved them; the clients decide what they show.
    if (std::optional<zk::SocialNetworksResponse> links = state.SocialLinks(data.profile.id))
        row.socialNetworks = std::move(*links);
    zk::PositionResponse entry;
    entry.position = static_cast<std::int32_t>(position);
    entry.player = data.profile.id;
    entry.type = std::to_string(type);
    entry.verified = data.profile.verified;
    entry.playerNickname = data.profile.nickname;
    entry.value = Value(data, type);
    row.positions.push_back(std::move(entry));
    return row;
}

}  // namespace

void AddLeaderboardRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // Pages from 0.
    table.Add("GET", "/leaderboard/cups/:page", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int page = RequireIntParam(request, "page");
                  if (page < 0) throw BadRequest("page must be 0 or more");
                  const std::vector<zk::ProfileHttpResponseData> ranked = Ranked(*state, 0);
                  zk::TrophyLeaderboardHttpResponseData data;
                  data.myPosition = static_cast<std::int32_t>(PositionOf(ranked, user));
                  for (std::size_t i = static_cast<std::size_t>(page) * kPageSize;
                       i < ranked.size() && data.players.size() < kPageSize; ++i)
                      data.players.push_back(ranked[i].profile);
                  return RecordResponse(data);
              }));

    // Pages from 1; a page past the end is empty, which ends the client's paging.
    table.Add("GET", "/leaderboard/leaderboard/:page/:type", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int page = RequireIntParam(request, "page");
                  const int type = RequireIntParam(request, "type");
                  if (page < 1) throw BadRequest("page must be 1 or more");
                  if (type < 0 || type > 3) throw BadRequest("type must be 0, 1, 2 or 3");
                  const std::vector<zk::ProfileHttpResponseData> ranked = Ranked(*state, type);
                  zk::LeaderboardHttpDataResponse data;
                  const std::size_t own = PositionOf(ranked, user);
                  if (own < ranked.size()) data.myPosition = Row(*state, ranked[own], own, type);
                  for (std::size_t i = static_cast<std::size_t>(page - 1) * kPageSize;
                       i < ranked.size() && data.leaderboard.size() < kPageSize; ++i)
                      data.leaderboard.push_back(Row(*state, ranked[i], i, type));
                  return RecordResponse(data);
              }));
}

}  // namespace localbackend
