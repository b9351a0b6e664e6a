#include "engine/Object.hpp"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_NextInstanceId{1};
}

Object::Object()
    : m_InstanceId(g_NextInstanceId++), m_Liveness(std::make_shared<detail::Liveness>(detail::Liveness{this})) {}

Object::~Object() { m_Liveness->object = nullptr; }

}  // namespace engine
