// What happens during a scene load: where objects made in each phase go, and loads asked for meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;

// Runs a callback from one chosen hook.
class OnHook : public engine::Behaviour {
public:
    // The hook is given by its method name, such as "Awake"; with a name that matches none of the
    // five methods below, the callback never runs.
    OnHook(std::string hook, std::function<void(OnHook&)> fn) : m_Hook(std::move(hook)), m_Fn(std::move(fn)) {}

protected:
    void Awake() override { Run("Awake"); }
    void OnEnable() override { Run("OnEnable"); }
    void Start() override { Run("Start"); }
    void OnDisable() override { Run("OnDisable"); }
    void OnDestroy() override { Run("OnDestroy"); }

private:
    // The comparison is by text, since m_Hook is a std::string. The callback runs each time the
    // hook fires, so one that must act once needs its own guard; an empty callback is skipped.
    void Run(const char* hook) {
        if (m_Hook == hook && m_Fn) m_Fn(*this);
    }
    std::string m_Hook;
    std::function<void(OnHook&)> m_Fn;
};

class SceneLoadTest : public testsupport::EngineFixture {};

struct MadeCase {
    const char* phase;
    // Where the object should be once the load is done: "Next" (the scene being loaded), or nowhere because
    // it went with the unloaded scene ("").
    const char* home;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of MadeCase.
void PrintTo(const MadeCase& c, std::ostream* out) { *out << c.phase; }

class MadeDuringALoadTest : public SceneLoadTest, public testing::WithParamInterface<MadeCase> {};

INSTANTIATE_TEST_SUITE_P(Phases, MadeDuringALoadTest,
                         testing::Values(MadeCase{"unloading OnDisable", ""}, MadeCase{"unloading OnDestroy", ""},
                                         MadeCase{"unloaded notice", "Next"}, MadeCase{"builder", "Next"},
                                         MadeCase{"Awake", "Next"}, MadeCase{"OnEnable", "Next"},
                                         MadeCase{"active scene notice", "Next"}, MadeCase{"loaded notice", "Next"},
                                         MadeCase{"Start", "Next"}),
                         [](const testing::TestParamInfo<MadeCase>& p) {
                             std::string name = p.param.phase;
                             // GoogleTest does not accept spaces in test names, so "unloaded
                             // notice" becomes "unloadednotice".
                             std::erase(name, ' ');
                             return name;
                         });

// An object made with GameObject::Create (and one from a template) in each phase of a single load from
// "Prev" to "Next" belongs to the scene of that phase, never to the persistent scene: the next single load
// takes it away.
TEST_P(MadeDuringALoadTest, BelongsToTheSceneOfThatPhaseNeverToThePersistentOne) {
    const std::string phase = GetParam().phase;
    Engine().GetTemplates().Register("Props/Crate", [](GameObject&) {});
    // A Ref tests false once its object is destroyed, which is how the checks below see that an
    // object went with its scene.
    engine::Ref<GameObject> made, fromTemplate;
    bool done = false;
    auto make = [&] {
        // The notices fire again when "Third" loads. exchange returns the old value, so the first
        // call makes the objects and later calls return; without this, made could point to a fresh
        // object after "Third" and the last checks would fail.
        if (std::exchange(done, true)) return;
        made = &GameObject::Create("Made");
        fromTemplate = Engine().GetTemplates().Instantiate("Props/Crate");
    };
    auto hook = [&](const char* name) {
        // make is copied because the returned builder and the component's callback outlive this
        // call; the copy still refers to the test's own locals.
        return [name, make](Scene& s) {
            s.CreateGameObject("Holder").AddComponent<OnHook>(name, [make](OnHook&) { make(); });
        };
    };
    // "Prev" is loaded before the listeners below are added, so its own notices cannot trigger
    // make: the first load they hear of is that of "Next".
    LoadScene("Prev", [&](Scene& s) {
        if (phase == "unloading OnDisable") hook("OnDisable")(s);
        if (phase == "unloading OnDestroy") hook("OnDestroy")(s);
    });
    Scenes().SceneUnloaded.Add([&](Scene&) {
        if (phase == "unloaded notice") make();
    });
    Scenes().ActiveSceneChanged.Add([&](Scene*, Scene&) {
        if (phase == "active scene notice") make();
    });
    Scenes().SceneLoaded.Add([&](Scene&, LoadSceneMode) {
        if (phase == "loaded notice") make();
    });
    Scenes().RegisterScene("Next", [&](Scene& s) {
        if (phase == "builder") make();
        for (const char* h : {"Awake", "OnEnable", "Start"})
            if (phase == h) hook(h)(s);
    });
    // The load happens in the frame run below, and that frame has to get as far as Start, or the
    // "Start" case would have made nothing yet.
    Scenes().LoadScene("Next");
    Frames(1);
    ASSERT_EQ(Scenes().GetActiveScene()->Name(), "Next");

    const std::string home = GetParam().home;
    if (home.empty()) {
        EXPECT_FALSE(made) << "made while its scene unloaded, it should have gone with it";
        EXPECT_FALSE(fromTemplate);
    } else {
        ASSERT_TRUE(made && fromTemplate);
        EXPECT_EQ(made->GetScene()->Name(), home);
        EXPECT_EQ(fromTemplate->GetScene()->Name(), home);
        EXPECT_TRUE(made->IsLive());
        // Loading one more scene unloads "Next" and what it owns, while an object that had ended
        // up in the persistent scene would still be there.
        LoadScene("Third", [](Scene&) {});
        EXPECT_FALSE(made) << "survived a single load";
        EXPECT_FALSE(fromTemplate);
    }
    EXPECT_TRUE(Errors().empty());
}

struct LoadRequest {
    const char* phase;
};

void PrintTo(const LoadRequest& r, std::ostream* out) { *out << r.phase; }

class LoadDuringALoadTest : public SceneLoadTest, public testing::WithParamInterface<LoadRequest> {};

INSTANTIATE_TEST_SUITE_P(Phases, LoadDuringALoadTest,
                         testing::Values(LoadRequest{"builder"}, LoadRequest{"Awake"}, LoadRequest{"OnEnable"},
                                         LoadRequest{"active scene notice"}, LoadRequest{"loaded notice"}),
                         [](const testing::TestParamInfo<LoadRequest>& p) {
                             std::string name = p.param.phase;
                             std::erase(name, ' ');
                             return name;
                         });

// "Ping" and "Pong" load each other from the same phase: one load a frame, never a frame that does not end.
TEST_P(LoadDuringALoadTest, RunsNextFrame) {
    const std::string phase = GetParam().phase;
    std::vector<std::string> loads;
    constexpr std::size_t kLoads = 6;  // a bound, so that a frame that never ends still ends the test
    // loads counts the loads already announced, so no further request is made once six have been
    // recorded.
    auto next = [&](const std::string& other) {
        if (loads.size() < kLoads) Scenes().LoadScene(other);
    };
    Scenes().ActiveSceneChanged.Add([&](Scene*, Scene& s) {
        if (phase == "active scene notice") next(s.Name() == "Ping" ? "Pong" : "Ping");
    });
    Scenes().SceneLoaded.Add([&](Scene& s, LoadSceneMode) {
        // Recorded before next is called, so that the bound takes in the load being announced.
        loads.push_back(s.Name());
        if (phase == "loaded notice") next(s.Name() == "Ping" ? "Pong" : "Ping");
    });
    for (const std::string name : {"Ping", "Pong"}) {
        const std::string other = name == "Ping" ? "Pong" : "Ping";
        // other is captured by value because it ends with this pass of the loop, while the builder
        // runs later, when the scene loads; the rest lives as long as the test.
        Scenes().RegisterScene(name, [&, other](Scene& s) {
            if (phase == "builder") next(other);
            if (phase == "Awake" || phase == "OnEnable")
                s.CreateGameObject("Loader").AddComponent<OnHook>(phase, [&, other](OnHook&) { next(other); });
        });
    }
    Scenes().LoadScene("Ping");
    Frames(1);
    EXPECT_EQ(loads, (std::vector<std::string>{"Ping"}));
    Frames(1);
    EXPECT_EQ(loads, (std::vector<std::string>{"Ping", "Pong"}));
    Frames(1);
    // The third frame brings "Ping" back. Three loads are still below the bound of six, so it is
    // the wait for the next frame, not the bound, that keeps the count down.
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Ping");
    EXPECT_EQ(loads.size(), 3u);
}

class Counter : public engine::Behaviour {
public:
    int awakes = 0, starts = 0, updates = 0, destroys = 0;

protected:
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

TEST_F(SceneLoadTest, AnObjectKeptAcrossLoadsByItsSceneBuilderWakesAndUpdatesWithTheScene) {
    LoadScene("Lobby", [](Scene& s) {
        auto& keeper = s.CreateGameObject("Keeper");
        keeper.AddComponent<Counter>();
        // The object leaves "Lobby" while that scene is still being built, and must still get its
        // Awake and Start once each, neither skipped nor doubled by the move.
        engine::DontDestroyOnLoad(keeper);
    });
    auto* counter = Scenes().PersistentScene().RootObjects().at(0)->GetComponent<Counter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->awakes, 1);
    EXPECT_EQ(counter->starts, 1);
    Frames(2);
    // One update came in the frame that loaded "Lobby" and two from Frames(2); loading "Match"
    // below adds the fourth.
    EXPECT_EQ(counter->updates, 3);
    LoadScene("Match", [](Scene&) {});
    EXPECT_EQ(counter->destroys, 0);
    EXPECT_EQ(counter->updates, 4);
}

TEST_F(SceneLoadTest, AnObjectMadeBeforeAnySceneGoesToThePersistentSceneWithAWarning) {
    // Create has to come before any load here: with an active scene the object would go there, and
    // no warning would be logged.
    GameObject& early = GameObject::Create("Early");
    EXPECT_EQ(early.GetScene(), &Scenes().PersistentScene());
    EXPECT_TRUE(Logged("[scenes] 'Early' was made before any scene was loaded: it goes to the persistent scene"));
}

}  // namespace
