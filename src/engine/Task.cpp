#include "engine/Task.hpp"

#include <limits>
#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {
namespace detail {

namespace {

struct ReadyFrame {
    std::coroutine_handle<> frame;
    std::int64_t notBeforeFrame;
    bool destroy;
};

// Frames to resume on the main thread. One drain is posted to the engine at a time; it takes the
// whole queue, so continuations queued while it runs wait for the next frame's drain.
struct ReadyQueue {
    std::mutex mutex;
    std::vector<ReadyFrame> ready;
    bool drainPosted = false;
    // Set while the engine drops an unrun drain (shutdown): queue without posting, the dropper destroys.
    bool dropping = false;
};

ReadyQueue& Queue() {
    static ReadyQueue queue;
    return queue;
}

void Enqueue(ReadyFrame entry);

// The engine is going without running the drain: the queued frames can never resume, so they are
// destroyed (their locals' destructors run). Frames queued meanwhile go the same way.
void DropPending() {
    ReadyQueue& q = Queue();
    for (;;) {
        std::vector<ReadyFrame> batch;
        {
            std::lock_guard lock(q.mutex);
            if (q.ready.empty()) {
                q.drainPosted = false;
                q.dropping = false;
                return;
            }
            q.dropping = true;
            batch.swap(q.ready);
        }
        for (auto& entry : batch) entry.frame.destroy();
    }
}

void Drain() {
    ReadyQueue& q = Queue();
    Engine* engine = Engine::TryCurrent();
    const std::int64_t frame = engine ? engine->GetTime().frameCount : std::numeric_limits<std::int64_t>::max();
    std::vector<ReadyFrame> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.ready);
        q.drainPosted = false;
    }
    for (auto& entry : batch) {
        if (entry.notBeforeFrame > frame) Enqueue(entry);  // a Yield from earlier in this same frame
        else if (entry.destroy) entry.frame.destroy();
        else entry.frame.resume();
    }
}

// Shared by the copies of the posted drain (std::function may copy it): tells a drain the engine
// ran from one it dropped unrun.
struct DrainTicket {
    bool ran = false;
    DrainTicket() = default;
    DrainTicket(const DrainTicket&) = delete;
    DrainTicket& operator=(const DrainTicket&) = delete;
    ~DrainTicket() {
        if (!ran) DropPending();
    }
};

void Enqueue(ReadyFrame entry) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        // No frame loop will ever run it.
        Log::Error("[tasks] no engine is running: a task waiting for a result was dropped");
        entry.frame.destroy();
        return;
    }
    ReadyQueue& q = Queue();
    bool post = false;
    {
        std::lock_guard lock(q.mutex);
        q.ready.push_back(entry);
        if (!q.drainPosted && !q.dropping) post = q.drainPosted = true;
    }
    if (post) {
        engine->Post([ticket = std::make_shared<DrainTicket>()] {
            ticket->ran = true;
            Drain();
        });
    }
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// The log hands a line written on another thread to the main thread's listeners itself.
void ReportUnobserved(const std::exception_ptr& error) {
    Log::Exception("[tasks] unobserved exception in a task: " + Describe(error));
}

}  // namespace

void TaskScheduler::Resume(std::coroutine_handle<> frame, std::int64_t notBeforeFrame) {
    Enqueue(ReadyFrame{frame, notBeforeFrame, false});
}

void TaskScheduler::Destroy(std::coroutine_handle<> frame) {
    Engine* engine = Engine::TryCurrent();
    if (!engine || engine->IsMainThread()) frame.destroy();
    else Enqueue(ReadyFrame{frame, 0, true});
}

std::int64_t TaskScheduler::NextFrameCount() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetTime().frameCount + 1 : 0;
}

void StateBase::Release() noexcept {
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (GetStatus() == Status::Faulted && !m_Observed.load(std::memory_order_relaxed)) ReportUnobserved(m_Error);
    delete this;
}

void StateBase::ReleaseCompleter() noexcept {
    if (m_Completers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Nothing can complete it any more. Our own reference keeps the state alive meanwhile.
        std::unique_lock lock(m_Mutex);
        if (m_Status.load(std::memory_order_relaxed) == Status::Pending) FinishLocked(lock, Status::Broken);
    }
    Release();
}

StateBase::AddResult StateBase::AddWaiter(std::coroutine_handle<> frame) {
    std::lock_guard lock(m_Mutex);
    switch (m_Status.load(std::memory_order_relaxed)) {
        case Status::Pending: break;
        case Status::Succeeded:
        case Status::Faulted: return AddResult::Done;
        case Status::Broken: return AddResult::Broken;
    }
    if (!m_FirstWaiter) m_FirstWaiter = frame;
    else m_MoreWaiters.push_back(frame);
    return AddResult::Added;
}

void StateBase::Publish() noexcept {
    std::unique_lock lock(m_Mutex);
    FinishLocked(lock, m_Error ? Status::Faulted : Status::Succeeded);
}

void StateBase::FinishLocked(std::unique_lock<std::mutex>& lock, Status status) noexcept {
    m_Status.store(status, std::memory_order_release);
    std::coroutine_handle<> first = std::exchange(m_FirstWaiter, {});
    std::vector<std::coroutine_handle<>> more = std::move(m_MoreWaiters);
    m_MoreWaiters.clear();
    lock.unlock();
    if (!first) return;
    if (status == Status::Broken) {
        TaskScheduler::Destroy(first);
        for (auto frame : more) TaskScheduler::Destroy(frame);
    } else {
        TaskScheduler::Resume(first);
        for (auto frame : more) TaskScheduler::Resume(frame);
    }
}

Task<void> AwaitAll(std::unique_ptr<AllContext> context) {
    for (StateBase* state : context->states) co_await SettleAwaiter{state};
    context->Finish();
}

Task<void> WatchForAny(AnyStateRef state, TaskCompletionSource<std::size_t> any, std::size_t index) {
    co_await SettleAwaiter{state.Get()};
    if (state.Get()) (void)state.Get()->TakeError();  // observed: a loser's fault is not reported as unhandled
    any.TrySetResult(index);
}

namespace {

struct AllOfVoid final : AllContext {
    std::vector<Task<void>> tasks;
    TaskCompletionSource<void> result;

    void Finish() noexcept override {
        try {
            std::exception_ptr first;
            for (auto& task : tasks) {
                std::exception_ptr error = ErrorOf(task);
                if (error && !first) first = error;
            }
            if (first) result.TrySetException(first);
            else result.TrySetResult();
        } catch (...) {
            // Only an allocation failure while handing over the result can land here.
            Log::Exception("[tasks] could not complete a when-all");
        }
    }
};

}  // namespace

void ThrowNotCompleted() { throw std::logic_error("[tasks] Result() of a task that has not completed"); }
void ThrowEmptySource() { throw std::logic_error("[tasks] use of an empty (moved-from) TaskCompletionSource"); }
void ThrowAlreadyCompleted() { throw std::logic_error("[tasks] the task has already completed"); }

}  // namespace detail

Task<void> Delay(double seconds) {
    if (!(seconds > 0)) return Task<void>::CompletedTask();
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[tasks] Delay needs a running engine");
        return Task<void>::FromException(std::make_exception_ptr(std::logic_error("[tasks] no engine for Delay")));
    }
    TaskCompletionSource<void> source;
    Task<void> task = source.Task();
    // The timer holds the source: should the engine drop the timer, the task can never complete.
    engine->PostAfterRealSeconds(seconds, [source]() mutable { source.TrySetResult(); });
    return task;
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    auto all = std::make_unique<detail::AllOfVoid>();
    all->states.reserve(tasks.size());
    for (const auto& task : tasks) all->states.push_back(StateOf(task));
    all->tasks = std::move(tasks);
    Task<void> result = all->result.Task();
    Forget(detail::AwaitAll(std::move(all)));
    return result;
}

Task<void> DelayMs(int milliseconds) { return Delay(milliseconds / 1000.0); }

}  // namespace engine
