/*
 * Applies the team rules to the lobby's mode and play buttons. A team arrives either through
 * SetTeam or through Check, which starts a coroutine that asks the CurrentTeamFinder and passes
 * the answer to the same SetTeam. CheckGameModeOnTeam stores a team mode in the shared data and
 * refills the play button, then has ChangeModeStatusOnTeam look at the buttons again, so the lock
 * has to come after the refill.
 */
#include "social/teams/TeamModeRules.hpp"

#include <memory>

#include "backend/PreferenceKeys.hpp"
#include "engine/Log.hpp"
#include "framework/Core.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/flow/RoomController.hpp"
#include "social/SocialSupport.hpp"
#include "social/TeamServices.hpp"

namespace zk {

std::string LocalTeamUserId() {
    const std::string& rooms = RoomController::Client().UserId();
    return rooms.empty() ? Core::GetStoredValue<std::string>(PreferenceKeys::UserId) : rooms;
}

namespace {

void SetUsable(const engine::Ref<engine::Button>& button, bool usable) {
    if (engine::Button* target = button.Get()) target->SetInteractable(usable);
}

// Led by another player: a team with an id whose creator is not the local player.
bool LedByAnother(const TeamPtr& team) { return !IsNoTeam(team) && !team->ImMaster(LocalTeamUserId()); }

}  // namespace

void ChangeModeStatusOnTeam::SetTeam(TeamPtr m_CurrentTeam) {
    // No team counts as not led by another, so leaving a team makes the three buttons usable
    // again.
    const bool usable = !LedByAnother(m_CurrentTeam);
    SetUsable(m_ChangeModeButton, usable);
    SetUsable(m_PlayButton, usable);
    SetUsable(m_PrivateButton, usable);
}

void ChangeModeStatusOnTeam::Check() { Run(engine::Ref<ChangeModeStatusOnTeam>(this)); }

engine::FireAndForget ChangeModeStatusOnTeam::Run(engine::Ref<ChangeModeStatusOnTeam> self) {
    auto* finder = social::UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "[team]", "the mode buttons");
    if (!finder) co_return;
    engine::Task<TeamPtr> pending = finder->Execute();
    TeamPtr team = co_await pending;
    // The component may be gone by the time the answer arrives, so the reference is tested again
    // after the wait.
    if (self) self->SetTeam(std::move(team));
}

void CheckGameModeOnTeam::SetTeam(TeamPtr m_CurrentTeam) {
    // Without a team the stored mode and the play button stay as they are.
    if (IsNoTeam(m_CurrentTeam)) return;
    if (const GameModesDataContainer* catalogue = m_GameModesDataContainer.Get()) {
        for (const CategoryModeDataPtr& category : catalogue->m_CategoryModeData) {
            if (!category) continue;
            for (const GameModeDataPtr& mode : category->m_GameModeDatas) {
                if (!mode || !mode->m_CanPlayWithTeams || !mode->m_Enabled || !mode->m_Showed) continue;
                SharedData<CategoryModeData>::Instance().Store(SharedDataKeys::CategoryModeData, category);
                SharedData<GameModeData>::Instance().Store(SharedDataKeys::GameModeData, mode);
                if (PlayButtonController* play = m_PlayButtonController.Get())
                    play->Initialize(std::make_shared<PlayButton>(category, mode));
                // Leaves the inner loop only. With category A holding modes off, a1, a2 and
                // category B holding b1, a1 is stored first and b1 then replaces it.
                break;
            }
        }
    } else {
        // A missing catalogue leaves the mode alone, but the check of a member's buttons below
        // still runs.
        engine::Log::Error("[team] the team mode check has no game-mode catalogue");
    }
    // The play button's refill made it usable again: a member's buttons are checked afresh.
    if (!m_CurrentTeam->ImMaster(LocalTeamUserId()))
        if (ChangeModeStatusOnTeam* buttons = m_ChangeModeStatusOnTeam.Get()) buttons->Check();
}

void CheckGameModeOnTeam::Check() { Run(engine::Ref<CheckGameModeOnTeam>(this)); }

engine::FireAndForget CheckGameModeOnTeam::Run(engine::Ref<CheckGameModeOnTeam> self) {
    auto* finder = social::UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "[team]", "the team mode check");
    if (!finder) co_return;
    engine::Task<TeamPtr> pending = finder->Execute();
    TeamPtr team = co_await pending;
    if (self) self->SetTeam(std::move(team));
}

}  // namespace zk
