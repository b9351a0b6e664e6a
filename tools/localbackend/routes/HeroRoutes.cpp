// "/heroes/": the heroes the signed-in player owns, the selected loadout and its saving, a hero's skins and
// their choice, the seen mark and the energy recharge. 404 on the two reads means "none", which the client
// turns into its no-heroes and no-loadout routes.
#include <array>

#include "heroes/HeroesResponse.hpp"
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

namespace {

// A hero change that did not happen, as its error envelope.
void Require(HeroChange change, const std::string& heroId) {
    // There is no default case: a HeroChange value without a case of its own would leave the
    // switch and return just as Done does, and the route would answer success. A new value needs
    // its case here.
    switch (change) {
        case HeroChange::Done:
            return;
        // Reached when the session check passed but the account was not found by the change
        // itself.
        case HeroChange::UnknownUser:
            throw RouteError(401, "Unauthorized", "the account no longer exists");
        case HeroChange::UnknownHero:
            throw NotFound("the account owns no hero \"" + heroId + "\"");
        case HeroChange::WrongKind:
            throw BadRequest("a hero does not fit its loadout slot (a character, two weapons, a complement)");
        case HeroChange::UnknownSkin:
            throw NotFound("the account owns no such skin for hero \"" + heroId + "\"");
        case HeroChange::CannotCharge:
            throw BadRequest("hero \"" + heroId + "\" cannot be charged now");
    }
}

}  // namespace

// The two loadout and hero-list reads turn an empty optional into a 404. The writes pass their
// HeroChange to the Require above, which returns only when the change was made, so the success
// answer after it is never sent for a refused one.
void AddHeroRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/heroes/all", Guarded([state](const Request& request) {
                  std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> heroes =
                      state->Heroes(RequireSession(request, *state));
                  // The optional is tested before its list, because reaching into an empty one is
                  // undefined. No list and an empty list give the same 404.
                  if (!heroes || heroes->empty()) throw NotFound("the account owns no heroes");
                  return RecordResponse(HeroesData{std::move(*heroes)});
              }));

    table.Add("GET", "/heroes/selected", Guarded([state](const Request& request) {
                  std::optional<SelectedHeroesData> selected = state->SelectedHeroes(RequireSession(request, *state));
                  if (!selected) throw NotFound("the account has no selected heroes");
                  return RecordResponse(*selected);
              }));

    // Every slot is required: the client reads all four back and cannot start without them.
    table.Add("POST", "/heroes/select", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  // The position is the slot: character, primary, secondary, complement.
                  // SelectHeroes receives only this order and no names, so swapping two entries
                  // would offer a hero to the wrong slot. The list is evaluated left to right, so
                  // the first missing field is the one reported.
                  const std::array<std::string, 4> ids = {
                      RequireText(request, "characterId"), RequireText(request, "primaryId"),
                      RequireText(request, "secondaryId"), RequireText(request, "complementId")};
                  // Checked before the save because the slot is not handed on: without this test a
                  // request for slot 1 would overwrite the only loadout.
                  if (RequireIntField(request, "slot") != 0) throw BadRequest("only loadout slot 0 exists");
                  // The joined ids serve the error text only. All four are named because a
                  // HeroChange does not say which of them was refused.
                  Require(state->SelectHeroes(user, ids), ids[0] + ", " + ids[1] + ", " + ids[2] + ", " + ids[3]);
                  return EmptyResponse("loadout saved");
              }));

    // Without "skinId" the hero goes back to its default art.
    table.Add("POST", "/heroes/skins/select", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& heroId = RequireText(request, "heroId");
                  // Searched with find because a missing field is a valid request here. A field
                  // that is present but empty is passed on as an empty string, not as a missing
                  // one.
                  auto skin = request.form.find("skinId");
                  std::optional<std::string> skinId;
                  if (skin != request.form.end()) skinId = skin->second;
                  Require(state->SelectSkin(user, heroId, skinId), heroId);
                  return EmptyResponse("skin selected");
              }));

    // WITHOUT the envelope: {"data": {"skins": [...]}}.
    table.Add("GET", "/heroes/skins/:heroId", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& heroId = request.params.at("heroId");
                  std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> skins = state->SkinsOf(user, heroId);
                  // Only an empty optional means the hero is not owned; an owned hero with an
                  // empty skin list still answers 200.
                  if (!skins) throw NotFound("the account owns no hero \"" + heroId + "\"");
                  zk::Zentrik::SkinsOfHeroeResponse answer;
                  answer.data.skins = std::move(*skins);
                  // The record has a `data` member of its own and is written as the whole body;
                  // RecordResponse would put it inside another envelope.
                  return Response::Json(200, engine::json::WriteRecordText(answer));
              }));

    table.Add("POST", "/heroes/charge", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& heroId = RequireText(request, "heroId");
                  // Besides an unknown hero, this can be refused with CannotCharge, which becomes
                  // a 400 rather than a 404.
                  Require(state->ChargeHero(user, heroId), heroId);
                  return EmptyResponse("charged");
              }));

    table.Add("POST", "/heroes/see", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& heroId = RequireText(request, "heroId");
                  Require(state->SeeHero(user, heroId), heroId);
                  return EmptyResponse("seen");
              }));
}

}  // namespace localbackend
