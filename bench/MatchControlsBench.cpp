// The match controls' share of a frame: the map HUD's full control rig (both canvases: stick and its region,
// the fire layouts' buttons, the aim toggle, the ability buttons, the layout store, the fire-layout monitors,
// the run lock, the rig and the touch look area) bound to a kit character with a rifle, under ten fingers at
// once: one dragging the look area, one the stick, eight on buttons, every finger moving a pixel each frame and
// the button fingers lifting and pressing again every half second.
//   - BM_FrameWithControls: one 60 Hz frame of that scene;
//   - BM_FrameWithoutControls: the same frame, the same character and the same ten fingers, without the rig.
// The summary prints the difference as the controls' share of the 16.67 ms frame (target under 0.5%).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "match/controls/MatchControls.hpp"

namespace {

namespace kit = engine::kit;
using engine::GameObject;
using engine::Vector2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 0.5;
constexpr int kFingers = 10;
constexpr int kPressEvery = 30;

// Where the fingers go: the look area and the stick drag, the rest press.
const char* const kTargets[kFingers] = {
    "WeaponControls/Look",    "Controls/Move",      "WeaponControls/AimUnaimAndFire",
    "WeaponControls/Fire",    "WeaponControls/Aim", "WeaponControls/Reload",
    "Controls/Jump",          "Controls/Crouch",    "WeaponControls/Ultimate",
    "WeaponControls/Interact"};

// The rig's places on the default 1920 x 1080 screen, the same with or without the rig.
const Vector2 kPoints[kFingers] = {{1200, 800}, {260, 240},  {1560, 260}, {540, 500},  {1390, 480},
                                   {1820, 500}, {1720, 420}, {1820, 210}, {1600, 620}, {1390, 660}};

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    std::vector<Vector2> at;
    long frame = 0;

    // Every finger moves a pixel; the button fingers lift and press again every kPressEvery frames.
    void Drive() {
        engine::InputSystem& input = engine::InputSystem::Get();
        const float step = (frame % 2 == 0) ? 1.0f : -1.0f;
        for (int f = 0; f < kFingers; ++f) {
            if (f >= 2 && frame % kPressEvery == 0) {
                (void)input.TouchUp(f);
                (void)input.TouchDown(f, at[f]);
                continue;
            }
            at[f].x += step;
            (void)input.TouchMove(f, at[f]);
        }
        ++frame;
    }
};

std::shared_ptr<kit::ItemDefinition> Definition(int id, const char* name) {
    auto d = std::make_shared<kit::ItemDefinition>();
    d->m_ID = id;
    d->m_Name = name;
    d->m_Capacity = 1000;
    return d;
}

Scene MakeScene(bool withControls) {
    Scene s;
    s.engine = std::make_unique<engine::Engine>();
    content::DeclareInputActions(engine::InputSystem::Get());
    content::DeclareKitStates(kit::StateManager::Get());
    s.engine->Scenes().RegisterScene("Map", [withControls](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
        GameObject& floor = scene.CreateGameObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
        GameObject& hero = scene.CreateGameObject("Hero");
        hero.SetActive(false);
        const content::KitCharacterParts parts = content::BuildKitCharacter(hero);
        auto definition = Definition(1, "Rifle");
        auto& rifle = content::AddKitItem<kit::ShootableWeapon>(parts, "Rifle", definition);
        rifle.GetGameObject().GetTransform().SetLocalPosition({0, 1, 0.5f});
        rifle.m_ClipSize = 1 << 24;
        hero.SetActive(true);
        if (withControls) {
            zk::AddMatchControls(scene);
            GameObject::Find("WeaponControls/Layout")->GetComponent<zk::LocalControlsBinder>()->Bind(hero);
        }
        parts.inventory->PickupItem(definition, 1, -1, true, true);
        rifle.SetClipRemaining(1 << 24);
    });
    s.engine->Scenes().LoadScene("Map");
    s.engine->Step(kFrame);
    s.at.assign(std::begin(kPoints), std::end(kPoints));
    if (withControls)
        for (int f = 1; f < kFingers; ++f)  // the look finger stays on a free part of the area
            if (GameObject* target = GameObject::Find(kTargets[f]))
                if (auto* rect = target->GetComponent<engine::RectTransform>())
                    s.at[f] = engine::RectTransformUtility::ScreenRect(*rect, nullptr).Center();
    for (int f = 0; f < kFingers; ++f) (void)engine::InputSystem::Get().TouchDown(f, s.at[f]);
    s.engine->Step(kFrame);
    return s;
}

void RunFrames(benchmark::State& state, bool withControls) {
    Scene scene = MakeScene(withControls);
    for (int i = 0; i < 60; ++i) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
    for (auto _ : state) {
        scene.Drive();
        scene.engine->Step(kFrame);
    }
}

void BM_FrameWithControls(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithControls)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutControls(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutControls)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && run.run_type != Run::RT_Aggregate)) return;
        m_Ms[name] = run.GetAdjustedCPUTime() / 1000.0;  // microseconds -> ms
    }

    [[nodiscard]] bool PrintSummary() const {
        auto with = m_Ms.find("BM_FrameWithControls");
        auto without = m_Ms.find("BM_FrameWithoutControls");
        if (with == m_Ms.end() || without == m_Ms.end()) {
            std::printf("Match controls: a case did not run\n");
            return false;
        }
        const double share = (with->second - without->second) / kBudgetMs * 100.0;
        std::printf("\nMatch controls, the full rig with the look area and the ability buttons under ten fingers:\n");
        std::printf("  frame with the controls %.4f ms, without %.4f ms\n", with->second, without->second);
        std::printf("  the controls' share %.3f%% of the 16.67 ms frame (target under %.1f%%)  %s\n", share, kTargetPct,
                    share < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    return RunWithSummary<SummaryReporter>(argc, argv);
}
