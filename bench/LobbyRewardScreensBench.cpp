// The lobby's reward screens: the battle pass grid filled with a season of 100 steps on three tracks, the
// trophy road laid out with 60 steps, each with one frame (the client's own work, no backend answering;
// target under 20 ms), and a wheel spin's frames from the charge to rest (target under 0.5% of a 60 Hz frame
// each). The figures are medians, printed beside their targets; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "content/scenes/BattlePassScreen.hpp"
#include "content/scenes/RewardTrackScreens.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ItemNames.hpp"
#include "lobby/shell/Popups.hpp"
#include "shop/RouletteController.hpp"
#include "shop/TrophyRoadService.hpp"
#include "shop/battlepass/BattlePassServices.hpp"
#include "shop/battlepass/BattlePassWidgets.hpp"

namespace {

constexpr double kTargetBuildMs = 20.0;
// 0.5% of a 60 Hz frame: 16.67 ms times 0.005 gives about 0.083 ms.
constexpr double kTargetWheelFrameMs = 1000.0 / 60.0 * 0.005;
constexpr int kSteps = 100;
constexpr int kRoadSteps = 60;
constexpr int kRuns = 30;
constexpr float kFrame = 1.0f / 60.0f;

using namespace buildfigures;
using namespace zk::Zentrik;

// Set by the "Main" scene's builder and null until that builder has run, which is why main tests
// it before looking anything up.
engine::GameObject* g_Canvas = nullptr;

zk::ProfilePtr MakeProfile() {
    return std::make_shared<zk::Profile>("id", "user", "e@example.com", "ada", 10, 0.5f, 20, 3, false, true,
                                         std::make_shared<zk::ProfileTrophies>(1500, 1500, 1), "ab12", nullptr,
                                         std::vector<std::shared_ptr<zk::ProfileBattlePassSeasson>>{}, nullptr,
                                         zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr,
                                         zk::ProfileStats(0, 0, 0, 0, "user"), false, 0);
}

// Fills steps 1 to 100, of which the 25 multiples of four are empty and the other 75 carry a
// reward. The three tracks differ only in the type passed in.
BattlePassPtr Track(BattlePassType type) {
    std::vector<BattlePassRewardPtr> steps;
    for (int step = 1; step <= kSteps; ++step) {
        // This test comes before the one for multiples of seven, so steps 28, 56 and 84 are empty,
        // while step 7 gets the item type 39. The two flags below split the track at fixed steps:
        // 19 sets the first, 20 to 40 set neither and 41 sets the second.
        if (step % 4 == 0)
            steps.push_back(std::make_shared<EmptyBattlePassReward>(step > 40, step));
        else
            steps.push_back(std::make_shared<BattlePassReward>(step % 7 == 0 ? 39 : 1, 10, "gem", step<20, step> 40,
                                                               step, 1, type, std::make_shared<Attributes>()));
    }
    return std::make_shared<BattlePass>(1, type, true, 40, std::move(steps));
}

// The second argument rises by 50 a step, from 0 to 2950. The first ten steps are flagged, and
// every fifth one, starting with step 0, holds item type 7 instead of 1.
std::shared_ptr<TrophyRoadRewardCollection> Road() {
    std::vector<std::shared_ptr<TrophyRoadReward>> steps;
    for (int i = 0; i < kRoadSteps; ++i)
        steps.push_back(std::make_shared<TrophyRoadReward>(
            "road-" + std::to_string(i), i * 50, i < 10,
            std::make_shared<InventoryItem>(i % 5 == 0 ? 7 : 1, "gem", 20.0f, -1, false)));
    return std::make_shared<TrophyRoadRewardCollection>(std::move(steps));
}

}  // namespace

int main() {
    // Installed before the engine is constructed, so the in-memory store is already in use when
    // the engine and its scenes start up.
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Main", [](engine::Scene& scene) {
        scene.CreateGameObject("ItemNames").AddComponent<ItemNames>();
        engine::GameObject& services = scene.CreateGameObject("Services");
        services.AddComponent<zk::APIRequest>();
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        engine::GameObject& canvas = scene.CreateGameObject("Canvas");
        // The inner call runs first and its result is the parent, so the canvas gets ProfileRow
        // and ProfileRow gets BattlePass. Both exist before the screens are built below.
        engine::GameObject::Create("BattlePass", &engine::GameObject::Create("ProfileRow", &canvas));
        content::BuildBattlePassScreen(canvas, services, injector);
        content::BuildRewardTrackScreens(canvas, services, injector);
        g_Canvas = &canvas;
    });
    const zk::ProfilePtr profile = MakeProfile();
    // Stored before LoadScene, so the shared profile is in place while the scene's builder and
    // first frame run.
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
    engine.Scenes().LoadScene("Main");
    engine.Step(kFrame);
    engine::Transform* gridObject = g_Canvas ? g_Canvas->GetTransform().Find("BattlePassPopup/Grid") : nullptr;
    engine::Transform* roadObject = g_Canvas ? g_Canvas->GetTransform().Find("TrophyRoadPopup/Road") : nullptr;
    auto* grid = gridObject ? gridObject->GetGameObject().GetComponent<BattlePassContainerController>() : nullptr;
    auto* road = roadObject ? roadObject->GetGameObject().GetComponent<TrophyRoadRewardListController>() : nullptr;
    // A missing grid or road ends the run with exit code 1, since there would be nothing to
    // measure. Being over target does not change the exit code.
    if (!grid || !road) {
        std::fprintf(stderr, "the screens are missing their grid or row\n");
        return 1;
    }
    // The tracks are handed over here; the screens' own loads would ask a backend.
    for (auto* service : g_Canvas->GetComponentsInChildren<BattlePassService>(true)) engine::Destroy(service);
    // Gives the engine a frame to finish removing the services before the pop-up is opened, and
    // the frame after Open() keeps the opening out of the timed runs.
    engine.Step(kFrame);
    g_Canvas->GetTransform().Find("BattlePassPopupManager")->GetGameObject().GetComponent<zk::PopupManager>()->Open();
    engine.Step(kFrame);

    // The list is ordered: free, gold and crypto tracks, then the profile. It is built once and
    // shared by the runs, so creating the rewards is not part of the figure.
    const std::vector<zk::ParamsPtr> season{Track(BattlePassType::FREE), Track(BattlePassType::GOLD),
                                            Track(BattlePassType::CRYPTO), profile};
    std::vector<double> passRuns;
    // Goes round 31 times and keeps 30 samples.
    for (int i = 0; i <= kRuns; ++i) {
        const auto start = Clock::now();
        grid->Initialize(season);
        // The frame is inside the timed span, so work that Initialize leaves for the next update
        // is counted too.
        engine.Step(kFrame);
        if (i > 0) passRuns.push_back(Ms(Clock::now() - start));  // the first is the warm-up
    }
    std::vector<double> roadRuns;
    for (int i = 0; i <= kRuns; ++i) {
        // Each run gets a new collection, made before the clock starts so that only filling the
        // road and its frame are timed.
        const std::shared_ptr<TrophyRoadRewardCollection> steps = Road();
        const auto start = Clock::now();
        road->Initialize(steps);
        engine.Step(kFrame);
        if (i > 0) roadRuns.push_back(Ms(Clock::now() - start));
    }

    // The wheel alone, so a frame's time is the wheel's.
    engine.Scenes().RegisterScene("Wheel", [](engine::Scene& scene) {
        // The wheel is a root object of its scene, which the search after loading relies on, as it
        // looks at roots only.
        engine::GameObject& object = scene.CreateGameObject("Wheel");
        auto& wheel = object.AddComponent<RouletteController>();
        std::vector<RouletteRewardPtr> slots;
        for (int i = 0; i < 8; ++i) {
            // Rotations and slots are filled in step, so index i pairs slot i with 45 * i degrees;
            // slot 5 pairs with 225. Both lists are complete before Initialize is called.
            wheel.m_RewardRotations.push_back(45.0f * static_cast<float>(i));
            slots.push_back(std::make_shared<RouletteReward>(
                "slot" + std::to_string(i), 1, "normal", std::make_shared<InventoryItem>(1, "gem", 1.0f, 1, false)));
        }
        wheel.Initialize(std::make_shared<RouletteRewardCollection>(std::move(slots)));
    });
    engine.Scenes().LoadScene("Wheel");
    engine.Step(kFrame);
    RouletteController* wheel = nullptr;
    for (engine::Scene* scene : engine.Scenes().LoadedScenes())
        for (engine::GameObject* root : scene->RootObjects())
            if (auto* found = root->GetComponent<RouletteController>()) wheel = found;
    std::vector<double> wheelFrames;
    if (wheel && wheel->Spin()) {
        // Takes the place of the backend's answer. It is a new object with no item, and its
        // "slot5" repeats the name of the sixth slot above. Claim follows Spin at once, so the
        // timed frames all come after the result is known.
        auto picked = std::make_shared<RouletteReward>("slot5", 1, "normal", nullptr);
        wheel->Claim(std::make_shared<RouletteClaimedRewardCollection>(std::vector<RouletteRewardPtr>{}, picked,
                                                                       nullptr, nullptr));
        // The cap of 3000 frames, 50 seconds of simulated time, ends the loop even if the wheel
        // never reaches Stop.
        for (int i = 0; i < 3000 && wheel->CurrentState() != RouletteController::RotationState::Stop; ++i) {
            const auto start = Clock::now();
            engine.Step(kFrame);
            wheelFrames.push_back(Ms(Clock::now() - start));
        }
    }
    // Catches a missing wheel and a refused Spin alike, and guarantees that the median below has
    // at least one frame to work on.
    if (wheelFrames.empty()) {
        std::fprintf(stderr, "the wheel did not spin\n");
        return 1;
    }

    const double pass = Median(passRuns);
    const double roadMs = Median(roadRuns);
    const double frame = Median(wheelFrames);
    std::printf("lobby reward screens (medians of %d builds; %zu wheel frames)\n", kRuns, wheelFrames.size());
    PrintFigure("battle pass, 100 steps", pass, kTargetBuildMs);
    PrintFigure("trophy road, 60 steps", roadMs, kTargetBuildMs);
    std::printf("%-28s %8.4f ms   (target < %.4f ms)%s\n", "wheel spin frame", frame, kTargetWheelFrameMs,
                frame < kTargetWheelFrameMs ? "" : "   OVER");
    // The exit code checks the work, not the speed: after 31 fills the pool must hold exactly 60
    // entries, so a road that came up short or grew with each refill fails.
    return road->Pool().size() == static_cast<std::size_t>(kRoadSteps) ? 0 : 1;
}
