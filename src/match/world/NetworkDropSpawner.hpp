#pragma once
// The drop spawner of the match maps and the registry of the live drops.
//
// On each DropsSpawned (114) the master client fills every drop point that holds no live drop with a template
// chosen at random among m_DropsAddressable, as a room-owned networked object whose instantiation data is
// [spawn index] (a weapon drop's also carries the weapon the master rolled, DropData.hpp), then raises the
// global "OnDropsSpawned". Every client registers the drops the room service creates by their spawn index
// (NetworkInteractableItem); the master skips occupied points and the bots walk to the registered drops.
//
// The registry is kept per room client (one client per process in the game; the tests run several), with
// the transforms of every client's live drops in DropTransformsPools. DropTemplateGate stands before the
// scene's pool: a drop template key that another client names is created only when it is one of the known
// drop templates (those of the live spawners).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/assets/AssetReference.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class NetworkDropSpawner : public engine::Behaviour {
public:
    static constexpr std::int32_t kNoIndex = -99;

    // --- Designer-set.
    std::vector<engine::Ref<engine::Transform>> m_SpawnPositions;  // a point's place is its spawn index
    std::vector<engine::AssetReference> m_DropsAddressable;
    // The room client it spawns through; unset: the game's (RoomNetwork::Client()).
    engine::rooms::RoomClient* m_Client = nullptr;

    // --- The registry, process-wide.
    // The transforms of the live drops, in registration order; a destroyed drop reads as empty.
    static inline std::vector<engine::Ref<engine::Transform>> DropTransformsPools;
    // The live drop at each spawn index, on this client.
    static std::map<std::int32_t, engine::Ref<engine::GameObject>>& DropPools(engine::rooms::RoomClient& client);
    // Registers a live drop of the client's; an index already taken destroys the older drop here first.
    static void AddItem(engine::rooms::RoomClient& client, std::int32_t index, engine::GameObject& drop);
    // Unregisters; an index that is not registered changes nothing.
    static void RemoveItem(engine::rooms::RoomClient& client, std::int32_t index);
    static void ClearRegistry();
    // The number of drop points of the client's live spawner; -1 without one.
    static int PointCount(engine::rooms::RoomClient& client);
    // Whether a live spawner lists the key among its drop templates.
    static bool IsKnownDropTemplate(const std::string& key);

    // The room event's handler: starts the spawn routine (the payload is not read).
    void OnDropsSpawned(const engine::rooms::RoomArray& data);

    // The bus notice that follows each spawning on the master client.
    static constexpr const char* kDropsSpawnedEvent = "OnDropsSpawned";

protected:
    // Creation: registers for DropsSpawned.
    void Awake() override;
    // Destruction (the map's end): stops listening; the registry is emptied.
    void OnDestroy() override;

private:
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    engine::Routine SpawnAll();
    static engine::FireAndForget SpawnOne(engine::Ref<NetworkDropSpawner> self, std::int32_t index,
                                          engine::AssetReference reference, std::shared_ptr<bool> done);
};

// On every networked drop template, beside its drop and its network view: registers the drop by the spawn
// index of its instantiation data, unregisters it when disabled.
class NetworkInteractableItem : public engine::Behaviour, public engine::rooms::INetworkInstantiated {
public:
    std::int32_t m_SpawnIndex = NetworkDropSpawner::kNoIndex;

    void OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) override;
    // On the master client: destroys the drop over the network (every client loses it); elsewhere nothing.
    void Destruct();

protected:
    // Disabled, destroyed or pooled: out of the registry (once).
    void OnDisable() override;
};

// The scene's template pool for networked creations, with the drop rule before it: a key of the drops'
// family (DropData.hpp's prefix) that no live spawner lists is refused with an error line. Other keys go to
// m_Pool unchanged. Installs itself as the client's pool when enabled (after m_Pool has), and hands m_Pool
// back when disabled.
class DropTemplateGate : public engine::Behaviour, public engine::rooms::TemplatePool {
public:
    engine::Ref<engine::Behaviour> m_PoolOwner;  // the component that is m_Pool
    engine::rooms::TemplatePool* m_Pool = nullptr;
    engine::rooms::RoomClient* m_Client = nullptr;  // unset: RoomClient::Default()

    engine::Ref<engine::GameObject> Instantiate(const std::string& key, engine::Vector3 position,
                                                engine::Quaternion rotation) override;
    engine::Task<engine::Ref<engine::GameObject>> InstantiateAsync(const std::string& key, engine::Vector3 position,
                                                                   engine::Quaternion rotation) override;
    void Destroy(engine::Ref<engine::GameObject> object) override;

    // Whether the key may be created here.
    static bool Allows(const std::string& key);

protected:
    // Enabled: becomes the client's template pool.
    void OnEnable() override;
    // Disabled: the client gets m_Pool back, when it still uses the gate.
    void OnDisable() override;

private:
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    [[nodiscard]] engine::rooms::TemplatePool* Inner() const;
};

}  // namespace zk
