// From start-up to the lobby on the scripted guest road: the content's scenes from "Intro" through the first
// run ("Initial": a language, the automatic region choice), "Auth" (the guest button), every step of "Loading",
// to "Main", against the stateful local backend and its room server started in this process on loopback.
//
// The engine runs on the virtual clock at 60 frames a second, so the scenes' own waits (the intro video, the
// transition covers, the bar's and the download's polling, the end-of-frame starts) pass in virtual time and
// cost only the frames they span. Between frames the bench sleeps 1 ms so the sockets can answer. It prints:
//   - the designed waits: the virtual time the road took (what a player waits at 60 fps, less the backend);
//   - the client's own work: the real time spent inside the engine's frames (all game logic, the UI, the
//     HTTP, WebSocket and room clients' main-thread work), target under 300 ms;
//   - the pauses between frames (1 ms each, in which the loopback backend answers; not the client's work);
//   - the peak resident memory of the process, backend included, target under 100 MB.
// One road per process: the game keeps class-wide state, as one client would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "RoadSupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/Content.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/ui/InputDriver.hpp"
#include "localbackend/LocalServices.hpp"

namespace {

using roadbench::PeakMemoryMb;
using roadbench::Shown;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 120;
constexpr double kOwnWorkTargetMs = 300;
constexpr double kMemoryTargetMb = 100;

struct Road {
    bool reached = false;
    double designedWaitS = 0;
    double ownWorkMs = 0;
    double pausesMs = 0;
    int frames = 0;
};

Road g_Road;

Road PlayRoad() {
    std::unique_ptr<localbackend::LocalServices> backend = roadbench::StartLocalServices();
    localbackend::LocalServices& services = *backend;

    Road road;
    Clock::duration own{};
    Clock::duration waiting{};
    {
        engine::Engine engine(engine::EngineSettings{.virtualClock = true});
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        const Clock::time_point begin = Clock::now();
        content::RegisterAll(engine);
        engine.Scenes().LoadScene(content::kIntroSceneName);
        own += Clock::now() - begin;

        const double start = engine::Time::UnscaledTime();
        roadbench::GuestClicks clicks;
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            const Clock::time_point before = Clock::now();
            engine.Step(kFrame);
            clicks();  // the player's clicks, as soon as each button shows
            const Clock::time_point after = Clock::now();
            own += after - before;
            ++road.frames;
            engine::Scene* active = engine.Scenes().GetActiveScene();
            if (active && active->Name() == "Main") {
                road.reached = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waiting += Clock::now() - after;
        }
        road.designedWaitS = engine::Time::UnscaledTime() - start;
        engine::Preferences::Use(nullptr);
    }
    services.Stop();
    road.ownWorkMs = std::chrono::duration<double, std::milli>(own).count();
    road.pausesMs = std::chrono::duration<double, std::milli>(waiting).count();
    return road;
}

void StartToLobby(benchmark::State& state) {
    for (auto _ : state) {
        g_Road = PlayRoad();
        if (!g_Road.reached) state.SkipWithError("the road did not reach \"Main\"");
    }
    state.counters["own_work_ms"] = g_Road.ownWorkMs;
    state.counters["designed_wait_s"] = g_Road.designedWaitS;
    state.counters["between_frames_ms"] = g_Road.pausesMs;
    state.counters["frames"] = g_Road.frames;
    state.counters["peak_mb"] = PeakMemoryMb();
}
BENCHMARK(StartToLobby)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!roadbench::RunBenchmarks(argc, argv)) return 1;
    if (!g_Road.reached) {
        std::printf("start to lobby: the road did not reach \"Main\"\n");
        return 1;
    }
    const double peak = PeakMemoryMb();
    std::printf(
        "start to lobby: %d frames; designed waits %.2f s of virtual time; client's own work %.1f ms "
        "(target < %.0f ms: %s); pauses between frames for the sockets %.1f ms; peak memory %.1f MB with the backend "
        "in "
        "the process (target < %.0f MB: %s)\n",
        g_Road.frames, g_Road.designedWaitS, g_Road.ownWorkMs, kOwnWorkTargetMs,
        g_Road.ownWorkMs < kOwnWorkTargetMs ? "OK" : "OVER", g_Road.pausesMs, peak, kMemoryTargetMb,
        peak < kMemoryTargetMb ? "OK" : "OVER");
    return 0;
}
