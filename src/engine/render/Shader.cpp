/*
 * Hands out one shader and one property id per name from two maps behind a single mutex.
 */
#include "engine/render/Shader.hpp"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// With is_transparent here and std::equal_to<>, find() takes a string_view directly, so looking up
// a known name builds no std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename T>
using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct Registry {
    std::mutex mutex;
    ByName<int> propertyIds;
    ByName<ShaderPtr> shaders;
};

// Never destroyed: ids may be asked for from static destructors too.
Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

}  // namespace

ShaderPtr Shader::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.shaders.find(name); it != r.shaders.end()) return it->second;
    // Nothing is ever erased, so size + 1 is a new id: the first shader gets 1, the next 2.
    // Lookup, count and insertion must share one lock, or two threads could take the same id.
    // Property ids are counted separately.
    const int id = static_cast<int>(r.shaders.size()) + 1;
    auto shader = std::make_shared<const Shader>(std::string(name), id);
    r.shaders.emplace(std::string(name), shader);
    return shader;
}

int Shader::PropertyToID(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.propertyIds.find(name); it != r.propertyIds.end()) return it->second;
    const int id = static_cast<int>(r.propertyIds.size()) + 1;
    r.propertyIds.emplace(std::string(name), id);
    return id;
}

}  // namespace engine
