// The cost of one frame step (Engine::Step) against the 16.67 ms frame budget of 60 frames a second:
//   - one scene of 10,000 behaviours, each with an empty Update override;
//   - 1,000 routines (10 behaviours x 100), each resuming on every frame;
//   - 1,000 pending delayed invocations by name (1,000 behaviours, each repeating every second, spread over
//     the second, so about 17 run in each frame).
// Target: one frame under 2% of the budget on one core. Each case reports its share of the budget in the
// counter "budget_pct"; after the runs a summary line per case says OK or OVER. Being over the target is
// reported, never a failure: the exit code is non-zero only for bad arguments or a benchmark that could
// not set up its scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 2.0;

class EmptyUpdate : public engine::Behaviour {
protected:
    // Every frame: nothing, so the frame loop's own cost is what is measured.
    void Update() override {}
};

class RoutineHost : public engine::Behaviour {};

// A behaviour with a named method for invokes.
class Pulse : public engine::Behaviour {
public:
    Pulse() {
        RegisterMessage("Pulse", [this] { ++pulses; });
    }
    int pulses = 0;
};

// A free function, never a capturing lambda coroutine (g++ 12).
engine::Routine Spin() {
    while (true) co_await engine::NextFrame{};
}

// A fresh engine with one loaded scene built by `build`; stepped past the first Starts.
std::unique_ptr<engine::Engine> MakeEngine(const engine::SceneBuilder& build) {
    auto engine = std::make_unique<engine::Engine>();
    engine->Scenes().RegisterScene("Bench", build);
    engine->Scenes().LoadScene("Bench");
    engine->Step(kFrame);
    engine->Step(kFrame);
    return engine;
}

// Steps frames for as long as the benchmark asks and reports the mean frame against the budget.
void StepFrames(benchmark::State& state, engine::Engine& engine) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.Step(kFrame);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double frameMs = state.iterations() > 0 ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_pct"] = 100.0 * frameMs / kBudgetMs;
}

void BM_FrameStep_EmptyUpdates(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto engine = MakeEngine([count](engine::Scene& scene) {
        for (int i = 0; i < count; ++i) scene.CreateGameObject("B" + std::to_string(i)).AddComponent<EmptyUpdate>();
    });
    if (engine->LiveBehaviourCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("the scene did not start every behaviour");
        return;
    }
    StepFrames(state, *engine);
    state.counters["behaviours"] = static_cast<double>(count);
}
BENCHMARK(BM_FrameStep_EmptyUpdates)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_FrameStep_Routines(benchmark::State& state) {
    const auto hosts = static_cast<int>(state.range(0));
    const auto perHost = static_cast<int>(state.range(1));
    auto engine = MakeEngine([hosts](engine::Scene& scene) {
        for (int i = 0; i < hosts; ++i) scene.CreateGameObject("H" + std::to_string(i)).AddComponent<RoutineHost>();
    });
    std::size_t running = 0;
    for (RoutineHost* host : engine->Scenes().FindObjectsOfType<RoutineHost>()) {
        for (int r = 0; r < perHost; ++r) host->StartRoutine(Spin());
        running += host->RunningRoutineCount();
    }
    engine->Step(kFrame);
    if (running != static_cast<std::size_t>(hosts * perHost)) {
        state.SkipWithError("not every routine started");
        return;
    }
    StepFrames(state, *engine);
    state.counters["routines"] = static_cast<double>(running);
}
BENCHMARK(BM_FrameStep_Routines)->Args({10, 100})->Unit(benchmark::kMicrosecond);

void BM_FrameStep_PendingInvokes(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto engine = MakeEngine([count](engine::Scene& scene) {
        for (int i = 0; i < count; ++i) scene.CreateGameObject("P" + std::to_string(i)).AddComponent<Pulse>();
    });
    int i = 0;
    for (Pulse* pulse : engine->Scenes().FindObjectsOfType<Pulse>())
        pulse->InvokeRepeating("Pulse", static_cast<float>(i++) / static_cast<float>(count), 1.0f);
    if (engine->PendingInvokeCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every invoke is pending");
        return;
    }
    StepFrames(state, *engine);
    state.counters["invokes"] = static_cast<double>(count);
}
BENCHMARK(BM_FrameStep_PendingInvokes)->Arg(1'000)->Unit(benchmark::kMicrosecond);

// The console table as usual, and each case's mean frame kept for the summary.
class SummaryReporter : public TerminalConsoleReporter {
public:
    struct Line {
        double frameMs = 0;
        double budgetPct = 0;
        bool failed = false;
    };

    void OnCase(const Run& run, const std::string& name, bool mean) override {
        Line line;
        line.failed = run.error_occurred;
        if (auto it = run.counters.find("frame_ms"); it != run.counters.end()) {
            line.frameMs = it->second.value;
        } else {
            line.frameMs = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        }
        line.budgetPct = 100.0 * line.frameMs / kBudgetMs;
        if (mean || m_Lines.count(name) == 0 || !m_FromMean[name]) {
            m_Lines[name] = line;
            m_FromMean[name] = mean;
        }
    }

    [[nodiscard]] bool PrintSummary() const {
        bool allRan = true;
        std::printf("\nFrame budget %.2f ms (60 frames a second), target under %.0f%% per frame:\n", kBudgetMs,
                    kTargetPct);
        for (const auto& [name, line] : m_Lines) {
            if (line.failed) {
                std::printf("  %-40s  did not run\n", name.c_str());
                allRan = false;
                continue;
            }
            std::printf("  %-40s  %9.4f ms per frame  %6.3f%% of budget  %s\n", name.c_str(), line.frameMs,
                        line.budgetPct, line.budgetPct < kTargetPct ? "OK" : "OVER");
        }
        std::fflush(stdout);
        return allRan;
    }

private:
    std::map<std::string, Line> m_Lines;
    std::map<std::string, bool> m_FromMean;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
