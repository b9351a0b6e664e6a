#pragma once
// The lobby shell of "Main": the framework services the lobby uses, the profile widgets, the notification
// buttons, the tabs (Home, News, Profile) and the pop-ups (Settings, Graphics, Account) with the settings
// they store. Every tab and pop-up opens with a click of the text presenter.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace zk {
class LogoutService;
}

namespace content {

// The news the lobby shows, as the JSON list NewsContainer reads; images are served by the backend at `origin`.
std::string LobbyNewsJson(const std::string& origin);

// Adds the services to `services` and the shell to `canvas`.
void BuildLobbyShell(engine::Scene& scene, engine::GameObject& services, engine::GameObject& canvas,
                     zk::LogoutService& logout);

}  // namespace content
