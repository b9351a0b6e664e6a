// The character kit's share of a frame: ten bot characters in a 300-box arena, each with the kit's full
// ability list (jump, fall, high fall, equip-unequip, use, aim, reload, height change, speed change, full
// speed, move-towards), an inventory of three usable items, its layer manager and an enabled player input
// (as the master client's bots have, with no touch look area to find), walking from waypoint to
// waypoint with move-towards and using its item ten times a second (the use ability held, use rate 0.1 s).
//   - BM_FrameWithKit: one 60 Hz frame of that scene;
//   - BM_FrameWithoutKit: the same frame with the same capsules standing still and no kit components.
// The summary prints the difference as the kit's share of the 16.67 ms frame (target under 2%). The items
// only count their uses here; hit-scan rays belong to the weapons built on this base.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/abilities/HeightChange.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/physics/Collider.hpp"

namespace {

namespace kit = engine::kit;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 2.0;
constexpr int kCharacters = 10;
constexpr int kBoxes = 300;
constexpr float kHalf = 50.0f;

class CountingGun : public kit::UsableItem {
public:
    void UseItem() override { ++uses; }
    long uses = 0;
};

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<kit::CharacterLocomotion*> characters;
    std::vector<CountingGun*> guns;
    std::mt19937 rng{3};

    // Sends every bot that has arrived to a new waypoint and keeps its trigger held.
    void Drive() {
        std::uniform_real_distribution<float> across(-kHalf + 2, kHalf - 2);
        for (kit::CharacterLocomotion* locomotion : characters) {
            auto* move = locomotion->GetAbility<kit::MoveTowards>();
            if (!move->IsActive()) move->MoveAlongPath({Vector3{across(rng), 0, across(rng)}});
            auto* use = locomotion->GetAbility<kit::Use>();
            if (!use->IsActive()) use->StartAbility();
        }
    }
};

Scene MakeScene(bool withKit) {
    Scene s;
    s.engine = std::make_unique<engine::Engine>();
    int id = 0;
    for (const char* action : {"Horizontal", "Vertical", "Fire1", "Fire2", "Jump", "Reload", "Crouch", "Change_Speeds",
                               "Full_Speed", "Mouse_X", "Mouse_Y"})
        engine::InputSystem::Get().DefineAction(id++, action);
    s.engine->Scenes().RegisterScene("Arena", [&s, withKit](engine::Scene& scene) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-kHalf, kHalf);
        std::uniform_real_distribution<float> side(1.0f, 4.0f);
        std::uniform_real_distribution<float> height(1.0f, 3.0f);
        auto& map = scene.CreateGameObject("Map");
        auto& floor = engine::GameObject::Create("Floor", &map);
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({2 * kHalf, 1, 2 * kHalf});
        for (int i = 1; i < kBoxes; ++i) {
            auto& block = engine::GameObject::Create("Block", &map);
            const float h = height(rng);
            block.GetTransform().SetPosition({across(rng), h * 0.5f, across(rng)});
            block.AddComponent<engine::BoxCollider>().SetSize({side(rng), h, side(rng)});
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto& character = scene.CreateGameObject("Bot " + std::to_string(i));
            character.SetLayer(kit::CharacterLayerManager::CharacterLayer);
            character.GetTransform().SetPosition({across(rng), 0, across(rng)});
            auto& capsule = character.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.8f);
            capsule.SetCenter({0, 0.9f, 0});
            if (!withKit) continue;
            character.AddComponent<kit::CharacterLayerManager>();
            auto& inventory = character.AddComponent<kit::Inventory>();
            character.AddComponent<kit::PlayerInput>();  // as on the master client's bots
            auto& locomotion = character.AddComponent<kit::CharacterLocomotion>();
            locomotion.AddAbility<kit::Jump>();
            locomotion.AddAbility<kit::Fall>();
            locomotion.AddAbility<kit::HighFall>();
            locomotion.AddAbility<kit::EquipUnequip>();
            locomotion.AddAbility<kit::Use>().m_StopType = kit::AbilityStopType::Manual;
            locomotion.AddAbility<kit::Aim>();
            locomotion.AddAbility<kit::Reload>();
            locomotion.AddAbility<kit::HeightChange>();
            locomotion.AddAbility<kit::SpeedChange>();
            locomotion.AddAbility<kit::FullSpeed>();
            locomotion.AddAbility<kit::MoveTowards>();
            for (int w = 0; w < 3; ++w) {
                auto& gun = engine::GameObject::Create("Gun " + std::to_string(w), &character);
                auto definition = std::make_shared<kit::ItemDefinition>();
                definition->m_ID = w;
                auto& item = gun.AddComponent<CountingGun>();
                item.m_ItemDefinition = definition;
                item.m_UseRate = 0.1f;
                inventory.PickupItem(definition, 1, -1, true);
                s.guns.push_back(&item);
            }
            s.characters.push_back(&locomotion);
        }
    });
    s.engine->Scenes().LoadScene("Arena");
    s.engine->Step(kFrame);
    return s;
}

void RunFrames(benchmark::State& state, bool withKit) {
    Scene scene = MakeScene(withKit);
    if (withKit && scene.characters.size() != kCharacters) {
        state.SkipWithError("the scene did not build every character");
        return;
    }
    // A second of play first, so that the bots are walking and firing.
    for (int i = 0; i < 60; ++i) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    long usesBefore = 0;
    for (const CountingGun* gun : scene.guns) usesBefore += gun->uses;
    for (auto _ : state) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    long uses = -usesBefore;
    for (const CountingGun* gun : scene.guns) uses += gun->uses;
    const double seconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["uses_per_character_second"] = seconds > 0 ? static_cast<double>(uses) / seconds / kCharacters : 0;
}

void BM_FrameWithKit(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithKit)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutKit(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutKit)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            m_Ms[run.benchmark_name()] = run.GetAdjustedCPUTime() / 1000.0;  // microseconds -> ms
            if (auto it = run.counters.find("uses_per_character_second"); it != run.counters.end())
                m_Uses[run.benchmark_name()] = it->second;
        }
    }

    [[nodiscard]] bool PrintSummary() const {
        auto with = m_Ms.find("BM_FrameWithKit");
        auto without = m_Ms.find("BM_FrameWithoutKit");
        if (with == m_Ms.end() || without == m_Ms.end()) {
            std::printf("Character kit: a case did not run\n");
            return false;
        }
        const double share = (with->second - without->second) / kBudgetMs * 100.0;
        auto uses = m_Uses.find("BM_FrameWithKit");
        std::printf("\nCharacter kit, 10 bots with full ability lists and inventories, walking and using items:\n");
        std::printf("  frame with the kit %.4f ms, without %.4f ms; uses per character and second %.1f\n", with->second,
                    without->second, uses != m_Uses.end() ? uses->second : 0.0);
        std::printf("  the kit's share %.3f%% of the 16.67 ms frame (target under %.0f%%)  %s\n", share, kTargetPct,
                    share < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
    std::map<std::string, double> m_Uses;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
