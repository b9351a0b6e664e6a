// "/inventory": the signed-in player's items, and consuming one of them by its index.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

// Registers both inventory handlers on the table. Each lambda captures the shared_ptr by value, so
// the state lives as long as the table keeps the handlers.
void AddInventoryRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {inventory {userId, index, items}}, written from the client's own record.
    table.Add("GET", "/inventory", Guarded([state](const Request& request) {
                  std::optional<zk::Zentrik::InventoryHttpResponse> inventory =
                      state->Inventory(RequireSession(request, *state));
                  // An empty optional becomes a 404, and this test has to stay ahead of the
                  // dereference below.
                  if (!inventory) throw NotFound("the account has no inventory");
                  zk::Zentrik::InventoryHttpResponseData data;
                  data.inventory = std::move(*inventory);
                  return RecordResponse(data);
              }));

    table.Add("POST", "/inventory/consume", Guarded([state](const Request& request) {
                  // The session is resolved before the body is read, and the user id comes from
                  // it, so a request cannot name another player's inventory.
                  const std::string user = RequireSession(request, *state);
                  const int index = RequireIntField(request, "index");
                  switch (state->ConsumeItem(user, index)) {
                      case ConsumeResult::Consumed:
                          return EmptyResponse("item consumed");
                      case ConsumeResult::UnknownUser:
                          throw NotFound("the account has no inventory");
                      // Leaves the switch for the 404 below, which names the index: for 7 the text
                      // is "no item with index 7".
                      case ConsumeResult::UnknownItem:
                          break;
                  }
                  throw NotFound("no item with index " + std::to_string(index));
              }));
}

}  // namespace localbackend
