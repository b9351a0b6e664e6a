// The lobby's clan screen: a page of 50 clans built as the client builds it from an answer: the JSON text read
// into its records, mapped to clans, laid out by the screen's own list as 50 cards (texts, pictures looked up
// by insignia), then one frame. The client's own work, no backend answering. Target: under 20 ms.
// The figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "content/scenes/ClanScreens.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SpriteTables.hpp"
#include "social/SocialWire.hpp"
#include "social/clans/ClanRepository.hpp"
#include "social/clans/ClanScreen.hpp"

namespace {

constexpr double kTargetBuildMs = 20.0;
constexpr int kClans = 50;
constexpr int kRuns = 30;
constexpr float kFrame = 1.0f / 60.0f;

using namespace buildfigures;

engine::GameObject* g_Canvas = nullptr;

// A list answer as the backend writes it.
std::string Answer() {
    std::string clans;
    for (int i = 0; i < kClans; ++i) {
        if (i) clans += ",";
        const std::string n = std::to_string(i);
        clans += R"({"clanId":"clan-)" + n + R"(","name":"Clan number )" + n + R"(","insignia":{"icon":")" +
                 std::to_string(1 + i % 4) + R"(","background":")" + std::to_string(1 + i % 3) +
                 R"("},"owner":"user-)" + n + R"(","level":)" + std::to_string(1 + i % 9) + R"(,"cups":)" +
                 std::to_string(1000 * i) + R"(,"membersCount":)" + std::to_string(i % 30) +
                 R"(,"requirements":{"minLevel":)" + std::to_string(i % 10) + R"(,"minCups":)" +
                 std::to_string(50 * i) + "}}";
    }
    return R"({"statusCode":200,"success":true,"message":"ok","data":{"clans":[)" + clans + "]}}";
}

double BuildOnce(engine::Engine& engine, zk::Zentrik::ClanListController& list, const std::string& answer) {
    const auto start = Clock::now();
    std::shared_ptr<zk::Zentrik::ClanListHttpResponse> read =
        zk::APIRequest::StaticParse<zk::Zentrik::ClanListHttpResponse>(answer);
    std::vector<zk::Zentrik::ClanPtr> clans;
    clans.reserve(read->data.clans.size());
    for (const zk::Zentrik::ClanHttpResponse& clan : read->data.clans)
        clans.push_back(zk::Zentrik::ClanFromResponse(clan));
    list.Clear();
    list.Initialize(std::make_shared<zk::Zentrik::ClanCollection>(std::move(clans)));
    engine.Step(kFrame);
    return Ms(Clock::now() - start);
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Clans", [](engine::Scene& scene) {
        engine::GameObject& services = scene.CreateGameObject("Services");
        services.AddComponent<zk::APIRequest>();
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        engine::GameObject& tables = scene.CreateGameObject("SpriteTables");
        tables.AddComponent<zk::IconClanSprites>();
        tables.AddComponent<zk::BackgroundSprites>();
        engine::GameObject& canvas = content::parts::Screen(scene);
        content::BuildClanScreens(canvas, services, injector);
        g_Canvas = &canvas;
    });
    engine.Scenes().LoadScene("Clans");
    engine.Step(kFrame);
    engine::GameObject* canvas = g_Canvas;
    auto* list = canvas ? canvas->GetComponentInChildren<zk::Zentrik::ClanListController>(true) : nullptr;
    engine::Transform* logic = canvas ? canvas->GetTransform().Find("ClanScreen/ClanLogic") : nullptr;
    engine::Transform* screen = canvas ? canvas->GetTransform().Find("ClanScreen") : nullptr;
    if (!list || !logic || !screen) {
        std::fprintf(stderr, "the clan screen has no list\n");
        return 1;
    }
    // The page is handed over here; the screen's own services would ask a backend.
    engine::Destroy(&logic->GetGameObject());
    engine.Step(kFrame);
    screen->GetGameObject().SetActive(true);
    const std::string answer = Answer();
    const double median = MedianOfBuilds(kRuns, [&] { return BuildOnce(engine, *list, answer); });
    std::printf("clan screen (median of %d builds, %zu cards)\n", kRuns, list->RowCount());
    PrintFigure("build a clan page of 50", median, kTargetBuildMs);
    return list->RowCount() == static_cast<std::size_t>(kClans) ? 0 : 1;
}
