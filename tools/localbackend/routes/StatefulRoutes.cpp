#include "localbackend/routes/StatefulRoutes.hpp"

namespace localbackend {

void AddStatefulRoutes(RouteTable& table) {
    // Each path family adds its routes here, e.g. AddAuthRoutes(table, state); none exist yet, so the
    // stateful mode answers every route with the default 404 envelope.
    static_cast<void>(table);
}

}  // namespace localbackend
