// The lobby's leaderboard tab: a page of 100 rows (medals, values, verified marks, each with three social links
// checked against their network's host) laid out by the tab's list, with the own row, then one frame. The
// client's own work, no backend answering. Target: under 10 ms.
// The figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "content/scenes/LeaderboardScreen.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "profile/screen/LeaderboardScreen.hpp"

namespace {

constexpr double kTargetBuildMs = 10.0;
constexpr int kRows = 100;
constexpr int kRuns = 30;
constexpr float kFrame = 1.0f / 60.0f;

using namespace buildfigures;

engine::GameObject* g_Page = nullptr;

std::shared_ptr<zk::LeaderboardV2> Page() {
    std::vector<std::shared_ptr<zk::LeadearboardPlayer>> rows;
    for (int i = 0; i < kRows; ++i) {
        auto links = std::make_shared<zk::SocialNetworks>(
            "https://www.twitch.tv/player" + std::to_string(i),
            i % 2 ? "https://www.tiktok.com/@p" + std::to_string(i) : "https://evil.example/@p" + std::to_string(i),
            std::nullopt);
        rows.push_back(std::make_shared<zk::LeadearboardPlayer>(
            "user-" + std::to_string(i), "PLAYER " + std::to_string(i), i % 5 == 0, zk::LeaderboardType::TROPHIES, i,
            10000 - i, std::move(links)));
    }
    auto own = std::make_shared<zk::LeadearboardPlayer>(
        "me", "ME", false, zk::LeaderboardType::TROPHIES, 500, 3,
        std::make_shared<zk::SocialNetworks>(std::nullopt, std::nullopt, std::nullopt));
    return std::make_shared<zk::LeaderboardV2>(std::move(own), std::move(rows));
}

double BuildOnce(engine::Engine& engine, zk::LeaderboardListController& list,
                 const std::shared_ptr<zk::LeaderboardV2>& page) {
    const auto start = Clock::now();
    list.Clear();
    list.Initialize(page);
    engine.Step(kFrame);
    return Ms(Clock::now() - start);
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Leaderboard", [](engine::Scene& scene) {
        engine::GameObject& services = scene.CreateGameObject("Services");
        services.AddComponent<zk::APIRequest>();
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        engine::GameObject& page = scene.CreateGameObject("Leaderboard");
        page.SetActive(false);
        content::BuildLeaderboardScreen(page, services, injector);
        g_Page = &page;
    });
    engine.Scenes().LoadScene("Leaderboard");
    engine.Step(kFrame);
    engine::GameObject* page = g_Page;
    auto* list = page ? page->GetComponentInChildren<zk::LeaderboardListController>(true) : nullptr;
    if (!list) {
        std::fprintf(stderr, "the leaderboard tab has no list\n");
        return 1;
    }
    // The page is handed over here; the tab's own load would ask a backend.
    if (auto* service = page->GetComponentInChildren<zk::LeaderboardService>(true)) engine::Destroy(service);
    engine.Step(kFrame);
    page->SetActive(true);
    const std::shared_ptr<zk::LeaderboardV2> rows = Page();
    const double median = MedianOfBuilds(kRuns, [&] { return BuildOnce(engine, *list, rows); });
    std::printf("leaderboard tab (median of %d builds, %zu rows)\n", kRuns, list->Rows().size());
    PrintFigure("build a page of 100 rows", median, kTargetBuildMs);
    return list->Rows().size() == static_cast<std::size_t>(kRows) ? 0 : 1;
}
