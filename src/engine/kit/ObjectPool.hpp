#pragma once
// The object pool: instances of registered templates (engine/Templates.hpp) that are handed back instead
// of destroyed and handed out again instead of instantiated (projectiles, impact effects, spawned objects).
// A returned instance is deactivated and taken off its parent; a handed-out one is re-parented, placed and
// activated. Instances not made by the pool are destroyed when "returned". One per engine (an engine
// system); main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class ObjectPool final : public EngineSystem {
public:
    static ObjectPool& Get();

    // A pooled instance of the template, or a new one; nullptr (and an error line) for an unknown key.
    static GameObject* Instantiate(const std::string& templateKey, Vector3 position, Quaternion rotation,
                                   GameObject* parent = nullptr);
    static GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation,
                                   GameObject* parent = nullptr) {
        return Instantiate(ref.key, position, rotation, parent);
    }
    // Back to the pool when it came from it ("came from the pool?"), else destroyed. nullptr: nothing.
    static void Destroy(GameObject* instance);
    [[nodiscard]] static bool InstantiatedWithPool(const GameObject* instance);
    // Instances of the template waiting in the pool.
    [[nodiscard]] std::size_t PooledCount(const std::string& templateKey) const;

private:
    std::unordered_map<std::string, std::vector<Ref<GameObject>>> m_Pooled;
    struct Made {
        std::string key;
        Ref<GameObject> instance;
    };
    // Every instance the pool made, by instance id; pruned of destroyed ones now and then.
    std::unordered_map<std::uint64_t, Made> m_Made;
    std::unordered_set<std::uint64_t> m_Waiting;
    std::size_t m_MadeSincePrune = 0;
};

}  // namespace engine::kit
