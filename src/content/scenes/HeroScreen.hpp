#pragma once
// The hero tab of "Main": the loadout's four slots, the grid of owned heroes for the slot being filled with its
// rarity filter, the stats panel, the skin chooser, the display figure, and the save and charge controls.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// Built into `page` (shown and hidden by its tab); the screen opens from the stored "heroes" and "army". The use
// cases it needs are added to the scene's injector, over the scene's REST client on `services`.
void BuildHeroScreen(engine::GameObject& page, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
