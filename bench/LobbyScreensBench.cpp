// The lobby's hero and inventory tabs: the hero screen's slots and grid built for 300 owned heroes (six rarity
// classes, cards made fresh), and the inventory's grid built for 1,000 items, each followed by one frame. The
// client's own work, no backend answering. Target: each under 30 ms.
// The figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "content/scenes/HeroScreen.hpp"
#include "content/scenes/InventoryScreen.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroesCollection.hpp"
#include "heroes/inventory/InventoryScreen.hpp"
#include "heroes/screen/HeroScreenServices.hpp"
#include "heroes/screen/HeroScreenWidgets.hpp"

namespace {

constexpr double kTargetBuildMs = 30.0;
constexpr int kHeroes = 300;
constexpr int kItems = 1000;
constexpr int kRuns = 20;
constexpr float kFrame = 1.0f / 60.0f;

using namespace buildfigures;
using namespace zk::Zentrik;

// Both pointers are set by the "Lobby" scene's builder and dereferenced by the page builders in
// main, so that scene has to be loaded before the first Page call.
engine::GameObject* g_Services = nullptr;
zk::DependencyInjector* g_Injector = nullptr;

std::shared_ptr<HeroesCollection> Heroes() {
    std::vector<HeroPtr> heroes;
    for (int i = 0; i < kHeroes; ++i) {
        // Six values from "0" to "7500" in steps of 1500, shared evenly by 50 heroes each. Hero 8,
        // for example, gives 8 % 6 = 2 and so "3000".
        const std::string rarity = std::to_string((i % 6) * 1500);
        heroes.push_back(
            std::make_shared<Hero>(std::to_string(1000 + i), "HERO " + std::to_string(i), "1", "bench", 0, i % 10 == 0,
                                   std::make_shared<HeroEnergy>(i % 5, 5, i % 2 == 0),
                                   std::make_shared<HeroGenetic>(rarity, "00", std::to_string(i % 21), "0", "0"),
                                   nullptr, HeroStats::Empty()));
    }
    return std::make_shared<HeroesCollection>(std::move(heroes));
}

std::shared_ptr<Inventory> Items() {
    std::vector<InventoryItemPtr> items;
    // The first argument cycles through 0 to 59, so 1,000 items repeat each value 16 or 17 times,
    // while the fourth, i, is different for each item. The amounts run from 0.5 to 6.5.
    for (int i = 0; i < kItems; ++i)
        items.push_back(
            std::make_shared<InventoryItem>(i % 60, "item", static_cast<float>(i % 7) + 0.5f, i, i % 3 == 0));
    return std::make_shared<Inventory>(std::move(items));
}

// A page built by `build`, inactive, its service that would ask a backend removed, then shown.
template <typename Loader>
engine::GameObject& Page(engine::Engine& engine, const char* name,
                         const std::function<void(engine::GameObject&)>& build) {
    // The page goes into the active scene, so a scene must be loaded by now.
    engine::GameObject& page = engine::Engine::Current().Scenes().GetActiveScene()->CreateGameObject(name);
    // Switched off before it is built, so the page is not active until its loader has been
    // destroyed.
    page.SetActive(false);
    build(page);
    // The search has to include inactive objects, because the page is still switched off here. A
    // page without such a loader is simply left as built.
    if (auto* loader = page.GetComponentInChildren<Loader>(true)) engine::Destroy(loader);
    // Gives the engine a frame to complete the removal before the page is shown.
    engine.Step(kFrame);
    page.SetActive(true);
    return page;
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Lobby", [](engine::Scene& scene) {
        g_Services = &scene.CreateGameObject("Services");
        g_Services->AddComponent<zk::APIRequest>();
        g_Injector = &g_Services->AddComponent<zk::DependencyInjector>();
    });
    engine.Scenes().LoadScene("Lobby");
    engine.Step(kFrame);

    const std::shared_ptr<HeroesCollection> heroes = Heroes();
    // Only the first of the four places is filled, with hero 0 of the same collection that the
    // grid shows.
    const auto army = std::make_shared<HeroesArmy>(heroes->Heroes()[0], nullptr, nullptr, nullptr);
    const auto slot = std::make_shared<zk::NativeTypeControllerParams<HeroArmySlot>>(HeroArmySlot::CHARACTER);
    std::vector<double> heroRuns;
    std::size_t cards = 0;
    // Every run builds a page of its own and destroys it afterwards, so no run can reuse the cards
    // of the one before.
    for (int i = 0; i <= kRuns; ++i) {
        engine::GameObject& page = Page<zk::HeroService>(
            engine, "Heroes", [](engine::GameObject& p) { content::BuildHeroScreen(p, *g_Services, *g_Injector); });
        auto* grid = page.GetComponentInChildren<zk::HeroGridController>(true);
        auto* slots = page.GetComponentInChildren<zk::HeroArmyController>(true);
        // Building the page is already done when the clock starts. The figure covers filling the
        // slots, filling the grid and one frame.
        const auto start = Clock::now();
        slots->Initialize(army);
        // The grid takes its parameters as an ordered list, the heroes first and then the slot.
        grid->Initialize(std::vector<zk::ParamsPtr>{heroes, slot});
        engine.Step(kFrame);
        if (i > 0) heroRuns.push_back(Ms(Clock::now() - start));  // the first run warms first-use tables
        // Counts active cards only, outside the timed span and before the page is destroyed. The
        // last run's count is the one printed and checked at the end.
        cards = page.GetComponentsInChildren<zk::HeroCardController>(false).size();
        engine::Destroy(&page);
        // Lets the old page go before the next one is built, so its teardown does not fall into
        // the next timing.
        engine.Step(kFrame);
    }

    // Unlike the hero page, this one is built once and refilled in every run.
    engine::GameObject& inventoryPage = Page<zk::InventoryService>(
        engine, "Inventory", [](engine::GameObject& p) { content::BuildInventoryScreen(p, *g_Services, *g_Injector); });
    auto* tiles = inventoryPage.GetComponentInChildren<zk::InventoryGridItemController>(true);
    const std::shared_ptr<Inventory> items = Items();
    std::vector<double> inventoryRuns;
    for (int i = 0; i <= kRuns; ++i) {
        // Empties the grid and runs a frame before the clock starts, so each run fills a cleared
        // grid and the clearing itself is not timed.
        tiles->ClearSlots();
        engine.Step(kFrame);
        const auto start = Clock::now();
        tiles->Initialize(items);
        engine.Step(kFrame);
        if (i > 0) inventoryRuns.push_back(Ms(Clock::now() - start));
    }

    std::printf("hero and inventory tabs (median of %d builds; %zu hero cards, %zu tiles)\n", kRuns, cards,
                tiles->m_Pool.size());
    PrintFigure("hero screen, 300 heroes", Median(heroRuns), kTargetBuildMs, 34);
    PrintFigure("inventory, 1,000 items", Median(inventoryRuns), kTargetBuildMs, 34);
    // Succeeds only if the last hero page showed 300 cards and the tile pool holds exactly 1,000
    // after 21 fills. The timings have no effect on the exit code.
    return cards == static_cast<std::size_t>(kHeroes) && tiles->m_Pool.size() == static_cast<std::size_t>(kItems) ? 0
                                                                                                                  : 1;
}
