#pragma once
// Keyboard focus between widgets: which widget the keys act on is the current EventSystem's selected
// object; these calls move it. Main thread only.
#include <cstddef>

#include "engine/GameObject.hpp"

namespace engine::Navigation {

// Makes the object the current EventSystem's selection (nullptr clears it); false when there is no
// EventSystem, and then nothing changes.
bool Select(GameObject* object);

// Whether the object is the current EventSystem's selection (false without one).
[[nodiscard]] bool IsSelected(const GameObject* object);

// The index after (or, backwards, before) current in a ring of count entries: after the last comes the
// first. 0 for an empty ring.
[[nodiscard]] std::size_t Step(std::size_t current, std::size_t count, bool backwards);

}  // namespace engine::Navigation
