#include "engine/Object.hpp"

#include <atomic>

#include "engine/EventBus.hpp"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_NextInstanceId{1};
}

Object::Object()
    : m_InstanceId(g_NextInstanceId++), m_Liveness(std::make_shared<detail::Liveness>(detail::Liveness{this})) {}

Object::~Object() {
    // Every object's own bus goes with it (a component's as much as a game object's).
    EventBus::UnregisterAll(this);
    m_Liveness->object = nullptr;
}

}  // namespace engine
