// The engine's exception boundary: whatever a hook, routine, condition, invoke, timer, post, message or engine
// system throws is logged as one exception line naming where it ran, and everything else goes on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Scene;
using Calls = std::vector<std::string>;

// Records each lifecycle hook it gets, and throws from the one named `throwIn` (every time it runs).
class Hooked : public engine::Behaviour {
public:
    // The list belongs to the test and is held by pointer, so it has to outlive the component,
    // whose last hooks run when its object is destroyed.
    Hooked(Calls* calls, std::string throwIn = {}) : m_Calls(calls), m_ThrowIn(std::move(throwIn)) {}

protected:
    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void FixedUpdate() override { Hook("FixedUpdate"); }
    void Update() override { Hook("Update"); }
    void LateUpdate() override { Hook("LateUpdate"); }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
    void OnApplicationFocus(bool) override { Hook("OnApplicationFocus"); }

private:
    // Notes the call before throwing, so a hook that fails still appears in the list. With
    // "Update" as the chosen name, "Update" is recorded and then "broken Update" is thrown.
    void Hook(const std::string& hook) {
        m_Calls->push_back(hook);
        if (hook == m_ThrowIn) throw std::runtime_error("broken " + hook);
    }
    Calls* m_Calls;
    std::string m_ThrowIn;
};

// A type of its own, so that the log line has to name the component's actual class, "Thrower", and
// not the base that holds the hooks.
class Thrower : public Hooked {
    using Hooked::Hooked;
};

class BoundaryTest : public testsupport::EngineFixture {
protected:
    // Outlive the engine, which the fixture tears down after the test body.
    Calls first, middle, last;

    // Picks the exception entries out of the captured log and keeps their order, so tests can
    // compare the texts whole.
    std::vector<std::string> ExceptionLines() const {
        std::vector<std::string> out;
        for (const auto& line : LogLines())
            if (line.type == engine::LogType::Exception) out.push_back(line.text);
        return out;
    }
};

class HookThrowTest : public BoundaryTest, public testing::WithParamInterface<const char*> {};

// OnApplicationFocus is not in this list because these frames raise no focus change; a test of its
// own covers it.
INSTANTIATE_TEST_SUITE_P(Hooks, HookThrowTest,
                         testing::Values("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate",
                                         "OnDisable", "OnDestroy"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// Three objects live through a load, two frames and one destroy batch; the middle one throws from one hook.
// Its neighbours get every hook, it gets every other call, the load completes and the whole batch goes.
TEST_P(HookThrowTest, IsLoggedAndSkippedForThatCallOnlyWhileTheFrameTheBatchAndTheLoadGoOn) {
    const std::string hook = GetParam();
    // With the fixed step as long as a frame, each frame runs one FixedUpdate, which lets the hook
    // list below be exact.
    Engine().GetTime().fixedDeltaTime = kFrame;
    int loadedNotices = 0;
    Scenes().SceneLoaded.Add([&](Scene&, engine::LoadSceneMode) { ++loadedNotices; });
    // The load helper steps a frame itself, which accounts for Start and the first round of
    // FixedUpdate, Update and LateUpdate.
    LoadScene("Boundary", [&](Scene& s) {
        s.CreateGameObject("A").AddComponent<Hooked>(&first);
        s.CreateGameObject("B").AddComponent<Thrower>(&middle, hook);
        s.CreateGameObject("C").AddComponent<Hooked>(&last);
    });
    EXPECT_EQ(loadedNotices, 1);
    int continuations = 0;
    // Posted work runs late in the frame, so it would not be reached if the exception ended the
    // frame early.
    Engine().Post([&] { ++continuations; });
    Frames(1);
    EXPECT_EQ(continuations, 1) << "the frame stopped before its continuations";

    // A Ref reads empty once its object is gone, so the check after the destroy needs no pointer
    // to a freed object.
    engine::Ref<GameObject> a(GameObject::Find("A")), b(GameObject::Find("B")), c(GameObject::Find("C"));
    ASSERT_TRUE(a && b && c);
    // Destroy only puts in a request. The objects still get the updates of the next frame and are
    // taken down at its end.
    engine::Destroy(a.Get());
    engine::Destroy(b.Get());
    engine::Destroy(c.Get());
    Frames(1);
    EXPECT_FALSE(a || b || c) << "the rest of the destroy batch was left alive";

    // Fourteen calls: Awake, OnEnable and Start once, three rounds of the frame hooks, then
    // OnDisable and OnDestroy. The throwing object has the same list as its neighbours, since a
    // failed hook is neither repeated nor a reason to leave out later ones.
    const Calls everyHook{"Awake",  "OnEnable",   "Start",       "FixedUpdate", "Update",     "LateUpdate",
                          "FixedUpdate", "Update", "LateUpdate", "FixedUpdate", "Update",     "LateUpdate",
                          "OnDisable",   "OnDestroy"};
    EXPECT_EQ(first, everyHook);
    EXPECT_EQ(middle, everyHook);
    EXPECT_EQ(last, everyHook);

    const auto lines = ExceptionLines();
    // The loop below would pass on an empty list, so the presence of a line is checked first.
    ASSERT_FALSE(lines.empty());
    const std::string expected = "[engine] exception in Thrower." + hook + " on 'B': broken " + hook;
    // The number of lines depends on the hook: a throw from Awake gives one, a throw from Update
    // gives three, one for each frame.
    for (const auto& line : lines) EXPECT_EQ(line, expected);
}

TEST_F(BoundaryTest, AwakeAndOnEnableNeverThrowIntoSetActiveOrAddComponent) {
    EmptyScene();
    auto& parent = GameObject::Create("Parent");
    // The parent is inactive before the child gets its component, so the child's Awake is held
    // back and runs inside the later SetActive call.
    parent.SetActive(false);
    GameObject::Create("Child", &parent).AddComponent<Thrower>(&first, "Awake");
    EXPECT_NO_THROW(parent.SetActive(true));
    auto& other = GameObject::Create("Other");
    // The object is active here, so Awake and OnEnable run inside AddComponent itself and the
    // exception would otherwise reach this caller.
    EXPECT_NO_THROW(other.AddComponent<Thrower>(&middle, "OnEnable"));
    // OnEnable follows although Awake threw.
    EXPECT_EQ(first, (Calls{"Awake", "OnEnable"}));
    EXPECT_EQ(middle, (Calls{"Awake", "OnEnable"}));
    // The log names an object by its path from the root, hence 'Parent/Child'.
    EXPECT_EQ(ExceptionLines(), (std::vector<std::string>{
                                    "[engine] exception in Thrower.Awake on 'Parent/Child': broken Awake",
                                    "[engine] exception in Thrower.OnEnable on 'Other': broken OnEnable"}));
}

TEST_F(BoundaryTest, ApplicationNoticesGoOnPastAThrowingReceiver) {
    EmptyScene();
    GameObject::Create("A").AddComponent<Thrower>(&first, "OnApplicationFocus");
    GameObject::Create("B").AddComponent<Hooked>(&last);
    Engine().SetApplicationFocus(false);
    // The throwing receiver was created first, so the notice reaches this one only if the round
    // goes on after the exception.
    EXPECT_EQ(last, (Calls{"Awake", "OnEnable", "OnApplicationFocus"}));
    EXPECT_EQ(ExceptionLines().size(), 1u);
}

// Handed to the routines by pointer, as they keep writing to it over later frames; it must last as
// long as those frames are stepped.
struct RoutineTrace {
    std::vector<std::string> steps;
};

// The part before the first wait runs when the routine is started; the throw comes when a later
// frame resumes it.
engine::Routine FailsAfterAFrame(RoutineTrace* trace) {
    trace->steps.emplace_back("start");
    co_await engine::NextFrame{};
    throw std::runtime_error("step failed");
}

engine::Routine WaitsOnABrokenCondition(RoutineTrace* trace) {
    trace->steps.emplace_back("waiting");
    // The exception leaves the condition while the engine is testing it, not the routine's own
    // body. The routine ends there and the line after the wait is not reached.
    co_await engine::WaitUntil{[] () -> bool { throw std::runtime_error("condition failed"); }};
    trace->steps.emplace_back("never");
}

// Has no end of its own, so it is still running when the test counts the live routines.
engine::Routine Counts(RoutineTrace* trace) {
    for (;;) {
        trace->steps.emplace_back("tick");
        co_await engine::NextFrame{};
    }
}

class Host : public engine::Behaviour {};

TEST_F(BoundaryTest, ARoutineWhoseStepOrConditionThrowsEndsWithOneLineAndTheOthersRunOn) {
    EmptyScene();
    auto& host = GameObject::Create("Host").AddComponent<Host>();
    RoutineTrace failing, broken, counting;
    host.StartRoutine(FailsAfterAFrame(&failing));
    host.StartRoutine(WaitsOnABrokenCondition(&broken));
    host.StartRoutine(Counts(&counting));
    Frames(3);
    EXPECT_EQ(failing.steps, (std::vector<std::string>{"start"}));
    EXPECT_EQ(broken.steps, (std::vector<std::string>{"waiting"}));
    // One tick when the routine is started and one in each of the three frames.
    EXPECT_EQ(counting.steps.size(), 4u);
    // Both failed routines are gone from the host; the endless one is left.
    EXPECT_EQ(host.RunningRoutineCount(), 1u);
    // Three frames were stepped, yet each failure is logged once, because the ended routine is not
    // resumed or tested again.
    EXPECT_EQ(ExceptionLines(),
              (std::vector<std::string>{"[routine] exception in Host.routine on 'Host': step failed",
                                        "[routine] exception in Host.wait condition of a routine on 'Host': "
                                        "condition failed"}));
}

TEST_F(BoundaryTest, ThrowingInvokesTimersAndPostsAreLoggedAndTheRestRun) {
    EmptyScene();
    auto& host = GameObject::Create("Host").AddComponent<Host>();
    std::vector<std::string> ran;
    // In each of the three kinds the throwing call is queued ahead of a good one, so the good one
    // shows that the queue was carried on.
    host.Invoke([] { throw std::runtime_error("invoke failed"); }, 0.0f);
    host.Invoke([&] { ran.emplace_back("invoke"); }, 0.0f);
    Engine().PostAfterRealSeconds(0.0, [] { throw std::runtime_error("timer failed"); });
    Engine().PostAfterRealSeconds(0.0, [&] { ran.emplace_back("timer"); });
    Engine().Post([] { throw std::runtime_error("post failed"); });
    Engine().Post([&] { ran.emplace_back("post"); });
    Frames(2);
    // Also fixes the order between the kinds: delayed calls, then real-time timers, then posted
    // work.
    EXPECT_EQ(ran, (std::vector<std::string>{"invoke", "timer", "post"}));
    EXPECT_EQ(ExceptionLines().size(), 3u);
    EXPECT_TRUE(Logged("[engine] exception in Host.invoke of a delayed call on 'Host': invoke failed"));
    EXPECT_TRUE(Logged("[engine] exception in a timer: timer failed"));
    EXPECT_TRUE(Logged("[engine] exception in a posted continuation: post failed"));
}

TEST_F(BoundaryTest, AThrowingMessageHandlerIsLoggedAndTheOtherReceiversStillGetTheMessage) {
    EmptyScene();
    auto& go = GameObject::Create("Go");
    std::vector<std::string> got;
    go.AddComponent<Host>().RegisterMessage("Hit", [] { throw std::runtime_error("handler failed"); });
    go.AddComponent<Host>().RegisterMessage("Hit", [&] { got.emplace_back("second"); });
    // The count covers both receivers, including the one whose handler threw.
    EXPECT_EQ(go.SendMessage("Hit"), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"second"}));
    EXPECT_EQ(ExceptionLines(),
              (std::vector<std::string>{"[engine] exception in Host.message 'Hit' on 'Go': handler failed"}));
}

class BrokenSystem : public engine::EngineSystem {
public:
    void OnUpdate(float) override { throw std::logic_error("system failed"); }
};

class CountingSystem : public engine::EngineSystem {
public:
    int updates = 0;
    void OnUpdate(float) override { ++updates; }
};

TEST_F(BoundaryTest, AThrowingEngineSystemIsLoggedWithItsTypeAndTheNextSystemStillRuns) {
    // Asked for first, so that it runs ahead of the counting system and its exception comes before
    // the other's turn.
    Engine().System<BrokenSystem>();
    auto& counting = Engine().System<CountingSystem>();
    Frames(2);
    EXPECT_EQ(counting.updates, 2);
    // One line for each of the two frames: a system that throws stays in place and is called
    // again.
    EXPECT_EQ(ExceptionLines(), (std::vector<std::string>(2, "[engine] exception in BrokenSystem.OnUpdate: "
                                                             "system failed")));
}

}  // namespace
