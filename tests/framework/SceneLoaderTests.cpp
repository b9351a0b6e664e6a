/*
 * Checks how SceneLoader covers, delays and starts scene loads, and how it holds back its reveal
 * until the listed widgets have announced themselves. Most tests call Origin with a LoaderSetup,
 * which builds a scene of two widgets, an optional cover animator and the loader, and then drive
 * the loader and step time. Results are read from the active scene, the recorded load times, the
 * cover's state and the calls kept by RecordingNetwork. The network service, the addressable
 * catalogue and Controller::OnControllerLoaded are shared static state, so the fixture installs
 * the first two before a test and withdraws them afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/media/Animator.hpp"
#include "framework/Controller.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SceneLoaderNetwork.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::LoadSceneMode;
using zk::Controller;
using zk::SceneLoader;

// Records the room-wide loads it is asked for.
class RecordingNetwork final : public zk::SceneLoaderNetwork {
public:
    // One request with its arguments. The defaulted comparison checks all four members, so a whole
    // call list can be compared in one expectation.
    struct Call {
        std::string name;
        bool addressable;
        LoadSceneMode mode;
        bool activateOnLoad;
        friend bool operator==(const Call&, const Call&) = default;
    };
    // This entry point receives a name and nothing else, so Single and true are filled in here. A
    // built-in load asked for as Additive is therefore recorded as Single.
    bool LoadLevel(const std::string& levelName) override {
        calls.push_back({levelName, false, LoadSceneMode::Single, true});
        return true;
    }
    bool LoadLevelAddressable(const std::string& levelName, LoadSceneMode mode, bool activateOnLoad) override {
        calls.push_back({levelName, true, mode, activateOnLoad});
        return true;
    }
    std::vector<Call> calls;
};

// Fills a widget from its Start, before the loader's own Start when it comes first in the scene.
class EagerFiller : public zk::Core {
public:
    engine::Ref<Controller> m_Target;

protected:
    // Once, before the first update.
    void Start() override {
        // Initialize makes the widget announce itself. When this Start precedes the loader's, the
        // announcement arrives before the loader has begun to wait.
        if (m_Target) m_Target->Initialize(std::make_shared<zk::EmptyControllerParams>());
    }
};

// Options for Origin, written with designated initialisers so that a test names just what it
// changes. By default there is a cover, no transition and no awaited widget.
struct LoaderSetup {
    bool cover = true;
    // In seconds; it counts only when a transition is played.
    float wait = 0.5f;
    bool withTransition = false;
    bool reloadData = false;
    bool awakeAnimation = false;
    // Widgets of the scene ("A", "B"), listed by index (an index may repeat).
    std::vector<int> awaited{};
    bool eagerFill = false;  // a filler of widget 0 comes before the loader
};

class SceneLoaderTest : public testsupport::EngineFixture {
protected:
    // The base fixture comes first because the scene registrations below need its engine. The
    // addressable state is cleared before the new catalogue goes in, so earlier loads do not count
    // in LoadsStarted.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Addressables::Reset();
        engine::AssetCatalogue catalogue;
        // Lobby and Map exist just in the catalogue, and Next is a built-in scene, so a load sent
        // down the wrong path would not find its scene.
        catalogue.AddScene("Lobby", [](engine::Scene& scene) { scene.CreateGameObject("Menu"); });
        catalogue.AddScene("Map", [](engine::Scene& scene) { scene.CreateGameObject("Ground"); });
        engine::Addressables::SetCatalogue(std::move(catalogue));
        Scenes().RegisterScene("Next", [](engine::Scene& scene) { scene.CreateGameObject("Next Root"); });
        // Notes the game time of each load, from which the tests measure how long the loader
        // waited.
        Scenes().SceneLoaded.Add([this](engine::Scene& scene, LoadSceneMode) {
            loadedAt.push_back({scene.Name(), engine::Time::GameTime()});
        });
        network = std::make_shared<RecordingNetwork>();
        zk::SceneLoaderNetwork::Install(network);
    }
    // The service is withdrawn before the engine is taken down, and the addressable state is reset
    // after it, when the scenes using it are gone.
    void TearDown() override {
        zk::SceneLoaderNetwork::Install(nullptr);
        EngineFixture::TearDown();
        engine::Addressables::Reset();
    }

    // Loads "Origin": a cover (entry state "Reveal", trigger "Start" to "Closing"), widgets "A" and "B", and
    // the loader; returns the loader, started.
    SceneLoader& Origin(const LoaderSetup& setup) {
        // The setup is captured by copy, so the builder does not depend on the caller's temporary
        // staying alive.
        LoadScene("Origin", [this, setup](engine::Scene& scene) {
            Controller& a = scene.CreateGameObject("A").AddComponent<Controller>();
            Controller& b = scene.CreateGameObject("B").AddComponent<Controller>();
            widgets = {engine::Ref<Controller>(a), engine::Ref<Controller>(b)};
            // Creation order matters: the filler is created before the loader so that its Start
            // runs first.
            if (setup.eagerFill) scene.CreateGameObject("Filler").AddComponent<EagerFiller>().m_Target = &a;
            engine::Animator* animator = nullptr;
            if (setup.cover) {
                engine::AnimatorController states;
                states.AddTrigger(SceneLoader::kStartTrigger);
                states.AddState({.name = "Reveal"});
                // The closing state lasts 0.5 s, the same as the default wait time of the setup.
                states.AddState({.name = "Closing", .length = 0.5f});
                states.AddTransition(
                    {.from = "Reveal", .to = "Closing", .conditions = {engine::AnimatorCondition::Trigger("Start")}});
                animator = &scene.CreateGameObject("Cover").AddComponent<engine::Animator>();
                animator->SetController(std::move(states));
            }
            // The fields are filled in while the scene is still being built, so they are in place
            // when the loader's Start reads them.
            auto& loader = scene.CreateGameObject("Loader").AddComponent<SceneLoader>();
            loader.m_Transition = animator;
            loader.m_WaitTimeTransition = setup.wait;
            loader.m_WithTransition = setup.withTransition;
            loader.m_ReloadData = setup.reloadData;
            loader.m_AwakeAnimation = setup.awakeAnimation;
            // A repeated index lists the same widget again: {0, 0} gives two entries for widget A.
            for (int index : setup.awaited) loader.m_ControllersToAwait.push_back(widgets[static_cast<std::size_t>(index)]);
        });
        auto* loader = Scenes().FindObjectOfType<SceneLoader>(true);
        if (!loader) throw std::runtime_error("no loader");
        return *loader;
    }

    // Needs a setup with a cover, since the transition pointer is dereferenced.
    static engine::Animator& Cover(SceneLoader& loader) { return *loader.m_Transition; }
    // Both conditions are needed. A frozen cover has an active object but a disabled animator, so
    // it counts as not shown here, just like a hidden one.
    static bool CoverShown(SceneLoader& loader) {
        return Cover(loader).Enabled() && Cover(loader).GetGameObject().ActiveSelf();
    }
    void Announce(int index) { widgets[static_cast<std::size_t>(index)]->Initialize(std::make_shared<zk::EmptyControllerParams>()); }
    [[nodiscard]] std::string Active() const { return engine::Scenes().GetActiveScene()->Name(); }
    // The game time at which the scene loaded, or -1.
    [[nodiscard]] double LoadedAt(const std::string& name) const {
        // Returns the first match, so a test that loads the same scene repeatedly has to clear the
        // list in between.
        for (const auto& [scene, time] : loadedAt)
            if (scene == name) return time;
        return -1;
    }

    std::vector<engine::Ref<Controller>> widgets;
    std::vector<std::pair<std::string, double>> loadedAt;
    std::shared_ptr<RecordingNetwork> network;
};

// ---- loads ----

TEST_F(SceneLoaderTest, LoadWithoutTransitionShowsTheCoverAndReplacesTheScene) {
    SceneLoader& loader = Origin({.awaited = {}});
    ASSERT_FALSE(CoverShown(loader));  // hidden at start: no widgets awaited, no awake animation
    loader.Load("Next");
    EXPECT_TRUE(CoverShown(loader));
    // Without a transition the cover is shown but its closing animation is not triggered.
    EXPECT_FALSE(Cover(loader).IsTriggerSet("Start"));
    Frames(1);
    EXPECT_EQ(Active(), "Next");
    EXPECT_EQ(Scenes().SceneCount(), 1);
}

TEST_F(SceneLoaderTest, WithTransitionTheTriggerIsSetAtOnceAndTheLoadStartsAfterTheWait) {
    SceneLoader& loader = Origin({.wait = 0.5f, .withTransition = true});
    const double asked = engine::Time::GameTime();
    loader.Load("Next");
    EXPECT_TRUE(Cover(loader).IsTriggerSet("Start"));
    Frames(1);
    EXPECT_EQ(Cover(loader).CurrentStateName(), "Closing");
    // One frame and 0.45 s have passed by now, still short of the 0.5 s wait, so the scene must
    // not have loaded.
    Seconds(0.45f);
    EXPECT_EQ(LoadedAt("Next"), -1);
    ASSERT_TRUE(Until([this] { return LoadedAt("Next") >= 0; }, 10));
    EXPECT_GE(LoadedAt("Next") - asked, 0.5);
    // The upper bound leaves three frames for the wait to be noticed and the asynchronous load to
    // finish.
    EXPECT_LE(LoadedAt("Next") - asked, 0.5 + 3 * kFrame);
    EXPECT_EQ(Active(), "Next");
}

TEST_F(SceneLoaderTest, ReloadDataOnlyShowsTheCoverButNetworkLoadsStillGo) {
    SceneLoader& loader = Origin({.withTransition = false, .reloadData = true});
    // With reloadData set, none of these three calls may start a load, not even the one that asks
    // for a transition explicitly.
    loader.Load("Next");
    loader.LoadAddressable("Lobby");
    loader.LoadAddressable("Lobby", true);
    EXPECT_TRUE(CoverShown(loader));
    Frames(10);
    EXPECT_EQ(Active(), "Origin");
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 0u);
    // The room-wide path does not look at reloadData, so this request reaches the service at once.
    loader.LoadNetwork("Next", false, LoadSceneMode::Single, true);
    ASSERT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(network->calls[0], (RecordingNetwork::Call{"Next", false, LoadSceneMode::Single, true}));
}

TEST_F(SceneLoaderTest, AddressableLoadsFollowTheirTransitionFlag) {
    struct Case {
        bool withTransition;
        int call;  // 0: LoadAddressable(name), 1: LoadAddressable(name, false), 2: LoadAddressable(name, true)
        bool waits;
    };
    // An explicit argument wins over the loader's own flag: {true, 1, false} passes false to a
    // loader with a transition and must not wait, while {false, 2, true} passes true to one
    // without and must.
    const std::vector<Case> cases = {
        {false, 0, false}, {true, 0, true}, {true, 1, false}, {false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.withTransition) + " " + std::to_string(c.call));
        SceneLoader& loader = Origin({.wait = 0.5f, .withTransition = c.withTransition});
        // Lobby was loaded by the previous round too; its old time would otherwise be found first
        // and end the wait below too early.
        loadedAt.clear();
        const double asked = engine::Time::GameTime();
        if (c.call == 0) loader.LoadAddressable("Lobby");
        else loader.LoadAddressable("Lobby", c.call == 2);
        EXPECT_EQ(Cover(loader).IsTriggerSet("Start"), c.waits);
        ASSERT_TRUE(Until([this] { return LoadedAt("Lobby") >= 0; }, 60));
        // Compares two booleans, so a case that should not wait fails as well when its load takes
        // 0.5 s or longer.
        EXPECT_EQ(LoadedAt("Lobby") - asked >= 0.5, c.waits);
        EXPECT_EQ(Active(), "Lobby");
        EXPECT_EQ(Scenes().SceneCount(), 1);
    }
}

TEST_F(SceneLoaderTest, LoadAddressableNoTransitionHandsBackTheHandleForALaterActivation) {
    SceneLoader& loader = Origin({.withTransition = true});
    // The last argument turns off activation on load, so the handle completes while the scene is
    // still held back.
    auto handle = loader.LoadAddressableNoTransition("Map", LoadSceneMode::Additive, false);
    EXPECT_FALSE(Cover(loader).IsTriggerSet("Start"));
    EXPECT_FALSE(CoverShown(loader));
    ASSERT_TRUE(Until([&handle] { return handle.IsDone(); }));
    EXPECT_EQ(handle.Status(), engine::AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.Result().Operation()->priority, SceneLoader::kAddressablePriority);
    // The load has succeeded, but before the activation the scene is not listed among the loaded
    // ones.
    EXPECT_EQ(Scenes().GetSceneByName("Map"), nullptr);
    auto activation = handle.Result().ActivateAsync();
    ASSERT_TRUE(Until([&activation] { return activation->IsDone(); }));
    EXPECT_NE(Scenes().GetSceneByName("Map"), nullptr);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(Active(), "Origin");

    // A failure is the caller's to see, through the handle.
    auto missing = loader.LoadAddressableNoTransition("Nowhere", LoadSceneMode::Additive, true);
    ASSERT_TRUE(Until([&missing] { return missing.IsDone(); }));
    EXPECT_EQ(missing.Status(), engine::AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("no scene is registered under the key 'Nowhere'"));
}

TEST_F(SceneLoaderTest, TheStaticTransitionLoadsForComponentsWithoutALoader) {
    EmptyScene();
    // The host is a plain component; the static routine needs something to run on but no
    // SceneLoader.
    auto& host = engine::GameObject::Create("Host").AddComponent<zk::Core>();
    host.StartRoutine(SceneLoader::TransitionAddressableStatic("Lobby"));
    EXPECT_EQ(host.RunningRoutineCount(), 1u);
    ASSERT_TRUE(Until([] { return engine::Scenes().GetActiveScene()->Name() == "Lobby"; }));

    SceneLoader& loader = Origin({.withTransition = true});
    loader.LoadAddressableNormal("Lobby");
    // LoadAddressableNormal leaves the cover alone even though this loader is set to use a
    // transition.
    EXPECT_FALSE(CoverShown(loader));
    ASSERT_TRUE(Until([this] { return Active() == "Lobby"; }, 10));
}

TEST_F(SceneLoaderTest, RoomWideLoadsUseTheirArgumentsOnlyWithoutTransition) {
    SceneLoader& plain = Origin({.withTransition = false});
    plain.LoadNetwork("Map", true, LoadSceneMode::Additive, false);
    plain.LoadNetwork("Next", false, LoadSceneMode::Additive, false);
    EXPECT_TRUE(CoverShown(plain));
    // Map keeps the mode and activation it was asked for. Next goes through LoadLevel, which
    // carries neither, so its Additive and false are lost.
    EXPECT_EQ(network->calls, (std::vector<RecordingNetwork::Call>{{"Map", true, LoadSceneMode::Additive, false},
                                                                    {"Next", false, LoadSceneMode::Single, true}}));

    network->calls.clear();
    // This replaces the first Origin scene, so the loader called plain must not be used from here
    // on.
    SceneLoader& covered = Origin({.wait = 0.5f, .withTransition = true});
    covered.LoadNetwork("Map", true, LoadSceneMode::Additive, false);
    EXPECT_TRUE(Cover(covered).IsTriggerSet("Start"));
    EXPECT_TRUE(network->calls.empty());
    Seconds(0.55f);
    // After the wait the transition path sends Single and true, whatever the caller passed. The
    // 0.55 s lie just past the 0.5 s wait.
    EXPECT_EQ(network->calls, (std::vector<RecordingNetwork::Call>{{"Map", true, LoadSceneMode::Single, true}}));
}

TEST_F(SceneLoaderTest, WithoutARoomServiceARoomWideLoadIsAnErrorLineAndNothingLoads) {
    // Takes away the service that SetUp installed; the loader then has nobody to send room-wide
    // loads to.
    zk::SceneLoaderNetwork::Install(nullptr);
    SceneLoader& loader = Origin({});
    loader.LoadNetwork("Map", true, LoadSceneMode::Additive, false);
    loader.LoadNetwork("Next", false, LoadSceneMode::Single, true);
    Frames(5);
    EXPECT_EQ(Active(), "Origin");
    EXPECT_TRUE(Logged("[scenes] the room-wide load of addressable scene 'Map' is refused: no room service is connected"));
    EXPECT_TRUE(Logged("[scenes] the room-wide load of scene 'Next' is refused"));
}

TEST_F(SceneLoaderTest, ALoaderWithoutACoverLoadsWithoutWaiting) {
    // The wait is set to 5 s on purpose: a load finished after one frame shows that it was skipped
    // for want of a cover.
    SceneLoader& loader = Origin({.cover = false, .wait = 5.0f, .withTransition = true});
    loader.Load("Next");
    Frames(1);
    EXPECT_EQ(Active(), "Next");
}

TEST_F(SceneLoaderTest, ALoaderDestroyedDuringTheClosingAnimationLoadsNothing) {
    SceneLoader& loader = Origin({.wait = 0.5f, .withTransition = true});
    loader.Load("Next");
    // Destroyed right after the request, well inside the 0.5 s wait. The second that follows is
    // twice the wait, so a load still pending would have shown.
    engine::Destroy(&loader.GetGameObject());
    Seconds(1.0f);
    EXPECT_EQ(Active(), "Origin");
}

TEST_F(SceneLoaderTest, AnUnknownBuiltInSceneIsAnErrorLineAndTheLoaderStaysUsable) {
    SceneLoader& loader = Origin({});
    loader.Load("Nowhere");
    Frames(2);
    EXPECT_EQ(Active(), "Origin");
    EXPECT_TRUE(Logged("no such scene is registered"));
    // The failed request must not leave the loader busy, so a further one goes through as usual.
    loader.Load("Next");
    Frames(1);
    EXPECT_EQ(Active(), "Next");
}

// ---- the reveal ----

TEST_F(SceneLoaderTest, TheCoverIsHiddenAtStartOrRunsWithTheAwakeAnimation) {
    SceneLoader& hidden = Origin({.awakeAnimation = false});
    EXPECT_FALSE(Cover(hidden).Enabled());
    EXPECT_FALSE(Cover(hidden).GetGameObject().ActiveSelf());
    // The second call replaces the scene that the first loader lives in, so everything about the
    // hidden cover is checked before it.
    SceneLoader& running = Origin({.awakeAnimation = true});
    EXPECT_TRUE(Cover(running).Enabled());
    EXPECT_TRUE(Cover(running).GetGameObject().ActiveSelf());
    EXPECT_EQ(Cover(running).CurrentStateName(), "Reveal");
}

TEST_F(SceneLoaderTest, TheRevealWaitsForEveryListedWidgetInEitherOrder) {
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]));
        SceneLoader& loader = Origin({.awaited = {0, 1}});
        EXPECT_FALSE(Cover(loader).Enabled());             // frozen over the scene
        EXPECT_TRUE(Cover(loader).GetGameObject().ActiveSelf());
        Announce(order[0]);
        Frames(1);
        EXPECT_FALSE(Cover(loader).Enabled());
        // An announcement takes its widget off the list, so the list's length is the number still
        // missing.
        EXPECT_EQ(loader.m_ControllersToAwait.size(), 1u);
        Announce(order[1]);
        // No frame passes between the last announcement and this check: the cover is enabled
        // within the announcement call itself.
        EXPECT_TRUE(Cover(loader).Enabled());              // the reveal plays
        Frames(1);
        EXPECT_EQ(Cover(loader).CurrentStateName(), "Reveal");
    }
}

TEST_F(SceneLoaderTest, EachAnnouncementRemovesOneOccurrenceOfItsWidget) {
    // The list the loader starts with, the widgets announced in order, and whether the reveal has
    // begun afterwards.
    struct Case {
        std::vector<int> listed;
        std::vector<int> announcements;
        bool revealed;
    };
    // In {0, 0, 1} with {1, 0, 0} the list shrinks from three to two, one and none, so it reveals.
    // In {0, 1} with {0, 0} the first announcement removes 0, the second finds no 0 left, and 1
    // remains.
    const std::vector<Case> cases = {
        {{0, 0}, {0}, false},     // listed twice must announce twice
        {{0, 0}, {0, 0}, true},
        {{0, 1}, {0, 0}, false},  // a second announcement does not stand in for another widget
        {{0}, {1}, false},        // a widget that is not listed changes nothing
        {{0, 0, 1}, {1, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SceneLoader& loader = Origin({.awaited = c.listed});
        for (int index : c.announcements) Announce(index);
        EXPECT_EQ(Cover(loader).Enabled(), c.revealed) << "case " << (&c - cases.data());
    }
}

TEST_F(SceneLoaderTest, AWidgetFilledBeforeTheLoaderStartsStillCounts) {
    SceneLoader& loader = Origin({.awaited = {0, 1}, .eagerFill = true});
    // Two widgets were listed and the filler has already announced widget 0, which leaves one.
    EXPECT_EQ(loader.m_ControllersToAwait.size(), 1u);
    EXPECT_FALSE(Cover(loader).Enabled());
    Announce(1);
    EXPECT_TRUE(Cover(loader).Enabled());

    // Every listed widget filled before the loader's Start: the reveal is not held at all.
    SceneLoader& early = Origin({.awaited = {0}, .eagerFill = true});
    EXPECT_TRUE(early.m_ControllersToAwait.empty());
    EXPECT_TRUE(Cover(early).Enabled());
    EXPECT_TRUE(Cover(early).GetGameObject().ActiveSelf());
}

TEST_F(SceneLoaderTest, ADisabledLoaderDoesNotListenAndListensAgainOnceEnabled) {
    SceneLoader& loader = Origin({.awaited = {0, 1}});
    loader.SetEnabled(false);
    Announce(0);
    // The announcement passed by unheard, so both entries are still there and widget 0 has to
    // announce again below.
    EXPECT_EQ(loader.m_ControllersToAwait.size(), 2u);
    loader.SetEnabled(true);
    Announce(0);
    Announce(1);
    EXPECT_TRUE(Cover(loader).Enabled());
    // Exactly one listener after switching off and on: a second subscription would take two
    // entries off the list for one announcement.
    EXPECT_EQ(Controller::OnControllerLoaded.Count(), 1u);
    engine::Destroy(&loader.GetGameObject());
    Frames(1);
    // The event is static and outlives the loader, so a listener left behind would be called on a
    // destroyed object.
    EXPECT_EQ(Controller::OnControllerLoaded.Count(), 0u);
}

TEST_F(SceneLoaderTest, AWidgetThatNeverAnnouncesKeepsTheCoverFrozen) {
    SceneLoader& loader = Origin({.awaited = {0, 1}});
    Announce(0);
    // There is no time limit on the wait: after 5 s the cover is still frozen, and that is not
    // reported as an error.
    Seconds(5.0f);
    EXPECT_FALSE(Cover(loader).Enabled());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SceneLoaderTest, ALoaderAddedAtRunTimeReadsItsListAtStart) {
    EmptyScene();
    auto& a = engine::GameObject::Create("A").AddComponent<Controller>();
    auto& coverObject = engine::GameObject::Create("Cover");
    auto& animator = coverObject.AddComponent<engine::Animator>();
    auto& loader = engine::GameObject::Create("Loader").AddComponent<SceneLoader>();
    // The fields are set after the component was added but before the first frame, in which its
    // Start runs and reads them.
    loader.m_Transition = &animator;
    loader.m_ControllersToAwait = {&a};
    Frames(1);
    EXPECT_TRUE(loader.IsAwaitingControllers());
    EXPECT_FALSE(animator.Enabled());
    a.Initialize(std::make_shared<zk::EmptyControllerParams>());
    EXPECT_TRUE(animator.Enabled());
}

}  // namespace
