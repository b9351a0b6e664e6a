// The post-game scene's own cost: one guest plays a short match with the bots against the local backend in
// this process, on the real clock at 60 frames a second; from the room server's MatchEnded (107) to the frame
// the "MVP" scene shows the claimed position and the podium, it prints
//   - the post-game scene's own work (the time of the frames from the one that builds "MVP", not the waits
//     between them), target under 100 ms,
//   - beside the designed waits (the map's 6 s before "MVP", the transition, the backend's answers).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "RoadSupport.hpp"
#include "content/Content.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/InputDriver.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "match/hud/MatchFeed.hpp"
#include "match/postgame/PostGameClaim.hpp"
#include "match/postgame/PostGameResults.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 240;
constexpr double kTargetMs = 100;

struct Figures {
    bool shown = false;
    std::string failure;
    double ownMs = 0;
    double designedS = 0;
};
Figures g_Figures;

std::unique_ptr<localbackend::LocalServices> StartShortMatches() {
    auto rules =
        std::make_shared<localbackend::rooms::match::MatchRules>(localbackend::rooms::match::MatchRules::Default());
    for (auto& mode : rules->modes) mode.matchSeconds = 10;
    rules->timing.waitForPlayers = 2;
    rules->timing.endingCountdown = 2;
    localbackend::LocalServicesOptions options;
    options.backend.mode = localbackend::BackendMode::Stateful;
    options.backend.record = false;
    options.rooms.port = 0;
    options.matchRules = rules;
    auto services = std::make_unique<localbackend::LocalServices>(std::move(options));
    services->Start();
    zk::ZentrikEnvironment::Use({services->Backend().BaseUrl(), services->Backend().WebSocketUrl(), "1", "",
                                 std::to_string(services->Rooms().Port()), "127.0.0.1"});
    return services;
}

bool ActiveScene(engine::Engine& engine, const char* name) {
    engine::Scene* active = engine.Scenes().GetActiveScene();
    return active && active->Name() == name;
}

// "MVP" shows the claimed position and its team's podium.
bool ResultsShown(engine::Engine& engine) {
    if (!ActiveScene(engine, "MVP")) return false;
    engine::GameObject* services = engine::InputDriver::FindObject("Services");
    if (!services) return false;
    auto* claim = services->GetComponent<zk::ClaimMatchService>();
    auto* results = services->GetComponent<zk::GetMatchResultsService>();
    return claim && claim->Finished() && results && results->Placed();
}

Figures PlayToResults() {
    std::unique_ptr<localbackend::LocalServices> backend = StartShortMatches();
    Figures figures;
    {
        engine::Engine engine(engine::EngineSettings{.virtualClock = false});
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        content::RegisterAll(engine);
        engine.Scenes().LoadScene(content::kIntroSceneName);
        Clock::time_point last = Clock::now();
        auto step = [&engine, &last](Clock::duration* own) {
            const Clock::time_point before = Clock::now();
            engine.Step(std::chrono::duration<float>(before - last).count());
            last = before;
            const Clock::time_point after = Clock::now();
            if (own) *own += after - before;
            std::this_thread::sleep_until(
                before + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)));
        };
        roadbench::GuestClicks clicks;
        int frame = 0;
        for (; frame < kMaxFrames && !ActiveScene(engine, "Main"); ++frame) {
            step(nullptr);
            clicks();
        }
        for (int settle = 0; settle < 60 && frame < kMaxFrames; ++settle, ++frame) step(nullptr);
        for (const auto& profile : backend->State()->Profiles())
            backend->State()->EditProfile(profile.profile.id,
                                          [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
        if (!ActiveScene(engine, "Main")) {
            figures.failure = "the lobby \"Main\" never showed";
        } else if (!engine::InputDriver::Click("Canvas/Play").Ok()) {
            figures.failure = "the play button did not take the click";
        } else {
            zk::MatchOutcomeRecorder::Clear();
            for (; frame < kMaxFrames && !zk::MatchOutcomeRecorder::Last(); ++frame) step(nullptr);
            // The map's last seconds (its 6 s wait, the transition) are the designed wait; the post-game scene's
            // own work starts with the frame that builds "MVP".
            Clock::duration own{};
            const Clock::time_point start = Clock::now();
            for (; frame < kMaxFrames && !ResultsShown(engine); ++frame) {
                Clock::duration spent{};
                step(&spent);
                if (ActiveScene(engine, "MVP")) own += spent;
            }
            figures.ownMs = std::chrono::duration<double, std::milli>(own).count();
            figures.designedS = std::chrono::duration<double>(Clock::now() - start - own).count();
            figures.shown = ResultsShown(engine);
            if (!figures.shown) figures.failure = "the post-game results never showed";
        }
        engine::Preferences::Use(nullptr);
    }
    backend->Stop();
    return figures;
}

void MatchEndToResults(benchmark::State& state) {
    for (auto _ : state) {
        g_Figures = PlayToResults();
        if (!g_Figures.shown) state.SkipWithError(g_Figures.failure.c_str());
    }
    state.counters["own_ms"] = g_Figures.ownMs;
    state.counters["designed_s"] = g_Figures.designedS;
}
BENCHMARK(MatchEndToResults)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!roadbench::RunBenchmarks(argc, argv)) return 1;
    if (!g_Figures.shown) {
        std::printf("post-game: %s\n", g_Figures.failure.c_str());
        return 1;
    }
    std::printf(
        "post-game: match end to the shown claim and podium: client's own work %.1f ms (target < %.0f ms: %s) "
        "beside designed waits of %.2f s\n",
        g_Figures.ownMs, kTargetMs, g_Figures.ownMs < kTargetMs ? "OK" : "OVER", g_Figures.designedS);
    return 0;
}
