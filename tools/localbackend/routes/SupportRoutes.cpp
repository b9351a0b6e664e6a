// "/submit.php": the support form handler (on the game's web site in production). It takes the form, records
// it and answers a plain text that the client does not read. No cookie: anybody may ask for help.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

void AddSupportRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("POST", "/submit.php", Guarded([state](const Request& request) {
                  SupportRequest form{RequireText(request, "title"), RequireField(request, "description"),
                                      RequireText(request, "type"), RequireText(request, "author")};
                  if (form.author.find('@') == std::string::npos)
                      throw BadRequest("the author is not an e-mail address");
                  state->RecordSupportRequest(std::move(form));
                  return Response(200, "received", "text/plain");
              }));
}

}  // namespace localbackend
