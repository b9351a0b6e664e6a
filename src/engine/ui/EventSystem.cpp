#include "engine/ui/EventSystem.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace engine {

namespace {
// Active event systems in the order they became active. Refs, so a destroyed one reads as gone.
std::vector<Ref<EventSystem>>& ActiveSystems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}
}  // namespace

EventSystem* EventSystem::Current() {
    auto& systems = ActiveSystems();
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    return systems.empty() ? nullptr : systems.front().Get();
}

void EventSystem::OnEnable() {
    if (EventSystem* current = Current(); current && current != this) {
        Log::Warning("[ui] more than one EventSystem is active: '" + GetGameObject().Path() + "' waits while '" +
                     current->GetGameObject().Path() + "' is current");
    }
    ActiveSystems().emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(ActiveSystems(), [this](const Ref<EventSystem>& s) { return !s || s == this; });
}

}  // namespace engine
