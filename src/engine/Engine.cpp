#include "engine/Engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"

namespace engine {

namespace {
Engine* g_Current = nullptr;

void RunGuarded(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string("[engine] exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string("[engine] exception in ") + what);
    }
}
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
    m_Scenes.UnloadAll();
    m_Destroys.clear();
    m_Invokes.clear();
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
    m_Time.realtimeSinceStartup = m_Clock->Now();

    ForEachSystem([](EngineSystem& s) { s.OnFrameBegin(); });
    m_Scenes.ProcessPending();
    RunStarts();

    // Fixed steps: as many as the scaled time calls for, bounded so a long frame cannot stall the loop.
    m_FixedAccumulator += m_Time.deltaTime;
    const float frameDelta = m_Time.deltaTime;
    const double fixed = m_Time.fixedDeltaTime;
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(m_Time.maximumDeltaTime / fixed)));
    int steps = 0;
    m_Time.inFixedStep = true;
    m_Time.deltaTime = static_cast<float>(fixed);
    while (m_FixedAccumulator + 1e-9 >= fixed && steps < maxSteps) {
        m_FixedAccumulator -= fixed;
        m_Time.fixedTime += fixed;
        ++steps;
        ForEachUpdated([](Behaviour* b) { b->FixedUpdate(); });
        const auto fixedDelta = static_cast<float>(fixed);
        ForEachSystem([fixedDelta](EngineSystem& s) { s.OnFixedStep(fixedDelta); });
    }
    if (steps == maxSteps) m_FixedAccumulator = std::min(m_FixedAccumulator, fixed);
    m_Time.inFixedStep = false;
    m_Time.deltaTime = frameDelta;

    ForEachUpdated([](Behaviour* b) { b->Update(); });
    ForEachSystem([frameDelta](EngineSystem& s) { s.OnUpdate(frameDelta); });
    RunRoutines(false);
    RunInvokes();
    RunStarts();
    RunContinuations();
    ForEachUpdated([](Behaviour* b) { b->LateUpdate(); });
    ForEachSystem([](EngineSystem& s) { s.OnLateUpdate(); });
    RunRoutines(true);
    RunDestroys();
    Compact();

    if (m_QuitRequested && !m_QuitNoticed) {
        m_QuitNoticed = true;
        BroadcastApplication([](Behaviour& b) { b.OnApplicationQuit(); });
    }
}

void Engine::StepSeconds(float seconds, float dt) {
    if (dt <= 0) return;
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
    const double frameTime = 1.0 / std::max(1, targetFrameRate);
    double last = m_Clock->Now();
    while (!m_QuitRequested) {
        double now = m_Clock->Now();
        Step(static_cast<float>(now - last));
        last = now;
        if (onFrame) onFrame();
        double next = now + frameTime;
        double remaining = next - m_Clock->Now();
        if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
    }
}

template <typename Fn>
void Engine::ForEachSystem(Fn fn) {
    // A system created during the pass joins from the next frame.
    const std::size_t count = m_Systems.size();
    for (std::size_t i = 0; i < count; ++i) {
        EngineSystem& system = *m_Systems[i].second;
        RunGuarded([&] { fn(system); }, "an engine system");
    }
}

template <typename Fn>
void Engine::ForEachUpdated(Fn fn) {
    // Behaviours started during the pass join from the next pass; removed ones leave a null slot.
    const std::size_t count = m_Updated.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = m_Updated[i]) fn(b);
}

void Engine::RunStarts() {
    while (!m_PendingStart.empty()) {
        auto pending = std::move(m_PendingStart);
        m_PendingStart.clear();
        for (auto& ref : pending) {
            Behaviour* b = ref.Get();
            if (!b || b->m_Started || !b->m_On) continue;
            b->m_Started = true;
            b->m_UpdateIndex = static_cast<std::int64_t>(m_Updated.size());
            m_Updated.push_back(b);
            b->Start();
        }
    }
}

void Engine::OnBehaviourOn(Behaviour* b) {
    if (b->m_Started) {
        b->m_UpdateIndex = static_cast<std::int64_t>(m_Updated.size());
        m_Updated.push_back(b);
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
    for (Behaviour* b : m_Updated) {
        if (!b) continue;
        b->m_UpdateIndex = static_cast<std::int64_t>(out);
        m_Updated[out++] = b;
    }
    m_Updated.resize(out);
}

void Engine::AddRoutine(const std::shared_ptr<RoutineCore>& core) { m_Routines.push_back(core); }

void Engine::RunRoutines(bool endOfFrame) {
    const std::size_t count = m_Routines.size();
    const std::int64_t frame = m_Time.frameCount;
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineCore> core = m_Routines[i];
        if (core->stopped || core->finished || !core->root) continue;
        Routine::Handle leaf = core->root;
        while (leaf.promise().wait == Routine::Wait::Child && leaf.promise().child) leaf = leaf.promise().child;
        auto& promise = leaf.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = promise.wait == Routine::Wait::EndOfFrame;
        } else if (frame > promise.frame) {
            switch (promise.wait) {
                case Routine::Wait::None:
                case Routine::Wait::NextFrame: ready = true; break;
                case Routine::Wait::GameTime: ready = m_Time.time + 1e-9 >= promise.until; break;
                case Routine::Wait::RealTime: ready = m_Time.realtimeSinceStartup + 1e-9 >= promise.until; break;
                case Routine::Wait::Condition: ready = !promise.condition || promise.condition(); break;
                case Routine::Wait::EndOfFrame:
                case Routine::Wait::Child: break;
            }
        }
        if (!ready) continue;
        promise.wait = Routine::Wait::None;
        promise.condition = nullptr;
        detail::ResumeRoutine(*core, leaf);
    }
}

InvokeId Engine::AddInvoke(Behaviour* owner, std::function<void()> fn, float delay, float repeat) {
    InvokeId id = m_NextInvoke++;
    m_Invokes.emplace(id, InvokeEntry{Ref<Behaviour>(owner), std::move(fn), m_Time.time + std::max(0.0f, delay),
                                      std::max(0.0f, repeat)});
    return id;
}

void Engine::CancelInvoke(InvokeId id) { m_Invokes.erase(id); }

void Engine::RunInvokes() {
    std::vector<std::pair<double, InvokeId>> due;
    for (auto& [id, entry] : m_Invokes)
        if (entry.due <= m_Time.time + 1e-9) due.emplace_back(entry.due, id);
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        auto it = m_Invokes.find(id);
        if (it == m_Invokes.end()) continue;
        if (!it->second.owner) {
            m_Invokes.erase(it);
            continue;
        }
        std::function<void()> fn = it->second.fn;
        if (it->second.repeat > 0) it->second.due += it->second.repeat;
        else m_Invokes.erase(it);
        RunGuarded(fn, "an invoked call");
    }
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(m_PostMutex);
    m_Posted.push_back(std::move(fn));
}

TimerId Engine::PostAfterRealSeconds(double seconds, std::function<void()> fn) {
    std::lock_guard lock(m_PostMutex);
    TimerId id = m_NextTimer++;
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
            timers.push_back(std::move(m_Timers.begin()->second.second));
            m_Timers.erase(m_Timers.begin());
        }
    }
    for (auto& fn : timers) RunGuarded(fn, "a timer");
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_PostMutex);
        posted.swap(m_Posted);
    }
    for (auto& fn : posted) RunGuarded(fn, "a posted continuation");
}

void Engine::QueueDestroy(Object* object, float delay) {
    if (delay <= 0) object->MarkDestroying();
    m_Destroys.push_back(DestroyEntry{Ref<Object>(object), m_Time.time + std::max(0.0f, delay)});
}

void Engine::RunDestroys() {
    // OnDestroy may destroy more; those go in this same pass.
    for (int pass = 0; pass < 64 && !m_Destroys.empty(); ++pass) {
        std::vector<DestroyEntry> due;
        std::vector<DestroyEntry> later;
        for (auto& entry : m_Destroys) (entry.due <= m_Time.time + 1e-9 ? due : later).push_back(std::move(entry));
        m_Destroys = std::move(later);
        if (due.empty()) return;
        for (auto& entry : due) {
            Object* object = entry.object.Get();
            if (!object) continue;
            if (auto* g = dynamic_cast<GameObject*>(object)) {
                if (g->IsLive()) g->DeactivateTree();
                g->NotifyDestroyTree();
                std::unique_ptr<GameObject> owned;
                if (g->Parent()) owned = g->Parent()->DetachChild(g);
                else if (g->GetScene()) owned = g->GetScene()->DetachRoot(g);
                if (!owned) Log::Error("[engine] cannot destroy '" + g->Name() + "': it has no owner");
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                if (dynamic_cast<Transform*>(c)) {
                    Log::Error("[engine] a transform cannot be destroyed; destroy its object instead");
                    continue;
                }
                if (auto* b = dynamic_cast<Behaviour*>(c)) {
                    b->TurnOff();
                    b->StopAllRoutines();
                    if (!b->m_Destroyed) {
                        b->m_Destroyed = true;
                        if (b->m_Awoken) b->OnDestroy();
                    }
                }
                c->GetGameObject().DetachComponent(c).reset();
            }
        }
    }
}

void Engine::Quit() { m_QuitRequested = true; }

void Engine::BroadcastApplication(const std::function<void(Behaviour&)>& fn) {
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* b : m_Scenes.FindObjectsOfType<Behaviour>(false))
        if (b->IsActiveAndEnabled()) targets.emplace_back(b);
    for (auto& ref : targets)
        if (Behaviour* b = ref.Get()) fn(*b);
}

void Engine::SetApplicationFocus(bool focus) {
    BroadcastApplication([focus](Behaviour& b) { b.OnApplicationFocus(focus); });
}

void Engine::SetApplicationPause(bool paused) {
    BroadcastApplication([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

}  // namespace engine
