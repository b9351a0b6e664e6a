/*
 * Keeps a list of active state names per object, keyed by instance id, and announces each real
 * change. SetState checks the name against the declared ones, updates the object's list and only
 * then raises the event, so listeners that query the state see the new value. Queries never create
 * a record, and records with nothing left to tell are swept out after every 256 changes.
 */
#include "engine/kit/StateManager.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

StateManager& StateManager::Get() { return Engine::Current().System<StateManager>(); }

bool StateManager::DefineState(std::string name) {
    if (name.empty()) return false;
    m_Defined.insert(std::move(name));
    return true;
}

bool StateManager::IsDefined(std::string_view name) const { return m_Defined.find(name) != m_Defined.end(); }

void StateManager::SetState(GameObject* object, std::string_view state, bool active) {
    if (!object) return;
    StateManager& self = Get();
    if (!self.IsDefined(state)) {
        detail::Error(object, "no state named \"" + std::string(state) + "\"; nothing switched");
        return;
    }
    // Creates the record if there is none, even when the call then changes nothing; such an empty
    // record goes with the next sweep.
    Entry& entry = self.m_Objects[object->InstanceId()];
    entry.object = object;
    auto found = std::find(entry.active.begin(), entry.active.end(), state);
    const bool was = found != entry.active.end();
    if (was == active) return;
    if (active)
        entry.active.emplace_back(state);
    else
        entry.active.erase(found);
    // The sweep can erase this object's own record when its last state has just gone off, so entry
    // and found must not be used from here on.
    if (++self.m_ChangesSincePrune >= 256) self.ClearTypeCache();
    const std::string name(state);
    self.OnStateChange.Invoke(*object, name, active);
}

bool StateManager::IsStateActive(const GameObject* object, std::string_view state) {
    if (!object) return false;
    const StateManager& self = Get();
    auto it = self.m_Objects.find(object->InstanceId());
    return it != self.m_Objects.end() &&
           std::find(it->second.active.begin(), it->second.active.end(), state) != it->second.active.end();
}

std::vector<std::string> StateManager::ActiveStates(const GameObject* object) {
    if (!object) return {};
    const StateManager& self = Get();
    auto it = self.m_Objects.find(object->InstanceId());
    return it == self.m_Objects.end() ? std::vector<std::string>{} : it->second.active;
}

void StateManager::ClearTypeCache() {
    m_ChangesSincePrune = 0;
    std::erase_if(m_Objects, [](const auto& item) {
        const GameObject* object = item.second.object.Get();
        // A live object without active states can go too: a missing record reads the same as an
        // empty one.
        return !object || object->IsDestroying() || item.second.active.empty();
    });
}

}  // namespace engine::kit
