// A match from the lobby's play button, with ten characters: the mode "5 vs 5 rounds" (two players' places
// filled by the player and nine bots the room server adds), against the stateful local backend and its room
// server started in this process on loopback.
//
// The engine runs on the real clock at 60 frames a second, as the client does: the room server keeps real time,
// so its waits (for players, for every client's steps) and the client's own (the loader's and the passer's
// steps, the start countdown) are real seconds; between frames the bench sleeps to the next frame. Each frame's
// work is the main thread's processor time inside the engine's step (what other processes on a shared machine
// take from it is not the client's work); the wall time is printed beside. It prints:
//   - from the play button to the first frame of play ("Fight!"): the client's own work for the road, target
//     under 300 ms, beside the designed waits. The road is cut into stretches (the same active scene, the same
//     number of characters, the countdown shown or not); within a stretch the client runs the same frame while
//     it waits (for the other players, the server, its own delays, the countdown), so the median frame of the
//     stretch is that steady frame, and the road's own work is what each frame takes above it (scene loads,
//     characters made, the reveal, the pass). The steady frames' work is printed beside the designed waits,
//     and so is the sum of the whole frames;
//   - play with all ten characters standing: the client's whole frame (every layer: the match flow, characters,
//     kit, HUD, room client) from "Fight!" while none is eliminated yet, at most ten seconds, whose mean bounds
//     the match flow's own share, target under 2% of the 16.67 ms frame;
//   - the peak resident memory of the process, backend included, target under 150 MB.
// One road per process: the game keeps class-wide state, as one client would.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
constexpr int kCharacters = 10;
constexpr double kToPlayTargetMs = 300;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kFlowSharePct = 2;
constexpr double kMemoryTargetMb = 150;

struct Figures {
    bool played = false;
    std::string failure;
    double toPlayOwnMs = 0;     // above the steady frames
    double toPlaySteadyMs = 0;  // the steady frames of the waits
    double toPlayWallMs = 0;    // the road's whole frames, wall time
    double toPlayDesignedS = 0;
    int toPlayFrames = 0;
    double playFrameMs = 0;
    double playFrameWallMs = 0;
    int playFrames = 0;
    int characters = 0;
};

Figures g_Figures;

// The log's last lines, printed when the road fails.
constexpr std::size_t kLogTail = 30;
std::deque<std::string> g_LogTail;

int CountCharacters(engine::Engine& engine) {
    int count = 0;
    for (auto* character : engine.Scenes().FindObjectsOfType<zk::CharacterManager>())
        count += character->GetGameObject().ActiveInHierarchy() ? 1 : 0;
    return count;
}

// The work of one frame: the main thread's processor time and the wall time.
struct FrameWork {
    double cpuMs = 0;
    double wallMs = 0;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where a frame of the road stands: the active scene, the characters in it, the countdown shown or not.
std::string Stretch(engine::Engine& engine) {
    engine::Scene* active = engine.Scenes().GetActiveScene();
    return (active ? active->Name() : std::string("-")) + "/" + std::to_string(CountCharacters(engine)) +
           (Shown("Hud/Countdown/Count") ? "/countdown" : "");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Splits the road's frames into the steady frame of each stretch and the work above it.
void SplitRoad(const std::vector<std::pair<std::string, FrameWork>>& frames, Figures& figures) {
    std::map<std::string, std::vector<double>> stretches;
    for (const auto& [stretch, work] : frames) stretches[stretch].push_back(work.cpuMs);
    std::map<std::string, double> steady;
    for (const auto& [stretch, values] : stretches) steady[stretch] = Median(values);
    for (const auto& [stretch, work] : frames) {
        const double base = std::min(work.cpuMs, steady[stretch]);
        figures.toPlaySteadyMs += base;
        figures.toPlayOwnMs += work.cpuMs - base;
        figures.toPlayWallMs += work.wallMs;
    }
    figures.toPlayFrames = static_cast<int>(frames.size());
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
        const engine::EventToken logToken =
            engine::Log::OnMessage.Add([](const std::string& text, const std::string&, engine::LogType) {
                g_LogTail.push_back(text.substr(0, text.find('\n')));
                if (g_LogTail.size() > kLogTail) g_LogTail.pop_front();
            });

        Clock::time_point last = Clock::now();
        auto step = [&engine, &last](FrameWork* work) {
            const Clock::time_point before = Clock::now();
            const double cpuBefore = ThreadCpuMs();
            engine.Step(std::chrono::duration<float>(before - last).count());
            last = before;
            const double cpuAfter = ThreadCpuMs();
            const Clock::time_point after = Clock::now();
            if (work) {
                work->cpuMs += cpuAfter - cpuBefore;
                work->wallMs += std::chrono::duration<double, std::milli>(after - before).count();
            }
            std::this_thread::sleep_until(
                before + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)));
        };
        int frame = 0;
        figures.failure =
            roadbench::ClickPlay(engine, services, kTenCharacterMode, kMaxFrames, frame, [&step] { step(nullptr); });
        if (figures.failure.empty()) {
            std::vector<std::pair<std::string, FrameWork>> road;
            const Clock::time_point start = Clock::now();
            for (; frame < kMaxFrames && !Fighting(); ++frame) {
                FrameWork work;
                step(&work);
                road.emplace_back(Stretch(engine), work);
            }
            SplitRoad(road, figures);
            figures.toPlayDesignedS =
                std::chrono::duration<double>(Clock::now() - start).count() - figures.toPlayOwnMs / 1000.0;
            figures.characters = CountCharacters(engine);
            if (!Fighting()) {
                figures.failure = "the match never reached play";
            } else if (figures.characters != kCharacters) {
                figures.failure = "the match started with " + std::to_string(figures.characters) + " characters";
            } else {
                FrameWork play;
                for (; figures.playFrames < kPlayFrames && CountCharacters(engine) == kCharacters; ++figures.playFrames)
                    step(&play);
                figures.playFrameMs = play.cpuMs / std::max(figures.playFrames, 1);
                figures.playFrameWallMs = play.wallMs / std::max(figures.playFrames, 1);
                figures.played = figures.playFrames > 0;
                if (!figures.played) figures.failure = "no frame of play with every character standing";
            }
        }
        engine::Log::OnMessage.Remove(logToken);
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
    state.counters["to_play_steady_ms"] = g_Figures.toPlaySteadyMs;
    state.counters["to_play_wall_ms"] = g_Figures.toPlayWallMs;
    state.counters["to_play_designed_s"] = g_Figures.toPlayDesignedS;
    state.counters["to_play_frames"] = g_Figures.toPlayFrames;
    state.counters["play_frame_ms"] = g_Figures.playFrameMs;
    state.counters["play_frame_wall_ms"] = g_Figures.playFrameWallMs;
    state.counters["play_frames"] = g_Figures.playFrames;
    state.counters["characters"] = g_Figures.characters;
    state.counters["peak_mb"] = PeakMemoryMb();
}
BENCHMARK(PlayButtonToPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!roadbench::RunBenchmarks(argc, argv)) return 1;
    if (!g_Figures.played) {
        std::printf("match flow: %s; the log's last lines:\n", g_Figures.failure.c_str());
        for (const std::string& line : g_LogTail) std::printf("  %s\n", line.c_str());
        return 1;
    }
    const double share = g_Figures.playFrameMs / kFrameBudgetMs * 100.0;
    const double peak = PeakMemoryMb();
    std::printf(
        "match flow: play button to the first frame of play: the client's own work for the road %.1f ms (target < "
        "%.0f ms: %s), beside designed waits of %.2f s, in which its %d frames spent %.1f ms running the scene "
        "it waited in (whole frames %.1f ms; wall time %.1f ms)\n",
        g_Figures.toPlayOwnMs, kToPlayTargetMs, g_Figures.toPlayOwnMs < kToPlayTargetMs ? "OK" : "OVER",
        g_Figures.toPlayDesignedS, g_Figures.toPlayFrames, g_Figures.toPlaySteadyMs,
        g_Figures.toPlayOwnMs + g_Figures.toPlaySteadyMs, g_Figures.toPlayWallMs);
    std::printf(
        "match flow: play with all %d characters standing (%d frames from \"Fight!\"): the whole client frame "
        "%.3f ms (wall %.3f ms), %.2f%% of the 16.67 ms frame; it holds the match flow's own components (target < "
        "%.0f%%: %s)\n",
        g_Figures.characters, g_Figures.playFrames, g_Figures.playFrameMs, g_Figures.playFrameWallMs, share,
        kFlowSharePct, share < kFlowSharePct ? "OK" : "OVER for the whole frame; see the per-layer benches");
    std::printf("match flow: peak memory %.1f MB with the backend in the process (target < %.0f MB: %s)\n", peak,
                kMemoryTargetMb, peak < kMemoryTargetMb ? "OK" : "OVER");
    return 0;
}
