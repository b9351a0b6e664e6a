#include "engine/kit/ObjectPool.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"

namespace engine::kit {

ObjectPool& ObjectPool::Get() { return Engine::Current().System<ObjectPool>(); }

GameObject* ObjectPool::Instantiate(const std::string& templateKey, Vector3 position, Quaternion rotation,
                                    GameObject* parent) {
    ObjectPool& self = Get();
    auto pooled = self.m_Pooled.find(templateKey);
    while (pooled != self.m_Pooled.end() && !pooled->second.empty()) {
        GameObject* instance = pooled->second.back().Get();
        pooled->second.pop_back();
        // Gone with its scene while waiting: forget it.
        if (!instance || instance->IsDestroying()) continue;
        self.m_Waiting.erase(instance->InstanceId());
        Transform& transform = instance->GetTransform();
        transform.SetParent(parent ? &parent->GetTransform() : nullptr);
        transform.SetPositionAndRotation(position, rotation);
        instance->SetActive(true);
        return instance;
    }
    InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    GameObject* instance = Engine::Current().GetTemplates().Instantiate(templateKey, options);
    if (!instance) return nullptr;
    if (++self.m_MadeSincePrune >= 256) {
        self.m_MadeSincePrune = 0;
        std::erase_if(self.m_Made, [](const auto& made) { return !made.second.instance; });
        std::erase_if(self.m_Waiting, [&self](std::uint64_t id) { return self.m_Made.count(id) == 0; });
    }
    self.m_Made[instance->InstanceId()] = {templateKey, Ref<GameObject>(instance)};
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
    for (const Ref<GameObject>& ref : pooled->second)
        if (ref) ++count;
    return count;
}

}  // namespace engine::kit
