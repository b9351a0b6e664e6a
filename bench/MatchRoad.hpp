#pragma once
// What the benches that play a match from the lobby share: the active scene's name, the first frame of play,
// and the lobby's choice of a mode.
#include <cstdint>

#include "content/GameModes.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"

namespace roadbench {

inline bool ActiveScene(engine::Engine& engine, const char* name) {
    engine::Scene* active = engine.Scenes().GetActiveScene();
    return active && active->Name() == name;
}

// The "Fight!" of the start countdown is on screen: the first frame of play.
inline bool Fighting() {
    engine::GameObject* start = engine::InputDriver::FindObject("Hud/Countdown/Start");
    auto* text = start ? start->GetComponent<engine::Text>() : nullptr;
    return text && text->IsActiveAndEnabled();
}

// Chooses the mode in the lobby as its picker would: stored, then announced to the play button. The lobby's
// catalogue of modes is built here when "Main" carries none.
inline bool ChooseMode(engine::Engine& engine, std::int32_t modeId) {
    auto containers = engine.Scenes().FindObjectsOfType<zk::GameModesDataContainer>(true);
    if (containers.empty())
        containers.push_back(&content::AddGameModes(engine.Scenes().GetActiveScene()->CreateGameObject("Modes")));
    for (zk::GameModesDataContainer* container : containers)
        for (const zk::CategoryModeDataPtr& category : container->m_CategoryModeData)
            for (const zk::GameModeDataPtr& mode : category->m_GameModeDatas)
                if (mode && mode->m_ModeId == modeId) {
                    zk::SharedData<zk::CategoryModeData>::Instance().Store(zk::SharedDataKeys::CategoryModeData,
                                                                           category);
                    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
                    zk::ChangeModeService::OnModeSelected.Invoke();
                    return true;
                }
    return false;
}

}  // namespace roadbench
