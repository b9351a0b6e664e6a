// "/register-event": the client's diagnostic events (no cookie is sent), recorded for tests and logged.
#include "engine/Log.hpp"
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

// Takes an event without a session check, so its userId is whatever the client sent, then logs it
// and stores it in the GameState.
void AddEventRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("POST", "/register-event", Guarded([state](const Request& request) {
                  DiagnosticEvent event{RequireText(request, "event"), RequireField(request, "description"),
                                        RequireField(request, "userId")};
                  // The log line has to come before the event is moved into the state, as its
                  // strings are unspecified afterwards.
                  engine::Log::Info("[localbackend] diagnostic event " + event.event + " from \"" + event.userId +
                                    "\": " + event.description);
                  state->RecordEvent(std::move(event));
                  return EmptyResponse("event registered");
              }));
}

}  // namespace localbackend
