#pragma once
// The inventory tab of "Main": the grid of item tiles, the detail panel with its open control for boxes, the
// empty-inventory text and the error panel with its retry.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// Built into `page`; the inventory is read when the page first shows. The inventory's use case is added to the
// scene's injector, over the scene's REST client on `services`; boxes open through the lobby's box opener.
void BuildInventoryScreen(engine::GameObject& page, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
