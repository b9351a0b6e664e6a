#pragma once
// The quest dialog of "Main": the normal and crypto tabs, the categories with their remaining time and the quest
// rows with progress, icon, first reward and their claim.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// Built into `dialog` (the pop-up's container); the quests are read when the dialog first shows. The quest use
// cases are added to the scene's injector, over the scene's REST client on `services`.
void BuildQuestScreen(engine::GameObject& dialog, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
