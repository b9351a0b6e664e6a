// "/box/open": opens a box the player owns (taken from the inventory) into items and heroes.
#include "heroes/BoxHttpResponse.hpp"
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

void AddBoxRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {rewards: [{id, amount, isCrypto, index, attributes}], heroes: [hero...]}.
    table.Add("POST", "/box/open", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int boxId = RequireNonNegativeField(request, "boxId");
                  Outcome<zk::Zentrik::OpenBoxDataHttpResponse> opened = state->OpenBox(user, boxId);
                  Require(opened.refusal, "box " + std::to_string(boxId));
                  return RecordResponse(opened.value, "opened");
              }));
}

}  // namespace localbackend
