/*
 * Loads the player's own profile into the lobby's widgets, and fills a separate card for a player
 * given by id. Both Awake methods start a load that nobody waits for, so a failed load ends in the
 * log and not at a caller. ProfileService asks its finders one after another, stores the profile
 * in shared data, fills the widgets without suspending again, and raises OnProfileLoaded last.
 * Objects can be destroyed while an await is pending, so both loads keep handles and test them
 * again once they resume.
 */
#include "profile/ProfileService.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "backend/PreferenceKeys.hpp"
#include "engine/Log.hpp"
#include "framework/Core.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/NotificationButtons.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "lobby/shell/RankedWidgets.hpp"
#include "profile/ProfileUseCases.hpp"
#include "profile/Ranked.hpp"
#include "profile/RankedRepository.hpp"
#include "shop/LevelRewardService.hpp"

namespace zk {

void StoreOwnProfile(const ProfilePtr& profile) {
    // A null profile leaves the stored profile and user id as they were.
    if (!profile) return;
    SharedData<Profile>::Instance().Store(SharedDataKeys::Profile, profile);
    Core::StoreValue(PreferenceKeys::UserId, profile->UserId());
}

void ProfileService::Awake() { Initialize(); }

void ProfileService::Initialize() { engine::Forget(Run()); }

engine::Task<void> ProfileService::Run() { return Load(engine::Ref<ProfileService>(this)); }

// Reports a missing widget to the server, where Fill below skips it silently. The profile must not
// be null, because the report reads its user id; Load checks that before it calls this.
void ProfileService::InitializeController(const engine::Ref<Controller>& controller, const ProfilePtr& profile) {
    if (Controller* widget = controller.Get()) {
        widget->Initialize(profile);
        return;
    }
    ServerEventDispatcher::Send("profile_service_controller_null", "Some controller is null", profile->UserId());
}

void ProfileService::InitializeAvatar(const ProfilePtr& profile) {
    if (m_PlayerAvatarController && profile && profile->Avatar())
        m_PlayerAvatarController->Initialize(profile->Avatar());
}

namespace {

template <typename T>
void Fill(const engine::Ref<T>& widget, const ParamsPtr& params) {
    if (T* w = widget.Get()) w->Initialize(params);
}

}  // namespace

// Takes the service as a handle and reaches its members only through it, since the service may be
// gone after any await. The checks on self come before the first member access and again after the
// last await.
engine::Task<void> ProfileService::Load(engine::Ref<ProfileService> self) {
    DependencyInjector* injector = self ? self->m_DependencyInjector.Get() : nullptr;
    if (!injector) {
        engine::Log::Error("[profile] the profile service has no injector; the profile is not loaded");
        co_return;
    }
    auto& profileFinder = injector->Require<ProfileFinder>();
    auto& meFinder = injector->Require<MeParticipatorFinder>();
    auto& leaguesFinder = injector->Require<CurrentRankedsFinder>();
    auto& avatarsFinder = injector->Require<AvatarsFinder>();
    // Handles to the finders that run after an await; each is tested just before its use. meFinder
    // needs none, because it is called before the first suspension.
    engine::Ref<ProfileFinder> profileRef(&profileFinder);
    engine::Ref<AvatarsFinder> avatarsRef(&avatarsFinder);
    engine::Ref<CurrentRankedsFinder> leaguesRef(&leaguesFinder);

    RankedParticipatorPtr me;
    std::vector<RankedPtr> leagues;
    ProfilePtr profile;
    std::shared_ptr<ProfileAvatarCollection> avatars;
    try {
        engine::Task<RankedParticipatorPtr> meTask = meFinder.Execute();
        me = co_await meTask;
        if (!leaguesRef) co_return;
        engine::Task<std::vector<RankedPtr>> leaguesTask = leaguesRef->Execute();
        leagues = co_await leaguesTask;
        if (!profileRef) co_return;
        engine::Task<ProfilePtr> profileTask = profileRef->Execute();
        profile = co_await profileTask;
        if (!avatarsRef) co_return;
        engine::Task<std::shared_ptr<ProfileAvatarCollection>> avatarsTask = avatarsRef->Execute(0);
        avatars = co_await avatarsTask;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[profile] the lobby's profile did not load: ") + failure.what());
        co_return;
    }
    // Nothing below awaits, so this one check covers the rest of the widget filling.
    if (!self) co_return;
    if (!profile) {
        engine::Log::Error("[profile] the lobby's profile load gave no profile");
        co_return;
    }
    const RankedCollection collection(leagues);
    // Stored before the widgets are filled and the event is raised, so whatever reads the shared
    // profile from there on finds this one.
    StoreOwnProfile(profile);

    ProfileService& s = *self;
    Fill(s.m_PlayerExperienceController, profile);
    Fill(s.m_PlayerLevelController, profile);
    for (const auto& level : s.m_PlayerLevelControllers)
        s.InitializeController(engine::Ref<Controller>(level.Get()), profile);
    for (const auto& nickname : s.m_PlayerNicknameControllers)
        s.InitializeController(engine::Ref<Controller>(nickname.Get()), profile);
    Fill(s.m_PlayerTagController, profile);
    s.InitializeAvatar(profile);
    Fill(s.m_ExperienceTextController, profile);
    Fill(s.m_PlayerStatsController, profile);
    Fill(s.m_PlayerInfoController, profile);
    if (avatars) Fill(s.m_PlayerAvatarListController, avatars);

    // The ranked alert: a player in no league is told of the first league his level lets him enter.
    if (NotificationButtonController* alert = s.m_RankedNotificationButtonController.Get()) {
        // Starts from false so that an alert left on by an earlier run is cleared; a player whose
        // ranked id is set keeps it off. A participator with an empty ranked id counts as being in
        // no league.
        alert->Initialize(std::make_shared<NativeTypeControllerParams<bool>>(false));
        if (!me || me->RankedId().empty()) {
            for (const RankedPtr& league : leagues) {
                if (league && league->CanEnterOfLevel(*profile)) {
                    alert->Initialize(std::make_shared<NativeTypeControllerParams<bool>>(true));
                    break;
                }
            }
        }
    }
    if (me) {
        // An id that matches no loaded league leaves the badge untouched.
        if (RankedPtr own = collection.RankedOfId(me->RankedId()))
            Fill(s.m_PlayerBadgeController,
                 std::make_shared<NativeTypeControllerParams<RankedCategory>>(own->Category()));
    }
    if (PlayerLevelSliderController* slider = s.m_PlayerLevelSliderController.Get()) {
        // The slider gets one list with the leagues first and the participator last. Three leagues
        // give four entries, and entry 3 is null when the player has no participator, so the last
        // entry must not be read as a league.
        std::vector<ParamsPtr> params(leagues.begin(), leagues.end());
        params.push_back(me);
        slider->Initialize(params);
    }
    for (const auto& widget : s.m_GenericControllers) s.InitializeController(widget, profile);
    if (Zentrik::LevelRewardService* rewards = s.m_LevelRewardService.Get()) rewards->Execute();  // not awaited
    // Counts only runs that got this far; the early returns above leave it unchanged.
    ++s.m_CompletedRuns;
    OnProfileLoaded.Invoke(profile);
}

// ---- PlayerProfileService.

void PlayerProfileService::Awake() { engine::Forget(Load()); }

engine::Task<void> PlayerProfileService::Load() {
    engine::Ref<PlayerProfileService> self(this);
    // Copied because the id is needed after the await, for the error text, when the component may
    // already be destroyed. An empty id ends the load without a log entry.
    const std::string userId = ProfileUserId;
    if (userId.empty()) co_return;
    DependencyInjector* injector = m_DependencyInjector.Get();
    PlayerProfileFinder* finder = injector ? injector->Get<PlayerProfileFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[profile] no PlayerProfileFinder in the card's injector; the card is not filled");
        co_return;
    }
    std::shared_ptr<PlayerProfile> card;
    try {
        engine::Task<std::shared_ptr<PlayerProfile>> answer = finder->Execute(userId);
        card = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error("[profile] the card of " + userId + " did not load: " + failure.what());
        co_return;
    }
    // From the await on, members are reached through self and not through this.
    if (!self || !card) co_return;
    if (PlayerProfileController* widget = self->m_PlayerProfileController.Get()) widget->Initialize(card);
}

}  // namespace zk
