// A whole client in this process against the local backend and room server: from the lobby's play button
// through the waiting map and the pass to the map, the characters that came from the waiting map stand on
// the map's spawn points when the countdown ends, and stay on its floor while the match is played. The room
// server's time-outs for the client's steps are longer than the test's frame budget: the road reaches play only
// when the client reports each step itself (ready and operative on the map).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/ZentrikEnvironment.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "content/Content.hpp"
#include "content/GameModes.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "match/spawn/Spawn.hpp"

namespace {

using engine::InputDriver;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 300;  // a failure guard only: the road's own waits take under a minute
constexpr std::int32_t kFiveAside = 4;
constexpr double kNeverSeconds =
    3600;  // beyond the frame budget  // five a side, the places the players leave filled by bots

bool ActiveScene(engine::Engine& engine, const char* name) {
    engine::Scene* active = engine.Scenes().GetActiveScene();
    return active && active->Name() == name;
}

bool Fighting() {
    engine::GameObject* start = InputDriver::FindObject("Hud/Countdown/Start");
    auto* text = start ? start->GetComponent<engine::Text>() : nullptr;
    return text && text->IsActiveAndEnabled();
}

bool ChooseMode(engine::Engine& engine, std::int32_t modeId) {
    auto containers = engine.Scenes().FindObjectsOfType<zk::GameModesDataContainer>(true);
    if (containers.empty())
        containers.push_back(&content::AddGameModes(engine.Scenes().GetActiveScene()->CreateGameObject("Modes")));
    for (zk::GameModesDataContainer* container : containers)
        for (const zk::CategoryModeDataPtr& category : container->m_CategoryModeData)
            for (const zk::GameModeDataPtr& mode : category->m_GameModeDatas)
                if (mode && mode->m_ModeId == modeId) {
                    zk::SharedData<zk::CategoryModeData>::Instance().Store(zk::SharedDataKeys::CategoryModeData,
                                                                           category);
                    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
                    zk::ChangeModeService::OnModeSelected.Invoke();
                    return true;
                }
    return false;
}

std::vector<zk::CharacterManager*> Characters(engine::Engine& engine) {
    std::vector<zk::CharacterManager*> out;
    for (auto* character : engine.Scenes().FindObjectsOfType<zk::CharacterManager>())
        if (character->GetGameObject().ActiveInHierarchy()) out.push_back(character);
    return out;
}

// The spawn point of the active map that the character stands on, if any.
const zk::Spawn* PointUnder(engine::Engine& engine, const zk::CharacterManager& character) {
    const engine::Vector3 at = character.GetTransform().Position();
    for (const zk::Spawn* point : engine.Scenes().FindObjectsOfType<zk::Spawn>()) {
        if (point->GetGameObject().GetScene() != engine.Scenes().GetActiveScene()) continue;
        const engine::Vector3 p = point->Transform().Position();
        if (std::abs(p.x - at.x) < 0.05f && std::abs(p.z - at.z) < 0.05f && std::abs(p.y - at.y) < 0.2f) return point;
    }
    return nullptr;
}

TEST(MatchArrival, TheClientReportsEveryStepAndItsCharactersStandOnTheMapsPointsAtTheStartAndStayOnItsFloor) {
    localbackend::LocalServicesOptions options;
    options.backend.mode = localbackend::BackendMode::Stateful;
    options.backend.record = false;
    options.rooms.port = 0;
    auto rules =
        std::make_shared<localbackend::rooms::match::MatchRules>(localbackend::rooms::match::MatchRules::Default());
    rules->timing.passTimeout = rules->timing.readyTimeout = rules->timing.operativeTimeout = kNeverSeconds;
    options.matchRules = rules;
    localbackend::LocalServices services(std::move(options));
    services.Start();
    zk::ZentrikEnvironment::Use({services.Backend().BaseUrl(), services.Backend().WebSocketUrl(), "1", "",
                                 std::to_string(services.Rooms().Port()), "127.0.0.1"});
    {
        engine::Engine engine(engine::EngineSettings{.virtualClock = false});
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        content::RegisterAll(engine);
        engine.Scenes().LoadScene(content::kIntroSceneName);
        Clock::time_point last = Clock::now();
        int frame = 0;
        auto step = [&] {
            const Clock::time_point now = Clock::now();
            engine.Step(std::chrono::duration<float>(now - last).count());
            last = now;
            std::this_thread::sleep_until(
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)));
            ++frame;
        };
        bool language = false;
        bool guest = false;
        while (frame < kMaxFrames && !ActiveScene(engine, "Main")) {
            step();
            if (!language && InputDriver::FindObject("Canvas/Language/Continue"))
                language = InputDriver::Click("Canvas/Language/English").Ok() &&
                           InputDriver::Click("Canvas/Language/Continue").Ok();
            if (!guest && InputDriver::FindObject("Canvas/Modes/Guest"))
                guest = InputDriver::Click("Canvas/Modes/Guest").Ok();
        }
        ASSERT_TRUE(ActiveScene(engine, "Main"));
        for (int settle = 0; settle < 60; ++settle) step();
        // Past its first match, so that the mode's shared room (with its waiting map) is taken.
        for (const auto& profile : services.State()->Profiles())
            services.State()->EditProfile(profile.profile.id,
                                          [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
        ASSERT_TRUE(ChooseMode(engine, kFiveAside));
        ASSERT_TRUE(InputDriver::Click("Canvas/Play").Ok());

        bool waited = false;  // the characters were made on the waiting map
        while (frame < kMaxFrames && !Fighting()) {
            step();
            waited = waited || (ActiveScene(engine, "MatchMaking") && !Characters(engine).empty());
        }
        ASSERT_TRUE(Fighting()) << "the match never reached play";
        EXPECT_TRUE(waited);

        const std::vector<zk::CharacterManager*> atStart = Characters(engine);
        EXPECT_EQ(atStart.size(), 10u);
        for (zk::CharacterManager* character : atStart) {
            const engine::Vector3 at = character->GetTransform().Position();
            EXPECT_NE(PointUnder(engine, *character), nullptr)
                << character->GetGameObject().Name() << " at " << at.x << " " << at.y << " " << at.z
                << " stands on no spawn point of the map";
        }

        for (int i = 0; i < 5 * 60; ++i) step();
        for (zk::CharacterManager* character : Characters(engine)) {
            const engine::Vector3 at = character->GetTransform().Position();
            EXPECT_GT(at.y, -0.5f) << character->GetGameObject().Name() << " fell through the floor";
            const auto* locomotion = character->GetGameObject().GetComponent<engine::kit::CharacterLocomotion>();
            if (locomotion && locomotion->IsActiveAndEnabled()) {
                EXPECT_GT(locomotion->Velocity().y, -5.0f) << character->GetGameObject().Name() << " is falling";
            }
        }
        engine::Preferences::Use(nullptr);
    }
    services.Stop();
}

}  // namespace
