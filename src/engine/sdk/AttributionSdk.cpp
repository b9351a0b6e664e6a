/*
 * Keeps each tracked event in memory in call order; while failure is scripted it throws before
 * recording anything.
 */
#include "engine/sdk/AttributionSdk.hpp"

#include <stdexcept>

namespace engine {

void StandInAttributionSdk::TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    if (m_ThrowOnEvents) throw std::runtime_error("[sdk] attribution: event '" + name + "' failed");
    m_Events.push_back(TrackedEvent{name, values});
}

}  // namespace engine
