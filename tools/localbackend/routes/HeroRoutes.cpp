// "/heroes/": the heroes the signed-in player owns and the selected loadout. 404 means "none", which the
// client turns into its no-heroes and no-loadout routes.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

void AddHeroRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/heroes/all", Guarded([state](const Request& request) {
                  std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> heroes =
                      state->Heroes(RequireSession(request, *state));
                  if (!heroes || heroes->empty()) throw NotFound("the account owns no heroes");
                  return RecordResponse(HeroesData{std::move(*heroes)});
              }));

    table.Add("GET", "/heroes/selected", Guarded([state](const Request& request) {
                  std::optional<SelectedHeroesData> selected = state->SelectedHeroes(RequireSession(request, *state));
                  if (!selected) throw NotFound("the account has no selected heroes");
                  return RecordResponse(*selected);
              }));
}

}  // namespace localbackend
