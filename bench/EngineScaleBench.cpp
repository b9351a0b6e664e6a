// How the engine's object bookkeeping grows with the number of objects (pools of thousands come with a match):
//   - destroying N root objects in one frame (the frame that carries the destroys out);
//   - SetActive(true) on a parent of N children.
// Each case is run for N = 2,000 and 16,000; the summary prints the time per object at both sizes and their
// ratio. A cost that grows with N squared makes it about 8; linear bookkeeping keeps it well below (not at 1:
// 16,000 objects no longer fit the caches that 2,000 fit, so each costs somewhat more).
// Being over is reported, never a failure: the exit code is non-zero only for bad arguments or a case that
// could not build its objects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSmall = 2'000;
constexpr int kLarge = 16'000;
// Per-object time may grow this much from the small to the large size before the summary says OVER.
constexpr double kLinearRatio = 4.0;

// What a pooled object carries: one behaviour with the default (empty) hooks.
class Pooled : public engine::Behaviour {};

std::unique_ptr<engine::Engine> MakeEngine() {
    auto engine = std::make_unique<engine::Engine>();
    engine->Scenes().RegisterScene("Bench", [](engine::Scene&) {});
    engine->Scenes().LoadScene("Bench");
    engine->Step(kFrame);
    return engine;
}

void BM_DestroyRoots(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto engine = MakeEngine();
    engine::Scene& scene = *engine->Scenes().GetActiveScene();
    std::vector<engine::GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < count; ++i) {
            auto& object = scene.CreateGameObject("P" + std::to_string(i));
            object.AddComponent<Pooled>();
            objects.push_back(&object);
        }
        engine->Step(kFrame);  // their Starts
        for (engine::GameObject* object : objects) engine::Destroy(object);
        state.ResumeTiming();
        engine->Step(kFrame);
    }
    if (scene.RootCount() != 0) state.SkipWithError("not every object was destroyed");
    state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(BM_DestroyRoots)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_ActivateChildren(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto engine = MakeEngine();
    engine::GameObject& parent = engine->Scenes().GetActiveScene()->CreateGameObject("Parent");
    parent.SetActive(false);
    for (int i = 0; i < count; ++i) engine::GameObject::Create("C" + std::to_string(i), &parent).AddComponent<Pooled>();
    for (auto _ : state) {
        parent.SetActive(true);
        state.PauseTiming();
        parent.SetActive(false);
        engine->Step(kFrame);  // the frame's bookkeeping, as between two activations in a game
        state.ResumeTiming();
    }
    if (parent.Children().size() != static_cast<std::size_t>(count)) state.SkipWithError("children went missing");
    state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(BM_ActivateChildren)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The console table as usual, and each run's time per object kept for the summary.
class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool mean) override {
        const auto slash = name.find('/');
        const std::string family = name.substr(0, slash);
        const int objects = slash == std::string::npos ? 0 : std::stoi(name.substr(slash + 1));
        Line& line = m_Lines[family][objects];
        if (line.fromMean && !mean) return;
        line.fromMean = mean;
        line.failed = run.error_occurred;
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        line.microsPerObject = objects > 0 ? seconds * 1e6 / objects : 0;
    }

    [[nodiscard]] bool PrintSummary() const {
        bool allRan = true;
        std::printf(
            "\nTime per object at %d and %d objects (linear growth keeps the ratio under %.0f; quadratic "
            "growth makes it about 8):\n",
            kSmall, kLarge, kLinearRatio);
        for (const auto& [family, sizes] : m_Lines) {
            auto small = sizes.find(kSmall);
            auto large = sizes.find(kLarge);
            if (small == sizes.end() || large == sizes.end() || small->second.failed || large->second.failed) {
                std::printf("  %-22s  did not run\n", family.c_str());
                allRan = false;
                continue;
            }
            const double ratio =
                small->second.microsPerObject > 0 ? large->second.microsPerObject / small->second.microsPerObject : 0;
            std::printf("  %-22s  %8.3f us at %5d  %8.3f us at %5d  ratio %5.2f  %s\n", family.c_str(),
                        small->second.microsPerObject, kSmall, large->second.microsPerObject, kLarge, ratio,
                        ratio < kLinearRatio ? "OK" : "OVER");
        }
        std::fflush(stdout);
        return allRan;
    }

private:
    struct Line {
        double microsPerObject = 0;
        bool failed = false;
        bool fromMean = false;
    };
    std::map<std::string, std::map<int, Line>> m_Lines;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
