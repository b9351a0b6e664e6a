#pragma once
// The game-mode picker of "Main": "Canvas/Menu/ChangeMode" opens "Canvas/GameModePopup" with the category
// buttons ("Categories/<name>"), a category's mode buttons ("Modes/<mode name>", each with "Select", "Info",
// "UnlockAt" and the unlock reward's "Claim/Claim") and "Back"; "Info" opens "Canvas/GameModeInfo" with the
// mode's maps. The choice goes to the match start and the play button through the shared data.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk {
class ChangeModeService;
}

namespace content {

// The picker builds its categories as outside a team when it starts; the team observers hand it the team.
zk::ChangeModeService& BuildGameModeScreen(engine::GameObject& canvas, engine::GameObject& services,
                                           zk::DependencyInjector& injector);

}  // namespace content
