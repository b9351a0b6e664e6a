/*
 * Checks how coroutines and delayed calls on a behaviour progress as frames pass. Small coroutines
 * write a line into a Trace at each step; a test starts one on a Host, moves the engine on with
 * Frames or Seconds, and compares the lines. StartRoutine runs the body up to its first wait, so
 * the first lines are there before any frame has run. The coroutines hold raw pointers to the
 * test's locals, which must outlive every resume.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Routine;

class Host : public engine::Behaviour {};

struct Trace {
    std::vector<std::string> steps;
    bool destroyedLocal = false;
};

// Lives as a local inside a coroutine, so its destructor shows when the coroutine's frame is
// freed, whether the body ran to its end or was stopped midway.
struct SetOnDestroy {
    bool* flag;
    ~SetOnDestroy() { *flag = true; }
};

// Takes one resume per wait: with 3 frames it ticks at the start and on two resumes, and the third
// resume leaves the loop and writes "done".
Routine Ticker(Trace* trace, int frames) {
    SetOnDestroy guard{&trace->destroyedLocal};
    for (int i = 0; i < frames; ++i) {
        trace->steps.push_back("tick " + std::to_string(engine::Time::FrameCount()));
        co_await engine::NextFrame{};
    }
    trace->steps.push_back("done");
}

Routine Waits(Trace* trace, bool* flag) {
    co_await engine::WaitSeconds{1.0f};
    trace->steps.push_back("game " + std::to_string(engine::Time::FrameCount()));
    co_await engine::WaitRealSeconds{0.5f};
    trace->steps.push_back("real " + std::to_string(engine::Time::FrameCount()));
    co_await engine::WaitUntil{[flag] { return *flag; }};
    trace->steps.push_back("until");
    co_await engine::EndOfFrame{};
    trace->steps.push_back("eof");
}

Routine Inner(Trace* trace, bool fail) {
    trace->steps.push_back("inner start");
    co_await engine::NextFrame{};
    if (fail) throw std::runtime_error("inner failed");
    trace->steps.push_back("inner end");
}

Routine Outer(Trace* trace, bool fail) {
    trace->steps.push_back("outer start");
    try {
        // The wait sits inside the try because an exception that ends Inner comes out here, in the
        // caller.
        co_await Inner(trace, fail);
    } catch (const std::exception& e) {
        trace->steps.push_back(std::string("caught ") + e.what());
    }
    trace->steps.push_back("outer end");
}

Routine Throws() {
    // Waiting first makes the throw happen in a later frame's resume, not inside StartRoutine.
    co_await engine::NextFrame{};
    throw std::runtime_error("boom");
}

class RoutineTest : public testsupport::EngineFixture {
protected:
    Host& MakeHost() {
        // A scene has to be loaded first, or Create would put the host in the persistent scene and
        // log a warning.
        EmptyScene();
        return GameObject::Create("Host").AddComponent<Host>();
    }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    Host& host = MakeHost();
    Trace trace;
    auto start = engine::Time::FrameCount();
    host.StartRoutine(Ticker(&trace, 3));
    ASSERT_EQ(trace.steps.size(), 1u);
    Frames(3);
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"tick " + std::to_string(start), "tick " + std::to_string(start + 1),
                                                     "tick " + std::to_string(start + 2), "done"}));
    EXPECT_EQ(host.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeRealTimeConditionAndEndOfFrameWaits) {
    Host& host = MakeHost();
    Trace trace;
    bool flag = false;
    engine::Time::SetTimeScale(0.5f);
    host.StartRoutine(Waits(&trace, &flag));
    Seconds(1.9f);  // 0.95 s of game time
    EXPECT_TRUE(trace.steps.empty());
    Seconds(0.2f);
    ASSERT_EQ(trace.steps.size(), 1u);
    // Game time reached 1 s at 2 s of real time; the real wait is not scaled.
    Seconds(0.35f);
    // About 2.45 s of real time have passed, 0.45 s of them in the real wait; the next 0.1 s takes
    // that wait past its 0.5 s.
    EXPECT_EQ(trace.steps.size(), 1u);
    Seconds(0.1f);
    EXPECT_EQ(trace.steps.size(), 2u);
    Frames(5);
    EXPECT_EQ(trace.steps.size(), 2u);
    flag = true;
    Frames(1);
    EXPECT_EQ(trace.steps.back(), "eof");  // end-of-frame resumes in the same frame
}

TEST_F(RoutineTest, DeactivationAndDestructionStopTheRoutineAndFreeItsFrame) {
    Host& host = MakeHost();
    Trace a, b;
    host.StartRoutine(Ticker(&a, 100));
    Frames(2);
    host.GetGameObject().SetActive(false);
    // No frame runs in between: deactivation frees the coroutine at once, whereas Destroy below is
    // given a frame to take effect.
    EXPECT_TRUE(a.destroyedLocal);
    auto steps = a.steps.size();
    host.GetGameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(a.steps.size(), steps);  // not resumed by reactivation

    host.StartRoutine(Ticker(&b, 100));
    engine::Destroy(&host.GetGameObject());
    Frames(1);
    EXPECT_TRUE(b.destroyedLocal);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    Host& host = MakeHost();
    host.GetGameObject().SetActive(false);
    Trace trace;
    // An id of 0 means refused. Ticker records a step before its first wait, so the empty trace
    // shows that its body never began.
    EXPECT_EQ(host.StartRoutine(Ticker(&trace, 1)), 0u);
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_TRUE(Logged("inactive"));
}

TEST_F(RoutineTest, NestedRoutinesResumeTheirCallerAndCarryExceptions) {
    Host& host = MakeHost();
    for (bool fail : {false, true}) {
        Trace trace;
        host.StartRoutine(Outer(&trace, fail));
        EXPECT_EQ(trace.steps, (std::vector<std::string>{"outer start", "inner start"}));
        // One frame is enough for both: Inner resumes and ends or throws, and Outer carries on to
        // its end in the same frame.
        Frames(1);
        std::vector<std::string> expected = {"outer start", "inner start", fail ? "caught inner failed" : "inner end",
                                             "outer end"};
        EXPECT_EQ(trace.steps, expected);
    }
}

TEST_F(RoutineTest, StopRoutineAndUnhandledExceptions) {
    Host& host = MakeHost();
    Trace trace;
    auto id = host.StartRoutine(Ticker(&trace, 100));
    host.StartRoutine(Throws());
    Frames(1);
    EXPECT_TRUE(Logged("boom"));
    host.StopRoutine(id);
    EXPECT_TRUE(trace.destroyedLocal);
    // Zero covers both routines: the one that threw is no longer counted, and the other was
    // stopped by its id.
    EXPECT_EQ(host.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, InvokeAfterGameTimeWithCancellation) {
    Host& host = MakeHost();
    int fired = 0, repeated = 0;
    host.Invoke([&] { ++fired; }, 0.5f);
    // Adds 100 so that a cancel that failed would show up as 101 instead of 1.
    auto cancelled = host.Invoke([&] { fired += 100; }, 0.5f);
    host.InvokeRepeating([&] { ++repeated; }, 0.1f, 0.25f);
    host.CancelInvoke(cancelled);
    Seconds(0.45f);
    EXPECT_EQ(fired, 0);
    Seconds(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(repeated, 2);  // 0.1 and 0.35
    host.CancelInvoke();
    EXPECT_FALSE(host.IsInvoking());
    Seconds(1.0f);
    EXPECT_EQ(repeated, 2);
}

TEST_F(RoutineTest, InvokeDiesWithItsBehaviour) {
    Host& host = MakeHost();
    int fired = 0;
    host.Invoke([&] { ++fired; }, 0.5f);
    // Destroys the component alone, not its object, so the pending call has to be tied to the
    // behaviour itself.
    engine::Destroy(&host);
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
}

}  // namespace
