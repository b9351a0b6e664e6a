// A whole frame of a 5 vs 5 match ("5 vs 5 rounds": the player and nine bots of the real catalogue), played from
// the lobby's play button against the stateful local backend and its room server in this process, on the real
// clock at 60 frames a second: the map with its world objects, the HUD (clock, countdowns, feed, notices, the
// kill notices, the player board with its ten rows, the minimap), the match flow (networked game, spawner), the
// characters with the kit, and the room client.
//
// After the first frame of play the bench measures the client's own work per frame in phases of three seconds,
// taking one layer away after the other, so that each layer's share is the difference of two phases:
//   whole frame -> without the HUD -> also without the world objects -> also without the match flow -> also
//   without the characters; then ten bare kit characters in their places give the kit's share.
// The room client's share is timed on its own in the whole frame (its servicing, which hands the room's events
// to every handler). It prints each layer's share of the 16.67 ms frame and the whole frame against its target,
// under 10%. One match per process: the game keeps class-wide state, as one client would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MatchRoad.hpp"
#include "RoadSupport.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "content/Content.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/InputDriver.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 180;
constexpr int kPhaseFrames = 60 * 3;
constexpr std::int32_t kTenCharacterMode = 4;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 10;

enum Phase { Whole, NoHud, NoWorld, NoFlow, NoCharacters, KitCharacters, kPhases };

struct Figures {
    bool played = false;
    std::string failure;
    double phaseMs[kPhases] = {};
    double roomClientMs = 0;
    int characters = 0;
};

Figures g_Figures;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void SetActive(const char* path, bool active) {
    if (engine::GameObject* object = engine::InputDriver::FindObject(path)) object->SetActive(active);
}

class Road {
public:
    explicit Road(engine::Engine& engine) : m_Engine(engine), m_Last(Clock::now()) {}

    // One frame on the real clock; the room client serviced first, on its own timer; the frame's own work added
    // to `own`.
    void Step(Clock::duration* own, Clock::duration* client = nullptr) {
        const Clock::time_point before = Clock::now();
        engine::rooms::RoomClient::Default().Service();
        const Clock::time_point serviced = Clock::now();
        m_Engine.Step(std::chrono::duration<float>(before - m_Last).count());
        m_Last = before;
        const Clock::time_point after = Clock::now();
        if (own) *own += after - before;
        if (client) *client += serviced - before;
        std::this_thread::sleep_until(
            before + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)));
    }
    double MeasurePhase(Clock::duration* client = nullptr) {
        Clock::duration own{};
        for (int i = 0; i < kPhaseFrames; ++i) Step(&own, client);
        return Ms(own) / kPhaseFrames;
    }

private:
    engine::Engine& m_Engine;
    Clock::time_point m_Last;
};

std::vector<engine::GameObject*> ActiveCharacters(engine::Engine& engine) {
    std::vector<engine::GameObject*> found;
    for (auto* character : engine.Scenes().FindObjectsOfType<zk::CharacterManager>())
        if (character->GetGameObject().ActiveInHierarchy()) found.push_back(&character->GetGameObject());
    return found;
}

void MeasureLayers(engine::Engine& engine, Road& road, Figures& figures) {
    Clock::duration client{};
    figures.phaseMs[Whole] = road.MeasurePhase(&client);
    figures.roomClientMs = Ms(client) / kPhaseFrames;
    SetActive("Hud", false);
    figures.phaseMs[NoHud] = road.MeasurePhase();
    SetActive("SpawnPoints", false);
    SetActive("Bases", false);
    figures.phaseMs[NoWorld] = road.MeasurePhase();
    SetActive("Game", false);
    SetActive("Spawner", false);
    figures.phaseMs[NoFlow] = road.MeasurePhase();
    std::vector<engine::Vector3> places;
    for (engine::GameObject* character : ActiveCharacters(engine)) {
        places.push_back(character->GetTransform().Position());
        character->SetActive(false);
    }
    figures.phaseMs[NoCharacters] = road.MeasurePhase();
    for (std::size_t i = 0; i < places.size(); ++i) {
        engine::GameObject& bare = engine.Scenes().GetActiveScene()->CreateGameObject("Kit " + std::to_string(i));
        bare.SetActive(false);
        bare.GetTransform().SetPosition(places[i]);
        content::BuildKitCharacter(bare);
        bare.SetActive(true);
    }
    figures.phaseMs[KitCharacters] = road.MeasurePhase();
}

Figures PlayMatch() {
    std::unique_ptr<localbackend::LocalServices> backend = roadbench::StartLocalServices();
    localbackend::LocalServices& services = *backend;
    Figures figures;
    {
        engine::Engine engine(engine::EngineSettings{.virtualClock = false});
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        content::RegisterAll(engine);
        engine.Scenes().LoadScene(content::kIntroSceneName);
        Road road(engine);
        int frame = 0;
        figures.failure = roadbench::ClickPlay(engine, services, kTenCharacterMode, kMaxFrames, frame,
                                               [&road] { road.Step(nullptr); });
        if (figures.failure.empty()) {
            for (; frame < kMaxFrames && !roadbench::Fighting(); ++frame) road.Step(nullptr);
            if (!roadbench::Fighting()) {
                figures.failure = "the match never reached play";
            } else {
                figures.characters = static_cast<int>(ActiveCharacters(engine).size());
                MeasureLayers(engine, road, figures);
                figures.played = true;
            }
        }
        engine::Preferences::Use(nullptr);
    }
    services.Stop();
    return figures;
}

void MatchFrameLayers(benchmark::State& state) {
    for (auto _ : state) {
        g_Figures = PlayMatch();
        if (!g_Figures.played) state.SkipWithError(g_Figures.failure.c_str());
    }
    state.counters["whole_frame_ms"] = g_Figures.phaseMs[Whole];
    state.counters["characters"] = g_Figures.characters;
}
BENCHMARK(MatchFrameLayers)->Iterations(1)->Unit(benchmark::kMillisecond);

double Share(double ms) { return ms / kFrameBudgetMs * 100.0; }

// The match flow's and the characters' own shares of the frame.
constexpr double kFlowTargetPct = 2;
constexpr double kCharactersTargetPct = 3;

}  // namespace

int main(int argc, char** argv) {
    if (!roadbench::RunBenchmarks(argc, argv)) return 1;
    const Figures& f = g_Figures;
    if (!f.played) {
        std::printf("match frame: %s\n", f.failure.c_str());
        return 1;
    }
    const double hud = f.phaseMs[Whole] - f.phaseMs[NoHud];
    const double world = f.phaseMs[NoHud] - f.phaseMs[NoWorld];
    const double flow = f.phaseMs[NoWorld] - f.phaseMs[NoFlow];
    const double charactersAndKit = f.phaseMs[NoFlow] - f.phaseMs[NoCharacters];
    const double kit = f.phaseMs[KitCharacters] - f.phaseMs[NoCharacters];
    std::printf(
        "\nmatch frame, %d characters in a 5 vs 5 match in play, per layer of the 16.67 ms frame\n"
        "(each the difference of two phases of play, so a layer of almost nothing may read below 0):\n",
        f.characters);
    auto verdict = [](double share, double target) { return share < target ? "OK" : "OVER"; };
    std::printf("  flow         %7.4f ms  %6.3f%%  (the match flow's own components; target under %.0f%%: %s)\n", flow,
                Share(flow), kFlowTargetPct, verdict(Share(flow), kFlowTargetPct));
    std::printf("  characters   %7.4f ms  %6.3f%%  (their own components, beside the kit; target under %.0f%%: %s)\n",
                charactersAndKit - kit, Share(charactersAndKit - kit), kCharactersTargetPct,
                verdict(Share(charactersAndKit - kit), kCharactersTargetPct));
    std::printf("  kit          %7.4f ms  %6.3f%%\n", kit, Share(kit));
    std::printf("  HUD          %7.4f ms  %6.3f%%\n", hud, Share(hud));
    std::printf("  world        %7.4f ms  %6.3f%%\n", world, Share(world));
    std::printf("  room client  %7.4f ms  %6.3f%%  (servicing, with the handlers it runs)\n", f.roomClientMs,
                Share(f.roomClientMs));
    std::printf("  the rest     %7.4f ms  %6.3f%%  (the engine with the map and no characters)\n",
                f.phaseMs[NoCharacters], Share(f.phaseMs[NoCharacters]));
    const double whole = Share(f.phaseMs[Whole]);
    std::printf("match frame: the whole frame %.4f ms, %.2f%% of the 16.67 ms frame (target under %.0f%%)  %s\n",
                f.phaseMs[Whole], whole, kTargetPct, whole < kTargetPct ? "OK" : "OVER");
    return 0;
}
