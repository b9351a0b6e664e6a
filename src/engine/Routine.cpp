/*
 * Suspends and resumes routines: awaiters record on the promise what a routine waits for, while
 * ResumeRoutine and CheckCondition run its code and conditions under the core's running flag. A
 * stop made meanwhile only sets stopped, and the frame is freed once control is back.
 */
#include "engine/Routine.hpp"

#include "engine/Component.hpp"
#include "engine/Engine.hpp"
#include "engine/Guard.hpp"
#include "engine/Log.hpp"

namespace engine {

void Routine::promise_type::SetWait(Wait w) {
    wait = w;
    frame = Engine::Current().GetTime().frameCount;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    Handle parent = h.promise().parent;
    // A root has no parent, so control returns to the caller of resume(); a child hands over
    // straight to its parent.
    if (!parent) return std::noop_coroutine();
    parent.promise().wait = Wait::None;
    return parent;
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    parent.promise().wait = Wait::Child;
    parent.promise().child = child;
    child.promise().parent = parent;
    return child;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().SetWait(Routine::Wait::GameTime);
    // At time 10, waiting 0.5 gives 10.5.
    h.promise().until = Engine::Current().GetTime().time + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    h.promise().SetWait(Routine::Wait::RealTime);
    h.promise().until = Engine::Current().RealNow() + seconds;
}

}  // namespace engine

namespace engine::detail {

void ResumeRoutine(RoutineCore& core, Routine::Handle h) {
    core.running = true;
    h.resume();
    core.running = false;
    // A stop wins over completion: finished stays false and no error is logged.
    if (core.stopped) {
        core.DestroyFrame();
        return;
    }
    if (core.root && core.root.done()) {
        if (auto error = core.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                LogCurrentException("[routine]", DescribeHook(core.owner.Get(), "routine"));
            }
        }
        core.finished = true;
        core.DestroyFrame();
    }
}

void StopRoutineCore(RoutineCore& core) {
    core.stopped = true;
    // A running coroutine must not be destroyed; the function that set running frees it
    // afterwards. Child frames go too, through their awaiters' destructors.
    if (!core.running) core.DestroyFrame();
}

bool CheckCondition(RoutineCore& core, const std::function<bool()>& condition) {
    // Running while it is checked: a stop asked for by the condition frees the frame only afterwards.
    core.running = true;
    bool ready = false;
    try {
        // An empty condition counts as ready; calling it would throw.
        ready = !condition || condition();
    } catch (...) {
        LogCurrentException("[routine]", DescribeHook(core.owner.Get(), "wait condition of a routine"));
        core.stopped = true;
    }
    core.running = false;
    if (core.stopped) {
        core.DestroyFrame();
        return false;
    }
    return ready;
}

}  // namespace engine::detail
