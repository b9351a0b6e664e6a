#pragma once
// Task<T>: the awaitable task game code writes its asynchronous work with.
//
//   engine::Task<int> LoadLevel(std::string name) {          // parameters by value: the body outlives the call
//       co_await engine::Delay(0.5);
//       int rows = co_await ReadRows(name);                   // the value, or ReadRows' exception rethrown
//       co_return rows * 2;
//   }
//
// Rules the game code relies on:
//  - Hot: calling a task coroutine runs its body at once, up to its first suspension.
//  - A task carries a value or an exception. Awaiting a completed task continues at once; otherwise the
//    awaiting coroutine resumes on the main thread from the frame loop's continuation phase, never inside
//    the code that completed the task (SetResult returns before any awaiter runs).
//  - A Task object may be dropped while its work runs: the work completes and frees itself.
//  - A faulted task whose exception nobody observed (co_await, Result(), Exception(); IsFaulted() does not
//    count) is written to the engine log with Log::Exception when its last reference goes. Forget() and
//    dropping a Task are the same thing under this rule.
//  - A task whose every completer is gone (its TaskCompletionSource copies destroyed, its timer dropped
//    with the engine, its coroutine destroyed) can never complete. The coroutines waiting on it are then
//    destroyed, running their locals' destructors, instead of waiting for ever; that cascades to whoever
//    waits on them. The task itself stays not completed.
//  - A coroutine that waits on a source only it holds cannot be reclaimed (a cycle): don't.
//  - Tasks are awaited from task coroutines (Task<T> or FireAndForget), not from routines.
//  - g++ 12: no capturing lambda as a coroutine (use a free or static function with parameters); no
//    co_await inside a larger expression with temporaries (write `int v = co_await t;`).
#include <atomic>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class Task;
template <typename T>
class TaskCompletionSourceBase;
template <typename T>
class TaskCompletionSource;
class FireAndForget;

namespace detail {

// Live task frames and states, for leak checks in tests.
inline std::atomic<std::int64_t> g_LiveTaskFrames{0};
inline std::atomic<std::int64_t> g_LiveTaskStates{0};

// Base of every task promise. Awaiters accept only task frames, because a frame waiting on a task may be
// destroyed by that task's state (see "can never complete" above); routines have their own owner.
struct TaskPromiseBase {
    enum class Start : std::uint8_t { NotStarted, SuspendedAtStart, Owned, Running };
    Start m_Start = Start::NotStarted;

    // The frame's one allocation, counted for the leak checks.
    static void* operator new(std::size_t size) {
        void* frame = ::operator new(size);
        g_LiveTaskFrames.fetch_add(1, std::memory_order_relaxed);
        return frame;
    }
    static void operator delete(void* frame, std::size_t size) noexcept {
        g_LiveTaskFrames.fetch_sub(1, std::memory_order_relaxed);
        (void)size;
        ::operator delete(frame);
    }
};

template <typename P>
concept TaskPromise = std::derived_from<P, TaskPromiseBase>;

// The main-thread queue of frames to resume (or destroy), drained in the engine's continuation phase.
// One Engine::Post per frame that has continuations, however many there are.
class TaskScheduler {
public:
    // Queues the frame's resumption; notBeforeFrame holds it until the engine's frame count reaches it.
    static void Resume(std::coroutine_handle<> frame, std::int64_t notBeforeFrame = 0);
    // Destroys a frame that can never resume: at once on the main thread, else from the queue.
    static void Destroy(std::coroutine_handle<> frame);
    // The frame count of the next frame (what Yield waits for).
    static std::int64_t NextFrameCount();
};

// The shared state of a task: its outcome and its waiters. Reference-counted by everything that
// refers to it; "completers" (the coroutine's promise, TaskCompletionSource copies) are counted apart,
// so the state knows when it can never complete.
class StateBase {
public:
    enum class Status : std::uint8_t { Pending, Succeeded, Faulted, Broken };
    enum class AddResult : std::uint8_t { Added, Done, Broken };

    StateBase(int completers, int refs) : m_Refs(refs), m_Completers(completers) {
        g_LiveTaskStates.fetch_add(1, std::memory_order_relaxed);
    }
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;
    virtual ~StateBase() { g_LiveTaskStates.fetch_sub(1, std::memory_order_relaxed); }

    void AddRef() noexcept { m_Refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;
    void AddCompleter() noexcept {
        m_Completers.fetch_add(1, std::memory_order_relaxed);
        AddRef();
    }
    void ReleaseCompleter() noexcept;

    [[nodiscard]] Status GetStatus() const noexcept { return m_Status.load(std::memory_order_acquire); }
    [[nodiscard]] bool IsDone() const noexcept {
        Status s = GetStatus();
        return s == Status::Succeeded || s == Status::Faulted;
    }
    // Only the caller refers to the state: its value may be moved out.
    [[nodiscard]] bool IsUnique() const noexcept { return m_Refs.load(std::memory_order_acquire) == 1; }

    // Registers a waiting frame, in await order; Done or Broken when it must not wait.
    AddResult AddWaiter(std::coroutine_handle<> frame);

    // The exception, marked as observed (null while pending or when the task did not fail).
    std::exception_ptr TakeError() noexcept {
        if (GetStatus() != Status::Faulted) return nullptr;
        m_Observed.store(true, std::memory_order_relaxed);
        return m_Error;
    }
    void RethrowIfFaulted() {
        if (GetStatus() == Status::Faulted) {
            m_Observed.store(true, std::memory_order_relaxed);
            std::rethrow_exception(m_Error);
        }
    }

    // The coroutine's own outcome, stored before it is published at its final suspension.
    void StoreError(std::exception_ptr error) noexcept { m_Error = std::move(error); }
    // Completes with what the coroutine stored.
    void Publish() noexcept;

    // Completes with a value (store writes it) or an exception; false when already completed.
    template <typename Store>
    bool TryComplete(Store&& store, std::exception_ptr error) {
        std::unique_lock lock(m_Mutex);
        if (m_Status.load(std::memory_order_relaxed) != Status::Pending) return false;
        if (error) m_Error = std::move(error);
        else store();
        FinishLocked(lock, m_Error ? Status::Faulted : Status::Succeeded);
        return true;
    }

private:
    // Sets the final status, unlocks, then queues (or, for Broken, destroys) the waiters in await order.
    void FinishLocked(std::unique_lock<std::mutex>& lock, Status status) noexcept;

    std::atomic<int> m_Refs;
    std::atomic<int> m_Completers;
    std::atomic<Status> m_Status{Status::Pending};
    std::atomic<bool> m_Observed{false};
    std::mutex m_Mutex;
    std::coroutine_handle<> m_FirstWaiter;
    std::vector<std::coroutine_handle<>> m_MoreWaiters;
    std::exception_ptr m_Error;
};

template <typename T>
class State final : public StateBase {
public:
    using StateBase::StateBase;

    template <typename U>
    void StoreValue(U&& value) {
        m_Value.emplace(std::forward<U>(value));
    }
    [[nodiscard]] const T& Value() const { return *m_Value; }
    // Moves the value out when nothing else can read it (a move-only value always moves), else copies.
    T Extract() {
        if constexpr (std::is_copy_constructible_v<T>) {
            if (!IsUnique()) return *m_Value;
        }
        return std::move(*m_Value);
    }

private:
    std::optional<T> m_Value;
};

template <>
class State<void> final : public StateBase {
public:
    using StateBase::StateBase;
};

// A counted reference to a state, as consumer (Task) or completer (promise, TaskCompletionSource).
template <typename T, bool Completer>
class StateRef {
public:
    StateRef() = default;
    // Adopts a reference already counted.
    static StateRef Adopt(State<T>* state) noexcept {
        StateRef ref;
        ref.m_State = state;
        return ref;
    }
    StateRef(const StateRef& other) noexcept : m_State(other.m_State) {
        if (m_State) Completer ? m_State->AddCompleter() : m_State->AddRef();
    }
    StateRef(StateRef&& other) noexcept : m_State(std::exchange(other.m_State, nullptr)) {}
    StateRef& operator=(StateRef other) noexcept {
        std::swap(m_State, other.m_State);
        return *this;
    }
    ~StateRef() { Reset(); }
    void Reset() noexcept {
        if (State<T>* state = std::exchange(m_State, nullptr)) Completer ? state->ReleaseCompleter() : state->Release();
    }
    [[nodiscard]] State<T>* Get() const noexcept { return m_State; }
    State<T>* operator->() const noexcept { return m_State; }
    explicit operator bool() const noexcept { return m_State != nullptr; }
    // A consumer reference to the same state.
    [[nodiscard]] StateRef<T, false> Consumer() const noexcept {
        if (m_State) m_State->AddRef();
        return StateRef<T, false>::Adopt(m_State);
    }

private:
    State<T>* m_State = nullptr;
};

template <typename T>
class Promise;

// What a task coroutine's get_return_object gives: its frame and a counted reference to its state.
// The compiler converts it to Task<T> (or FireAndForget); see StartFrame for when.
template <typename T>
struct TaskStart {
    std::coroutine_handle<Promise<T>> frame;
    State<T>* state;
};

// Runs a new task's body once the Task object holds its state; called from Task's constructor from the
// coroutine's return. Both compilers (g++ 12, clang 14) make that conversion of get_return_object's
// result after the frame has reached its initial suspension, the result waiting on the caller's stack,
// not in the frame. So we resume the frame here: the body runs until its first suspension, and may even
// finish and free the frame, so nothing of the frame is read after resume(). Should a compiler convert
// before the initial suspension instead, the frame is not suspended yet: we only mark it Owned, and
// its initial awaiter then runs on without suspending. Either way the body runs once, before the call
// returns, with the state already held by the Task (a dropped Task cannot free a running frame: the
// frame holds its own reference).
inline void StartFrame(TaskPromiseBase& promise, std::coroutine_handle<> frame) noexcept {
    if (promise.m_Start == TaskPromiseBase::Start::SuspendedAtStart) {
        promise.m_Start = TaskPromiseBase::Start::Running;
        frame.resume();
    } else {
        promise.m_Start = TaskPromiseBase::Start::Owned;
    }
}

// Suspends at the start unless the Task already owns the state (see StartFrame).
struct InitialAwaiter {
    bool await_ready() const noexcept { return false; }
    template <TaskPromise P>
    bool await_suspend(std::coroutine_handle<P> frame) const noexcept {
        auto& promise = frame.promise();
        if (promise.m_Start == TaskPromiseBase::Start::Owned) {
            promise.m_Start = TaskPromiseBase::Start::Running;
            return false;
        }
        promise.m_Start = TaskPromiseBase::Start::SuspendedAtStart;
        return true;
    }
    void await_resume() const noexcept {}
};

// At the end: free the frame (its locals are already gone), then publish the outcome and let go of it.
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> frame) const noexcept {
        auto state = std::move(frame.promise().m_State);
        frame.destroy();  // `this` lives in the frame: only locals from here on
        state->Publish();
    }
    void await_resume() const noexcept {}
};

template <typename T>
class PromiseCommon : public TaskPromiseBase {
public:
    PromiseCommon() = default;
    PromiseCommon(const PromiseCommon&) = delete;
    PromiseCommon& operator=(const PromiseCommon&) = delete;

    TaskStart<T> get_return_object() {
        // One reference for the promise (a completer) and one handed to the Task.
        auto* state = new State<T>(1, 2);
        m_State = StateRef<T, true>::Adopt(state);
        return TaskStart<T>{std::coroutine_handle<Promise<T>>::from_promise(static_cast<Promise<T>&>(*this)), state};
    }
    InitialAwaiter initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { m_State->StoreError(std::current_exception()); }

    // Destroying the promise of a frame that never finished releases it as a completer: the state
    // then knows it can never complete.
    StateRef<T, true> m_State;
};

template <typename T>
class Promise final : public PromiseCommon<T> {
public:
    template <typename U = T>
        requires std::constructible_from<T, U&&>
    void return_value(U&& value) {
        this->m_State->StoreValue(std::forward<U>(value));
    }
};

template <>
class Promise<void> final : public PromiseCommon<void> {
public:
    void return_void() noexcept {}
};

// Registers the frame as a waiter of the state; false when it must run on at once (completed meanwhile
// on another thread). A state that can never complete destroys the frame instead: nothing would ever
// resume it (the caller's awaiter lives in that frame, so it reads nothing of itself afterwards).
template <TaskPromise P>
bool SuspendOn(StateBase& state, std::coroutine_handle<P> frame) {
    switch (state.AddWaiter(frame)) {
        case StateBase::AddResult::Added: return true;
        case StateBase::AddResult::Done: return false;
        case StateBase::AddResult::Broken: break;
    }
    frame.destroy();
    return true;
}

// Awaits a task: resumes with its value or rethrows its exception.
template <typename T, bool Rvalue>
struct TaskAwaiter {
    StateRef<T, false> state;

    [[nodiscard]] bool await_ready() const noexcept { return !state || state->IsDone(); }
    template <TaskPromise P>
    bool await_suspend(std::coroutine_handle<P> frame) {
        return SuspendOn(*state.Get(), frame);
    }
    T await_resume() {
        if (!state) throw std::logic_error("[tasks] co_await on an empty task");
        state->RethrowIfFaulted();
        if constexpr (!std::is_void_v<T>) {
            if constexpr (Rvalue || !std::is_copy_constructible_v<T>) return state->Extract();
            else return state->Value();
        }
    }
};

// Waits until the state completes without rethrowing; the caller inspects it.
struct SettleAwaiter {
    StateBase* state;
    [[nodiscard]] bool await_ready() const noexcept { return !state || state->IsDone(); }
    template <TaskPromise P>
    bool await_suspend(std::coroutine_handle<P> frame) {
        return SuspendOn(*state, frame);
    }
    void await_resume() const noexcept {}
};

// A counted consumer reference to a state of any type.
class AnyStateRef {
public:
    explicit AnyStateRef(StateBase* state) noexcept : m_State(state) {
        if (m_State) m_State->AddRef();
    }
    AnyStateRef(const AnyStateRef& other) noexcept : AnyStateRef(other.m_State) {}
    AnyStateRef(AnyStateRef&& other) noexcept : m_State(std::exchange(other.m_State, nullptr)) {}
    AnyStateRef& operator=(AnyStateRef other) noexcept {
        std::swap(m_State, other.m_State);
        return *this;
    }
    ~AnyStateRef() {
        if (m_State) m_State->Release();
    }
    [[nodiscard]] StateBase* Get() const noexcept { return m_State; }

private:
    StateBase* m_State;
};

[[noreturn]] void ThrowNotCompleted();
[[noreturn]] void ThrowEmptySource();
[[noreturn]] void ThrowAlreadyCompleted();

}  // namespace detail

// Behaviour shared by Task<T> and Task<void>.
template <typename T>
class TaskBase {
public:
    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(m_State); }
    // Completed with a value or an exception.
    [[nodiscard]] bool IsCompleted() const noexcept { return m_State && m_State->IsDone(); }
    [[nodiscard]] bool IsCompletedSuccessfully() const noexcept {
        return m_State && m_State->GetStatus() == detail::StateBase::Status::Succeeded;
    }
    [[nodiscard]] bool IsFaulted() const noexcept {
        return m_State && m_State->GetStatus() == detail::StateBase::Status::Faulted;
    }
    // The task's exception (null when it has none, or is not completed); counts as observing it.
    [[nodiscard]] std::exception_ptr Exception() const noexcept { return m_State ? m_State->TakeError() : nullptr; }

    auto operator co_await() const& noexcept { return detail::TaskAwaiter<T, false>{m_State}; }
    auto operator co_await() && noexcept { return detail::TaskAwaiter<T, true>{std::move(m_State)}; }

protected:
    TaskBase() = default;
    explicit TaskBase(detail::StateRef<T, false> state) noexcept : m_State(std::move(state)) {}
    // From the coroutine's return: starts the body (see detail::StartFrame).
    explicit TaskBase(detail::TaskStart<T> start) noexcept : m_State(detail::StateRef<T, false>::Adopt(start.state)) {
        detail::StartFrame(start.frame.promise(), start.frame);
    }

    // The state of a task that failed before it began.
    static detail::StateRef<T, false> FaultedState(std::exception_ptr error) {
        if (!error) throw std::invalid_argument("[tasks] FromException needs an exception");
        auto* state = new detail::State<T>(0, 1);
        state->TryComplete([] {}, std::move(error));
        return detail::StateRef<T, false>::Adopt(state);
    }

    // Throws the stored exception, or a logic error when not completed.
    void CheckResult() const {
        if (!IsCompleted()) detail::ThrowNotCompleted();
        m_State->RethrowIfFaulted();
    }

    template <typename U>
    friend detail::State<U>* StateOf(const TaskBase<U>& task) noexcept;

    detail::StateRef<T, false> m_State;
};

// Internal: the task's state.
template <typename U>
detail::State<U>* StateOf(const TaskBase<U>& task) noexcept {
    return task.m_State.Get();
}

template <typename T>
class [[nodiscard]] Task : public TaskBase<T> {
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported; use a pointer or Ref<T>");

public:
    using promise_type = detail::Promise<T>;
    using ValueType = T;

    Task() = default;
    // From the coroutine's return: starts the body.
    Task(detail::TaskStart<T>&& start) noexcept  // NOLINT(google-explicit-constructor)
        : TaskBase<T>(start) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() = default;

    // The value; throws the task's exception, or std::logic_error when it has not completed.
    const T& Result() const& {
        this->CheckResult();
        return this->m_State->Value();
    }
    T Result() && {
        this->CheckResult();
        return this->m_State->Extract();
    }

    static Task FromResult(T value) {
        auto* state = new detail::State<T>(0, 1);
        state->TryComplete([&] { state->StoreValue(std::move(value)); }, nullptr);
        return Task(detail::StateRef<T, false>::Adopt(state));
    }
    static Task FromException(std::exception_ptr error) { return Task(TaskBase<T>::FaultedState(std::move(error))); }

private:
    friend class TaskCompletionSourceBase<T>;
    explicit Task(detail::StateRef<T, false> state) noexcept : TaskBase<T>(std::move(state)) {}
};

template <>
class [[nodiscard]] Task<void> : public TaskBase<void> {
public:
    using promise_type = detail::Promise<void>;
    using ValueType = void;

    Task() = default;
    // From the coroutine's return: starts the body.
    Task(detail::TaskStart<void>&& start) noexcept  // NOLINT(google-explicit-constructor)
        : TaskBase<void>(start) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() = default;

    // Throws the task's exception, or std::logic_error when it has not completed.
    void Result() const { CheckResult(); }

    static Task CompletedTask() {
        auto* state = new detail::State<void>(0, 1);
        state->TryComplete([] {}, nullptr);
        return Task(detail::StateRef<void, false>::Adopt(state));
    }
    static Task FromException(std::exception_ptr error) { return Task(FaultedState(std::move(error))); }

private:
    friend class TaskCompletionSourceBase<void>;
    explicit Task(detail::StateRef<void, false> state) noexcept : TaskBase<void>(std::move(state)) {}
};

// A coroutine return type for work nobody awaits (event handlers): `FireAndForget OnClick() { ... }`.
// It runs like a Task<void> that is dropped at once; an exception it ends with goes to the engine log.
class FireAndForget {
public:
    using promise_type = detail::Promise<void>;
    FireAndForget(detail::TaskStart<void>&& start) noexcept {  // NOLINT(google-explicit-constructor)
        Task<void> dropped(std::move(start));  // NOLINT(performance-move-const-arg): binds the rvalue overload
    }
};

// Runs the task detached: it completes and frees itself; an exception nobody observes is logged.
template <typename T>
void Forget(Task<T>&& task) noexcept {
    Task<T> dropped(std::move(task));
}

// A task completed from outside: by a callback, a notice, another thread. Copies share the task
// (they are all its completers). Thread-safe; awaiters still resume on the main thread.
template <typename T>
class TaskCompletionSourceBase {
public:
    TaskCompletionSourceBase() : m_State(detail::StateRef<T, true>::Adopt(new detail::State<T>(1, 1))) {}

    // The task this source completes; every call gives a Task of the same state.
    [[nodiscard]] engine::Task<T> Task() const {
        if (!m_State) detail::ThrowEmptySource();
        return engine::Task<T>(m_State.Consumer());
    }
    [[nodiscard]] bool IsCompleted() const noexcept { return m_State && m_State->IsDone(); }

    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) detail::ThrowAlreadyCompleted();
    }
    bool TrySetException(std::exception_ptr error) {
        if (!m_State) detail::ThrowEmptySource();
        if (!error) throw std::invalid_argument("[tasks] SetException needs an exception");
        return m_State->TryComplete([] {}, std::move(error));
    }

protected:
    detail::StateRef<T, true> m_State;
};

template <typename T>
class TaskCompletionSource : public TaskCompletionSourceBase<T> {
public:
    template <typename U = T>
        requires std::constructible_from<T, U&&>
    void SetResult(U&& value) {
        if (!TrySetResult(std::forward<U>(value))) detail::ThrowAlreadyCompleted();
    }
    template <typename U = T>
        requires std::constructible_from<T, U&&>
    bool TrySetResult(U&& value) {
        if (!this->m_State) detail::ThrowEmptySource();
        auto* state = this->m_State.Get();
        return state->TryComplete([&] { state->StoreValue(std::forward<U>(value)); }, nullptr);
    }
};

template <>
class TaskCompletionSource<void> : public TaskCompletionSourceBase<void> {
public:
    void SetResult() {
        if (!TrySetResult()) detail::ThrowAlreadyCompleted();
    }
    bool TrySetResult() {
        if (!m_State) detail::ThrowEmptySource();
        return m_State->TryComplete([] {}, nullptr);
    }
};

// Completes once `seconds` of the engine's real time have passed (the virtual clock in tests), in that
// frame's continuation phase. Zero or less: already completed.
Task<void> Delay(double seconds);
Task<void> DelayMs(int milliseconds);

// `co_await Yield();` resumes in the next frame's continuation phase.
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> frame) const {
        detail::TaskScheduler::Resume(frame, detail::TaskScheduler::NextFrameCount());
    }
    void await_resume() const noexcept {}
};
[[nodiscard]] inline YieldAwaiter Yield() noexcept { return {}; }

namespace detail {

// WhenAll's bookkeeping: the states to wait for, and what to do once all are done. The waiting is a
// non-template coroutine in Task.cpp: clang 14 cannot build inline or template coroutines with
// -fsanitize=function (llvm-project issue 49689), so this header defines no coroutine.
struct AllContext {
    AllContext() = default;
    AllContext(const AllContext&) = delete;
    AllContext& operator=(const AllContext&) = delete;
    virtual ~AllContext() = default;
    // All the states are done (or empty).
    virtual void Finish() noexcept = 0;
    std::vector<StateBase*> states;  // borrowed from the tasks the concrete context holds
};

// Waits for every state of the context, in list order, then calls Finish.
Task<void> AwaitAll(std::unique_ptr<AllContext> context);
// Waits for the state, observes its fault, and offers its index to `any`.
Task<void> WatchForAny(AnyStateRef state, TaskCompletionSource<std::size_t> any, std::size_t index);

// The task's exception, marking it observed; an empty task counts as a failure.
template <typename T>
std::exception_ptr ErrorOf(const Task<T>& task) {
    if (!task.IsValid()) return std::make_exception_ptr(std::logic_error("[tasks] WhenAll of an empty task"));
    return task.Exception();
}

template <typename T>
struct AllOf final : AllContext {
    std::vector<Task<T>> tasks;
    TaskCompletionSource<std::vector<T>> result;

    void Finish() noexcept override {
        try {
            std::exception_ptr first;
            std::vector<T> values;
            values.reserve(tasks.size());
            for (auto& task : tasks) {
                std::exception_ptr error = ErrorOf(task);  // every fault counts as observed
                if (error && !first) first = error;
                if (!first) values.push_back(std::move(task).Result());
            }
            if (first) result.TrySetException(first);
            else result.TrySetResult(std::move(values));
        } catch (...) {
            result.TrySetException(std::current_exception());
        }
    }
};

}  // namespace detail

// Completes after every task has completed: with their values in list order, or with the first exception
// by list order (the others' exceptions count as observed).
template <typename T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    auto all = std::make_unique<detail::AllOf<T>>();
    all->states.reserve(tasks.size());
    for (const auto& task : tasks) all->states.push_back(StateOf(task));
    all->tasks = std::move(tasks);
    Task<std::vector<T>> result = all->result.Task();
    Forget(detail::AwaitAll(std::move(all)));
    return result;
}
Task<void> WhenAll(std::vector<Task<void>> tasks);

// Completes with the index of the first task to complete (tasks already completed: the first of them
// in list order). The caller keeps its tasks and reads the winner from them; the others keep running
// and their faults count as observed. No tasks: faulted with std::invalid_argument.
template <typename T>
Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    if (tasks.empty())
        return Task<std::size_t>::FromException(
            std::make_exception_ptr(std::invalid_argument("[tasks] WhenAny of no tasks")));
    TaskCompletionSource<std::size_t> any;
    Task<std::size_t> result = any.Task();
    for (std::size_t i = 0; i < tasks.size(); ++i)
        Forget(detail::WatchForAny(detail::AnyStateRef(StateOf(tasks[i])), any, i));
    return result;
}

}  // namespace engine
