#pragma once
// The game's endpoints for the stateful mode, one file per path family under routes/ (AuthRoutes.cpp for
// "/auth/", ...), each adding its routes to the table. StatefulRoutes.cpp is the one list of them.
#include <memory>

#include "localbackend/RouteTable.hpp"
#include "localbackend/state/GameState.hpp"

namespace localbackend {

class LocalBackend;

// Adds every stateful route, serving `state`.
void AddStatefulRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);

// The routes and the WebSocket channel's answer (the backend's auto-answer) on `backend`, serving `state`
// (a new one with default options when null, recording events only when the backend records). Returns the
// state served. LocalBackend's constructor calls it in BackendMode::Stateful; a test that wants other
// options calls it on a scripted backend with its own state.
std::shared_ptr<GameState> InstallStatefulMode(LocalBackend& backend, std::shared_ptr<GameState> state = nullptr);

}  // namespace localbackend
