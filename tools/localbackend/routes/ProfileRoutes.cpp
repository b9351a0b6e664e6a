// "/profile/": the signed-in player's own profile.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

void AddProfileRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {profile, avatar, stats}, written from the client's own record.
    table.Add("GET", "/profile/full", Guarded([state](const Request& request) {
                  std::optional<zk::ProfileHttpResponseData> profile =
                      state->Profile(RequireSession(request, *state));
                  if (!profile) throw NotFound("the account has no profile");
                  return RecordResponse(*profile);
              }));
}

}  // namespace localbackend
