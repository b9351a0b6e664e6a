#pragma once
// The match scene's pool of networked objects: the room service's template pool while it is enabled, so that
// networked creations (characters, drops, clones) take their templates from the game's caches and their copies
// from the kit's object pool, and network destroys hand them back there.
//
//   InstantiateAsync(key, pose)  the template from AddressablesCache (cached, or loaded and cached); a copy at
//                                the pose, inactive: a plain copy for a key of m_NeverPooled, else one from the
//                                kit's object pool. A load that fails faults the task; a load that yields no
//                                template gives no object (an error line).
//   Instantiate(key, pose)       the same, synchronously, with the template from ResourcesCache.
//   AddTemplateToCacheAddressable(key, template)
//                                also serves synchronous creations of the key: the template goes into
//                                ResourcesCache unless it holds a template under the key already (the first
//                                stays; a key cached as nothing by an earlier lookup takes the template).
//   ContainsTemplateAddressable(key)  whether AddressablesCache holds the key.
//   Destroy(object)              back to the kit's object pool when it came from it; destroyed otherwise.
//
// Without the cache a creation needs, the creation gives no object and says so in one error line.
// Main thread only; one per match scene.
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "engine/rooms/NetworkObjects.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class NetworkObjectPool : public engine::Behaviour, public engine::rooms::TemplatePool {
public:
    using TemplatePtr = std::shared_ptr<engine::TemplateAsset>;

    // --- Designer-set.
    // Template keys whose copies are made plainly and destroyed, never pooled.
    std::vector<std::string> m_NeverPooled;
    // The room client it serves; unset: the game's (RoomClient::Default()). Set before the pool is enabled.
    engine::rooms::RoomClient* m_Client = nullptr;

    engine::Ref<engine::GameObject> Instantiate(const std::string& key, engine::Vector3 position,
                                                engine::Quaternion rotation) override;
    engine::Task<engine::Ref<engine::GameObject>> InstantiateAsync(const std::string& key, engine::Vector3 position,
                                                                   engine::Quaternion rotation) override;
    void Destroy(engine::Ref<engine::GameObject> object) override;

    void AddTemplateToCacheAddressable(const std::string& key, const TemplatePtr& value);
    [[nodiscard]] bool ContainsTemplateAddressable(const std::string& key) const;
    [[nodiscard]] bool IsNeverPooled(const std::string& key) const;

protected:
    // When enabled: becomes the room client's template pool.
    void OnEnable() override;
    // When disabled or destroyed: hands the room client back its default pool, if it still uses this one.
    void OnDisable() override;

private:
    static engine::Task<engine::Ref<engine::GameObject>> CreateAsync(engine::Ref<NetworkObjectPool> self,
                                                                     std::string key, engine::Vector3 position,
                                                                     engine::Quaternion rotation);
    // The inactive copy of the template at the pose, pooled or plain by the key.
    engine::Ref<engine::GameObject> CopyOf(const std::string& key, const TemplatePtr& value, engine::Vector3 position,
                                           engine::Quaternion rotation) const;
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
};

}  // namespace zk
