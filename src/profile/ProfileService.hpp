#pragma once
// The lobby's own profile: ProfileService loads the own league row, the current leagues, the profile and avatar
// page 0 (one request after the other), stores the profile under "profile" (and its user id as the preference
// "user_id"), fills every profile widget and announces the loaded profile. A run whose loads fail stores and
// fills nothing (one error line); a run that finds the service destroyed stops silently. Runs may overlap: the
// last to finish wins.
//
// PlayerProfileService fills another player's card for ProfileUserId when it is created.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace Zentrik {
class LevelRewardService;
}

class PlayerInfoController;
class PlayerExperienceController;
class PlayerLevelController;
class PlayerNicknameController;
class PlayerTagController;
class PlayerAvatarController;
class PlayerExperienceTextController;
class PlayerStatsController;
class PlayerAvatarListController;
class PlayerBadgeController;
class PlayerLevelSliderController;
class NotificationButtonController;
class PlayerProfileController;

class ProfileService : public Service {
public:
    // After every completed profile initialisation, once all its widgets are filled.
    static inline engine::Event<const ProfilePtr&> OnProfileLoaded;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PlayerInfoController> m_PlayerInfoController;
    engine::Ref<PlayerExperienceController> m_PlayerExperienceController;
    engine::Ref<PlayerLevelController> m_PlayerLevelController;
    std::vector<engine::Ref<PlayerLevelController>> m_PlayerLevelControllers;
    std::vector<engine::Ref<PlayerNicknameController>> m_PlayerNicknameControllers;
    std::vector<engine::Ref<Controller>> m_GenericControllers;
    engine::Ref<PlayerTagController> m_PlayerTagController;
    engine::Ref<PlayerAvatarController> m_PlayerAvatarController;
    engine::Ref<PlayerExperienceTextController> m_ExperienceTextController;
    engine::Ref<PlayerStatsController> m_PlayerStatsController;
    engine::Ref<PlayerAvatarListController> m_PlayerAvatarListController;
    engine::Ref<PlayerBadgeController> m_PlayerBadgeController;
    engine::Ref<PlayerLevelSliderController> m_PlayerLevelSliderController;
    engine::Ref<NotificationButtonController> m_RankedNotificationButtonController;
    engine::Ref<Zentrik::LevelRewardService> m_LevelRewardService;  // reloaded after each run, optional

    // One run (above); returns at once.
    void Initialize() override;
    // The run itself, for callers that wait for it.
    engine::Task<void> Run();
    // A missing widget is reported ("profile_service_controller_null") and passed over.
    void InitializeController(const engine::Ref<Controller>& controller, const ProfilePtr& profile);
    void InitializeAvatar(const ProfilePtr& profile);
    // Completed runs, for tests and loaders.
    [[nodiscard]] int CompletedRuns() const { return m_CompletedRuns; }

protected:
    // When created: the first run.
    void Awake() override;

private:
    static engine::Task<void> Load(engine::Ref<ProfileService> self);
    int m_CompletedRuns = 0;
};

// Stores a profile as the lobby's own: under "profile", then its user id as the preference "user_id".
void StoreOwnProfile(const ProfilePtr& profile);

class PlayerProfileService : public Service {
public:
    // The player whose card is shown; a leaderboard row's view action sets it. Empty: no card.
    static inline std::string ProfileUserId;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PlayerProfileController> m_PlayerProfileController;

    // Loads and shows the card of ProfileUserId (nothing when it is empty).
    engine::Task<void> Load();

protected:
    // When created: the card's load.
    void Awake() override;
};

}  // namespace zk
