#pragma once
// "/match/": the match queues, the private rooms, the results, the best player, the players' cards and the
// claims, served from the state's match store (MatchStore::Of), which the room server's logic reports to.
// Internal to routes/; StatefulRoutes.cpp installs them.
#include <memory>

#include "localbackend/RouteTable.hpp"
#include "localbackend/state/GameState.hpp"

namespace localbackend {

void AddMatchRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);  // MatchRoutes.cpp

}  // namespace localbackend
