// A path query across a 100 m x 100 m map, from one corner to the opposite one, against a target of
// 0.1 ms per query:
//   - "Pillars": an open arena with 100 pillars of 3 m x 3 m on a 10 m grid;
//   - "Zigzag": nine walls across the map, each open at alternate ends, so the path runs the map's width
//     ten times (about 900 m).
// The mesh is built once per case (its build time is the counter "build_ms"). Each case reports the mean
// query in "query_ms" and its ratio to the target in "ratio"; the summary after the runs says OK or OVER.
// Being over is reported, not a failure: the exit code is non-zero only for bad arguments or a case whose
// query found no complete path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/nav/NavMesh.hpp"
#include "engine/nav/NavMeshBox.hpp"

namespace {

constexpr double kTargetMs = 0.1;
constexpr float kHalf = 50.0f;

using engine::NavMeshBox;
using engine::Vector3;

void Box(engine::Scene& scene, Vector3 centre, Vector3 size, NavMeshBox::Kind kind) {
    engine::GameObject& object = scene.CreateGameObject("Box");
    object.GetTransform().SetPosition(centre);
    object.AddComponent<NavMeshBox>(size, kind);
}

void Floor(engine::Scene& scene) { Box(scene, {0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}, NavMeshBox::Kind::Walkable); }

void Pillars(engine::Scene& scene) {
    Floor(scene);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            Box(scene, {-45.0f + 10.0f * static_cast<float>(i), 1.5f, -45.0f + 10.0f * static_cast<float>(j)},
                {3, 3, 3}, NavMeshBox::Kind::Obstacle);
}

void Zigzag(engine::Scene& scene) {
    Floor(scene);
    for (int i = 0; i < 9; ++i) {
        // 90 m long, leaving a 10 m opening at the left or the right end.
        const float x = i % 2 == 0 ? -5.0f : 5.0f;
        Box(scene, {x, 1.5f, -40.0f + 10.0f * static_cast<float>(i)}, {90, 3, 1}, NavMeshBox::Kind::Obstacle);
    }
}

// Each case's figures from its last run (the one with the most iterations).
struct Figures {
    double queryMs = 0;
    double buildMs = 0;
    bool failed = false;
};
std::map<std::string, Figures> g_Figures;

void RunQueries(benchmark::State& state, const std::string& name, const engine::SceneBuilder& build) {
    auto engine = std::make_unique<engine::Engine>();
    engine->Scenes().RegisterScene("Map", build);
    engine->Scenes().LoadScene("Map");
    const auto buildStart = std::chrono::steady_clock::now();
    engine->Step(1.0f / 60);
    const std::chrono::duration<double, std::milli> buildTime = std::chrono::steady_clock::now() - buildStart;

    engine::NavigationSystem& nav = engine::NavigationSystem::Get();
    engine::NavMeshPath path;
    const Vector3 from{-kHalf + 2, 0, -kHalf + 2}, to{kHalf - 2, 0, kHalf - 2};
    if (!nav.CalculatePath(from, to, engine::NavMesh::AllAreas, path) ||
        path.Status() != engine::NavMeshPathStatus::PathComplete) {
        state.SkipWithError("no complete path across the map");
        g_Figures[name].failed = true;
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool found = nav.CalculatePath(from, to, engine::NavMesh::AllAreas, path);
        benchmark::DoNotOptimize(found);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double queryMs = state.iterations() > 0 ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.counters["query_ms"] = queryMs;
    state.counters["ratio"] = queryMs / kTargetMs;
    state.counters["build_ms"] = buildTime.count();
    state.counters["polygons"] = nav.PolygonCount();
    state.counters["corners"] = static_cast<double>(path.Corners().size());
    state.counters["path_m"] = path.Length();
    g_Figures[name] = Figures{queryMs, buildTime.count(), false};
}

void BM_PathQuery_Pillars(benchmark::State& state) { RunQueries(state, "Pillars", Pillars); }
BENCHMARK(BM_PathQuery_Pillars)->Unit(benchmark::kMicrosecond);

void BM_PathQuery_Zigzag(benchmark::State& state) { RunQueries(state, "Zigzag", Zigzag); }
BENCHMARK(BM_PathQuery_Zigzag)->Unit(benchmark::kMicrosecond);

// The console table as usual; the summary reads the figures each case left in g_Figures.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the scripts and CI keep the output in logs.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    [[nodiscard]] bool PrintSummary() const {
        bool allRan = true;
        std::printf("\nPath query across 100 m x 100 m, target under %.1f ms:\n", kTargetMs);
        for (const auto& [name, f] : g_Figures) {
            if (f.failed) {
                std::printf("  %-22s  did not run\n", name.c_str());
                allRan = false;
                continue;
            }
            const double ratio = f.queryMs / kTargetMs;
            std::printf("  %-22s  %8.4f ms per query  ratio %5.3f of target  %s  (mesh built in %.0f ms)\n",
                        name.c_str(), f.queryMs, ratio, ratio < 1.0 ? "OK" : "OVER", f.buildMs);
        }
        std::fflush(stdout);
        return allRan;
    }
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
