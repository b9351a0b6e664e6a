#pragma once
// The object pool: instances of registered templates (engine/Templates.hpp) and of loaded templates
// (TemplateAsset: addressable ones) that are handed back instead of destroyed and handed out again instead of
// instantiated (projectiles, impact effects, spawned objects, networked characters and drops).
// A returned instance is deactivated and taken off its parent; a handed-out one is re-parented, placed and
// activated (or left inactive when asked, for callers that wake it themselves, such as a networked creation).
// Instances not made by the pool are destroyed when "returned". One per engine (an engine system); main
// thread only.
//
// Loaded templates are pooled by their key: every load of one key builds the same tree, so a copy made from
// one load serves a request with another.
#include <cstdint>
#include <memory>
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
class TemplateAsset;
}  // namespace engine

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
    // The same from a loaded template; with activate false the copy comes back inactive (a new one is built
    // inactive, so nothing of it wakes). nullptr (and an error line) for no template or a builder that fails.
    static GameObject* Instantiate(const std::shared_ptr<TemplateAsset>& asset, Vector3 position, Quaternion rotation,
                                   GameObject* parent = nullptr, bool activate = true);
    // The pool key of a loaded template's copies (PooledCount takes it).
    [[nodiscard]] static std::string AssetPoolKey(const std::string& assetKey) { return "asset:" + assetKey; }
    // Back to the pool when it came from it ("came from the pool?"), else destroyed. nullptr: nothing.
    static void Destroy(GameObject* instance);
    [[nodiscard]] static bool InstantiatedWithPool(const GameObject* instance);
    // Instances of the template waiting in the pool.
    [[nodiscard]] std::size_t PooledCount(const std::string& templateKey) const;

private:
    // A waiting instance of the pool key, placed and parented (and activated when asked); nullptr when none waits.
    GameObject* Reuse(const std::string& poolKey, Vector3 position, Quaternion rotation, GameObject* parent,
                      bool activate);
    void Remember(const std::string& poolKey, GameObject& instance);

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
