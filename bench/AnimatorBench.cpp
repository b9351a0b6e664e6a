// The cost of one frame step (Engine::Step of 1/60 s) with animators, against the 16.67 ms frame budget:
//   - 10,000 objects, each with an animator on a shared controller (a looping idle state with an event,
//     an opening state with a length, parameter and after-length transitions) whose clip table has four
//     rows, and a behaviour that registered the table's methods;
//   - 1,000 delayed invocations always pending (Behaviour::Invoke, one on each of 1,000 of those behaviours,
//     0.5 to 2 s, re-armed when it runs), as components schedule their own "Hide" or "EndUltimate";
//   - with the "busy" argument, each frame sets the bool "Open" on 100 animators and the trigger "Hit" on 100
//     others, so transitions run and clip calls are scheduled and sent every frame.
// Target: a frame under 2% of the budget. Each case reports counters "frame_ms" and "budget_pct"; the summary
// after the table prints one line per case with OK or OVER. Being over is reported, never a failure: the exit
// code is non-zero only for bad arguments or a case whose scene did not do what it should.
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
#include "engine/media/Animator.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 2.0;
constexpr int kAnimators = 10'000;
constexpr int kInvokes = 1'000;
constexpr int kChangesPerFrame = 100;

std::shared_ptr<const engine::AnimatorController> ChestController() {
    using engine::AnimatorCondition;
    engine::AnimatorController c;
    c.AddBool("Open");
    c.AddTrigger("Hit");
    c.AddFloat("Blend");
    c.AddState({.name = "Idle", .length = 1.0f, .loop = true, .events = {{0.5f, "OnStep"}}});
    c.AddState({.name = "Opening", .length = 0.5f});
    c.AddState({.name = "Opened"});
    c.AddTransition({.from = "Idle", .to = "Opening", .conditions = {AnimatorCondition::Bool("Open", true)}});
    c.AddTransition({.from = "Opening", .to = "Opened", .afterLength = true});
    c.AddTransition({.from = "Opened", .to = "Idle", .conditions = {AnimatorCondition::Bool("Open", false)}});
    c.AddClipEvent({.parameter = "Open", .value = 1, .delay = 0.5f, .method = "OnOpened"});
    c.AddClipEvent({.parameter = "Open", .value = 0, .delay = 0.1f, .method = "OnClosed"});
    c.AddClipEvent({.parameter = "Hit", .delay = 0.2f, .method = "OnHit"});
    c.AddClipEvent({.state = "Opened", .delay = 0.25f, .method = "OnAnimationEnd"});
    return std::make_shared<const engine::AnimatorController>(std::move(c));
}

// Receives the clip table's calls and counts them; some keep a delayed invocation of their own pending.
class Chest : public engine::Behaviour {
public:
    Chest() {
        for (const char* method : {"OnOpened", "OnClosed", "OnHit", "OnAnimationEnd"})
            RegisterMessage(method, [this] { ++received; });
    }
    // Schedules the invocation again each time it runs, 0.5 to 2 s ahead.
    void Arm(float delay) {
        Invoke(
            [this, delay] {
                ++ran;
                Arm(delay);
            },
            delay);
    }

    long received = 0;
    long ran = 0;
};

// When busy, changes parameters on a rolling window of animators.
class Driver : public engine::Behaviour {
public:
    std::vector<engine::Animator*> animators;
    bool busy = false;

protected:
    // Every frame: flips "Open" on one window of animators and sets "Hit" on the next.
    void Update() override {
        if (!busy || animators.empty()) return;
        for (int k = 0; k < kChangesPerFrame; ++k) {
            engine::Animator* a = animators[m_Next++ % animators.size()];
            a->SetBool("Open", !a->GetBool("Open"));
            animators[m_Next++ % animators.size()]->SetTrigger("Hit");
        }
    }

private:
    std::size_t m_Next = 0;
};

void BM_FrameStep_Animators(benchmark::State& state) {
    const bool busy = state.range(0) != 0;
    auto engine = std::make_unique<engine::Engine>();
    engine->Scenes().RegisterScene("Bench", [busy](engine::Scene& scene) {
        const auto controller = ChestController();
        auto& driver = scene.CreateGameObject("Driver").AddComponent<Driver>();
        driver.busy = busy;
        for (int i = 0; i < kAnimators; ++i) {
            engine::GameObject& go = scene.CreateGameObject("Chest" + std::to_string(i));
            auto& chest = go.AddComponent<Chest>();
            if (i < kInvokes) chest.Arm(0.5f + 1.5f * static_cast<float>(i % 100) / 100.0f);
            auto& animator = go.AddComponent<engine::Animator>();
            animator.SetController(controller);
            driver.animators.push_back(&animator);
        }
    });
    engine->Scenes().LoadScene("Bench");
    for (int i = 0; i < 120; ++i) engine->Step(kFrame);  // past the first delays, so calls are in flight

    auto* driver = engine->Scenes().FindObjectOfType<Driver>();
    const auto chests = engine->Scenes().FindObjectsOfType<Chest>();
    long pending = 0;
    long ran = 0;
    for (const Chest* chest : chests) {
        pending += chest->IsInvoking() ? 1 : 0;
        ran += chest->ran;
    }
    if (!driver || chests.size() != static_cast<std::size_t>(kAnimators) || pending != kInvokes || ran == 0) {
        state.SkipWithError("the scene did not start its animators and invocations");
        return;
    }

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine->Step(kFrame);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    long received = 0;
    for (const Chest* chest : chests) received += chest->received;
    if (busy && received == 0) {
        state.SkipWithError("no clip table call was sent");
        return;
    }
    const double frameMs = state.iterations() > 0 ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_pct"] = 100.0 * frameMs / kBudgetMs;
    state.counters["clip_calls"] = static_cast<double>(received);
}
BENCHMARK(BM_FrameStep_Animators)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The console table, then one line per case: its mean frame against the budget.
class BudgetReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the scripts and CI keep the output in logs.
    BudgetReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            const std::string name = run.run_type == Run::RT_Aggregate ? run.run_name.str() : run.benchmark_name();
            auto it = run.counters.find("frame_ms");
            m_FrameMs[name] = run.error_occurred || it == run.counters.end() ? -1.0 : it->second.value;
        }
    }

    [[nodiscard]] bool PrintSummary() const {
        std::printf(
            "\n%d animators with clip tables, %d pending invocations; frame budget %.2f ms, target under "
            "%.0f%%:\n",
            kAnimators, kInvokes, kBudgetMs, kTargetPct);
        bool allRan = !m_FrameMs.empty();
        for (const auto& [name, frameMs] : m_FrameMs) {
            if (frameMs < 0) {
                std::printf("  %-36s  did not run\n", name.c_str());
                allRan = false;
                continue;
            }
            const double pct = 100.0 * frameMs / kBudgetMs;
            std::printf("  %-36s  %8.4f ms per frame  %6.3f%% of budget  %s\n", name.c_str(), frameMs, pct,
                        pct < kTargetPct ? "OK" : "OVER");
        }
        std::fflush(stdout);
        return allRan;
    }

private:
    std::map<std::string, double> m_FrameMs;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<BudgetReporter>(argc, argv); }
