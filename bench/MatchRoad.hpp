#pragma once
// What the benches that play a match from the lobby share: the active scene's name, the first frame of play,
// and the lobby's choice of a mode.
#include <cstdint>
#include <string>

#include "RoadSupport.hpp"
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
#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"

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

// From the intro to the lobby as a guest (a player past its first match, so that it takes the mode's shared
// room), the mode chosen and the play button clicked, one `step()` a frame; `frame` counts on. The failure, or
// "" once the click was taken.
template <typename Step>
std::string ClickPlay(engine::Engine& engine, localbackend::LocalServices& services, std::int32_t modeId, int maxFrames,
                      int& frame, Step step) {
    GuestClicks clicks;
    for (; frame < maxFrames && !ActiveScene(engine, "Main"); ++frame) {
        step();
        clicks();
    }
    for (int settle = 0; settle < 60 && frame < maxFrames; ++settle, ++frame) step();
    for (const auto& profile : services.State()->Profiles())
        services.State()->EditProfile(profile.profile.id,
                                      [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
    if (!ActiveScene(engine, "Main")) return "the lobby \"Main\" never showed";
    if (!ChooseMode(engine, modeId)) return "the lobby offers no mode " + std::to_string(modeId);
    if (!engine::InputDriver::Click("Canvas/Play").Ok()) return "the play button did not take the click";
    return {};
}

}  // namespace roadbench
