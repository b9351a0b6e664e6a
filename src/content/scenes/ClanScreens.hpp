#pragma once
// The clan screen of "Main", opened by its "Clans" button: the own clan's card, the paged clan list with the
// selected clan's card, an opened clan with its requirements, join or leave button and paged members, and the
// founding form (name, requirements, icon and background options, a live preview).
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// The clan use cases are added to `injector`, over the scene's REST client on `services`. The screen's services
// wake when the screen first opens: its clans and the player's own clan are read then.
void BuildClanScreens(engine::GameObject& canvas, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
