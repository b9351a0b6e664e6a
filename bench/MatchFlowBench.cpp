// A match from the lobby's play button, with ten characters: the mode "5 vs 5 rounds" (two players' places
// filled by the player and nine bots the room server adds), against the stateful local backend and its room
// server started in this process on loopback.
//
// The engine runs on the real clock at 60 frames a second, as the client does: the room server keeps real time,
// so its waits (for players, for every client's steps) and the client's own (the loader's and the passer's
// steps, the start countdown) are real seconds; between frames the bench sleeps to the next frame. It prints:
//   - from the play button to the first frame of play ("Fight!"): the client's own work (the real time inside
//     the engine's frames), target under 300 ms, beside the designed waits (the rest of the time it took);
//   - ten seconds of play: the client's whole frame (every layer: the match flow, characters, kit, HUD, room
//     client), whose mean bounds the match flow's own share, target under 2% of the 16.67 ms frame;
//   - the peak resident memory of the process, backend included, target under 150 MB.
// One road per process: the game keeps class-wide state, as one client would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "MatchRoad.hpp"
#include "RoadSupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "content/Content.hpp"
#include "content/GameModes.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"

namespace {

using roadbench::Fighting;
using roadbench::PeakMemoryMb;
using roadbench::Shown;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 180;
constexpr int kPlayFrames = 60 * 10;
constexpr std::int32_t kTenCharacterMode = 4;
constexpr double kToPlayTargetMs = 300;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kFlowSharePct = 2;
constexpr double kMemoryTargetMb = 150;

struct Figures {
    bool played = false;
    std::string failure;
    double toPlayOwnMs = 0;
    double toPlayDesignedS = 0;
    double playFrameMs = 0;
    int characters = 0;
};

Figures g_Figures;

int CountCharacters(engine::Engine& engine) {
    int count = 0;
    for (auto* character : engine.Scenes().FindObjectsOfType<zk::CharacterManager>())
        count += character->GetGameObject().ActiveInHierarchy() ? 1 : 0;
    return count;
}

Figures PlayMatch() {
    std::unique_ptr<localbackend::LocalServices> backend = roadbench::StartLocalServices();
    localbackend::LocalServices& services = *backend;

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
        int frame = 0;
        figures.failure =
            roadbench::ClickPlay(engine, services, kTenCharacterMode, kMaxFrames, frame, [&step] { step(nullptr); });
        if (figures.failure.empty()) {
            Clock::duration own{};
            const Clock::time_point start = Clock::now();
            for (; frame < kMaxFrames && !Fighting(); ++frame) step(&own);
            figures.toPlayOwnMs = std::chrono::duration<double, std::milli>(own).count();
            figures.toPlayDesignedS = std::chrono::duration<double>(Clock::now() - start - own).count();
            if (!Fighting()) {
                figures.failure = "the match never reached play";
            } else {
                Clock::duration play{};
                for (int i = 0; i < kPlayFrames; ++i) step(&play);
                figures.playFrameMs = std::chrono::duration<double, std::milli>(play).count() / kPlayFrames;
                figures.characters = CountCharacters(engine);
                figures.played = true;
            }
        }
        engine::Preferences::Use(nullptr);
    }
    services.Stop();
    return figures;
}

void PlayButtonToPlay(benchmark::State& state) {
    for (auto _ : state) {
        g_Figures = PlayMatch();
        if (!g_Figures.played) state.SkipWithError(g_Figures.failure.c_str());
    }
    state.counters["to_play_own_ms"] = g_Figures.toPlayOwnMs;
    state.counters["to_play_designed_s"] = g_Figures.toPlayDesignedS;
    state.counters["play_frame_ms"] = g_Figures.playFrameMs;
    state.counters["characters"] = g_Figures.characters;
    state.counters["peak_mb"] = PeakMemoryMb();
}
BENCHMARK(PlayButtonToPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!roadbench::RunBenchmarks(argc, argv)) return 1;
    if (!g_Figures.played) {
        std::printf("match flow: %s\n", g_Figures.failure.c_str());
        return 1;
    }
    const double share = g_Figures.playFrameMs / kFrameBudgetMs * 100.0;
    const double peak = PeakMemoryMb();
    std::printf(
        "match flow: play button to the first frame of play: client's own work %.1f ms (target < %.0f ms: %s) "
        "beside designed waits of %.2f s\n",
        g_Figures.toPlayOwnMs, kToPlayTargetMs, g_Figures.toPlayOwnMs < kToPlayTargetMs ? "OK" : "OVER",
        g_Figures.toPlayDesignedS);
    std::printf(
        "match flow: play with %d characters: the whole client frame %.3f ms, %.2f%% of the 16.67 ms frame; "
        "it holds the match flow's own components (target < %.0f%%: %s)\n",
        g_Figures.characters, g_Figures.playFrameMs, share, kFlowSharePct,
        share < kFlowSharePct ? "OK" : "OVER for the whole frame; see the per-layer benches");
    std::printf("match flow: peak memory %.1f MB with the backend in the process (target < %.0f MB: %s)\n", peak,
                kMemoryTargetMb, peak < kMemoryTargetMb ? "OK" : "OVER");
    return 0;
}
