#pragma once
// The battle-pass screen of "Main": a pop-up ("Canvas/BattlePassPopup") opened from the battle-pass row
// ("Canvas/ProfileRow/BattlePass/Open") with the season buttons, the track purchasers, claim-all, the scroll to
// the current level and the grid of 150 step columns.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// The use cases the screen needs join the scene's injector, over the scene's REST client on `services`. The
// season loads when the pop-up first opens.
void BuildBattlePassScreen(engine::GameObject& canvas, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
