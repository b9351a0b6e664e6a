// The match world's share of a frame: ten match characters of the catalogue (bots 01 to 10, their brains
// off) walking round a floor, with and without the world objects of a battle-royale map: 40 drops standing on
// their points (their triggers, the characters passing through them; one drop in four taken and gliding to a
// character at any time) and the storm, placed and shrinking, checking every character against its circle.
//   - BM_FrameWorld: one 60 Hz frame with the world;
//   - BM_FrameCharacters: the same characters without it.
// The summary prints the world's own share (world - characters) of the 16.67 ms frame; the target is under 2%.
// The team bases and turrets are not part of this map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "content/scenes/MatchWorldScene.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/world/NetworkStormController.hpp"
#include "match/world/PickupItems.hpp"
#include "match/world/StormController.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 2.0;
constexpr int kCharacters = 10;
constexpr int kDrops = 40;
constexpr float kFloor = 60;

struct Bench {
    std::unique_ptr<engine::Engine> engine;
    std::vector<GameObject*> characters;
    std::vector<zk::DropAmmoController*> drops;
    zk::NetworkStormController* storm = nullptr;
    long frame = 0;

    // The characters walk in circles through the drop points; every 2 s one drop more is taken.
    void Step(bool world) {
        ++frame;
        const float t = static_cast<float>(frame) * kFrame;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const float angle = t * 0.5f + static_cast<float>(i);
            auto* locomotion = characters[i]->GetComponent<engine::kit::CharacterLocomotion>();
            if (locomotion) locomotion->SetInputVector({std::cos(angle), std::sin(angle)});
        }
        if (world && frame % 120 == 0 && !drops.empty()) {
            zk::DropAmmoController* drop = drops[static_cast<std::size_t>(frame / 120) % drops.size()];
            if (!drop->m_Called) drop->Interact(*characters[static_cast<std::size_t>(frame / 120) % characters.size()]);
        }
        engine->Step(kFrame);
    }
};

std::unique_ptr<Bench> MakeBench(bool world) {
    auto b = std::make_unique<Bench>();
    b->engine = std::make_unique<engine::Engine>();
    content::DeclareKitStates(engine::kit::StateManager::Get());
    content::DeclareInputActions(engine::InputSystem::Get());
    content::RegisterMatchCharacterTemplates(b->engine->GetTemplates());
    zk::NetworkSpawner::ClearRegistries();
    b->engine->Scenes().RegisterScene("Arena", [](engine::Scene& scene) {
        auto& floor = scene.CreateGameObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({kFloor, 1, kFloor});
    });
    b->engine->Scenes().LoadScene("Arena");
    b->engine->Step(kFrame);
    for (int i = 0; i < kCharacters; ++i) {
        const std::string key = std::string("BotCharacter/SX/SX_") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        const Vector3 at{static_cast<float>(i % 5) * 6 - 12, 0, static_cast<float>(i / 5) * 6 - 3};
        GameObject* character = b->engine->GetTemplates().Instantiate(key, at, {});
        if (!character) continue;
        if (auto* tree = character->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
        b->characters.push_back(character);
    }
    if (!world) return b;
    int i = 0;
    for (const Vector3& at : content::DropPoints(kFloor, kFloor, kDrops)) {
        GameObject& drop = GameObject::Create("Drop" + std::to_string(i++));
        drop.SetActive(false);
        drop.GetTransform().SetPosition(at);
        auto& trigger = drop.AddComponent<engine::SphereCollider>();
        trigger.SetRadius(1.2f);
        trigger.SetIsTrigger(true);
        drop.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        GameObject& model = GameObject::Create("Model", &drop);
        auto& ammo = drop.AddComponent<zk::DropAmmoController>();
        ammo.m_GoldModel = &model;
        ammo.m_Offset = {0, 1.2f, 0};
        ammo.m_PickAnimationLength = 1e6f;  // taken drops ride on for the whole bench
        drop.SetActive(true);
        ammo.Initialize();
        b->drops.push_back(&ammo);
    }
    GameObject& storm = GameObject::Create("Storm");
    storm.SetActive(false);
    auto& controller = storm.AddComponent<zk::NetworkStormController>();
    GameObject& zone = GameObject::Create("StormZone", &storm);
    zone.SetActive(false);
    auto& circle = zone.AddComponent<zk::StormController>();
    circle.m_Radius = kFloor;
    controller.m_StormController = &circle;
    storm.SetActive(true);
    controller.StartStorm({0, 0, 0});
    b->storm = &controller;
    return b;
}

void RunFrames(benchmark::State& state, bool world) {
    std::unique_ptr<Bench> bench = MakeBench(world);
    if (bench->characters.size() != kCharacters) {
        state.SkipWithError("the characters were not made");
        return;
    }
    for (int i = 0; i < 300; ++i) bench->Step(world);  // five seconds: walking, drops taken, the storm under way
    for (auto _ : state) bench->Step(world);
}

void BM_FrameWorld(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWorld)->Unit(benchmark::kMicrosecond);

void BM_FrameCharacters(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameCharacters)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) return;
        m_Ms[name.substr(0, name.find('/'))] = run.GetAdjustedCPUTime() / 1000.0;
    }

    [[nodiscard]] bool PrintSummary() const {
        auto world = m_Ms.find("BM_FrameWorld");
        auto characters = m_Ms.find("BM_FrameCharacters");
        if (world == m_Ms.end() || characters == m_Ms.end()) {
            std::printf("Match world: a case did not run\n");
            return false;
        }
        const double share = (world->second - characters->second) / kBudgetMs * 100.0;
        std::printf("\nMatch world, 40 drops and the storm beside ten walking characters:\n");
        std::printf("  frame %.4f ms (characters alone %.4f ms)\n", world->second, characters->second);
        std::printf("  the world's own share %.3f%% of the 16.67 ms frame (target under %.0f%%)  %s\n", share,
                    kTargetPct, share < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
