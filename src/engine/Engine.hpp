#pragma once
// The engine: one per process, on the main thread. Step(dt) runs one frame in this order:
//   1. pending scene operations     5. routines, invokes, then Start of behaviours enabled during the updates
//   2. Start of new behaviours      6. real-time timers, log lines of other threads, continuations and posts
//   3. fixed steps: FixedUpdate,    7. LateUpdate
//      then the physics step        8. end-of-frame routines, then destruction
//   4. Update
// Engine systems (EngineSystem.hpp) run at frame start, after each fixed step (the physics step), after
// Update and after LateUpdate. Every hook and step runs inside the exception boundary of Guard.hpp.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Clock.hpp"
#include "engine/EngineSystem.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"

namespace engine {

class Behaviour;
class GameObject;
struct RoutineCore;

using TimerId = std::uint64_t;

struct EngineSettings {
    // Tests use the virtual clock; the app the system clock.
    bool virtualClock = true;
    float fixedDeltaTime = 0.02f;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; aborts when there is none.
    static Engine& Current();
    static Engine* TryCurrent();

    // One frame of dt unscaled seconds.
    void Step(float dt);
    // Frames of dt until `seconds` have passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);
    // Frames of dt until pred holds; false when maxFrames ran out first.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 600, float dt = 1.0f / 60.0f);
    // Runs on the system clock until Quit at QualitySettings::TargetFrameRate() when the game chose one, else at
    // targetFrameRate (the platform's rate); `onFrame` runs after each frame.
    void Run(int targetFrameRate, const std::function<void()>& onFrame = {});

    TimeState& GetTime() { return m_Time; }
    [[nodiscard]] const TimeState& GetTime() const { return m_Time; }
    [[nodiscard]] double RealNow() const { return m_Clock->Now(); }
    // The virtual clock, or nullptr on the system clock.
    [[nodiscard]] VirtualClock* GetVirtualClock() const { return m_VirtualClock; }

    SceneManager& Scenes() { return m_Scenes; }
    Templates& GetTemplates() { return m_Templates; }

    // The engine's system of type T (derived from EngineSystem, default-constructible), created on first
    // use; systems run in the order they were first asked for. Main thread only.
    template <typename T>
    T& System() {
        const std::type_index key(typeid(T));
        for (auto& [type, system] : m_Systems)
            if (type == key) return static_cast<T&>(*system);
        auto owned = std::make_unique<T>();
        T& system = *owned;
        m_Systems.emplace_back(key, std::move(owned));
        return system;
    }
    // The system of type T if it exists already.
    template <typename T>
    T* FindSystem() {
        const std::type_index key(typeid(T));
        for (auto& [type, system] : m_Systems)
            if (type == key) return static_cast<T*>(system.get());
        return nullptr;
    }

    // Thread-safe: fn runs on the main thread in the next continuation phase (step 6): this frame's when it
    // is posted before that phase, otherwise the next frame's.
    void Post(std::function<void()> fn);
    // fn runs on the main thread once `seconds` of real time have passed.
    TimerId PostAfterRealSeconds(double seconds, std::function<void()> fn);
    void CancelTimer(TimerId id);
    [[nodiscard]] bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }

    void Quit();
    [[nodiscard]] bool QuitRequested() const { return m_QuitRequested; }
    void SetApplicationFocus(bool focus);
    void SetApplicationPause(bool paused);

    // Lifecycle plumbing.
    void OnBehaviourOn(Behaviour* b);
    void OnBehaviourOff(Behaviour* b);
    void QueueDestroy(Object* object, float delay);
    void AddRoutine(const std::shared_ptr<RoutineCore>& core);
    // fn runs in the invoke phase once `delay` seconds of game time have passed, never in the frame it was
    // asked for; then every `repeat` seconds when repeat > 0. `name` names it in log lines.
    InvokeId AddInvoke(Behaviour* owner, std::function<void()> fn, float delay, float repeat, std::string name);
    void CancelInvoke(InvokeId id);
    [[nodiscard]] bool HasInvoke(InvokeId id) const { return m_Invokes.count(id) != 0; }
    [[nodiscard]] std::size_t PendingInvokeCount() const { return m_Invokes.size(); }
    [[nodiscard]] std::size_t LiveBehaviourCount() const;

private:
    template <typename Fn>
    void ForEachUpdated(std::uint8_t hook, Fn fn);
    void AddUpdated(Behaviour* b);
    void RunStarts();
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void RunContinuations();
    void RunDestroys();
    void DestroyObjects(const std::vector<GameObject*>& doomed);
    void Compact();
    void CompactUpdated();
    void BroadcastApplication(const std::function<void(Behaviour&)>& fn);
    template <typename Fn>
    void ForEachSystem(const char* step, Fn fn);

    EngineSettings m_Settings;
    std::unique_ptr<Clock> m_Clock;
    VirtualClock* m_VirtualClock = nullptr;
    TimeState m_Time;
    double m_LastReal = 0;
    double m_FixedAccumulator = 0;
    std::thread::id m_MainThread;
    std::atomic<bool> m_QuitRequested{false};
    bool m_QuitNoticed = false;

    std::vector<Behaviour*> m_Updated;         // started, on; nullptr where removed until compaction
    std::vector<std::uint8_t> m_UpdatedHooks;  // beside m_Updated: each one's frame hooks
    bool m_UpdatedHasHoles = false;
    std::vector<Ref<Behaviour>> m_PendingStart;
    std::vector<std::shared_ptr<RoutineCore>> m_Routines;

    struct InvokeEntry {
        Ref<Behaviour> owner;
        std::function<void()> fn;
        std::string name;
        double due;
        float repeat;
        std::int64_t frame;  // asked for (or last run) in this frame: runs in a later one
    };
    std::unordered_map<InvokeId, InvokeEntry> m_Invokes;
    // Min-heap of (due, id); entries of cancelled invokes stay until they come up and are skipped.
    std::vector<std::pair<double, InvokeId>> m_InvokeQueue;
    InvokeId m_NextInvoke = 1;

    // Destroys of this frame, in the order asked for, and delayed ones as a min-heap of (due, order).
    std::vector<Ref<Object>> m_Destroys;
    struct DelayedDestroy {
        double due;
        std::uint64_t order;
        Ref<Object> object;
        // Later first: the heap's top is the earliest due.
        friend bool operator>(const DelayedDestroy& a, const DelayedDestroy& b) {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    std::vector<DelayedDestroy> m_DelayedDestroys;
    std::uint64_t m_NextDestroyOrder = 0;

    std::mutex m_PostMutex;
    std::vector<std::function<void()>> m_Posted;
    std::multimap<double, std::pair<TimerId, std::function<void()>>> m_Timers;
    TimerId m_NextTimer = 1;

    // Declared before the scenes so that they are destroyed after them.
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> m_Systems;
    SceneManager m_Scenes;
    Templates m_Templates;
};

// The current engine's scene manager.
inline SceneManager& Scenes() { return Engine::Current().Scenes(); }

}  // namespace engine
