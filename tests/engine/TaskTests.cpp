#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "support/EngineFixture.hpp"

using engine::Task;
using engine::TaskCompletionSource;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Task coroutines are free functions taking what they need as parameters (never capturing lambdas).

Task<int> RecordAround(std::vector<std::string>* trace, Task<int> source) {
    trace->push_back("before");
    int value = co_await std::move(source);
    trace->push_back("after " + std::to_string(value));
    co_return value + 1;
}

Task<int> ThrowAtOnce(std::string text) {
    throw std::runtime_error(text);
    co_return 0;
}

Task<int> ThrowAfterAwait(Task<int> gate, std::string text) {
    int value = co_await std::move(gate);
    if (value >= 0) throw std::runtime_error(text);
    co_return value;
}

Task<int> PassThrough(Task<int> inner) {
    int value = co_await std::move(inner);
    co_return value;
}

Task<std::string> CatchWhat(Task<int> inner) {
    try {
        int value = co_await std::move(inner);
        co_return "value " + std::to_string(value);
    } catch (const std::exception& e) {
        co_return std::string("caught ") + e.what();
    }
}

Task<void> AwaitInto(Task<int> source, std::vector<int>* order, int id, int* sum) {
    int value = co_await std::move(source);
    order->push_back(id);
    *sum += value;
}

struct Probe {
    int* destroyed;
    explicit Probe(int* counter) : destroyed(counter) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { ++*destroyed; }
};

Task<int> HoldProbeAndAwait(int* destroyed, Task<int> source) {
    Probe probe(destroyed);
    int value = co_await std::move(source);
    co_return value;
}

Task<void> AwaitDelay(double seconds, bool* resumed) {
    co_await engine::Delay(seconds);
    *resumed = true;
}

Task<void> HoldProbeAndDelay(int* destroyed, double seconds, bool* resumed) {
    Probe probe(destroyed);
    co_await engine::Delay(seconds);
    *resumed = true;
}

Task<void> YieldTimes(int times, std::vector<std::int64_t>* frames) {
    for (int i = 0; i < times; ++i) {
        co_await engine::Yield();
        frames->push_back(engine::Engine::Current().GetTime().frameCount);
    }
}

// Yields once from its first Update, before that frame's continuation phase.
class YieldFromUpdate : public engine::Behaviour {
public:
    std::vector<std::int64_t>* resumedAt = nullptr;
    std::int64_t updatedAt = -1;

protected:
    // Every frame, after the fixed steps.
    void Update() override {
        if (updatedAt >= 0) return;
        updatedAt = engine::Engine::Current().GetTime().frameCount;
        engine::Forget(YieldTimes(1, resumedAt));
    }
};

struct ThreadCheck {
    bool resumed = false;
    bool onMainThread = false;
    int value = 0;
};

Task<void> AwaitOnWhichThread(Task<int> source, ThreadCheck* check) {
    int value = co_await std::move(source);
    check->resumed = true;
    check->onMainThread = engine::Engine::Current().IsMainThread();
    check->value = value;
}

Task<void> SetFlagAfter(Task<int> source, bool* done) {
    int value = co_await std::move(source);
    *done = value > 0;
}

Task<int> AwaitTwice(Task<int> source) {
    int first = co_await source;  // a lvalue: the value is copied, the task stays usable
    int second = co_await source;
    co_return first + second;
}

Task<std::unique_ptr<int>> MakeBox(Task<int> source) {
    int value = co_await std::move(source);
    co_return std::make_unique<int>(value);
}

Task<int> Unbox(Task<std::unique_ptr<int>> box) {
    std::unique_ptr<int> value = co_await std::move(box);
    co_return *value;
}

engine::FireAndForget HandlerThatFails(Task<int> source) {
    int value = co_await std::move(source);
    throw std::runtime_error("handler failed with " + std::to_string(value));
}

std::size_t ExceptionLines(const std::vector<testsupport::LogLine>& lines) {
    std::size_t count = 0;
    for (const auto& line : lines)
        if (line.type == engine::LogType::Exception) ++count;
    return count;
}

std::string WhatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::int64_t LiveFrames() { return engine::detail::g_LiveTaskFrames.load(); }
std::int64_t LiveStates() { return engine::detail::g_LiveTaskStates.load(); }

class TaskTest : public testsupport::EngineFixture {
protected:
    std::int64_t FrameCount() { return Engine().GetTime().frameCount; }
};

// --- starting and resuming -------------------------------------------------------------------------

TEST_F(TaskTest, BodyRunsAtOnceUpToItsFirstAwaitAndResumesOnTheNextStepNotInsideSetResult) {
    TaskCompletionSource<int> source;
    std::vector<std::string> trace;

    Task<int> task = RecordAround(&trace, source.Task());
    EXPECT_THAT(trace, ElementsAre("before"));
    EXPECT_FALSE(task.IsCompleted());

    source.SetResult(41);
    EXPECT_THAT(trace, ElementsAre("before")) << "the continuation ran inside SetResult";
    EXPECT_FALSE(task.IsCompleted());

    Engine().Step(kFrame);
    EXPECT_THAT(trace, ElementsAre("before", "after 41"));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result(), 42);
}

TEST_F(TaskTest, AwaitingACompletedTaskContinuesAtOnce) {
    std::vector<std::string> trace;
    Task<int> task = RecordAround(&trace, Task<int>::FromResult(1));
    EXPECT_THAT(trace, ElementsAre("before", "after 1"));
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 2);
}

TEST_F(TaskTest, CompletedFactoriesAndResultErrors) {
    Task<int> value = Task<int>::FromResult(7);
    EXPECT_TRUE(value.IsCompletedSuccessfully());
    EXPECT_EQ(value.Result(), 7);

    Task<void> done = Task<void>::CompletedTask();
    EXPECT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_NO_THROW(done.Result());

    Task<int> failed = Task<int>::FromException(std::make_exception_ptr(std::runtime_error("bad")));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_THROW((void)failed.Result(), std::runtime_error);
    EXPECT_EQ(WhatOf(failed.Exception()), "bad");

    TaskCompletionSource<int> source;
    Task<int> pending = source.Task();
    EXPECT_FALSE(pending.IsCompleted());
    EXPECT_EQ(pending.Exception(), nullptr);
    try {
        (void)pending.Result();
        ADD_FAILURE() << "Result() of a pending task did not throw";
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("not completed"));
    }
    EXPECT_THROW((void)Task<int>().Result(), std::logic_error);
}

TEST_F(TaskTest, ACompletionSourceCompletesOnce) {
    TaskCompletionSource<int> source;
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_THROW(source.SetResult(3), std::logic_error);
    EXPECT_THROW(source.SetException(std::make_exception_ptr(std::runtime_error("late"))), std::logic_error);
    EXPECT_EQ(source.Task().Result(), 1);

    TaskCompletionSource<void> signal;
    signal.SetResult();
    EXPECT_THROW(signal.SetResult(), std::logic_error);
    EXPECT_TRUE(signal.Task().IsCompletedSuccessfully());

    TaskCompletionSource<int> moved;
    TaskCompletionSource<int> taker = std::move(moved);
    EXPECT_THROW((void)moved.Task(), std::logic_error);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(taker.TrySetResult(5));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TaskTest, SeveralAwaitersOfOneSourceAllResumeInAwaitOrder) {
    TaskCompletionSource<int> source;
    std::vector<int> order;
    int sum = 0;
    Task<void> first = AwaitInto(source.Task(), &order, 1, &sum);
    Task<void> second = AwaitInto(source.Task(), &order, 2, &sum);
    Task<void> third = AwaitInto(source.Task(), &order, 3, &sum);
    Task<int> observed = source.Task();

    source.SetResult(10);
    EXPECT_TRUE(observed.IsCompleted());
    EXPECT_TRUE(order.empty());

    Engine().Step(kFrame);
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_EQ(sum, 30);
    EXPECT_EQ(observed.Result(), 10);
    EXPECT_TRUE(first.IsCompleted() && second.IsCompleted() && third.IsCompleted());
}

TEST_F(TaskTest, ALvalueTaskCanBeAwaitedAgainAndAMoveOnlyValueTravels) {
    TaskCompletionSource<int> source;
    Task<int> twice = AwaitTwice(source.Task());
    Task<int> boxed = Unbox(MakeBox(source.Task()));
    source.SetResult(9);
    ASSERT_TRUE(Until([&] { return twice.IsCompleted() && boxed.IsCompleted(); }, 10));
    EXPECT_EQ(twice.Result(), 18);
    EXPECT_EQ(boxed.Result(), 9);
}

// --- exceptions ------------------------------------------------------------------------------------

struct ThrowCase {
    const char* name;
    bool atOnce;
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class TaskThrowTest : public TaskTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(TaskThrowTest, AnExceptionTravelsThroughTwoLevelsOfAwait) {
    TaskCompletionSource<int> gate;
    Task<int> inner = GetParam().atOnce ? ThrowAtOnce("boom") : ThrowAfterAwait(gate.Task(), "boom");
    Task<int> middle = PassThrough(std::move(inner));
    Task<std::string> outer = CatchWhat(std::move(middle));
    gate.SetResult(1);

    ASSERT_TRUE(Until([&] { return outer.IsCompleted(); }, 10));
    EXPECT_EQ(outer.Result(), "caught boom");
    EXPECT_EQ(ExceptionLines(LogLines()), 0U) << "an awaited exception was reported as unobserved";
}

TEST_P(TaskThrowTest, ResultRethrowsTheStoredException) {
    TaskCompletionSource<int> gate;
    Task<int> inner = GetParam().atOnce ? ThrowAtOnce("broken") : ThrowAfterAwait(gate.Task(), "broken");
    Task<int> middle = PassThrough(std::move(inner));
    gate.SetResult(1);
    ASSERT_TRUE(Until([&] { return middle.IsCompleted(); }, 10));
    EXPECT_TRUE(middle.IsFaulted());
    try {
        (void)middle.Result();
        ADD_FAILURE() << "Result() did not rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broken");
    }
}

// An exception nobody observes is logged once, whether the task was forgotten or just dropped.
TEST_P(TaskThrowTest, AnUnobservedExceptionIsLoggedOnce) {
    for (bool forget : {true, false}) {
        SCOPED_TRACE(forget ? "forgotten" : "dropped");
        std::size_t before = ExceptionLines(LogLines());
        TaskCompletionSource<int> gate;
        std::string text = std::string("lost ") + (forget ? "forgotten" : "dropped");
        if (forget) {
            engine::Forget(GetParam().atOnce ? ThrowAtOnce(text) : ThrowAfterAwait(gate.Task(), text));
        } else {
            Task<int> dropped = GetParam().atOnce ? ThrowAtOnce(text) : ThrowAfterAwait(gate.Task(), text);
        }
        gate.SetResult(1);
        Frames(3);
        ASSERT_EQ(ExceptionLines(LogLines()), before + 1);
        EXPECT_THAT(LogLines().back().text, HasSubstr(text));
        EXPECT_THAT(LogLines().back().text, HasSubstr("[tasks]"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, TaskThrowTest,
                         testing::Values(ThrowCase{"AtOnce", true}, ThrowCase{"AfterAnAwait", false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(TaskTest, AnObservedOrAwaitedExceptionIsNotLogged) {
    {
        Task<int> read = ThrowAtOnce("read");
        EXPECT_NE(read.Exception(), nullptr);
        Task<int> resulted = ThrowAtOnce("resulted");
        EXPECT_THROW((void)resulted.Result(), std::runtime_error);
        Task<std::string> awaited = CatchWhat(ThrowAtOnce("awaited"));
        EXPECT_EQ(awaited.Result(), "caught awaited");
    }
    Frames(2);
    EXPECT_EQ(ExceptionLines(LogLines()), 0U);
}

TEST_F(TaskTest, ReadingTheExceptionOfAPendingTaskDoesNotCountAsObservingIt) {
    TaskCompletionSource<int> gate;
    {
        Task<int> task = ThrowAfterAwait(gate.Task(), "failed later");
        EXPECT_EQ(task.Exception(), nullptr);
        EXPECT_FALSE(task.IsFaulted());
    }
    gate.SetResult(1);
    Frames(2);
    EXPECT_EQ(ExceptionLines(LogLines()), 1U);
    EXPECT_TRUE(Logged("failed later"));
}

TEST_F(TaskTest, AFireAndForgetHandlerThatFailsIsLogged) {
    TaskCompletionSource<int> source;
    HandlerThatFails(source.Task());
    EXPECT_EQ(ExceptionLines(LogLines()), 0U);
    source.SetResult(3);
    Frames(2);
    EXPECT_EQ(ExceptionLines(LogLines()), 1U);
    EXPECT_TRUE(Logged("handler failed with 3"));
}

// --- delays and yields -----------------------------------------------------------------------------

struct DelayCase {
    const char* name;
    double seconds;
    bool inMilliseconds;
    float step;
    int stepsToComplete;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class TaskDelayTest : public TaskTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(TaskDelayTest, CompletesInTheStepThatReachesTheDelayOnTheVirtualClock) {
    const DelayCase& c = GetParam();
    Task<void> delay = c.inMilliseconds ? engine::DelayMs(static_cast<int>(c.seconds * 1000)) : engine::Delay(c.seconds);
    bool resumed = false;
    Task<void> awaiting = AwaitDelay(c.seconds, &resumed);
    for (int i = 1; i < c.stepsToComplete; ++i) {
        Engine().Step(c.step);
        ASSERT_FALSE(delay.IsCompleted()) << "done after " << i << " steps";
        ASSERT_FALSE(resumed);
    }
    Engine().Step(c.step);
    EXPECT_TRUE(delay.IsCompletedSuccessfully());
    EXPECT_TRUE(resumed) << "a timer's continuation runs in the frame the timer fires";
    EXPECT_TRUE(awaiting.IsCompleted());
}

INSTANTIATE_TEST_SUITE_P(Tasks, TaskDelayTest,
                         testing::Values(DelayCase{"OneSecondInTenths", 1.0, false, 0.1f, 10},
                                         DelayCase{"OneSecondInQuarters", 1.0, false, 0.25f, 4},
                                         DelayCase{"HalfASecondInMs", 0.5, true, 0.125f, 4},
                                         DelayCase{"LongerThanOneStep", 0.05, false, 1.0f / 60.0f, 3}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(TaskTest, AZeroDelayIsAlreadyCompleted) {
    EXPECT_TRUE(engine::Delay(0).IsCompletedSuccessfully());
    EXPECT_TRUE(engine::DelayMs(-5).IsCompletedSuccessfully());
}

TEST_F(TaskTest, YieldResumesOncePerFrame) {
    std::vector<std::int64_t> frames;
    std::int64_t start = FrameCount();
    Task<void> task = YieldTimes(3, &frames);
    EXPECT_TRUE(frames.empty());
    Frames(3);
    EXPECT_THAT(frames, ElementsAre(start + 1, start + 2, start + 3));
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(TaskTest, YieldFromAnUpdateResumesInTheNextFrameNotThisFramesContinuations) {
    std::vector<std::int64_t> resumedAt;
    YieldFromUpdate* yielder = nullptr;
    LoadScene("Yield", [&](engine::Scene& s) {
        yielder = &s.CreateGameObject("Yielder").AddComponent<YieldFromUpdate>();
        yielder->resumedAt = &resumedAt;
    });
    ASSERT_GE(yielder->updatedAt, 0) << "Update did not run in the loading frame";
    EXPECT_TRUE(resumedAt.empty());
    Frames(1);
    EXPECT_THAT(resumedAt, ElementsAre(yielder->updatedAt + 1));
}

// --- combinators -----------------------------------------------------------------------------------

TEST_F(TaskTest, WhenAllGivesTheValuesInListOrder) {
    std::vector<TaskCompletionSource<int>> sources(3);
    std::vector<Task<int>> tasks;
    for (auto& s : sources) tasks.push_back(s.Task());
    Task<std::vector<int>> all = engine::WhenAll(std::move(tasks));

    sources[2].SetResult(30);
    sources[0].SetResult(10);
    Frames(2);
    EXPECT_FALSE(all.IsCompleted());
    sources[1].SetResult(20);
    ASSERT_TRUE(Until([&] { return all.IsCompleted(); }, 10));
    EXPECT_THAT(all.Result(), ElementsAre(10, 20, 30));

    EXPECT_TRUE(engine::WhenAll(std::vector<Task<int>>{}).Result().empty());
}

TEST_F(TaskTest, WhenAllFailsWithTheFirstExceptionByListOrderOnceAllAreDone) {
    std::vector<TaskCompletionSource<int>> sources(4);
    std::vector<Task<int>> tasks;
    for (auto& s : sources) tasks.push_back(s.Task());
    Task<std::vector<int>> all = engine::WhenAll(std::move(tasks));

    sources[3].SetException(std::make_exception_ptr(std::runtime_error("fourth")));
    sources[1].SetException(std::make_exception_ptr(std::runtime_error("second")));
    sources[0].SetResult(1);
    Frames(3);
    EXPECT_FALSE(all.IsCompleted()) << "completed before every task was done";
    sources[2].SetResult(3);
    ASSERT_TRUE(Until([&] { return all.IsCompleted(); }, 10));
    EXPECT_TRUE(all.IsFaulted());
    EXPECT_EQ(WhatOf(all.Exception()), "second");
    EXPECT_EQ(ExceptionLines(LogLines()), 0U) << "the other failure was reported as unobserved";

    std::vector<TaskCompletionSource<void>> signals(2);
    std::vector<Task<void>> voids;
    for (auto& s : signals) voids.push_back(s.Task());
    Task<void> allVoid = engine::WhenAll(std::move(voids));
    signals[1].SetException(std::make_exception_ptr(std::runtime_error("void failed")));
    signals[0].SetResult();
    ASSERT_TRUE(Until([&] { return allVoid.IsCompleted(); }, 10));
    EXPECT_EQ(WhatOf(allVoid.Exception()), "void failed");
}

TEST_F(TaskTest, WhenAnyGivesTheIndexOfTheFirstToFinishAndObservesTheOthers) {
    std::vector<TaskCompletionSource<int>> sources(3);
    std::vector<Task<int>> tasks;
    for (auto& s : sources) tasks.push_back(s.Task());
    Task<std::size_t> any = engine::WhenAny(tasks);

    Frames(2);
    EXPECT_FALSE(any.IsCompleted());
    sources[2].SetResult(7);
    sources[0].SetResult(5);
    ASSERT_TRUE(Until([&] { return any.IsCompleted(); }, 10));
    EXPECT_EQ(any.Result(), 2U);
    EXPECT_EQ(tasks[any.Result()].Result(), 7);

    tasks.clear();
    sources[1].SetException(std::make_exception_ptr(std::runtime_error("loser failed")));
    Frames(3);
    EXPECT_EQ(ExceptionLines(LogLines()), 0U) << "a loser's fault was reported as unhandled";
}

TEST_F(TaskTest, WhenAnyOfCompletedTasksTakesTheFirstInListOrder) {
    TaskCompletionSource<int> pending;
    std::vector<Task<int>> tasks;
    tasks.push_back(pending.Task());
    tasks.push_back(Task<int>::FromResult(1));
    tasks.push_back(Task<int>::FromResult(2));
    Task<std::size_t> any = engine::WhenAny(tasks);
    ASSERT_TRUE(any.IsCompleted());
    EXPECT_EQ(any.Result(), 1U);

    Task<std::size_t> none = engine::WhenAny(std::vector<Task<int>>{});
    EXPECT_THROW((void)none.Result(), std::invalid_argument);
}

// --- threads ---------------------------------------------------------------------------------------

TEST_F(TaskTest, SetResultFromAWorkerThreadResumesTheAwaiterOnTheMainThread) {
    TaskCompletionSource<int> source;
    ThreadCheck check;
    Task<void> task = AwaitOnWhichThread(source.Task(), &check);

    std::thread worker([source]() mutable { source.SetResult(42); });
    worker.join();
    EXPECT_FALSE(check.resumed) << "resumed on the worker thread";

    Engine().Step(kFrame);
    EXPECT_TRUE(check.resumed);
    EXPECT_TRUE(check.onMainThread);
    EXPECT_EQ(check.value, 42);
}

TEST_F(TaskTest, ManyWorkersCompletingAtOnceAllResumeOnTheMainThread) {
    constexpr int kWorkers = 8;
    std::vector<TaskCompletionSource<int>> sources(kWorkers);
    std::vector<ThreadCheck> checks(kWorkers);
    std::vector<Task<void>> tasks;
    for (int i = 0; i < kWorkers; ++i) tasks.push_back(AwaitOnWhichThread(sources[i].Task(), &checks[i]));

    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        // The worker owns the last copy of its source: its state is released on that thread.
        workers.emplace_back([source = std::move(sources[i]), i]() mutable { source.SetResult(i); });
    }
    for (auto& w : workers) w.join();
    Engine().Step(kFrame);
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_TRUE(checks[i].onMainThread) << i;
        EXPECT_EQ(checks[i].value, i);
    }
}

// --- lifetime --------------------------------------------------------------------------------------

TEST_F(TaskTest, ADroppedTaskStillCompletesItsWorkAndFreesItsFrame) {
    std::int64_t frames = LiveFrames();
    std::int64_t states = LiveStates();
    TaskCompletionSource<int> source;
    bool done = false;
    { Task<void> dropped = SetFlagAfter(source.Task(), &done); }
    EXPECT_EQ(LiveFrames(), frames + 1);

    source.SetResult(1);
    Engine().Step(kFrame);
    EXPECT_TRUE(done);
    EXPECT_EQ(LiveFrames(), frames);
    EXPECT_EQ(LiveStates(), states + 1) << "only the source's own state is left";
}

TEST_F(TaskTest, ACompletedTaskHasFreedItsFrameAndItsStateGoesWithTheLastReference) {
    std::int64_t frames = LiveFrames();
    std::int64_t states = LiveStates();
    {
        TaskCompletionSource<int> source;
        std::vector<std::string> trace;
        Task<int> task = RecordAround(&trace, source.Task());
        source.SetResult(1);
        Engine().Step(kFrame);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(LiveFrames(), frames);
    }
    EXPECT_EQ(LiveStates(), states);
}

// A source dropped without completing can never complete: the frames waiting on it are destroyed
// (their locals' destructors run), and so, in turn, are the frames waiting on those.
TEST_F(TaskTest, FramesWaitingOnASourceThatCanNoLongerCompleteAreDestroyed) {
    std::int64_t frames = LiveFrames();
    std::int64_t states = LiveStates();
    int destroyed = 0;
    std::optional<TaskCompletionSource<int>> source(std::in_place);
    bool outerDone = false;
    Task<void> outer = SetFlagAfter(HoldProbeAndAwait(&destroyed, source->Task()), &outerDone);
    EXPECT_EQ(LiveFrames(), frames + 2);

    source.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LiveFrames(), frames);
    Frames(2);
    EXPECT_FALSE(outerDone);
    EXPECT_FALSE(outer.IsCompleted());
    EXPECT_EQ(ExceptionLines(LogLines()), 0U);
    outer = Task<void>();
    EXPECT_EQ(LiveStates(), states);
}

TEST_F(TaskTest, AwaitingATaskThatCanNoLongerCompleteDestroysTheAwaiter) {
    Task<int> orphan;
    {
        TaskCompletionSource<int> source;
        orphan = source.Task();
    }
    int destroyed = 0;
    Task<int> waiter = HoldProbeAndAwait(&destroyed, std::move(orphan));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(waiter.IsCompleted());
}

// Engines made by the test itself (the fixture's would be a second engine).
TEST(TaskShutdownTest, AContinuationStillQueuedWhenTheEngineGoesIsDestroyed) {
    std::int64_t frames = LiveFrames();
    int destroyed = 0;
    {
        engine::Engine engine;
        TaskCompletionSource<int> source;
        Task<int> task = HoldProbeAndAwait(&destroyed, source.Task());
        source.SetResult(1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LiveFrames(), frames);
}

TEST(TaskShutdownTest, ADelayStillRunningWhenTheEngineGoesDestroysItsAwaiter) {
    std::int64_t frames = LiveFrames();
    int destroyed = 0;
    bool resumed = false;
    {
        engine::Engine engine;
        Task<void> task = HoldProbeAndDelay(&destroyed, 5.0, &resumed);
        engine.Step(1.0f);
        EXPECT_FALSE(resumed);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_FALSE(resumed);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LiveFrames(), frames);
}

}  // namespace
