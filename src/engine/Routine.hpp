#pragma once
// Routines: per-frame coroutines started on a behaviour and resumed by the frame loop.
//
//   engine::Routine Blink(Ref<Image> image) {
//       while (true) {
//           co_await engine::WaitSeconds{0.5f};
//           if (!image) co_return;   // the component may be gone after every wait
//           image->enabled = !image->enabled;
//       }
//   }
//   behaviour.StartRoutine(Blink(image));
//
// Every wait lasts at least until the next frame, except EndOfFrame, which resumes at the end of
// the current one. Co-awaiting another routine runs it at once and resumes when it returns; its
// exception travels to the awaiting routine. An exception that leaves the outermost routine, or a wait
// condition that throws, ends the routine with one exception line in the engine log.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/Object.hpp"

namespace engine {

class Behaviour;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, NextFrame, EndOfFrame, GameTime, RealTime, Condition, Child };

    struct promise_type {
        Wait wait = Wait::None;
        std::int64_t frame = 0;
        double until = 0;
        std::function<bool()> condition;
        Handle child;
        Handle parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Marks the wait with the current frame.
        void SetWait(Wait w);
    };

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    [[nodiscard]] Handle GetHandle() const { return m_Handle; }
    Handle Release() { return std::exchange(m_Handle, {}); }
    [[nodiscard]] bool Valid() const { return static_cast<bool>(m_Handle); }

    // co_await on a nested routine.
    struct ChildAwaiter {
        Handle child;
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        ChildAwaiter(Handle h) : child(h) {}  // NOLINT(google-explicit-constructor)
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter(Release()); }

private:
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

// One routine as the frame loop holds it.
struct RoutineCore {
    std::uint64_t id = 0;
    Ref<Behaviour> owner;  // for log lines
    Routine::Handle root;
    bool running = false;
    bool stopped = false;
    bool finished = false;
    void DestroyFrame() {
        if (root) root.destroy();
        root = {};
    }
    ~RoutineCore() { DestroyFrame(); }
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().SetWait(Routine::Wait::NextFrame); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().SetWait(Routine::Wait::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Seconds of game time (scaled by the time scale).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of real time (unaffected by the time scale).
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Until the condition holds, checked once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().SetWait(Routine::Wait::Condition);
        h.promise().condition = condition;
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().SetWait(Routine::Wait::Condition);
        h.promise().condition = [c = condition] { return !c(); };
    }
    void await_resume() const noexcept {}
};

}  // namespace engine

namespace engine::detail {
// Resumes h (the core's innermost waiting routine) and settles the core afterwards:
// a finished root frees its frame (logging an exception that left it), a stop requested meanwhile frees it too.
void ResumeRoutine(RoutineCore& core, Routine::Handle h);
void StopRoutineCore(RoutineCore& core);
// Checks a wait condition; one that throws ends the routine (logged) and reads as not ready.
bool CheckCondition(RoutineCore& core, const std::function<bool()>& condition);
}  // namespace engine::detail
