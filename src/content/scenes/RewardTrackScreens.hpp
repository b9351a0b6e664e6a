#pragma once
// The level-reward and trophy-road pop-ups of "Main", opened by the menu's "Canvas/Menu/LevelRewards" and
// "Canvas/Menu/TrophyRoad" buttons: "Canvas/LevelRewardsPopup/Track/Level N" (one widget per level, "Claim"),
// "Canvas/TrophyRoadPopup/Road/Content/<step id>" (one widget per step, "Claim"). Both tracks load when the
// lobby opens (and after each profile load and claim), so the menu's counters follow them.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

inline constexpr int kLevelRewardWidgets = 10;

void BuildRewardTrackScreens(engine::GameObject& canvas, engine::GameObject& services,
                             zk::DependencyInjector& injector);

}  // namespace content
