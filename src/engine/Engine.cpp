/*
 * Runs the game one frame at a time and holds what waits for a later moment: first starts,
 * routines, invokes, timers, posted functions and destroys. Step advances the times and then works
 * through its phases in a fixed order; Run, StepSeconds and StepUntil decide how often and with
 * what delta it is called. Callbacks may add or remove work while a phase is running, so phases
 * take a batch or a count first, leave null slots or stale entries behind, and tidy up later.
 * Posted functions and timers are guarded by a lock; the other lists are touched without one.
 */
#include "engine/Engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/render/QualitySettings.hpp"

namespace engine {

namespace {
Engine* g_Current = nullptr;

// Weight of the newest frame in the smoothed frame time.
constexpr float kSmoothWeight = 0.2f;
// Game time sums float frame deltas and waits are float seconds, so both carry rounding: a wait counts as over
// when less than this is left (a repeat of 0.3 s stepped in frames of 0.1 s comes every third frame).
constexpr double kGameTimeSlack = 1e-5;

template <typename F>
void RunGuarded(F&& fn, const char* what) noexcept {
    try {
        fn();
    } catch (...) {
        LogCurrentException("[engine]", what);
    }
}

// The standard heaps keep the largest element in front; this reversed order puts the earliest due
// time there. Equal times fall back to the id, so with (2.0, 5) and (2.0, 7) invoke 5 comes first.
bool LaterThan(const std::pair<double, InvokeId>& a, const std::pair<double, InvokeId>& b) { return a > b; }
}  // namespace

Engine::Engine(EngineSettings settings) : m_Settings(settings), m_MainThread(std::this_thread::get_id()) {
    if (g_Current) {
        Log::Error("[engine] a second engine was created while one is running");
        std::abort();
    }
    g_Current = this;
    if (settings.virtualClock) {
        auto clock = std::make_unique<VirtualClock>();
        m_VirtualClock = clock.get();
        m_Clock = std::move(clock);
    } else {
        m_Clock = std::make_unique<SystemClock>();
    }
    m_Time.fixedDeltaTime = settings.fixedDeltaTime;
    m_LastReal = m_Clock->Now();
}

Engine::~Engine() {
    // The scenes go first, while g_Current is still set: a dying behaviour uses it to leave the
    // update list and cancel its invokes.
    m_Scenes.UnloadAll();
    m_Destroys.clear();
    m_DelayedDestroys.clear();
    m_Invokes.clear();
    m_InvokeQueue.clear();
    m_Routines.clear();
    // Destroyed outside the lock: what they hold may post or cancel while it goes.
    std::vector<std::function<void()>> posted;
    decltype(m_Timers) timers;
    {
        std::lock_guard lock(m_PostMutex);
        posted.swap(m_Posted);
        timers.swap(m_Timers);
    }
    posted.clear();
    timers.clear();
    Log::DeliverQueued();
    g_Current = nullptr;
}

Engine& Engine::Current() {
    if (!g_Current) {
        std::fputs("engine: no engine is running\n", stderr);
        std::abort();
    }
    return *g_Current;
}

Engine* Engine::TryCurrent() { return g_Current; }

void Engine::Step(float dt) {
    if (dt < 0) dt = 0;
    m_Clock->OnStep(dt);
    ++m_Time.frameCount;
    m_Time.unscaledDeltaTime = dt;
    m_Time.unscaledTime += dt;
    m_Time.deltaTime = dt * m_Time.timeScale;
    m_Time.time += m_Time.deltaTime;
    // The first frame seeds the average; later ones move it a fifth of the way to the new delta.
    // From 0.02 s, a frame of 0.07 s gives 0.02 + 0.05 * 0.2 = 0.03 s.
    m_Time.smoothDeltaTime = m_Time.frameCount == 1
                                 ? m_Time.deltaTime
                                 : m_Time.smoothDeltaTime + (m_Time.deltaTime - m_Time.smoothDeltaTime) * kSmoothWeight;
    m_Time.realtimeSinceStartup = m_Clock->Now();

    ForEachSystem("OnFrameBegin", [](EngineSystem& s) { s.OnFrameBegin(); });
    m_Scenes.ProcessPending();
    RunStarts();

    // Fixed steps: as many as the scaled time calls for, bounded so a long frame cannot stall the loop.
    m_FixedAccumulator += m_Time.deltaTime;
    const float frameDelta = m_Time.deltaTime;
    const double fixed = m_Time.fixedDeltaTime;
    // A hair under the quotient so float noise (0.1f / 0.02f) does not add a step.
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(m_Time.maximumDeltaTime / fixed - 1e-4)));
    int steps = 0;
    m_Time.inFixedStep = true;
    m_Time.deltaTime = static_cast<float>(fixed);
    // What is left over carries to the next frame: with 0.02 s steps, a 0.05 s frame runs two and
    // keeps 0.01 s, so the next such frame runs three.
    while (m_FixedAccumulator + 1e-9 >= fixed && steps < maxSteps) {
        m_FixedAccumulator -= fixed;
        m_Time.fixedTime += fixed;
        ++steps;
        ForEachUpdated(Behaviour::kFixedUpdate,
                       [](Behaviour* b) { Guarded(b, "FixedUpdate", [b] { b->FixedUpdate(); }); });
        const auto fixedDelta = static_cast<float>(fixed);
        ForEachSystem("OnFixedStep", [fixedDelta](EngineSystem& s) { s.OnFixedStep(fixedDelta); });
    }
    // After a frame that used up its steps, at most one step of backlog is kept; otherwise a long
    // stall would make the following frames run at the bound too.
    if (steps == maxSteps) m_FixedAccumulator = std::min(m_FixedAccumulator, fixed);
    m_Time.inFixedStep = false;
    m_Time.deltaTime = frameDelta;

    ForEachUpdated(Behaviour::kUpdate, [](Behaviour* b) { Guarded(b, "Update", [b] { b->Update(); }); });
    ForEachSystem("OnUpdate", [frameDelta](EngineSystem& s) { s.OnUpdate(frameDelta); });
    RunRoutines(false);
    RunInvokes();
    // A second round, so that a behaviour switched on during Update, a routine or an invoke gets
    // Start before this frame's LateUpdate.
    RunStarts();
    RunContinuations();
    ForEachUpdated(Behaviour::kLateUpdate, [](Behaviour* b) { Guarded(b, "LateUpdate", [b] { b->LateUpdate(); }); });
    ForEachSystem("OnLateUpdate", [](EngineSystem& s) { s.OnLateUpdate(); });
    RunRoutines(true);
    RunDestroys();
    Compact();

    if (m_QuitRequested && !m_QuitNoticed) {
        m_QuitNoticed = true;
        BroadcastApplication([](Behaviour& b) { Guarded(&b, "OnApplicationQuit", [&b] { b.OnApplicationQuit(); }); });
    }
}

void Engine::StepSeconds(float seconds, float dt) {
    if (dt <= 0) return;
    // Rounds up to whole frames: 1 s in steps of 0.3 s takes 4. The small subtraction keeps 0.3f /
    // 0.1f, which comes out just above 3, from becoming 4.
    auto frames = static_cast<int>(std::ceil(static_cast<double>(seconds) / dt - 1e-6));
    for (int i = 0; i < frames; ++i) Step(dt);
}

bool Engine::StepUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step(dt);
    }
    return pred();
}

void Engine::Run(int targetFrameRate, const std::function<void()>& onFrame) {
    double last = m_Clock->Now();
    while (!m_QuitRequested) {
        double now = m_Clock->Now();
        Step(static_cast<float>(now - last));
        last = now;
        if (onFrame) onFrame();
        // The game's own choice (a settings screen's) wins; -1 there means the platform's rate given here.
        const int chosen = QualitySettings::TargetFrameRate();
        const double frameTime = 1.0 / std::max(1, chosen > 0 ? chosen : targetFrameRate);
        // Measured from the start of the frame, so the sleep covers only what the work left over:
        // at 60 frames per second, 5 ms of work leaves about 11.7 ms. A late frame does not sleep,
        // and its lateness is not made up later.
        double next = now + frameTime;
        double remaining = next - m_Clock->Now();
        if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
    }
}

template <typename Fn>
void Engine::ForEachSystem(const char* step, Fn fn) {
    // A system created during the pass joins from the next frame.
    const std::size_t count = m_Systems.size();
    for (std::size_t i = 0; i < count; ++i) {
        EngineSystem& system = *m_Systems[i].second;
        try {
            fn(system);
        } catch (...) {
            LogCurrentException("[engine]", TypeName(typeid(system)) + "." + step);
        }
    }
}

template <typename Fn>
void Engine::ForEachUpdated(std::uint8_t hook, Fn fn) {
    // Behaviours started during the pass join from the next pass; removed ones leave a null slot. Those
    // without the hook are skipped by the list beside, so the pass does not touch them.
    const std::size_t count = m_Updated.size();
    // Indexed because m_Updated may grow and move during the pass. Slots keep their places until
    // Compact at the end of Step, so no behaviour is skipped or called twice.
    for (std::size_t i = 0; i < count; ++i) {
        if ((m_UpdatedHooks[i] & hook) == 0) continue;
        if (Behaviour* b = m_Updated[i]) fn(b);
    }
}

void Engine::AddUpdated(Behaviour* b) {
    // The index lets OnBehaviourOff clear the slot without a search. The hook list must grow in
    // step with m_Updated, because both are read with the same index.
    b->m_UpdateIndex = static_cast<std::int64_t>(m_Updated.size());
    m_Updated.push_back(b);
    m_UpdatedHooks.push_back(b->m_Hooks);
}

void Engine::RunStarts() {
    // A Start may switch on further behaviours; they land in the emptied list and are started in
    // the next turn, before this returns.
    while (!m_PendingStart.empty()) {
        auto pending = std::move(m_PendingStart);
        m_PendingStart.clear();
        for (auto& ref : pending) {
            Behaviour* b = ref.Get();
            // A behaviour switched on, off and on again is queued twice; m_Started lets only the
            // first entry through. One that is off now is dropped, and queued again when it is
            // next switched on.
            if (!b || b->m_Started || !b->m_On) continue;
            b->m_Started = true;
            // Added first, so that a Start which disables its own behaviour finds a slot to clear.
            AddUpdated(b);
            Guarded(b, "Start", [b] { b->Start(); });
        }
    }
}

void Engine::OnBehaviourOn(Behaviour* b) {
    if (b->m_Started) {
        AddUpdated(b);
    } else {
        m_PendingStart.emplace_back(b);
    }
}

void Engine::OnBehaviourOff(Behaviour* b) {
    if (b->m_UpdateIndex >= 0) {
        m_Updated[static_cast<std::size_t>(b->m_UpdateIndex)] = nullptr;
        b->m_UpdateIndex = -1;
        m_UpdatedHasHoles = true;
    }
}

std::size_t Engine::LiveBehaviourCount() const {
    return static_cast<std::size_t>(std::count_if(m_Updated.begin(), m_Updated.end(), [](Behaviour* b) { return b; }));
}

void Engine::Compact() {
    if (m_UpdatedHasHoles) CompactUpdated();
    std::erase_if(m_Routines, [](const auto& c) { return c->finished || c->stopped || !c->root; });
}

void Engine::CompactUpdated() {
    m_UpdatedHasHoles = false;
    std::size_t out = 0;
    // Order is kept and each survivor learns its new slot: A, null, C becomes A, C, and C's index
    // goes from 2 to 1. The write position never passes i, so nothing unread is overwritten.
    for (std::size_t i = 0; i < m_Updated.size(); ++i) {
        Behaviour* b = m_Updated[i];
        if (!b) continue;
        b->m_UpdateIndex = static_cast<std::int64_t>(out);
        m_UpdatedHooks[out] = m_UpdatedHooks[i];
        m_Updated[out++] = b;
    }
    m_Updated.resize(out);
    m_UpdatedHooks.resize(out);
}

void Engine::AddRoutine(const std::shared_ptr<RoutineCore>& core) { m_Routines.push_back(core); }

void Engine::RunRoutines(bool endOfFrame) {
    const std::size_t count = m_Routines.size();
    const std::int64_t frame = m_Time.frameCount;
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineCore> core = m_Routines[i];
        if (core->stopped || core->finished || !core->root) continue;
        // A routine waiting on a child routine is resumed at its innermost child, so walk down
        // from the root.
        Routine::Handle leaf = core->root;
        while (leaf.promise().wait == Routine::Wait::Child && leaf.promise().child) leaf = leaf.promise().child;
        auto& promise = leaf.promise();
        bool ready = false;
        // Other waits are looked at only once the frame count has passed the one in the promise;
        // end-of-frame waits skip that test and have their own pass.
        if (endOfFrame) {
            ready = promise.wait == Routine::Wait::EndOfFrame;
        } else if (frame > promise.frame) {
            switch (promise.wait) {
                case Routine::Wait::None:
                case Routine::Wait::NextFrame:
                    ready = true;
                    break;
                case Routine::Wait::GameTime:
                    ready = m_Time.time + kGameTimeSlack >= promise.until;
                    break;
                case Routine::Wait::RealTime:
                    ready = m_Time.realtimeSinceStartup + 1e-9 >= promise.until;
                    break;
                case Routine::Wait::Condition:
                    ready = detail::CheckCondition(*core, promise.condition);
                    break;
                case Routine::Wait::EndOfFrame:
                case Routine::Wait::Child:
                    break;
            }
        }
        // The condition may have stopped the routine while it was checked, so this is tested
        // before the promise is touched again.
        if (!ready || core->stopped) continue;
        promise.wait = Routine::Wait::None;
        promise.condition = nullptr;
        detail::ResumeRoutine(*core, leaf);
    }
}

InvokeId Engine::AddInvoke(Behaviour* owner, std::function<void()> fn, float delay, float repeat, std::string name) {
    const InvokeId id = m_NextInvoke++;
    // A negative delay counts as 0. The frame number stored with the entry keeps even a zero delay
    // from running in the frame that asked.
    const double due = m_Time.time + std::max(0.0f, delay);
    m_Invokes.emplace(id, InvokeEntry{Ref<Behaviour>(owner), std::move(fn), std::move(name), due,
                                      std::max(0.0f, repeat), m_Time.frameCount});
    m_InvokeQueue.emplace_back(due, id);
    std::push_heap(m_InvokeQueue.begin(), m_InvokeQueue.end(), LaterThan);
    return id;
}

void Engine::CancelInvoke(InvokeId id) {
    m_Invokes.erase(id);
    // Cancelled entries wait in the queue until due; rebuild it before they outnumber the live ones.
    if (m_InvokeQueue.size() > 2 * m_Invokes.size() + 64) {
        m_InvokeQueue.clear();
        for (const auto& [live, entry] : m_Invokes) m_InvokeQueue.emplace_back(entry.due, live);
        std::make_heap(m_InvokeQueue.begin(), m_InvokeQueue.end(), LaterThan);
    }
}

void Engine::RunInvokes() {
    // The invokes due now, earliest first (ties in the order they were asked for). One asked for in this
    // frame, or already run in it, waits for the next.
    const double now = m_Time.time + kGameTimeSlack;
    const std::int64_t frame = m_Time.frameCount;
    std::vector<InvokeId> ready;
    std::vector<std::pair<double, InvokeId>> waiting;
    while (!m_InvokeQueue.empty() && m_InvokeQueue.front().first <= now) {
        std::pop_heap(m_InvokeQueue.begin(), m_InvokeQueue.end(), LaterThan);
        auto entry = m_InvokeQueue.back();
        m_InvokeQueue.pop_back();
        auto it = m_Invokes.find(entry.second);
        // A cancel made by a running invoke can rebuild the queue with the old due time of a
        // repeat still listed in ready; once that repeat has run, its due has moved on and the old
        // entry no longer matches.
        if (it == m_Invokes.end() || it->second.due != entry.first) continue;  // cancelled or superseded
        if (it->second.frame >= frame)
            waiting.push_back(entry);
        else
            ready.push_back(entry.second);
    }
    // Put back only after the loop; pushed inside it, they would be popped again without end.
    for (const auto& entry : waiting) {
        m_InvokeQueue.push_back(entry);
        std::push_heap(m_InvokeQueue.begin(), m_InvokeQueue.end(), LaterThan);
    }
    for (InvokeId id : ready) {
        auto it = m_Invokes.find(id);
        if (it == m_Invokes.end()) continue;  // cancelled by an earlier one
        Behaviour* owner = it->second.owner.Get();
        if (!owner) {
            m_Invokes.erase(it);
            continue;
        }
        // A repeating call is copied: it may cancel itself (and free its entry) while it runs.
        std::function<void()> fn;
        std::string name;
        if (it->second.repeat > 0) {
            fn = it->second.fn;
            name = it->second.name;
            // Counted from the due time, not from now, so late frames do not add up to drift: due
            // at 1.0 with a rate of 0.3 and run at 1.05, it is next due at 1.3. A repeat that has
            // fallen behind still runs only once a frame.
            it->second.due += it->second.repeat;
            it->second.frame = frame;
            m_InvokeQueue.emplace_back(it->second.due, id);
            std::push_heap(m_InvokeQueue.begin(), m_InvokeQueue.end(), LaterThan);
        } else {
            // Taken out before the call, which may itself add or cancel invokes and so change the
            // table.
            fn = std::move(it->second.fn);
            name = std::move(it->second.name);
            m_Invokes.erase(it);
        }
        try {
            fn();
        } catch (...) {
            LogHookException(owner, "invoke of " + name);
        }
    }
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(m_PostMutex);
    m_Posted.push_back(std::move(fn));
}

TimerId Engine::PostAfterRealSeconds(double seconds, std::function<void()> fn) {
    std::lock_guard lock(m_PostMutex);
    TimerId id = m_NextTimer++;
    // Keyed by due time in the clock's own seconds, so the time scale does not affect it and the
    // soonest comes first.
    m_Timers.emplace(m_Clock->Now() + std::max(0.0, seconds), std::make_pair(id, std::move(fn)));
    return id;
}

void Engine::CancelTimer(TimerId id) {
    std::lock_guard lock(m_PostMutex);
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
        if (it->second.first == id) {
            m_Timers.erase(it);
            return;
        }
    }
}

void Engine::RunContinuations() {
    const double now = m_Clock->Now();
    std::vector<std::function<void()>> timers;
    {
        std::lock_guard lock(m_PostMutex);
        while (!m_Timers.empty() && m_Timers.begin()->first <= now + 1e-9) {
            // Moved out under the lock and run after it is released, so that a callback can post
            // or set timers itself. A timer taken in this batch can no longer be cancelled.
            timers.push_back(std::move(m_Timers.begin()->second.second));
            m_Timers.erase(m_Timers.begin());
        }
    }
    for (auto& fn : timers) RunGuarded(fn, "a timer");
    // Log lines written on other threads before what they posted.
    Log::DeliverQueued();
    // Taken after the timers have run, so what they post runs in this same frame; what a posted
    // function posts waits for the next.
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_PostMutex);
        posted.swap(m_Posted);
    }
    for (auto& fn : posted) RunGuarded(fn, "a posted continuation");
}

void Engine::QueueDestroy(Object* object, float delay) {
    if (dynamic_cast<Transform*>(object)) {
        // Refused before anything is marked: the transform stays as it was.
        Log::Error("[engine] a transform cannot be destroyed; destroy its object instead");
        return;
    }
    if (!(delay > 0)) {
        object->MarkDestroying();
        if (auto* component = dynamic_cast<Component*>(object)) component->GetGameObject().ForgetLookups();
        m_Destroys.emplace_back(object);
        return;
    }
    m_DelayedDestroys.push_back(DelayedDestroy{m_Time.time + delay, m_NextDestroyOrder++, Ref<Object>(object)});
    std::push_heap(m_DelayedDestroys.begin(), m_DelayedDestroys.end(), std::greater<>{});
}

void Engine::RunDestroys() {
    // Delayed destroys that have fallen due go first, earliest first.
    std::vector<Ref<Object>> due;
    while (!m_DelayedDestroys.empty() && m_DelayedDestroys.front().due <= m_Time.time + kGameTimeSlack) {
        std::pop_heap(m_DelayedDestroys.begin(), m_DelayedDestroys.end(), std::greater<>{});
        due.push_back(std::move(m_DelayedDestroys.back().object));
        m_DelayedDestroys.pop_back();
    }
    if (!due.empty()) {
        due.insert(due.end(), std::make_move_iterator(m_Destroys.begin()), std::make_move_iterator(m_Destroys.end()));
        m_Destroys = std::move(due);
    }
    // OnDestroy may destroy more; those go in a further pass of this same phase.
    for (int pass = 0; pass < 64 && !m_Destroys.empty(); ++pass) {
        std::vector<Ref<Object>> batch = std::move(m_Destroys);
        m_Destroys.clear();
        std::vector<GameObject*> doomed;
        for (auto& ref : batch) {
            Object* object = ref.Get();
            if (!object) continue;
            if (auto* g = dynamic_cast<GameObject*>(object)) {
                if (g->m_Doomed) continue;  // it went with an object destroyed earlier in this batch
                if (g->IsLive()) g->DeactivateTree();
                g->NotifyDestroyTree();
                doomed.push_back(g);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                if (auto* b = dynamic_cast<Behaviour*>(c)) {
                    // The order matters: OnDisable first, then the routines end, then OnDestroy,
                    // and only then is the component detached and freed.
                    b->TurnOff();
                    b->StopAllRoutines();
                    if (!b->m_Destroyed) {
                        b->m_Destroyed = true;
                        if (b->m_Awoken) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
                    }
                }
                c->GetGameObject().DetachComponent(c).reset();
            }
        }
        DestroyObjects(doomed);
    }
}

void Engine::DestroyObjects(const std::vector<GameObject*>& doomed) {
    // Every owner's list is walked once for the whole batch, so destroying N objects costs O(N) rather than
    // a find and an erase per object. The objects are freed afterwards, in the order they were destroyed.
    std::vector<std::unique_ptr<GameObject>> graveyard(doomed.size());
    std::vector<GameObject*> parents;
    std::vector<Scene*> scenes;
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        GameObject* g = doomed[i];
        // The slot ties an object to its place in the graveyard. If a parent loses two children
        // and a scene one root, the parent is listed once, thanks to m_TakingChildren, and each
        // object still gets its own slot.
        g->m_GraveSlot = static_cast<std::int64_t>(i);
        if (GameObject* parent = g->Parent()) {
            if (!parent->m_TakingChildren) parents.push_back(parent);
            parent->m_TakingChildren = true;
        } else if (Scene* scene = g->GetScene()) {
            if (!scene->m_TakingRoots) scenes.push_back(scene);
            scene->m_TakingRoots = true;
        } else {
            // No list owns it, so its place in the graveyard stays empty and nothing is freed.
            g->m_GraveSlot = -1;
            Log::Error("[engine] cannot destroy '" + g->Name() + "': it has no owner");
        }
    }
    for (GameObject* parent : parents) {
        parent->m_TakingChildren = false;
        GameObject::TakeMarked(parent->m_Children, graveyard);
    }
    for (Scene* scene : scenes) {
        scene->m_TakingRoots = false;
        GameObject::TakeMarked(scene->m_Roots, graveyard);
    }
    for (auto& owned : graveyard) owned.reset();
}

void Engine::Quit() { m_QuitRequested = true; }

void Engine::BroadcastApplication(const std::function<void(Behaviour&)>& fn) {
    // The targets are gathered first as Refs, because a callback may change the scenes; one that
    // is gone by its turn is skipped.
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* b : m_Scenes.FindObjectsOfType<Behaviour>(false))
        if (b->IsActiveAndEnabled()) targets.emplace_back(b);
    for (auto& ref : targets)
        if (Behaviour* b = ref.Get()) fn(*b);
}

void Engine::SetApplicationFocus(bool focus) {
    BroadcastApplication(
        [focus](Behaviour& b) { Guarded(&b, "OnApplicationFocus", [&b, focus] { b.OnApplicationFocus(focus); }); });
}

void Engine::SetApplicationPause(bool paused) {
    BroadcastApplication(
        [paused](Behaviour& b) { Guarded(&b, "OnApplicationPause", [&b, paused] { b.OnApplicationPause(paused); }); });
}

}  // namespace engine
