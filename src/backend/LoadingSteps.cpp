/*
 * Turns what the finders answer into shared state of the game. The three fetching steps take the
 * same path: resolve a finder from the injector, await its answer, store that under its
 * SharedDataKeys entry and then report progress. A step that throws before its report leaves the
 * loading bar where it was. The game mode step waits for nothing and fills its two slots from
 * values set on the component.
 */
#include "backend/LoadingSteps.hpp"

#include <memory>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/Army.hpp"
#include "heroes/HeroesArmy.hpp"
#include "heroes/HeroesCollection.hpp"
#include "heroes/HeroesRepository.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileUseCases.hpp"

namespace zk {

namespace {

// The bar is display and not a condition of loading, so an empty reference skips the report and
// the step goes on.
void Report(const engine::Ref<LoadingBarController>& bar, float progress) {
    if (LoadingBarController* loading = bar.Get()) loading->OnProgress(kLoadingText, progress);
}

}  // namespace

engine::Task<void> ProfileLoaderService::Execute(float progress) {
    ProfileFinder& finder =
        RequireReference(m_DependencyInjector, "ProfileLoaderService.m_DependencyInjector").Require<ProfileFinder>();
    // Copied into the coroutine before it suspends, so that the code after the await works from
    // locals and does not read members of this service.
    engine::Ref<LoadingBarController> bar = m_LoadingBarController;
    engine::Task<ProfilePtr> found = finder.Execute();
    ProfilePtr profile = co_await found;
    // Checked before the first store: the lines below read the user id through this pointer, and a
    // missing profile must not replace a stored one.
    if (!profile) throw MalformedAnswer("[loading] the profile answer carried no profile");
    SharedData<Profile>::Instance().Store(SharedDataKeys::Profile, profile);
    SharedData<std::string>::Instance().Store(SharedDataKeys::UserId, profile->UserId());
    // The preference is a second copy of the id, which the room sign-in reads when it reports a
    // retry.
    Core::StoreValue(PreferenceKeys::UserId, profile->UserId());
    Report(bar, progress);
}

engine::Task<void> GameModeLoaderService::Execute() {
    // The category slot decides for both values. If it is already filled, neither is touched, so a
    // mode picked earlier is kept.
    if (!SharedData<CategoryModeData>::Instance().GetStored(SharedDataKeys::CategoryModeData)) {
        SharedData<CategoryModeData>::Instance().Store(SharedDataKeys::CategoryModeData, m_CategoryModeDataStored);
        SharedData<GameModeData>::Instance().Store(SharedDataKeys::GameModeData, m_GameModeDataStored);
    }
    return engine::Task<void>::CompletedTask();
}

engine::Task<void> HeroesLoaderService::Execute(float progress) {
    Zentrik::HeroesFinder& finder = RequireReference(m_DependencyInjector, "HeroesLoaderService.m_DependencyInjector")
                                        .Require<Zentrik::HeroesFinder>();
    engine::Ref<LoadingBarController> bar = m_LoadingBarController;
    engine::Task<std::shared_ptr<Zentrik::HeroesCollection>> found = finder.Execute();
    std::shared_ptr<Zentrik::HeroesCollection> heroes = co_await found;
    SharedData<Zentrik::HeroesCollection>::Instance().Store(SharedDataKeys::Heroes, heroes);
    Report(bar, progress);
}

// The series appears twice, as folder and as name prefix: series "S1" with asset "A2" gives
// "DumbCharacter/S1/S1_A2".
std::string ArmyLoaderService::LobbyModelKey(const std::string& series, const std::string& asset) {
    return "DumbCharacter/" + series + "/" + series + "_" + asset;
}

engine::Task<void> ArmyLoaderService::Execute(float progress) {
    Zentrik::SelectedHeroesFinder& finder =
        RequireReference(m_DependencyInjector, "ArmyLoaderService.m_DependencyInjector")
            .Require<Zentrik::SelectedHeroesFinder>();
    engine::Ref<LoadingBarController> bar = m_LoadingBarController;
    engine::Task<std::shared_ptr<Zentrik::HeroesArmy>> found = finder.Execute();
    std::shared_ptr<Zentrik::HeroesArmy> army = co_await found;
    // Both tests come before anything is published, because the hero and model key below are taken
    // from the character without another check.
    if (!army || !army->Character()) throw MalformedAnswer("[loading] the selected army has no character");
    SharedData<Zentrik::HeroesArmy>::Instance().Store(SharedDataKeys::Army, army);
    Report(bar, progress);
    GameDataManager::currentArmy = Army::From(army->Primary(), army->Secondary(), army->Complement());
    GameDataManager::heroSelected = army->Character();

    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) throw UnsetReference("[loading] no AddressablesCache for the lobby model");
    const std::string key = LobbyModelKey(army->Character()->Serie(), army->Character()->Asset());
    // The loaded template is not used here. Awaiting it keeps the step open until the load ends,
    // although the bar has already been told of the progress.
    engine::Task<AddressablesCache::TemplatePtr> model = cache->LoadTask(key);
    co_await model;
}

}  // namespace zk
