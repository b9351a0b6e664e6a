// The ultimates' share of a frame: ten kit characters, each with its hub, the hero trigger and every hero
// ultimate on it (as the match templates carry them), all ten running ultimates at once and firing again as soon
// as one ends: venom clouds and smoke zones placed at their feet, radars, growth, speed and jump changes, the
// owner's countdowns reported to the trigger each frame. Without a room the copies count as the owner's and
// send nothing.
//   - BM_FrameWithUltimates: one 60 Hz frame of that scene;
//   - BM_FrameWithoutUltimates: the same characters standing with the ultimates' objects and trigger disabled.
// The summary prints the difference as the ultimates' own share of the 16.67 ms frame (target under 1%).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/ultimates/Ultimates.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"

namespace {

using engine::GameObject;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 1.0;
constexpr int kCharacters = 10;
// Zones, radar, growth, speed and jump: the ultimates that place or change most each frame.
constexpr const char* kAssets[] = {"14", "19", "09", "15", "00", "05", "10", "02", "12", "01"};

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<zk::UltimateAttackHandler*> triggers;

    // A trigger whose ultimate has ended fires again at once.
    void Drive() {
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            zk::UltimateAttackHandler* trigger = triggers[i];
            if (trigger->Executing()) continue;
            trigger->charge = trigger->maxCharge;
            trigger->HandleAttack(kAssets[i % std::size(kAssets)]);
        }
    }
};

Scene MakeScene(bool withUltimates) {
    Scene s;
    s.engine = std::make_unique<engine::Engine>();
    content::DeclareKitStates(engine::kit::StateManager::Get());
    content::DeclareInputActions(engine::InputSystem::Get());
    zk::RegisterUltimateTemplates(s.engine->GetTemplates());
    s.engine->Scenes().RegisterScene("Arena", [&s, withUltimates](engine::Scene& scene) {
        for (int i = 0; i < kCharacters; ++i) {
            GameObject& root = scene.CreateGameObject("Character" + std::to_string(i));
            root.GetTransform().SetPosition({static_cast<float>(i) * 4.0f, 0, 0});
            content::BuildKitCharacter(root);
            root.AddComponent<zk::CharacterManager>();
            zk::UltimateAttackHandler& trigger = zk::AttachUltimates(root, true);
            if (withUltimates) {
                s.triggers.push_back(&trigger);
            } else {
                trigger.SetEnabled(false);
                zk::UltimatesParent(root).SetActive(false);
            }
        }
    });
    s.engine->Scenes().LoadScene("Arena");
    s.engine->Step(kFrame);
    return s;
}

void RunFrames(benchmark::State& state, bool withUltimates) {
    Scene scene = MakeScene(withUltimates);
    if (withUltimates && scene.triggers.size() != kCharacters) {
        state.SkipWithError("the scene did not build every character");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    for (auto _ : state) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    int running = 0;
    for (const zk::UltimateAttackHandler* trigger : scene.triggers) running += trigger->Executing() ? 1 : 0;
    state.counters["running"] = running;
}

void BM_FrameWithUltimates(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithUltimates)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutUltimates(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutUltimates)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) return;
        m_Ms[name] = run.GetAdjustedCPUTime() / 1000.0;  // microseconds -> ms
    }

    [[nodiscard]] bool PrintSummary() const {
        auto with = m_Ms.find("BM_FrameWithUltimates");
        auto without = m_Ms.find("BM_FrameWithoutUltimates");
        if (with == m_Ms.end() || without == m_Ms.end()) {
            std::printf("Ultimates: a case did not run\n");
            return false;
        }
        const double share = (with->second - without->second) / kBudgetMs * 100.0;
        std::printf("\nUltimates, 10 characters running hero ultimates at once (zones, radar, growth, speed):\n");
        std::printf("  frame with the ultimates %.4f ms, without %.4f ms\n", with->second, without->second);
        std::printf("  the ultimates' share %.3f%% of the 16.67 ms frame (target under %.0f%%)  %s\n", share,
                    kTargetPct, share < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
