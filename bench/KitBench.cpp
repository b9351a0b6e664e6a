// The character kit's share of a frame: ten bot characters in a 300-box arena, each a kit character of the
// content template (network view, capsule, layer manager, inventory, player input, locomotion with the kit's
// full ability list, look source, health trait, respawner, the networked monitors) carrying a hit-scan rifle, a
// knife and ammunition, and each followed by a camera controller of its own whose HUD monitors (two slot-item
// monitors, a crosshair monitor and a health-flash monitor, with their widgets) are attached to it. The bots walk
// from waypoint to waypoint with move-towards and fire their rifles ten times a second (the use ability held,
// full-auto, use rate 0.1 s): real rays on the collision world, against the blocks and each other.
//   - BM_FrameWithKit: one 60 Hz frame of that scene;
//   - BM_FrameWithoutKit: the same frame with the same capsules standing still and no kit components.
// The summary prints the difference as the kit's share of the 16.67 ms frame (target under 2%).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/kit/hud/HealthFlashMonitor.hpp"
#include "engine/kit/hud/SlotItemMonitor.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/MeleeWeapon.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"

namespace {

namespace kit = engine::kit;
using engine::GameObject;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 2.0;
constexpr int kCharacters = 10;
constexpr int kBoxes = 300;
constexpr float kHalf = 50.0f;
constexpr int kClip = 1 << 24;  // never runs out while measured: reloads are not what is timed

std::shared_ptr<kit::ItemDefinition> Definition(int id, const char* name) {
    auto d = std::make_shared<kit::ItemDefinition>();
    d->m_ID = id;
    d->m_Name = name;
    d->m_Capacity = 1000;
    return d;
}

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<kit::CharacterLocomotion*> characters;
    std::vector<kit::ShootableWeapon*> rifles;
    std::mt19937 rng{3};

    // Sends every bot that has arrived to a new waypoint and keeps its trigger held.
    void Drive() {
        std::uniform_real_distribution<float> across(-kHalf + 2, kHalf - 2);
        for (kit::CharacterLocomotion* locomotion : characters) {
            auto* move = locomotion->GetAbility<kit::MoveTowards>();
            if (!move->IsActive()) move->MoveAlongPath({Vector3{across(rng), 0, across(rng)}});
            auto* use = locomotion->GetAbility<kit::Use>();
            if (!use->IsActive()) locomotion->TryStartAbility(*use);
        }
    }
    [[nodiscard]] long Shots() const {
        long shots = 0;
        for (const kit::ShootableWeapon* rifle : rifles) shots += kClip - rifle->ClipRemaining();
        return shots;
    }
};

// The bot's camera and its HUD: a camera controller following it (tagged the main camera for the first bot
// only) and the monitors listening to that camera.
void AddCameraAndHud(engine::Scene& scene, GameObject& character, int index) {
    auto& cameraObject = scene.CreateGameObject("Camera " + std::to_string(index));
    if (index == 0) cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.AddComponent<engine::Camera>();
    auto& controller = cameraObject.AddComponent<kit::CameraController>();
    auto& hud = scene.CreateGameObject("HUD " + std::to_string(index));
    hud.SetActive(false);
    for (int slot = 0; slot < 2; ++slot) {
        auto& widgets = GameObject::Create("Slot " + std::to_string(slot), &hud);
        auto& monitor = widgets.AddComponent<kit::SlotItemMonitor>();
        monitor.m_Camera = &cameraObject;
        monitor.m_ID = slot;
        monitor.m_ItemIcon = &widgets.AddComponent<engine::Image>();
        monitor.m_LoadedCount = &GameObject::Create("Loaded", &widgets).AddComponent<engine::Text>();
        monitor.m_UnloadedCount = &GameObject::Create("Unloaded", &widgets).AddComponent<engine::Text>();
        monitor.m_AmmoSlider = &GameObject::Create("Ammo", &widgets).AddComponent<engine::Slider>();
    }
    auto& crosshairs = GameObject::Create("Crosshairs", &hud);
    auto& aim = crosshairs.AddComponent<kit::CrosshairsMonitor>();
    aim.m_Camera = &cameraObject;
    aim.m_CrosshairsImage = &crosshairs.AddComponent<engine::Image>();
    auto& flash = GameObject::Create("Damage flash", &hud);
    auto& flashMonitor = flash.AddComponent<kit::HealthFlashMonitor>();
    flashMonitor.m_Camera = &cameraObject;
    flashMonitor.m_FlashImage = &flash.AddComponent<engine::Image>();
    hud.SetActive(true);
    controller.SetCharacter(&character);
}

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
        auto& floor = GameObject::Create("Floor", &map);
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({2 * kHalf, 1, 2 * kHalf});
        for (int i = 1; i < kBoxes; ++i) {
            auto& block = GameObject::Create("Block", &map);
            const float h = height(rng);
            block.GetTransform().SetPosition({across(rng), h * 0.5f, across(rng)});
            block.AddComponent<engine::BoxCollider>().SetSize({side(rng), h, side(rng)});
        }
        auto rifleDefinition = Definition(1, "Rifle");
        auto knifeDefinition = Definition(2, "Knife");
        auto rounds = Definition(3, "Rounds");
        for (int i = 0; i < kCharacters; ++i) {
            auto& character = scene.CreateGameObject("Bot " + std::to_string(i));
            character.GetTransform().SetPosition({across(rng), 0, across(rng)});
            if (!withKit) {
                character.SetLayer(kit::CharacterLayerManager::CharacterLayer);
                auto& capsule = character.AddComponent<engine::CapsuleCollider>();
                capsule.SetRadius(0.4f);
                capsule.SetHeight(1.8f);
                capsule.SetCenter({0, 0.9f, 0});
                continue;
            }
            character.SetActive(false);
            const content::KitCharacterParts parts = content::BuildKitCharacter(character);
            parts.locomotion->GetAbility<kit::Use>()->m_StopType = kit::AbilityStopType::Manual;
            auto& rifle = content::AddKitItem<kit::ShootableWeapon>(parts, "Rifle", rifleDefinition);
            rifle.GetGameObject().GetTransform().SetLocalPosition({0, 1.4f, 0.5f});
            rifle.m_FireMode = kit::ShootableWeapon::FireMode::FullAuto;
            rifle.m_UseRate = 0.1f;
            rifle.m_ClipSize = kClip;
            rifle.m_ConsumableItemDefinition = rounds;
            rifle.m_UIMonitorID = 0;
            auto& knife = content::AddKitItem<kit::MeleeWeapon>(parts, "Knife", knifeDefinition);
            knife.m_UIMonitorID = 1;
            character.SetActive(true);
            parts.inventory->PickupItem(knifeDefinition, 1, -1, true);
            parts.inventory->PickupItem(rounds, 500);
            parts.inventory->PickupItem(rifleDefinition, 1, -1, true, true);
            rifle.SetClipRemaining(kClip);
            AddCameraAndHud(scene, character, i);
            s.characters.push_back(parts.locomotion);
            s.rifles.push_back(&rifle);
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
    const long shotsBefore = scene.Shots();
    for (auto _ : state) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    const long shots = scene.Shots() - shotsBefore;
    const double seconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["shots_per_character_second"] = seconds > 0 ? static_cast<double>(shots) / seconds / kCharacters : 0;
}

void BM_FrameWithKit(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithKit)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutKit(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutKit)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    // Single runs only (with repetitions, the last).
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) return;
        m_Ms[name] = run.GetAdjustedCPUTime() / 1000.0;  // microseconds -> ms
        if (auto it = run.counters.find("shots_per_character_second"); it != run.counters.end())
            m_Shots[name] = it->second;
    }

    [[nodiscard]] bool PrintSummary() const {
        auto with = m_Ms.find("BM_FrameWithKit");
        auto without = m_Ms.find("BM_FrameWithoutKit");
        if (with == m_Ms.end() || without == m_Ms.end()) {
            std::printf("Character kit: a case did not run\n");
            return false;
        }
        const double share = (with->second - without->second) / kBudgetMs * 100.0;
        auto shots = m_Shots.find("BM_FrameWithKit");
        std::printf(
            "\nCharacter kit, 10 bots with full ability lists, inventories and HUD monitors, walking and firing "
            "hit-scan rifles:\n");
        std::printf("  frame with the kit %.4f ms, without %.4f ms; shots per character and second %.1f\n",
                    with->second, without->second, shots != m_Shots.end() ? shots->second : 0.0);
        std::printf("  the kit's share %.3f%% of the 16.67 ms frame (target under %.0f%%)  %s\n", share, kTargetPct,
                    share < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
    std::map<std::string, double> m_Shots;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
