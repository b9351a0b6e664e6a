/*
 * Switches behaviours on and off and keeps each one's routines, delayed calls and named handlers.
 * The engine drives the frame: TurnOn and TurnOff tell it which behaviours to update, while
 * StartRoutine and AddInvoke hand it work and keep a local record, so that stopping, cancelling
 * and destruction can find what belongs to this behaviour. Those records may be stale, because the
 * engine finishes work without reporting back; they are pruned when the next item is added.
 * Invokes by name end in ReceiveMessage, the same path direct messages take.
 */
#include "engine/Component.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"

namespace engine {

Transform& Component::GetTransform() const { return m_GameObject->GetTransform(); }

// The engine may already be gone here, hence TryCurrent. While it runs, its update list and invoke
// table must lose their links to this object before the memory goes.
Behaviour::~Behaviour() {
    for (auto& core : m_Routines) detail::StopRoutineCore(*core);
    if (Engine* e = Engine::TryCurrent()) {
        if (m_UpdateIndex >= 0) e->OnBehaviourOff(this);
        for (const auto& pending : m_Invokes) e->CancelInvoke(pending.id);
    }
}

// The flag is stored even while the object is inactive or being destroyed, but the hooks run only
// on a live one.
void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    if (!GetGameObject().IsLive() || IsDestroying()) return;
    if (enabled) TurnOn();
    else TurnOff();
}

void Behaviour::TurnOn() {
    if (m_On || m_Destroyed) return;
    // Set before the hook runs, so an OnEnable that disables its own behaviour finds it on and
    // TurnOff takes effect.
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
    // Both lists hold the core before the body runs, so a routine that stops all routines in its
    // first stretch is found and stopped too.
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

InvokeId Behaviour::Invoke(std::function<void()> fn, float seconds) {
    return AddInvoke(std::move(fn), seconds, 0, {});
}

InvokeId Behaviour::InvokeRepeating(std::function<void()> fn, float seconds, float repeatRate) {
    return AddInvoke(std::move(fn), seconds, repeatRate, {});
}

InvokeId Behaviour::Invoke(std::string_view name, float seconds) {
    if (!HasMessage(name)) {
        Log::Error("[engine] cannot invoke '" + std::string(name) + "' on " + TypeName(typeid(*this)) + " of '" +
                   GetGameObject().Path() + "': it has no method of that name");
        return 0;
    }
    // The handler is looked up when the call falls due, so one registered again in the meantime is
    // the one that runs.
    return AddInvoke([this, message = std::string(name)] { ReceiveMessage(message); }, seconds, 0, std::string(name));
}

InvokeId Behaviour::InvokeRepeating(std::string_view name, float seconds, float repeatRate) {
    // Written as a negation so that NaN is refused as well as 0 and negative rates.
    if (!(repeatRate > 0)) {
        Log::Error("[engine] cannot invoke '" + std::string(name) + "' on " + TypeName(typeid(*this)) + " of '" +
                   GetGameObject().Path() + "' every " + std::to_string(repeatRate) +
                   " s: the repeat rate must be above 0");
        return 0;
    }
    if (!HasMessage(name)) return Invoke(name, seconds);  // the same error line, nothing pending
    return AddInvoke([this, message = std::string(name)] { ReceiveMessage(message); }, seconds, repeatRate,
                     std::string(name));
}

InvokeId Behaviour::AddInvoke(std::function<void()> fn, float seconds, float repeatRate, std::string name) {
    auto& engine = Engine::Current();
    // Ids the engine no longer holds have run or been cancelled; without this the list would grow
    // with every call.
    std::erase_if(m_Invokes, [&engine](const PendingInvoke& p) { return !engine.HasInvoke(p.id); });
    std::string label = name.empty() ? std::string("a delayed call") : "'" + name + "'";
    InvokeId id = engine.AddInvoke(this, std::move(fn), seconds, repeatRate, std::move(label));
    m_Invokes.push_back(PendingInvoke{id, std::move(name)});
    return id;
}

void Behaviour::CancelInvoke(InvokeId id) { Engine::Current().CancelInvoke(id); }

void Behaviour::CancelInvoke() {
    auto& engine = Engine::Current();
    for (const auto& pending : m_Invokes) engine.CancelInvoke(pending.id);
    m_Invokes.clear();
}

void Behaviour::CancelInvoke(std::string_view name) {
    auto& engine = Engine::Current();
    // Records of calls that already ran may match too; cancelling an id the engine has dropped
    // does nothing.
    std::erase_if(m_Invokes, [&engine, name](const PendingInvoke& p) {
        if (p.name != name) return false;
        engine.CancelInvoke(p.id);
        return true;
    });
}

bool Behaviour::IsInvoking() const {
    auto& engine = Engine::Current();
    // A record alone is no proof, since a call that ran leaves its record until the next
    // AddInvoke; the engine is asked too.
    return std::any_of(m_Invokes.begin(), m_Invokes.end(),
                       [&engine](const PendingInvoke& p) { return engine.HasInvoke(p.id); });
}

bool Behaviour::IsInvoking(std::string_view name) const {
    auto& engine = Engine::Current();
    return std::any_of(m_Invokes.begin(), m_Invokes.end(),
                       [&engine, name](const PendingInvoke& p) { return p.name == name && engine.HasInvoke(p.id); });
}

void Behaviour::RegisterMessage(std::string name, MessageHandler handler) {
    auto shared = std::make_shared<const MessageHandler>(std::move(handler));
    for (auto& [known, existing] : m_Messages) {
        if (known == name) {
            existing = std::move(shared);
            return;
        }
    }
    m_Messages.emplace_back(std::move(name), std::move(shared));
}

bool Behaviour::HasMessage(std::string_view name) const {
    return std::any_of(m_Messages.begin(), m_Messages.end(), [name](const auto& m) { return m.first == name; });
}

bool Behaviour::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    for (auto& [known, handler] : m_Messages) {
        if (known != name) continue;
        // Held: the handler may register messages (or replace itself) while it runs. A throwing handler is
        // logged like a throwing hook; it still counts as received.
        const std::shared_ptr<const MessageHandler> call = handler;
        try {
            (*call)(arg);
        } catch (...) {
            LogHookException(this, "message '" + std::string(name) + "'");
        }
        // Returns without touching the loop again: the handler may have grown m_Messages and left
        // its iterators invalid.
        return true;
    }
    return false;
}

}  // namespace engine
