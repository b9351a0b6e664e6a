#include "engine/Component.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"

namespace engine {

Transform& Component::GetTransform() const { return m_GameObject->GetTransform(); }

Behaviour::~Behaviour() {
    for (auto& core : m_Routines) detail::StopRoutineCore(*core);
    if (Engine* e = Engine::TryCurrent()) {
        if (m_UpdateIndex >= 0) e->OnBehaviourOff(this);
        for (InvokeId id : m_Invokes) e->CancelInvoke(id);
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    if (!GetGameObject().IsLive() || IsDestroying()) return;
    if (enabled) TurnOn();
    else TurnOff();
}

void Behaviour::TurnOn() {
    if (m_On || m_Destroyed) return;
    m_On = true;
    Engine::Current().OnBehaviourOn(this);
    Guarded(this, "OnEnable", [this] { OnEnable(); });
}

void Behaviour::TurnOff() {
    if (!m_On) return;
    m_On = false;
    Engine::Current().OnBehaviourOff(this);
    Guarded(this, "OnDisable", [this] { OnDisable(); });
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    if (!routine.Valid()) return 0;
    if (!GetGameObject().IsLive() || m_Destroyed) {
        Log::Error("[engine] routine not started: object '" + GetGameObject().Name() + "' is inactive");
        return 0;
    }
    static RoutineId s_NextId = 1;
    std::erase_if(m_Routines, [](const auto& c) { return c->finished || c->stopped; });
    auto core = std::make_shared<RoutineCore>();
    core->id = s_NextId++;
    core->owner = this;
    core->root = routine.Release();
    m_Routines.push_back(core);
    Engine::Current().AddRoutine(core);
    detail::ResumeRoutine(*core, core->root);
    return core->id;
}

void Behaviour::StopRoutine(RoutineId id) {
    for (auto& core : m_Routines)
        if (core->id == id) detail::StopRoutineCore(*core);
}

void Behaviour::StopAllRoutines() {
    // Copy: stopping may run frame destructors that start or stop routines.
    auto routines = m_Routines;
    for (auto& core : routines) detail::StopRoutineCore(*core);
}

std::size_t Behaviour::RunningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_Routines.begin(), m_Routines.end(), [](const auto& c) { return !c->finished && !c->stopped; }));
}

InvokeId Behaviour::Invoke(std::function<void()> fn, float seconds) { return InvokeRepeating(std::move(fn), seconds, 0); }

InvokeId Behaviour::InvokeRepeating(std::function<void()> fn, float seconds, float repeatRate) {
    auto& engine = Engine::Current();
    std::erase_if(m_Invokes, [&engine](InvokeId id) { return !engine.HasInvoke(id); });
    InvokeId id = engine.AddInvoke(this, std::move(fn), seconds, repeatRate, "a delayed call");
    m_Invokes.push_back(id);
    return id;
}

void Behaviour::CancelInvoke(InvokeId id) { Engine::Current().CancelInvoke(id); }

void Behaviour::CancelInvoke() {
    auto& engine = Engine::Current();
    for (InvokeId id : m_Invokes) engine.CancelInvoke(id);
    m_Invokes.clear();
}

bool Behaviour::IsInvoking() const {
    auto& engine = Engine::Current();
    return std::any_of(m_Invokes.begin(), m_Invokes.end(), [&engine](InvokeId id) { return engine.HasInvoke(id); });
}

void Behaviour::RegisterMessage(std::string name, MessageHandler handler) {
    for (auto& [known, existing] : m_Messages) {
        if (known == name) {
            existing = std::move(handler);
            return;
        }
    }
    m_Messages.emplace_back(std::move(name), std::move(handler));
}

bool Behaviour::HasMessage(std::string_view name) const {
    return std::any_of(m_Messages.begin(), m_Messages.end(), [name](const auto& m) { return m.first == name; });
}

bool Behaviour::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    for (auto& [known, handler] : m_Messages) {
        if (known != name) continue;
        // A copy: the handler may register messages while it runs. A throwing handler is logged like a
        // throwing hook; it still counts as received.
        MessageHandler call = handler;
        try {
            call(arg);
        } catch (...) {
            LogHookException(this, "message '" + std::string(name) + "'");
        }
        return true;
    }
    return false;
}

}  // namespace engine
