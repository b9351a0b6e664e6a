/*
 * Reloads the player's own profile after game events and pushes it to the lobby. Static events
 * start a refresh without waiting for it; the refresh awaits LoadProfile, stores the result and
 * refills the widgets. LoadProfile turns a missing finder or a caught std::exception into a null
 * profile, so the refreshers need just a null check. Each service registers in Awake and must
 * unregister in OnDestroy with the same tokens.
 */
#include "profile/screen/ProfileRefreshers.hpp"

#include <exception>
#include <memory>

#include "engine/Log.hpp"
#include "heroes/OpenBoxService.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/ChangeNicknameService.hpp"
#include "profile/ClaimQuestService.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/CollectorController.hpp"
#include "shop/TrophyRoadService.hpp"

namespace zk {

namespace {

// The profile as the backend holds it now, or none (one error line).
engine::Task<ProfilePtr> LoadProfile(engine::Ref<DependencyInjector> injector, const char* who) {
    ProfileFinder* finder = injector ? injector->Get<ProfileFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error(std::string("[profile] no ProfileFinder in the injector of ") + who);
        co_return nullptr;
    }
    try {
        engine::Task<ProfilePtr> answer = finder->Execute();
        ProfilePtr profile = co_await answer;
        co_return profile;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[profile] ") + who + " did not reload the profile: " + failure.what());
    }
    co_return nullptr;
}

}  // namespace

void ProfileRefresherService::Awake() {
    using Zentrik::CollectorController;
    using Zentrik::TrophyRoadService;
    m_Box = OpenBoxService::OnBoxOpened.Add([this] { RefreshProfile(); });
    m_Prize = CollectorController::OnPrizeCollected.Add([this](std::int32_t) { RefreshProfile(); });
    m_Nickname = ChangeNicknameService::OnNicknameChanged.Add([this] { RefreshProfile(); });
    m_TrophyRoad = TrophyRoadService::OnTrophyRoadRewardClaimed.Add([this] { RefreshProfile(); });
    m_Quest = ClaimQuestService::OnQuestClaimed.Add([this] { RefreshProfile(); });
}

void ProfileRefresherService::OnDestroy() {
    // The handlers hold a bare this, so one left on a static event would be called on a destroyed
    // service.
    OpenBoxService::OnBoxOpened.Remove(m_Box);
    Zentrik::CollectorController::OnPrizeCollected.Remove(m_Prize);
    ChangeNicknameService::OnNicknameChanged.Remove(m_Nickname);
    Zentrik::TrophyRoadService::OnTrophyRoadRewardClaimed.Remove(m_TrophyRoad);
    ClaimQuestService::OnQuestClaimed.Remove(m_Quest);
}

void ProfileRefresherService::RefreshProfile() { engine::Forget(Refresh()); }

engine::Task<void> ProfileRefresherService::Refresh() {
    // Taken before the wait, so that afterwards it tells whether the service still exists.
    engine::Ref<ProfileRefresherService> self(this);
    engine::Task<ProfilePtr> load = LoadProfile(m_DependencyInjector, "the profile refresher");
    ProfilePtr profile = co_await load;
    // Unlike in the wallet refresher, a service destroyed during the wait stores nothing.
    if (!self || !profile) co_return;
    // Stored before the refill, so that code reading the stored profile during it already finds
    // the new one.
    StoreOwnProfile(profile);
    if (self->m_ProfileService) self->m_ProfileService->Initialize();
    for (const auto& widget : self->m_Controllers) {
        Controller* controller = widget.Get();
        if (!controller) continue;
        // The list mixes widgets, so the type is tested at run time; classes derived from
        // WalletController take this branch too.
        if (dynamic_cast<WalletController*>(controller))
            controller->Initialize(profile->Wallet());
        else
            controller->Initialize(profile);
    }
}

void WalletRefresherService::Awake() {
    // When both services are in the lobby, one box opening starts two independent loads, one here
    // and one in ProfileRefresherService.
    m_Box = OpenBoxService::OnBoxOpened.Add([this] { RefreshWallet(); });
}

void WalletRefresherService::OnDestroy() { OpenBoxService::OnBoxOpened.Remove(m_Box); }

void WalletRefresherService::RefreshWallet() { engine::Forget(Refresh()); }

engine::Task<void> WalletRefresherService::Refresh() {
    engine::Ref<WalletRefresherService> self(this);
    engine::Task<ProfilePtr> load = LoadProfile(m_DependencyInjector, "the wallet refresher");
    ProfilePtr profile = co_await load;
    // Stored even when the lobby was left meanwhile: it is the backend's newest.
    if (!profile) co_return;
    StoreOwnProfile(profile);
    if (self && self->m_WalletController) self->m_WalletController->Initialize(profile->Wallet());
}

}  // namespace zk
