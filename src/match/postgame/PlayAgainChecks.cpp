/*
 * Two independent checks that set the state of the post-game play button, one from the player's
 * profile and one from the current team. In both, Awake and Check start the same coroutine, which
 * gets its finder from the injector, awaits the answer and then touches the button. The scene may
 * be left during that wait, so self is tested again before its fields are used.
 */
#include "match/postgame/PlayAgainChecks.hpp"

#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/flow/RoomController.hpp"
#include "profile/ProfileUseCases.hpp"
#include "social/TeamServices.hpp"

namespace zk {

void PlayAgainCheckIsNew::Awake() { Check(); }

void PlayAgainCheckIsNew::Check() { Run(engine::Ref<PlayAgainCheckIsNew>(this)); }

engine::FireAndForget PlayAgainCheckIsNew::Run(engine::Ref<PlayAgainCheckIsNew> self) {
    std::string failure;
    try {
        ProfileFinder* finder = self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProfileFinder>() : nullptr;
        if (!finder) {
            if (self->m_PlayButton) self->m_PlayButton->GetGameObject().SetActive(false);
            co_return;
        }
        engine::Task<ProfilePtr> find = finder->Execute();
        ProfilePtr profile = co_await find;
        if (!self) co_return;
        // A null profile counts as a new player. This check only hides the button; it does not
        // show it again.
        if ((!profile || profile->IsNew()) && self->m_PlayButton) self->m_PlayButton->GetGameObject().SetActive(false);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Reached with text only after a caught exception, which is then both logged and sent to the
    // server with the stored user id.
    if (failure.empty()) co_return;
    engine::Log::Error("[postgame] the play-again check of a new player failed: " + failure);
    ServerEventDispatcher::Send("play_again_check_is_new", "Error is " + failure + ", stack: ",
                                SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId));
}

void PlayAgainCheckOnTeam::Awake() { Check(); }

void PlayAgainCheckOnTeam::Check() { Run(engine::Ref<PlayAgainCheckOnTeam>(this)); }

engine::FireAndForget PlayAgainCheckOnTeam::Run(engine::Ref<PlayAgainCheckOnTeam> self) {
    CurrentTeamFinder* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<CurrentTeamFinder>() : nullptr;
    if (!finder) co_return;
    engine::Task<TeamPtr> find = finder->Execute();
    TeamPtr team = co_await find;  // a failure leaves the button as the scene set it
    if (!self || !self->m_PlayButton) co_return;
    // A missing team and a NonTeam one both leave the player free to start. In a real team the
    // button works for its master and is disabled for the rest.
    const bool leader = !team || team->NonTeam() || team->ImMaster(RoomController::Client().UserId());
    self->m_PlayButton->SetInteractable(leader);
}

}  // namespace zk
