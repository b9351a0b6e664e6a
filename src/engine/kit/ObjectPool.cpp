/*
 * Hands out instances by pool key and takes them back for later use. A request first tries Reuse
 * and builds a new instance only when none waits; Remember then records the new one, and that
 * record is what lets Destroy put it back under the right key. m_Pooled holds the waiting
 * instances, while m_Waiting holds their ids so that a second return can be recognised.
 */
#include "engine/kit/ObjectPool.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/assets/TemplateAsset.hpp"

namespace engine::kit {

ObjectPool& ObjectPool::Get() { return Engine::Current().System<ObjectPool>(); }

GameObject* ObjectPool::Reuse(const std::string& poolKey, Vector3 position, Quaternion rotation, GameObject* parent,
                              bool activate) {
    auto pooled = m_Pooled.find(poolKey);
    // Takes from the back, so the instance returned last is handed out first; dead entries are
    // dropped on the way until a live one turns up or the list is empty.
    while (pooled != m_Pooled.end() && !pooled->second.empty()) {
        GameObject* instance = pooled->second.back().Get();
        pooled->second.pop_back();
        // Gone with its scene while waiting: forget it.
        if (!instance || instance->IsDestroying()) continue;
        // Cleared before activation: code that runs on SetActive may return the instance at once,
        // and Destroy would ignore it if its id were still listed as waiting.
        m_Waiting.erase(instance->InstanceId());
        Transform& transform = instance->GetTransform();
        transform.SetParent(parent ? &parent->GetTransform() : nullptr);
        transform.SetPositionAndRotation(position, rotation);
        // Last, so that whatever wakes up already finds its new parent and position.
        if (activate) instance->SetActive(true);
        return instance;
    }
    return nullptr;
}

void ObjectPool::Remember(const std::string& poolKey, GameObject& instance) {
    // Counts new instances, not reuses: the 256th one triggers a sweep, and the count starts again
    // from 0.
    if (++m_MadeSincePrune >= 256) {
        m_MadeSincePrune = 0;
        std::erase_if(m_Made, [](const auto& made) { return !made.second.instance; });
        // Has to follow the sweep above: an instance destroyed while waiting leaves its id here,
        // and it is only recognised once its m_Made record is gone.
        std::erase_if(m_Waiting, [this](std::uint64_t id) { return m_Made.count(id) == 0; });
    }
    m_Made[instance.InstanceId()] = {poolKey, Ref<GameObject>(instance)};
}

GameObject* ObjectPool::Instantiate(const std::string& templateKey, Vector3 position, Quaternion rotation,
                                    GameObject* parent) {
    ObjectPool& self = Get();
    if (GameObject* reused = self.Reuse(templateKey, position, rotation, parent, true)) return reused;
    InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    GameObject* instance = Engine::Current().GetTemplates().Instantiate(templateKey, options);
    if (instance) self.Remember(templateKey, *instance);
    return instance;
}

GameObject* ObjectPool::Instantiate(const std::shared_ptr<TemplateAsset>& asset, Vector3 position, Quaternion rotation,
                                    GameObject* parent, bool activate) {
    if (!asset) {
        Log::Error("[kit] the object pool was asked for a copy of no template");
        return nullptr;
    }
    ObjectPool& self = Get();
    // The prefix keeps these copies apart from those of a registered template with the same name:
    // "Rock" is pooled as "asset:Rock".
    const std::string poolKey = AssetPoolKey(asset->Key());
    if (GameObject* reused = self.Reuse(poolKey, position, rotation, parent, activate)) return reused;
    InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    if (!activate) options.active = false;
    GameObject* instance = asset->Instantiate(options);
    if (instance) self.Remember(poolKey, *instance);
    return instance;
}

void ObjectPool::Destroy(GameObject* instance) {
    if (!instance) return;
    ObjectPool& self = Get();
    auto made = self.m_Made.find(instance->InstanceId());
    if (made == self.m_Made.end() || instance->IsDestroying()) {
        engine::Destroy(instance);
        return;
    }
    // Marked before deactivation, so a nested return from code run by SetActive(false) also ends
    // here and the instance is not listed twice.
    if (!self.m_Waiting.insert(instance->InstanceId()).second) return;  // returned twice
    instance->SetActive(false);
    if (instance->Parent()) instance->GetTransform().SetParent(nullptr);
    self.m_Pooled[made->second.key].emplace_back(instance);
}

bool ObjectPool::InstantiatedWithPool(const GameObject* instance) {
    return instance && Get().m_Made.count(instance->InstanceId()) != 0;
}

std::size_t ObjectPool::PooledCount(const std::string& templateKey) const {
    auto pooled = m_Pooled.find(templateKey);
    if (pooled == m_Pooled.end()) return 0;
    std::size_t count = 0;
    // Entries whose object is gone stay listed until Reuse pops them, so the list's size would
    // count too many: three entries with one gone give 2.
    for (const Ref<GameObject>& ref : pooled->second)
        if (ref) ++count;
    return count;
}

}  // namespace engine::kit
