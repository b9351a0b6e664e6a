/*
 * Moves and tests keyboard focus through whichever EventSystem is current at the time of the call,
 * keeping no state here; Step is separate index arithmetic for walking a ring of widgets.
 */
#include "engine/ui/Navigation.hpp"

#include "engine/ui/EventSystem.hpp"

namespace engine::Navigation {

bool Select(GameObject* object) {
    EventSystem* events = EventSystem::Current();
    if (events == nullptr) return false;
    events->SetSelectedGameObject(object);
    return true;
}

bool IsSelected(const GameObject* object) {
    const EventSystem* events = EventSystem::Current();
    // A null object is never selected, even while the selection itself is empty.
    return events != nullptr && object != nullptr && events->SelectedGameObject() == object;
}

std::size_t Step(std::size_t current, std::size_t count, bool backwards) {
    if (count == 0) return 0;
    // Brings a stale index back into the ring first: 7 of 5 becomes 2, then steps to 3, or to 1
    // backwards.
    current %= count;
    if (backwards) return current == 0 ? count - 1 : current - 1;
    return (current + 1) % count;
}

}  // namespace engine::Navigation
