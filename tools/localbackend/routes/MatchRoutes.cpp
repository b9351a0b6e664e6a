/*
 * Puts the match endpoints on the route table and translates between HTTP requests and one shared
 * MatchStore. Each handler first checks the session, then reads its path, query or body values,
 * calls the store and wraps the answer in a record. The two queue routes differ only in how they
 * obtain the mode ids and meet in Queue. Where the store answers with an empty optional or a claim
 * refusal, the handler picks the HTTP error, except for the queue lookup by match id, which
 * answers with an empty list.
 */
#include "localbackend/routes/MatchRoutes.hpp"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/MatchStore.hpp"

namespace localbackend {

namespace {

// "1,2,3": decimal mode ids joined by commas; 400 for anything else.
std::vector<int> ModeIds(const std::string& text) {
    std::vector<int> ids;
    std::size_t at = 0;
    // The <= gives a trailing comma one more pass: for "1," the second pass starts at 2, equal to
    // the size, finds an empty part and throws. Empty text fails the same way on the first pass,
    // so a returned list holds at least one id.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        // For "10,20" the first comma is at 2, so the part is "10" and the next pass starts at 3;
        // no comma follows there, and the part runs to the end, "20".
        std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int id = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        // from_chars stops quietly at the first character that is no digit, so "5x" parses as 5
        // and only the end check rejects it. A number too large for int is caught through the
        // error code. A leading minus parses, so negative ids get through to the store.
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            throw BadRequest("gameModesId \"" + text + "\" is not a list of mode ids");
        ids.push_back(id);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return ids;
}

// A missing parameter reads as empty text, the same as one sent without a value. For gameModesId
// that ends in the 400 of ModeIds; for teamId the empty text is passed on to the store.
std::string QueryValue(const Request& request, const std::string& name) {
    auto it = request.queryParams.find(name);
    return it == request.queryParams.end() ? std::string() : it->second;
}

// Shared end of both queue routes. It reads host and version with at(), which throws when the name
// is absent, so a route that calls it must declare :host and :version in its path.
Response Queue(const std::shared_ptr<MatchStore>& store, const std::string& userId, const std::vector<int>& modes,
               const Request& request) {
    std::optional<std::vector<zk::MatchQueueHttp>> queue = store->Enter(
        userId, modes, request.params.at("host"), request.params.at("version"), QueryValue(request, "teamId"));
    if (!queue) throw BadRequest("no such game mode, or the account has no selected heroes");
    return RecordResponse(zk::MatchQueueData{std::move(*queue)});
}

}  // namespace

void AddMatchRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // Fetched once at registration and captured by every handler below, so what one route writes,
    // such as a private room, is there for the others to read.
    std::shared_ptr<MatchStore> store = MatchStore::Of(state);

    table.Add("GET", "/match/match/queue-v3/:mode/:host/:version", Guarded([state, store](const Request& request) {
                  std::string user = RequireSession(request, *state);
                  // The braces make a list of one mode, so a single-mode request takes the same
                  // path as a list.
                  return Queue(store, user, {RequireIntParam(request, "mode")}, request);
              }));

    table.Add("GET", "/match/match/queue-v3-all/:host/:version", Guarded([state, store](const Request& request) {
                  std::string user = RequireSession(request, *state);
                  return Queue(store, user, ModeIds(QueryValue(request, "gameModesId")), request);
              }));

    table.Add("GET", "/match/match/queue-id/:matchId", Guarded([state, store](const Request& request) {
                  // Called for the check alone; the answer does not depend on who asks.
                  RequireSession(request, *state);
                  zk::MatchQueueData data;
                  if (std::optional<zk::MatchQueueHttp> entry = store->Entry(request.params.at("matchId")))
                      data.queue.push_back(std::move(*entry));
                  return RecordResponse(data);  // an empty queue for a match it does not know
              }));

    table.Add("POST", "/match/private", Guarded([state, store](const Request& request) {
                  RequireSession(request, *state);
                  store->SetPrivate(RequireText(request, "tag"), RequireText(request, "roomId"));
                  return EmptyResponse();
              }));

    table.Add("GET", "/match/private/:tag", Guarded([state, store](const Request& request) {
                  RequireSession(request, *state);
                  std::optional<std::string> room = store->Private(request.params.at("tag"));
                  if (!room) throw NotFound("no private room has this tag");
                  return RecordResponse(zk::PrivateMatchData{*room});
              }));

    table.Add("GET", "/match/results/:matchId/:team", Guarded([state, store](const Request& request) {
                  RequireSession(request, *state);
                  std::optional<std::vector<zk::MatchPlayerData>> team =
                      store->Team(request.params.at("matchId"), RequireIntParam(request, "team"));
                  // No result is a 404 here, so the client can tell it from a team whose list is
                  // empty.
                  if (!team) throw NotFound("the match has no result");
                  return RecordResponse(zk::MatchResultData{std::move(*team)});
              }));

    table.Add("GET", "/match/mvp/:matchId", Guarded([state, store](const Request& request) {
                  RequireSession(request, *state);
                  std::optional<zk::MatchPlayerData> mvp = store->Mvp(request.params.at("matchId"));
                  if (!mvp) throw NotFound("the match has no result");
                  return RecordResponse(*mvp);
              }));

    table.Add("GET", "/match/player/:matchId/:userId", Guarded([state, store](const Request& request) {
                  RequireSession(request, *state);
                  std::optional<zk::MatchPlayerData> card =
                      store->Card(request.params.at("matchId"), request.params.at("userId"));
                  if (!card) throw NotFound("the match has no result for this player");
                  return RecordResponse(*card);
              }));

    table.Add("POST", "/match/claimv2", Guarded([state, store](const Request& request) {
                  std::string user = RequireSession(request, *state);
                  MatchStore::ClaimResult claim = store->Claim(RequireText(request, "matchId"), user);
                  // Only None returns data; the other outcomes throw. AlreadyClaimed breaks out to
                  // the 400 after the switch, so a new enumerator without a case of its own would
                  // also be reported as already claimed.
                  switch (claim.refusal) {
                      case MatchStore::ClaimRefusal::None:
                          return RecordResponse(claim.data);
                      case MatchStore::ClaimRefusal::NoResult:
                          throw NotFound("the match has no result");
                      case MatchStore::ClaimRefusal::NotAPlayer:
                          throw NotFound("the player did not play this match");
                      case MatchStore::ClaimRefusal::PrizeFailed:
                          // A 500 rather than a 4xx, because the request itself was valid and the
                          // failure lies on the server's side.
                          throw RouteError(500, "Internal Server Error",
                                           "a prize of the match could not be added; nothing was granted");
                      case MatchStore::ClaimRefusal::AlreadyClaimed:
                          break;
                  }
                  throw BadRequest("the prizes of this match were claimed already");
              }));
}

}  // namespace localbackend
