// "/battle-pass/": the season's prize tables (season 1 only), what the player bought and claimed, the claims,
// and the purchases of a track or of one level, paid in gems.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

namespace {

// Checks each battle pass request in steps: the session, then the season and prize track where the
// route takes them, and only then the prize tables or the player's progress. RequireSeason and
// RequireType return the value they checked, so they wrap the reading of a parameter inline, and
// the code after them can dereference the season or index a track without testing again. The reads
// copy tables and progress into wire records. Claims and purchases leave the decision to GameState
// and pass the refusal it hands back to Require before any success is answered.
int RequireSeason(int season) {
    if (!BattlePassStore::Season(season)) throw NotFound("no battle pass for season " + std::to_string(season));
    return season;
}

// Refusing negatives matters beyond the message: the number is later cast to std::size_t as an
// index, where -1 would become a huge one. The upper bound follows kTracks but the text spells out
// the values, so the two must change together.
int RequireType(int type) {
    if (type < 0 || type >= BattlePassStore::kTracks) throw BadRequest("type must be 0, 1 or 2");
    return type;
}

}  // namespace

void AddBattlePassRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/battle-pass/info/:season", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  // The dereference relies on RequireSeason, which has already thrown for a season
                  // the store does not hold.
                  return RecordResponse(*BattlePassStore::Season(RequireSeason(RequireIntParam(request, "season"))));
              }));

    table.Add("GET", "/battle-pass/info/:season/:type", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  const BattlePassInfoDataHttpResponse& season =
                      *BattlePassStore::Season(RequireSeason(RequireIntParam(request, "season")));
                  BattlePassInfoDataHttpResponse data;
                  data.battlePass = BattlePassStore::Track(season, RequireType(RequireIntParam(request, "type")));
                  return RecordResponse(data);
              }));

    table.Add("GET", "/battle-pass/purchased/:season", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int season = RequireSeason(RequireIntParam(request, "season"));
                  auto tracks = *state->BattlePassPurchases(user, season);
                  BattlePassPurchasedDataHttpResponse data;
                  // The positions are the type numbers of the other routes: type 1 is tracks[1],
                  // the gold one.
                  data.normal = tracks[0];
                  data.gold = tracks[1];
                  data.crypto = tracks[2];
                  return RecordResponse(data);
              }));

    table.Add("GET", "/battle-pass/purchased/:season/:type", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int season = RequireSeason(RequireIntParam(request, "season"));
                  const int type = RequireType(RequireIntParam(request, "type"));
                  BattlePassPurchasedDataHttpResponse data;
                  // A single track goes into `purchased`, while normal, gold and crypto stay as
                  // the record sets them up.
                  data.purchased = (*state->BattlePassPurchases(user, season))[static_cast<std::size_t>(type)];
                  return RecordResponse(data);
              }));

    // {item, hero}: a hero prize answers the new hero (and its item); any other prize an empty hero object.
    table.Add("POST", "/battle-pass/claim", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  // The form key is looked up exactly as spelled here, as in the claim-all and
                  // purchase routes, so correcting it on one side alone would break the request.
                  const int season = RequireSeason(RequireIntField(request, "seassonId"));
                  const int type = RequireType(RequireIntField(request, "type"));
                  // The step gets no range check here; the claim judges it and reports through its
                  // refusal.
                  BattlePassClaim claim = state->ClaimBattlePass(user, season, type, RequireIntField(request, "step"));
                  // Has to precede the use of item and hero, so that a refused claim never answers
                  // a prize.
                  Require(claim.refusal, "the step");
                  BattlePassClaimHttpResponseData data;
                  data.item = claim.item;
                  data.hero = claim.hero ? engine::json::WriteRecord(*claim.hero) : nlohmann::json::object();
                  return RecordResponse(data, "claimed");
              }));

    table.Add("POST", "/battle-pass/claim-all", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  BattlePassGrant grant =
                      state->ClaimAllBattlePass(user, RequireSeason(RequireIntField(request, "seassonId")));
                  // One refusal stands for the whole batch, so no step is named.
                  Require(grant.refusal);
                  return RecordResponse(BattlePassClaimFullHttpResponseData{std::move(grant.items), std::move(grant.heroes)},
                                        "claimed");
              }));

    table.Add("POST", "/battle-pass/purchase", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int season = RequireSeason(RequireIntField(request, "seassonId"));
                  // The type is checked while the arguments are evaluated, so a bad one throws
                  // before the purchase starts.
                  Require(state->BuyBattlePass(user, season, RequireType(RequireIntField(request, "type"))));
                  return EmptyResponse("bought");
              }));

    table.Add("POST", "/battle-pass/purchase-point", Guarded([state](const Request& request) {
                  // No season or type is read from the request: GameState gets the user alone.
                  Require(state->BuyBattlePassPoint(RequireSession(request, *state)));
                  return EmptyResponse("bought");
              }));
}

}  // namespace localbackend
