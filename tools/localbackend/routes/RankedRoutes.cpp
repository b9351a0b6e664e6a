// "/rankeds": the leagues, the player's own participation, a league's rows, the entry (paid in gems or zeko)
// and the claim of an ended league's reward.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/RankedHttpResponse.hpp"

namespace localbackend {

// Registers the league handlers. Those that act for a player take the id from the session and the
// league from the request. An empty optional from the state becomes a 404, while the entry and the
// claim report their refusals through Require.
void AddRankedRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/rankeds/current", Guarded([state](const Request& request) {
                  std::optional<zk::RankedResponseData> leagues = state->Leagues(RequireSession(request, *state));
                  if (!leagues) throw NotFound("the account has no profile");
                  return RecordResponse(*leagues);
              }));

    // data {participator}: rankedId "" when the player is in no league.
    table.Add("GET", "/rankeds", Guarded([state](const Request& request) {
                  std::optional<zk::RankedParticipatorResponse> me = state->Participation(RequireSession(request, *state));
                  // Empty means the account has no profile. A player who is merely in no league
                  // still gets a record and a 200, so the two cases must not be merged.
                  if (!me) throw NotFound("the account has no profile");
                  zk::RankedParticipatorResponseData data;
                  data.participator = std::move(*me);
                  return RecordResponse(data);
              }));

    table.Add("GET", "/rankeds/participators/:rankedId/:page", Guarded([state](const Request& request) {
                  // The session only opens the route; the rows depend on the league and page
                  // alone, so any signed-in player can read any league.
                  RequireSession(request, *state);
                  const std::string& rankedId = request.params.at("rankedId");
                  // Pages start at 0, and the number is checked before the state is asked for
                  // rows.
                  const int page = RequireNonNegativeParam(request, "page");
                  auto rows = state->Participants(rankedId, page);
                  if (!rows) throw NotFound("unknown league \"" + rankedId + "\"");
                  zk::RankedParticipatorCollectionResponseData data;
                  // The id from the path is echoed back, so the answer says which league its rows
                  // belong to.
                  data.rankedId = rankedId;
                  data.participators = std::move(*rows);
                  return RecordResponse(data);
              }));

    // The envelope's statusCode 200 is what the client takes as entered.
    table.Add("POST", "/rankeds/participate", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& rankedId = RequireText(request, "rankedId");
                  // The state decides on the entry and its payment in one call; the handler only
                  // turns the returned refusal into an error that names the league.
                  Require(state->EnterLeague(user, rankedId), "league \"" + rankedId + "\"");
                  return EmptyResponse("participating");
              }));

    // data {reward {id, amount, isCrypto, index}}.
    table.Add("POST", "/rankeds/claim", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& rankedId = RequireText(request, "rankedId");
                  Outcome<zk::RewardResponse> claim = state->ClaimLeagueReward(user, rankedId);
                  // Has to come before claim.value is read, since the reward counts only when the
                  // claim was not refused.
                  Require(claim.refusal, "league \"" + rankedId + "\"");
                  zk::RankedClaimResponseData data;
                  data.reward = claim.value;
                  return RecordResponse(data, "claimed");
              }));
}

}  // namespace localbackend
