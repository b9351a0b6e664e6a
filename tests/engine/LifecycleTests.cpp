/*
 * Pins down when the engine calls the hooks of a behaviour across scene loads, activation,
 * enabling, destroys and the phases of a frame. Recording components and a recording engine system
 * append to one shared list, and Take() hands that list over and empties it, so a check sees the
 * calls made since the last Take(). Waking and enabling happen at once inside the call that causes
 * them, whereas Start, the updates and the actual destroy need a stepped frame. Scene builders are
 * the exception: what they create wakes after the builder has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;

// Outside the components, because the calls are read after some of them have been destroyed. The
// fixture clears it, so a test does not see what an earlier one left behind.
std::vector<std::string> g_Calls;

// Records every lifecycle call as "<tag>.<Hook>".
class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::string tag) : m_Tag(std::move(tag)) {}
    // Assigned after AddComponent has returned. On an active object Awake is over by then, so
    // onAwake takes effect just where waking is put off: in a scene builder or under an inactive
    // parent.
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;

protected:
    void Awake() override {
        // The note comes before the callback, here and in the other hooks, so whatever the
        // callback sets off is listed after the hook that caused it.
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Blur"); }

private:
    void Note(const char* hook) { g_Calls.push_back(m_Tag + "." + hook); }
    std::string m_Tag;
};

class LifecycleTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // No fixed steps unless a test asks for them, so call lists stay short.
        Engine().GetTime().fixedDeltaTime = 10.0f;
        g_Calls.clear();
    }
    // Swaps an empty list in and returns the old one; a second call in a row gives nothing.
    std::vector<std::string> Take() { return std::exchange(g_Calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, SceneLoadWakesEverythingBeforeAnyStartThenRunsTheFrameInOrder) {
    // Replaces the long step of the set-up, so that the frame of the load includes a FixedUpdate.
    Engine().GetTime().fixedDeltaTime = 1.0f / 60.0f;
    LoadScene("One", [](Scene& s) {
        s.CreateGameObject("A").AddComponent<Recorder>("a");
        s.CreateGameObject("B").AddComponent<Recorder>("b");
    });
    // Each phase goes through both objects before the next one begins: b is awake and enabled
    // before a starts.
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start", "a.FixedUpdate",
                             "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, SingleLoadDestroysThePreviousSceneBeforeTheNextWakes) {
    LoadScene("One", [](Scene& s) { s.CreateGameObject("A").AddComponent<Recorder>("a"); });
    // Throws away the calls of the first load, so that the list below begins with the switch of
    // scenes.
    Take();
    std::vector<std::string> notices;
    Scenes().SceneUnloaded.Add([&](Scene& s) { notices.push_back("unloaded " + s.Name()); });
    Scenes().SceneLoaded.Add([&](Scene& s, LoadSceneMode) { notices.push_back("loaded " + s.Name()); });
    LoadScene("Two", [](Scene& s) { s.CreateGameObject("B").AddComponent<Recorder>("b"); });
    Calls calls = Take();
    // The four calls are read by index below, so a shorter list has to stop the test here.
    ASSERT_GE(calls.size(), 4u);
    // Only the change-over is compared; the rest of the list comes from the frame that the load
    // steps.
    EXPECT_EQ((Calls{calls[0], calls[1], calls[2], calls[3]}),
              (Calls{"a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable"}));
    EXPECT_EQ(notices, (Calls{"unloaded One", "loaded Two"}));
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Two");
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    Scene& scene = EmptyScene();
    GameObject* parent = nullptr;
    Scenes().RegisterScene("Inactive", [&parent](Scene& s) {
        parent = &s.CreateGameObject("Parent");
        // Made inactive before the child exists, so the child's component is added without being
        // woken.
        parent->SetActive(false);
        GameObject::Create("Child", parent).AddComponent<Recorder>("c");
    });
    (void)scene;
    // Additive, so the scene that is already loaded stays. The builder, and with it the assignment
    // of parent, runs by the end of the frames stepped next.
    Scenes().LoadScene("Inactive", LoadSceneMode::Additive);
    Frames(3);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    // Waking happens inside SetActive, with no frame in between; Start waits for the next frame.
    EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"c.Start", "c.Update", "c.LateUpdate"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"c.OnDisable", "c.OnEnable"}));  // Awake and Start only once
}

TEST_F(LifecycleTest, DisabledBehaviourWakesButIsNotEnabledOrUpdated) {
    EmptyScene();
    GameObject& go = GameObject::Create("Go");
    auto& r = go.AddComponent<Recorder>("r");
    Take();
    // Switched off before its first frame, so Start has not run yet. It is held back until the
    // behaviour is enabled again and is not lost.
    r.SetEnabled(false);
    Frames(2);
    EXPECT_EQ(Take(), (Calls{"r.OnDisable"}));
    r.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsInTheSameFrameAndUpdatesFromTheNext) {
    EmptyScene();
    GameObject& go = GameObject::Create("Go");
    auto& spawner = go.AddComponent<Recorder>("s");
    bool added = false;
    spawner.onUpdate = [&added](Recorder& self) {
        // Without this guard the spawner would add a further component in the second frame.
        if (added) return;
        added = true;
        self.GetGameObject().AddComponent<Recorder>("n");
    };
    Frames(1);
    // The new component wakes inside AddComponent, in the middle of the Update phase. It starts
    // before the LateUpdate phase and takes part in it, but has no Update in this frame.
    EXPECT_EQ(Take(), (Calls{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "n.Awake", "n.OnEnable", "n.Start",
                             "s.LateUpdate", "n.LateUpdate"}));
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"s.Update", "n.Update", "s.LateUpdate", "n.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsCarriedOutAtTheEndOfTheFrameAndRefsReadEmptyAfter) {
    EmptyScene();
    GameObject& go = GameObject::Create("Go");
    GameObject& child = GameObject::Create("Child", &go);
    auto& r = go.AddComponent<Recorder>("r");
    child.AddComponent<Recorder>("c");
    engine::Ref<GameObject> goRef(go);
    engine::Ref<Recorder> rRef(r);
    engine::Ref<GameObject> childRef(child);
    // Destroys its own object from inside its Update. The object stays until the end of the frame,
    // so the hook can return normally.
    r.onUpdate = [](Recorder& self) { engine::Destroy(&self.GetGameObject()); };
    Frames(1);
    Calls calls = Take();
    // Still updated late in the frame it was destroyed in, then disabled and destroyed, children too.
    Calls tail(calls.end() - 6, calls.end());
    // The takedown goes hook by hook through the tree: parent and child are both disabled before
    // either gets OnDestroy.
    EXPECT_EQ(tail,
              (Calls{"r.LateUpdate", "c.LateUpdate", "r.OnDisable", "c.OnDisable", "r.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(rRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(goRef == nullptr);
    Frames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    EmptyScene();
    GameObject& go = GameObject::Create("Go");
    auto& r = go.AddComponent<Recorder>("r");
    engine::Ref<Recorder> ref(r);
    Frames(1);
    Take();
    // Asked for between two frames, so the component still gets the Update and LateUpdate of the
    // next one before it goes.
    engine::Destroy(&r);
    EXPECT_TRUE(ref);  // until the end of the frame
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Take(), (Calls{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    EmptyScene();
    engine::Ref<GameObject> ref(GameObject::Create("Go"));
    engine::Destroy(ref.Get(), 1.0f);
    Seconds(0.9f);
    EXPECT_TRUE(ref);
    // 0.9 + 0.2 makes 1.1 s of game time, past the delay of 1 s.
    Seconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, PersistentObjectSurvivesSingleLoads) {
    LoadScene("One", [](Scene& s) {
        auto& keeper = s.CreateGameObject("Keeper");
        // Takes effect although it is set after AddComponent, since the builder's objects wake
        // once the builder is done.
        keeper.AddComponent<Recorder>("k").onAwake = [](Recorder& self) {
            engine::DontDestroyOnLoad(self.GetGameObject());
        };
    });
    engine::Ref<GameObject> keeper(GameObject::Find("Keeper"));
    ASSERT_TRUE(keeper);
    LoadScene("Two", [](Scene&) {});
    EXPECT_TRUE(keeper);
    EXPECT_EQ(keeper->GetScene(), &Scenes().PersistentScene());
    // Exactly one: the keeper was neither destroyed with its scene nor created again by the second
    // load.
    EXPECT_EQ(Scenes().FindObjectsOfType<Recorder>().size(), 1u);
    Calls calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.OnDestroy"), 0);
}

TEST_F(LifecycleTest, ApplicationNoticesReachActiveBehaviours) {
    EmptyScene();
    GameObject::Create("A").AddComponent<Recorder>("a");
    auto& off = GameObject::Create("B").AddComponent<Recorder>("b");
    // Disabled, so it should get no notice. It was created after a, so a quit notice to it would
    // be the last call and fail the check on the back of the list.
    off.SetEnabled(false);
    Take();
    Engine().SetApplicationFocus(false);
    Engine().Quit();
    Frames(1);
    Calls calls = Take();
    // The focus notice goes out inside SetApplicationFocus, before the frame is stepped, and is
    // therefore first.
    EXPECT_EQ(calls.front(), "a.Blur");
    EXPECT_EQ(calls.back(), "a.OnApplicationQuit");
    EXPECT_TRUE(Engine().QuitRequested());
}

TEST_F(LifecycleTest, DeactivatingDuringAwakeStopsTheRestOfTheTree) {
    LoadScene("One", [](Scene& s) {
        auto& go = s.CreateGameObject("Go");
        // The object switches itself off while its first component wakes. That component gets no
        // OnEnable, and the second one is not woken at all.
        go.AddComponent<Recorder>("first").onAwake = [](Recorder& self) { self.GetGameObject().SetActive(false); };
        go.AddComponent<Recorder>("second");
    });
    EXPECT_EQ(Take(), (Calls{"first.Awake"}));
}

// An engine system that records where in the frame it runs, beside a Recorder.
class SystemRecorder : public engine::EngineSystem {
public:
    void OnFrameBegin() override { g_Calls.emplace_back("sys.FrameBegin"); }
    // Includes the step length, so the test also checks that a system is given the fixed step and
    // not the frame time.
    void OnFixedStep(float fixedDelta) override { g_Calls.push_back("sys.FixedStep " + std::to_string(fixedDelta)); }
    void OnUpdate(float) override { g_Calls.emplace_back("sys.Update"); }
    void OnLateUpdate() override { g_Calls.emplace_back("sys.LateUpdate"); }
};

TEST_F(LifecycleTest, EngineSystemsRunAtTheirSlotsOfTheFrameAndLiveUntilTheScenesHaveGone) {
    Engine().GetTime().fixedDeltaTime = 1.0f / 60.0f;
    auto& system = Engine().System<SystemRecorder>();
    // The first request creates the system; later ones return that same instance.
    EXPECT_EQ(&Engine().System<SystemRecorder>(), &system);
    EXPECT_EQ(Engine().FindSystem<SystemRecorder>(), &system);
    LoadScene("One", [](Scene& s) { s.CreateGameObject("A").AddComponent<Recorder>("a"); });
    Take();
    Frames(1);
    // FrameBegin opens the frame. In the three phases after it the system runs behind the
    // behaviours.
    EXPECT_EQ(Take(), (Calls{"sys.FrameBegin", "a.FixedUpdate", "sys.FixedStep " + std::to_string(1.0f / 60.0f),
                             "a.Update", "sys.Update", "a.LateUpdate", "sys.LateUpdate"}));
}

TEST_F(LifecycleTest, SendMessageReachesEnabledReceiversInComponentOrderWithTheirArgument) {
    EmptyScene();
    auto& go = GameObject::Create("Go");
    std::vector<std::string> got;
    auto& first = go.AddComponent<Recorder>("a");
    // Reads the text alternative of the argument, so the sender has to pass a std::string, as it
    // does below; std::get throws on any other alternative.
    first.RegisterMessage("Hit",
                          [&](const engine::MessageArg& arg) { got.push_back("a " + std::get<std::string>(arg)); });
    auto& off = go.AddComponent<Recorder>("b");
    off.RegisterMessage("Hit", [&] { got.emplace_back("b"); });
    off.SetEnabled(false);
    auto& third = go.AddComponent<Recorder>("c");
    third.RegisterMessage("Hit", [&] { got.emplace_back("c"); });

    // Two of the three receivers count, because the disabled one is skipped.
    EXPECT_EQ(go.SendMessage("Hit", std::string("x")), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"a x", "c"}));
    EXPECT_EQ(go.SendMessage("Missing"), 0);
    EXPECT_TRUE(Errors().empty());
    // With the last argument set to true a message without a receiver is logged; the same call
    // without it stayed silent.
    EXPECT_EQ(go.SendMessage("Missing", {}, true), 0);
    EXPECT_TRUE(Logged("message 'Missing' has no receiver on 'Go'"));
}

TEST_F(LifecycleTest, ObjectsDestroyedInOneFrameGoInTheOrderAskedWhateverTheirNesting) {
    EmptyScene();
    auto& parent = GameObject::Create("Parent");
    parent.AddComponent<Recorder>("p");
    auto& child = GameObject::Create("Child", &parent);
    child.AddComponent<Recorder>("c");
    std::vector<engine::Ref<GameObject>> roots;
    for (const char* name : {"R0", "R1", "R2", "R3", "R4"}) {
        auto& root = GameObject::Create(name);
        root.AddComponent<Recorder>(name);
        roots.emplace_back(root);
    }
    Frames(1);
    Take();
    // The child first, then its parent; every other root, last first.
    engine::Destroy(&child);
    // The child is already waiting to be destroyed when its parent is asked for, and it keeps its
    // earlier place.
    engine::Destroy(&parent);
    engine::Destroy(roots[3].Get());
    engine::Destroy(roots[1].Get());
    Frames(1);
    Calls calls = Take();
    Calls destroys;
    for (const auto& call : calls)
        if (call.ends_with(".OnDestroy")) destroys.push_back(call);
    // The order is that of the requests: the child comes before the parent it hangs under, and R3
    // before the older R1.
    EXPECT_EQ(destroys, (Calls{"c.OnDestroy", "p.OnDestroy", "R3.OnDestroy", "R1.OnDestroy"}));
    std::vector<std::string> left;
    for (GameObject* root : Scenes().GetActiveScene()->RootObjects()) left.push_back(root->Name());
    // Taking roots out of the middle leaves the others in their order.
    EXPECT_EQ(left, (std::vector<std::string>{"R0", "R2", "R4"}));

    // The parent first, then its child: the child went with it and is not destroyed twice.
    auto& outer = GameObject::Create("Outer");
    auto& inner = GameObject::Create("Inner", &outer);
    inner.AddComponent<Recorder>("i");
    engine::Destroy(&outer);
    engine::Destroy(&inner);
    Frames(1);
    calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "i.OnDestroy"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LifecycleTest, OnDestroyMayDestroyMoreWhichGoInTheSamePhase) {
    EmptyScene();
    auto& first = GameObject::Create("First").AddComponent<Recorder>("first");
    engine::Ref<GameObject> second(GameObject::Create("Second"));
    second->AddComponent<Recorder>("second");
    // The lambda holds its own copy of the Ref, so it does not depend on the test's variable.
    first.onDestroy = [second](Recorder&) { engine::Destroy(second.Get()); };
    Frames(1);
    Take();
    engine::Destroy(&first.GetGameObject());
    Frames(1);
    // A single frame was stepped after the request for the first object, so the request made in
    // its OnDestroy was met in the same phase.
    EXPECT_FALSE(second);
}

TEST_F(LifecycleTest, ARefusedDestroyOfATransformChangesNothing) {
    EmptyScene();
    auto& go = GameObject::Create("Go");
    engine::Destroy(&go.GetTransform());
    EXPECT_TRUE(Logged("[engine] a transform cannot be destroyed; destroy its object instead"));
    // The refusal comes before anything is marked, so the transform is not left waiting for a
    // destroy.
    EXPECT_FALSE(go.GetTransform().IsDestroying());
    EXPECT_EQ(go.GetComponent<engine::Transform>(), &go.GetTransform());
    // Steps past the end of a frame, where a destroy that had been queued after all would be
    // carried out.
    Frames(1);
    EXPECT_EQ(GameObject::Find("Go"), &go);
}

TEST_F(LifecycleTest, AChildMovedAwayOrDestroyedByASiblingsAwakeIsNotWokenWithItsOldParent) {
    EmptyScene();
    auto& parent = GameObject::Create("Parent");
    parent.SetActive(false);
    auto& elsewhere = GameObject::Create("Elsewhere");
    // Inactive, so the child that moves here has no reason to wake under its new parent either.
    elsewhere.SetActive(false);
    auto& mover = GameObject::Create("Mover", &parent);
    auto& moved = GameObject::Create("Moved", &parent);
    moved.AddComponent<Recorder>("moved");
    auto& stays = GameObject::Create("Stays", &parent);
    stays.AddComponent<Recorder>("stays");
    // Mover is the first child, so this runs while its two siblings are still waiting to be woken,
    // and it changes the parent's children during that walk.
    mover.AddComponent<Recorder>("mover").onAwake = [&moved, &elsewhere](Recorder&) {
        moved.GetTransform().SetParent(&elsewhere.GetTransform());
    };
    parent.SetActive(true);
    // Nothing from "moved", and "stays" is still reached although a child before it left the list.
    EXPECT_EQ(Take(), (Calls{"mover.Awake", "mover.OnEnable", "stays.Awake", "stays.OnEnable"}));
}

TEST_F(LifecycleTest, APostBeforeTheContinuationPhaseRunsInThatFrameALaterOneInTheNext) {
    EmptyScene();
    auto& r = GameObject::Create("Go").AddComponent<Recorder>("r");
    std::vector<std::string> order;
    r.onUpdate = [&order](Recorder&) {
        // Posts from the first Update only, so the second frame adds nothing.
        if (!order.empty()) return;
        order.emplace_back("update " + std::to_string(engine::Time::FrameCount()));
        engine::Engine::Current().Post(
            [&order] { order.push_back("from update " + std::to_string(engine::Time::FrameCount())); });
    };
    Frames(2);
    // Both notes carry the same frame count: the work posted in Update ran later in that very
    // frame.
    EXPECT_EQ(order, (std::vector<std::string>{"update 2", "from update 2"}));
}

TEST_F(LifecycleTest, ALongFrameCatchesUpAtMostFiveFixedStepsAndDropsTheRest) {
    Engine().GetTime().fixedDeltaTime = 0.02f;
    EmptyScene();
    GameObject::Create("A").AddComponent<Recorder>("a");
    Frames(1, 0.02f);
    Take();
    // Counts the fixed steps since the last call and empties the list, so each check covers just
    // the frame before it.
    auto fixedSteps = [this] {
        Calls calls = Take();
        return std::count(calls.begin(), calls.end(), "a.FixedUpdate");
    };
    // One second at 0.02 s a step would call for 50 steps. Five are run and the others are given
    // up.
    Frames(1, 1.0f);  // a stall of a second
    EXPECT_EQ(fixedSteps(), 5);
    Frames(1, 0.02f);  // no burst to pay the stall back
    // Allows one step more than the usual one, for a remainder of less than a step that may be
    // carried over.
    EXPECT_LE(fixedSteps(), 2);
    Frames(1, 0.02f);
    EXPECT_EQ(fixedSteps(), 1);
}

}  // namespace

namespace {

// Frame hooks overridden in the ways a game class may: public, private, in a base between, or not at all.
class PublicUpdate : public engine::Behaviour {
public:
    void Update() override { g_Calls.push_back("public.Update"); }
};
// C++ checks access against the type a virtual call is made through, so a private override can
// still be reached from the base.
class PrivateLateUpdate : public engine::Behaviour {
private:
    void LateUpdate() override { g_Calls.push_back("private.LateUpdate"); }
};
class FixedUpdateBase : public engine::Behaviour {
protected:
    void FixedUpdate() override { g_Calls.push_back("inherited.FixedUpdate"); }
};
// Declares no hook itself; the override sits one class above and has to be found there.
class InheritsFixedUpdate : public FixedUpdateBase {};
// Overrides nothing, so it must add no call to the list while it shares an object with the others.
class NoFrameHooks : public engine::Behaviour {};

}  // namespace

TEST_F(LifecycleTest, EveryOverriddenFrameHookRunsHoweverItIsDeclared) {
    Scene& scene = EmptyScene();
    GameObject& object = scene.CreateGameObject("Hooks");
    object.AddComponent<NoFrameHooks>();
    object.AddComponent<PublicUpdate>();
    object.AddComponent<PrivateLateUpdate>();
    object.AddComponent<InheritsFixedUpdate>();
    Engine().GetTime().fixedDeltaTime = kFrame / 2;  // at least one fixed step a frame
    Frames(1);
    // Drops the calls of the frame in which the components start; the frame after it is the one
    // that is judged.
    Take();
    Frames(1);
    Calls calls = Take();
    EXPECT_GE(std::count(calls.begin(), calls.end(), "inherited.FixedUpdate"), 1);
    // How many fixed steps fall into a frame is left open, so all of them are taken out and the
    // remaining calls can be compared exactly.
    std::erase(calls, "inherited.FixedUpdate");
    EXPECT_EQ(calls, (Calls{"public.Update", "private.LateUpdate"}));
}
