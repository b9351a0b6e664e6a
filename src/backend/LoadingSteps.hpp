#pragma once
// The Loading scene's steps that fetch the player's state: the profile, the default game mode, the heroes,
// and the selected army with its lobby display model. Each reports to the loading bar and stores what it
// fetched where the lobby reads it.
#include <string>

#include "backend/LoadingScreen.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/GameModeData.hpp"

namespace zk {

// The text of the bar while a step loads.
inline constexpr const char* kLoadingText = "Loading...";

// The own profile: SharedData<Profile> "profile", SharedData<string> "user_id" and the stored "user_id".
class ProfileLoaderService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<LoadingBarController> m_LoadingBarController;

    engine::Task<void> Execute(float progress);
};

// The designers' game mode and category, stored only when no category is stored yet.
class GameModeLoaderService : public Service {
public:
    CategoryModeDataPtr m_CategoryModeDataStored;
    GameModeDataPtr m_GameModeDataStored;

    engine::Task<void> Execute();
};

// The owned heroes: SharedData<HeroesCollection> "heroes". HeroesIsEmpty when there are none.
class HeroesLoaderService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<LoadingBarController> m_LoadingBarController;

    engine::Task<void> Execute(float progress);
};

// The selected army: SharedData<HeroesArmy> "army", GameDataManager's currentArmy and heroSelected, and the
// character's lobby model "DumbCharacter/<series>/<series>_<asset>" loaded into the asset cache.
// HeroesNotSelected when no army is selected.
class ArmyLoaderService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<LoadingBarController> m_LoadingBarController;

    engine::Task<void> Execute(float progress);

    // The lobby model's key of a character hero.
    static std::string LobbyModelKey(const std::string& series, const std::string& asset);
};

}  // namespace zk
