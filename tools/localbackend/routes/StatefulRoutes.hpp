#pragma once
// The game's endpoints for the stateful mode, one file per path family under routes/ (AuthRoutes.cpp for
// "/auth/", ...), each adding its routes to the table. This is the one list of them.
#include "localbackend/RouteTable.hpp"

namespace localbackend {

// Installed by LocalBackend's constructor in BackendMode::Stateful.
void AddStatefulRoutes(RouteTable& table);

}  // namespace localbackend
