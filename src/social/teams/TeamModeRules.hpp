#pragma once
// Inside a team only its leader picks what the team plays. ChangeModeStatusOnTeam makes the mode picker, play
// and private-room buttons unusable for a member led by another player; CheckGameModeOnTeam puts a mode that
// can be played with teams on the play button. Both take the team from the observer when the lobby opens and
// ask again on the membership pushes; a failed read is no team.
#include <string>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "lobby/play/PlayButtonController.hpp"
#include "social/Team.hpp"
#include "social/teams/TeamPanel.hpp"

namespace zk {

// The local player's user id as the room service knows it (the stored one before it has connected).
std::string LocalTeamUserId();

class ChangeModeStatusOnTeam : public TeamCallbacks, public TeamReceiver {
public:
    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::Button> m_ChangeModeButton;
    engine::Ref<engine::Button> m_PlayButton;
    engine::Ref<engine::Button> m_PrivateButton;

    // Usable in no team and for the leader; unusable for a member led by someone else.
    void SetTeam(TeamPtr m_CurrentTeam) override;
    // The same for the team the backend answers now.
    void Check();
    void OnEnterTeam(const std::string&, const std::string&) override { Check(); }
    void OnExitTeam(const std::string&) override { Check(); }
    void OnPlayerExitTeam(const std::string&) override { Check(); }

private:
    static engine::FireAndForget Run(engine::Ref<ChangeModeStatusOnTeam> self);
};

class CheckGameModeOnTeam : public TeamCallbacks, public TeamReceiver {
public:
    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PlayButtonController> m_PlayButtonController;
    engine::Ref<GameModesDataContainer> m_GameModesDataContainer;
    engine::Ref<ChangeModeStatusOnTeam> m_ChangeModeStatusOnTeam;

    // In a team: the first team mode (enabled and shown) of each category is stored and put on the play button,
    // so the last category holding one decides; a member then checks its buttons afresh. In none: nothing.
    void SetTeam(TeamPtr m_CurrentTeam) override;
    void Check();
    void OnEnterTeam(const std::string&, const std::string&) override { Check(); }
    // The leader hears no "/enter-team" for the team its first invitation made: a player entering is when its
    // play button takes the team's mode, the one its members took (else the leader would queue the team for
    // its own mode, maybe one for single players, and the members would build their match for another).
    void OnPlayerEnterTeam(const std::string&) override { Check(); }
    void OnExitTeam(const std::string&) override { Check(); }
    void OnPlayerExitTeam(const std::string&) override { Check(); }

private:
    static engine::FireAndForget Run(engine::Ref<CheckGameModeOnTeam> self);
};

}  // namespace zk
