/*
 * Checks where routines started through RoutineUtility live and when they end, and how
 * ExtensionMethods turns an engine operation into an awaitable task. The routine tests start
 * CountFrames, step the fixture's frames and read the shared counter, so a counter that stops
 * moving shows that the routine ended with its holder. Holder and s_Initialized are static state,
 * which loads, unloads and switching the holder off are meant to renew. The task tests pass an
 * operation through GetTask or GetAwaiter into AwaitOperation, which writes the outcome into a
 * shared Awaited record that the test reads afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "framework/ExtensionMethods.hpp"
#include "framework/RoutineUtility.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::RoutineUtility;

// Counts frames until stopped; the counter outlives the routine.
engine::Routine CountFrames(std::shared_ptr<int> frames) {
    // The loop has no exit of its own, so the count stops when the routine's owner drops it. The
    // increment comes before the first wait: after n frames the counter reads n + 1.
    while (true) {
        ++*frames;
        co_await engine::NextFrame{};
    }
}

// Adds a loader for scenes without content, so that the holder is the object under test in them.
class RoutineUtilityTest : public testsupport::EngineFixture {
protected:
    void LoadEmpty(const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Single) {
        LoadScene(
            name, [](engine::Scene&) {}, mode);
    }
};

TEST_F(RoutineUtilityTest, RoutinesOfOneSceneShareOneHolderInTheActiveScene) {
    LoadEmpty("Lobby");
    auto a = std::make_shared<int>(0);
    auto b = std::make_shared<int>(0);
    EXPECT_NE(RoutineUtility::ExecuteRoutine(CountFrames(a)), 0u);
    RoutineUtility* holder = RoutineUtility::Instance();
    EXPECT_NE(RoutineUtility::ExecuteRoutine(CountFrames(b)), 0u);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(RoutineUtility::Instance(), holder);
    EXPECT_TRUE(RoutineUtility::s_Initialized);
    EXPECT_EQ(holder->GetGameObject().GetScene(), Scenes().GetActiveScene());
    EXPECT_EQ(holder->GetGameObject().Name(), RoutineUtility::kHolderName);
    EXPECT_EQ(holder->RunningRoutineCount(), 2u);
    // Both counters stood at 1 before this call; three frames bring them to 4.
    Frames(3);
    EXPECT_EQ(*a, 4);  // the first step runs at once
    EXPECT_EQ(*b, 4);
}

TEST_F(RoutineUtilityTest, ASingleLoadEndsTheRoutinesAndTheNextUseMakesANewHolder) {
    LoadEmpty("Lobby");
    auto frames = std::make_shared<int>(0);
    RoutineUtility::ExecuteRoutine(CountFrames(frames));
    // The holder is destroyed by the coming load. A Ref turns false then, where a raw pointer
    // would dangle and could not be tested.
    engine::Ref<RoutineUtility> first(RoutineUtility::Instance());
    LoadEmpty("Match");
    // Read after the load has finished, because the load itself may step the old routine. From
    // here on the number must not move.
    const int atUnload = *frames;
    Frames(5);
    EXPECT_EQ(*frames, atUnload);
    EXPECT_FALSE(first);
    EXPECT_FALSE(RoutineUtility::s_Initialized);

    auto again = std::make_shared<int>(0);
    RoutineUtility::ExecuteRoutine(CountFrames(again));
    RoutineUtility* second = RoutineUtility::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGameObject().GetScene()->Name(), "Match");
    Frames(2);
    // One step when the routine starts plus two frames gives 3. The counter is a new one, so steps
    // of the first routine could not hide here.
    EXPECT_EQ(*again, 3);
}

TEST_F(RoutineUtilityTest, TheHolderEndsWithTheSceneItWasMadeIn) {
    LoadEmpty("Lobby");
    auto frames = std::make_shared<int>(0);
    RoutineUtility::ExecuteRoutine(CountFrames(frames));
    LoadEmpty("Popup", engine::LoadSceneMode::Additive);
    // Another scene's unload leaves the holder alone.
    Scenes().UnloadSceneAsync("Popup");
    // The unload is asynchronous; a frame passes before its effect is checked.
    Frames(1);
    EXPECT_TRUE(RoutineUtility::s_Initialized);
    // Overlay has to be loaded before Lobby goes, so that a scene remains to take over as the
    // active one.
    LoadEmpty("Overlay", engine::LoadSceneMode::Additive);
    // No new holder is made here: this is still Lobby's, which is why it must turn false once
    // Lobby is unloaded.
    engine::Ref<RoutineUtility> holder(RoutineUtility::Instance());
    Scenes().UnloadSceneAsync("Lobby");
    Frames(1);
    const int atUnload = *frames;
    Frames(3);
    EXPECT_EQ(*frames, atUnload);
    EXPECT_FALSE(holder);
    // Instance makes a holder when none is left, without a routine being started. It lands in
    // Overlay, the scene that remained.
    RoutineUtility* next = RoutineUtility::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetGameObject().GetScene()->Name(), "Overlay");
}

TEST_F(RoutineUtilityTest, AHolderSwitchedOffIsReplacedAndItsLaterResetKeepsTheNewOne) {
    LoadEmpty("Lobby");
    RoutineUtility* first = RoutineUtility::Instance();
    ASSERT_NE(first, nullptr);
    // The object is switched off, not destroyed, so the first holder still exists and its address
    // can be compared with the second one's below.
    first->GetGameObject().SetActive(false);
    auto frames = std::make_shared<int>(0);
    EXPECT_NE(RoutineUtility::ExecuteRoutine(CountFrames(frames)), 0u);
    RoutineUtility* second = RoutineUtility::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The switched-off holder registered for the next unload; that must not drop the new holder.
    LoadEmpty("Popup", engine::LoadSceneMode::Additive);
    Scenes().UnloadSceneAsync("Popup");
    Frames(1);
    EXPECT_EQ(RoutineUtility::Instance(), second);
    // The routine's first step alone gives 1, so a value above 1 shows that the new holder went on
    // stepping it in later frames.
    EXPECT_GT(*frames, 1);
}

TEST_F(RoutineUtilityTest, NothingToHoldTheRoutineIsAnErrorLineNotACrash) {
    auto frames = std::make_shared<int>(0);
    EXPECT_EQ(RoutineUtility::ExecuteRoutine(CountFrames(frames)), 0u);  // no scene is active yet
    // A refused routine does not take even its first step, which would have made this 1.
    EXPECT_EQ(*frames, 0);
    EXPECT_TRUE(Logged("[routines] no scene is active"));
    LoadEmpty("Lobby");
    // A default-constructed Routine has no coroutine behind it. A scene is active by now, so the 0
    // comes from the empty routine and not from a missing scene.
    EXPECT_EQ(RoutineUtility::ExecuteRoutine(engine::Routine()), 0u);
    EXPECT_TRUE(Logged("[routines] ExecuteRoutine was given no routine"));
}

// Starts a counting routine through the utility from its Awake.
class StartsFromAwake : public engine::Behaviour {
public:
    explicit StartsFromAwake(std::shared_ptr<int> frames) : m_Frames(std::move(frames)) {}

protected:
    // Awake runs while the scene is still being built, so the utility is asked for a holder in the
    // middle of a load.
    void Awake() override { m_Id = RoutineUtility::ExecuteRoutine(CountFrames(m_Frames)); }

public:
    engine::RoutineId m_Id = 0;

private:
    std::shared_ptr<int> m_Frames;
};

TEST_F(RoutineUtilityTest, AnAwakeOfTheSceneBeingLoadedCanRunARoutineThatEndsWithThatScene) {
    LoadEmpty("Lobby");
    auto frames = std::make_shared<int>(0);
    LoadScene("Match", [frames](engine::Scene& s) { s.CreateGameObject("Starter").AddComponent<StartsFromAwake>(frames); });
    EXPECT_TRUE(Errors().empty());
    RoutineUtility* holder = RoutineUtility::Instance();
    ASSERT_NE(holder, nullptr);
    // The holder must belong to the scene under construction. Placed in Lobby, it would end with
    // that scene and take the new routine along.
    EXPECT_EQ(holder->GetGameObject().GetScene()->Name(), "Match");
    Frames(2);
    // One step from Awake and two frames make 3.
    EXPECT_EQ(*frames, 3);
    LoadEmpty("Lobby");
    const int atUnload = *frames;
    Frames(2);
    EXPECT_EQ(*frames, atUnload);
}

// ---- ExtensionMethods ----

struct Awaited {
    // Outcome of one awaited task, shared between the test and the coroutine. The frame stays -1
    // and the error empty until the coroutine writes them.
    bool resumed = false;
    std::int64_t frame = -1;
    std::string error;
};

// Both parameters are taken by value, so the coroutine keeps the task and the record alive after
// the caller's statement has ended.
engine::FireAndForget AwaitOperation(engine::Task<void> task, std::shared_ptr<Awaited> out) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        out->error = e.what();
    }
    // Placed after the catch, so success and failure both mark the record as resumed; the error
    // text tells them apart.
    out->resumed = true;
    out->frame = engine::Time::FrameCount();
}

class ExtensionMethodsTest : public testsupport::EngineFixture {};

TEST_F(ExtensionMethodsTest, AnAwaitedLoadResumesInTheFrameItCompletes) {
    LoadScene("Auth", [](engine::Scene&) {});
    Scenes().RegisterScene("Main", [](engine::Scene&) {});
    auto op = Scenes().LoadSceneAsync("Main");
    auto out = std::make_shared<Awaited>();
    AwaitOperation(zk::ExtensionMethods::GetAwaiter(op), out);
    EXPECT_FALSE(out->resumed);
    ASSERT_TRUE(Until([&] { return op->IsDone(); }));
    EXPECT_TRUE(out->resumed);
    // Until stops stepping once the operation is done, so equal frame numbers mean the resumption
    // was not put off to a following frame.
    EXPECT_EQ(out->frame, engine::Time::FrameCount());
    EXPECT_EQ(out->error, "");
}

TEST_F(ExtensionMethodsTest, AnOperationAlreadyDoneGivesACompletedTask) {
    LoadScene("Auth", [](engine::Scene&) {});
    Scenes().RegisterScene("Main", [](engine::Scene&) {});
    auto op = Scenes().LoadSceneAsync("Main");
    ASSERT_TRUE(Until([&] { return op->IsDone(); }));
    engine::Task<void> task = zk::ExtensionMethods::GetTask(op);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(ExtensionMethodsTest, AFailedOperationFaultsTheTask) {
    LoadScene("Auth", [](engine::Scene&) {});
    struct Case {
        const char* what;
        std::function<std::shared_ptr<engine::AsyncOperation>()> start;
        const char* error;
    };
    // The two cases fail at different times: the first operation has already failed when GetTask
    // receives it, the second fails while the task is being awaited.
    const Case cases[] = {
        {"unknown scene (done at once)", [this] { return Scenes().LoadSceneAsync("Nowhere"); }, "Nowhere"},
        {"builder that throws (fails later)",
         [this] {
             return Scenes().LoadSceneAsync(
                 "Broken", [](engine::Scene&) { throw std::runtime_error("bad content"); },
                 engine::LoadSceneMode::Additive);
         },
         "bad content"},
    };
    for (const Case& c : cases) {
        auto out = std::make_shared<Awaited>();
        AwaitOperation(zk::ExtensionMethods::GetTask(c.start()), out);
        // Waits for the coroutine and not for the operation, since the error text is there only
        // after the resumption.
        ASSERT_TRUE(Until([&] { return out->resumed; })) << c.what;
        EXPECT_NE(out->error.find(c.error), std::string::npos) << c.what << ": " << out->error;
    }
}

TEST_F(ExtensionMethodsTest, NoOperationIsAFaultedTaskAndAnErrorLine) {
    engine::Task<void> task = zk::ExtensionMethods::GetTask(nullptr);
    ASSERT_TRUE(task.IsFaulted());
    // A null operation does not throw from GetTask itself; the exception is kept in the task and
    // comes out when the result is read.
    EXPECT_THROW(task.Result(), std::invalid_argument);
    EXPECT_TRUE(Logged("[tasks] GetTask was given no operation"));
}

}  // namespace
