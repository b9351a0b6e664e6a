/*
 * Keeps the play button in step with the chosen mode and turns a press into a scene change. Awake
 * and the mode-choice event both end in OnModeSelected, which packs the two shared-data entries
 * into a PlayButton and hands it to Initialize. A press runs StartGame, which locks the button and
 * leaves the waiting to the StartRoad coroutine. The loader scene is loaded only if the starter
 * answers true and the controller still exists.
 */
#include "lobby/play/PlayButtonController.hpp"

#include <exception>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeService.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

// Reads the stored choice once, because the event is heard only from OnEnable on and an earlier
// choice would be missed.
void PlayButtonController::Awake() { OnModeSelected(); }

void PlayButtonController::OnEnable() {
    ChangeModeService::OnModeSelected.Add(this, &PlayButtonController::OnModeSelected);
}

void PlayButtonController::OnDisable() {
    ChangeModeService::OnModeSelected.Remove(this, &PlayButtonController::OnModeSelected);
}

void PlayButtonController::OnModeSelected() {
    Initialize(std::make_shared<PlayButton>(
        SharedData<CategoryModeData>::Instance().GetStored(SharedDataKeys::CategoryModeData),
        SharedData<GameModeData>::Instance().GetStored(SharedDataKeys::GameModeData)));
}

void PlayButtonController::Initialize(const ParamsPtr& params) {
    const auto button = std::dynamic_pointer_cast<PlayButton>(params);
    if (!button || !button->GameModeData()) {
        // Before any mode was chosen there is nothing to show (and nothing to play).
        if (!button) engine::Log::Error("[lobby] the play button takes a PlayButton");
        return;
    }
    const GameModeData& mode = *button->GameModeData();
    if (m_Button) m_Button->SetInteractable(true);
    if (m_GameMode) m_GameMode->SetText(mode.m_ShortGameModeName);
    // Index 0 stands when nothing matches, and the first of several matches wins: with ids 3, 7,
    // 7, mode 7 gives 1 and mode 5 gives 0.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < m_PlayButtonIcons.size(); ++i)
        if (m_PlayButtonIcons[i].GameModeId() == mode.m_ModeId) {
            shown = i;
            break;
        }
    for (const PlayButtonIconStruct& entry : m_PlayButtonIcons)
        if (entry.Icon()) entry.Icon()->SetActive(false);
    // The size check covers an empty icon list, where index 0 does not exist.
    if (shown < m_PlayButtonIcons.size() && m_PlayButtonIcons[shown].Icon())
        m_PlayButtonIcons[shown].Icon()->SetActive(true);
}

void PlayButtonController::StartGame() {
    if (m_Button) m_Button->SetInteractable(false);
    // Both values are static and keep what an earlier private room wrote, so they are reset before
    // the starter runs.
    RoomController::IsPrivate = false;
    RoomController::CreatedPrivateRoomTag.clear();
    engine::Ref<GameStarterService> starter =
        m_GameStarterService ? m_GameStarterService : GameStarterService::instance;
    if (!starter) {
        engine::Log::Error("[lobby] no game starter: the match cannot start");
        return;
    }
    StartRoad(engine::Ref<PlayButtonController>(this), starter);
}

engine::FireAndForget PlayButtonController::StartRoad(engine::Ref<PlayButtonController> self,
                                                      engine::Ref<GameStarterService> starter) {
    bool go = false;
    std::string failure;
    try {
        engine::Task<bool> pending = starter->Execute(true);
        go = co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The button stays off: the next mode choice or the next "Main" turns it on again.
    if (!failure.empty()) {
        engine::Log::Error("[lobby] the match could not start: " + failure);
        co_return;
    }
    // Tested after the await, since the controller can be destroyed while the starter is working.
    if (!self || !go) co_return;
    engine::Scenes().LoadScene(kLoaderScene);
}

}  // namespace zk
