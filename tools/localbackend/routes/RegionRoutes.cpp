// "/regions": the server regions, answered as a bare object without the envelope. Asked before sign-in
// (the first-run region choice), so no session is needed.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

void AddRegionRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/regions", Guarded([state](const Request& request) {
                  const StatefulOptions& options = state->Options();
                  // The flag image is served by this backend (StaticRoutes.cpp), at the address the client used.
                  std::string flag = AbsoluteUrl(request, "/static/flags/" + options.regionKey + ".png");
                  RegionResponse regions{{Flag{flag, options.roomServiceHost, options.regionKey}}};
                  return Response::Json(200, engine::json::WriteRecordText(regions));
              }));
}

}  // namespace localbackend
