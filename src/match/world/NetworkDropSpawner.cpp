/*
 * Fills empty drop points over the network and tracks the resulting drops by spawn index. The room
 * event starts SpawnAll, which on the master client runs SpawnOne for one free point at a time.
 * The created object comes back through OnNetworkInstantiate, which checks its index and calls
 * AddItem; OnDisable takes it out again. The static maps, keyed by room client, and
 * DropTransformsPools are shared by all of these. DropTemplateGate asks the live spawners which
 * drop keys may be created.
 */
#include "match/world/NetworkDropSpawner.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/device/Random.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/AddressablesCache.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomNetwork.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/world/DropData.hpp"
#include "match/world/PickupItems.hpp"

namespace zk {

namespace {

constexpr const char* kArea = "[match] ";

std::map<engine::rooms::RoomClient*, std::map<std::int32_t, engine::Ref<engine::GameObject>>>& Registries() {
    static std::map<engine::rooms::RoomClient*, std::map<std::int32_t, engine::Ref<engine::GameObject>>> registries;
    return registries;
}

// The live spawners, by the client they spawn through.
std::map<engine::rooms::RoomClient*, engine::Ref<NetworkDropSpawner>>& Spawners() {
    static std::map<engine::rooms::RoomClient*, engine::Ref<NetworkDropSpawner>> spawners;
    return spawners;
}

// Takes this drop's transform off the shared list and, in the same pass, sweeps out references
// whose object is already gone.
void DropTransform(const engine::GameObject& drop) {
    auto& pools = NetworkDropSpawner::DropTransformsPools;
    const engine::Transform* transform = &drop.GetTransform();
    pools.erase(std::remove_if(pools.begin(), pools.end(),
                               [&](const engine::Ref<engine::Transform>& t) { return !t || t.Get() == transform; }),
                pools.end());
}

engine::rooms::RoomClient& ClientOfDrop(engine::GameObject& drop) {
    auto* view = drop.GetComponent<engine::rooms::NetworkView>();
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

}  // namespace

// ---- the registry

std::map<std::int32_t, engine::Ref<engine::GameObject>>& NetworkDropSpawner::DropPools(
    engine::rooms::RoomClient& client) {
    // Creates an empty map on a client's first use. The reference holds while other clients are
    // added, but not past ClearRegistry or the spawner's OnDestroy, which erase the map.
    return Registries()[&client];
}

void NetworkDropSpawner::AddItem(engine::rooms::RoomClient& client, std::int32_t index, engine::GameObject& drop) {
    auto& pools = DropPools(client);
    if (auto older = pools.find(index); older != pools.end()) {
        engine::GameObject* previous = older->second.Get();
        // Erased before the destroy, so the older drop's OnDisable no longer finds itself under
        // this index and can't remove the newcomer. A drop registered again under its own index is
        // not destroyed.
        pools.erase(older);
        if (previous && previous != &drop) {
            DropTransform(*previous);
            engine::Destroy(previous);
        }
    }
    pools[index] = engine::Ref<engine::GameObject>(&drop);
    DropTransformsPools.emplace_back(&drop.GetTransform());
}

void NetworkDropSpawner::RemoveItem(engine::rooms::RoomClient& client, std::int32_t index) {
    auto& pools = DropPools(client);
    auto it = pools.find(index);
    if (it == pools.end()) return;
    if (engine::GameObject* drop = it->second.Get()) DropTransform(*drop);
    pools.erase(it);
}

void NetworkDropSpawner::ClearRegistry() {
    Registries().clear();
    DropTransformsPools.clear();
}

int NetworkDropSpawner::PointCount(engine::rooms::RoomClient& client) {
    auto it = Spawners().find(&client);
    if (it == Spawners().end() || !it->second) return -1;
    return static_cast<int>(it->second->m_SpawnPositions.size());
}

bool NetworkDropSpawner::IsKnownDropTemplate(const std::string& key) {
    for (const auto& [client, spawner] : Spawners()) {
        if (!spawner) continue;
        for (const engine::AssetReference& reference : spawner->m_DropsAddressable)
            if (reference.RuntimeKey() == key) return true;
    }
    return false;
}

// ---- the spawner

engine::rooms::RoomClient& NetworkDropSpawner::Client() const { return m_Client ? *m_Client : RoomNetwork::Client(); }

void NetworkDropSpawner::Awake() {
    // OnDestroy looks the entry up through Client() again, so m_Client must be set before Awake
    // and stay the same. A later spawner for the same client replaces this entry.
    Spawners()[&Client()] = engine::Ref<NetworkDropSpawner>(*this);
    NetworkEventHandler::Register(DropsSpawned::EvCode, RoomEventCallback(this, &NetworkDropSpawner::OnDropsSpawned));
}

void NetworkDropSpawner::OnDestroy() {
    NetworkEventHandler::Unregister(DropsSpawned::EvCode, RoomEventCallback(this, &NetworkDropSpawner::OnDropsSpawned));
    auto it = Spawners().find(&Client());
    // An entry that a later spawner has taken over is left to it.
    if (it != Spawners().end() && (!it->second || it->second.Get() == this)) Spawners().erase(it);
    Registries().erase(&Client());
    DropTransformsPools.clear();
}

void NetworkDropSpawner::OnDropsSpawned(const engine::rooms::RoomArray& /*data*/) { StartRoutine(SpawnAll()); }

engine::Routine NetworkDropSpawner::SpawnAll() {
    // Other clients end here without raising the bus notice.
    if (!Client().IsMasterClient()) co_return;
    for (std::size_t i = 0; i < m_SpawnPositions.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // With five points and drops registered at 0 and 3, only 1, 2 and 4 are filled.
        if (DropPools(Client()).count(index) != 0) continue;
        // Leaves the loop, not the routine, so the notice below is still raised.
        if (m_DropsAddressable.empty()) break;
        // The upper bound is exclusive: three templates give a pick of 0, 1 or 2.
        const int pick = engine::Random::Range(0, static_cast<int>(m_DropsAddressable.size()));
        const engine::AssetReference& reference = m_DropsAddressable[static_cast<std::size_t>(pick)];
        if (!reference.RuntimeKeyIsValid()) continue;
        // Shared ownership lets SpawnOne set the flag even if this routine has been dropped in the
        // meantime.
        auto done = std::make_shared<bool>(false);
        SpawnOne(engine::Ref<NetworkDropSpawner>(*this), index, reference, done);
        engine::WaitUntil spawned{[done] { return *done; }};  // named: g++ 12 and awaited temporaries
        co_await spawned;
    }
    engine::EventBus::Execute(kDropsSpawnedEvent);
}

// Static, with its arguments taken by value, because it can outlive both the spawner and the
// caller's locals across its awaits.
engine::FireAndForget NetworkDropSpawner::SpawnOne(engine::Ref<NetworkDropSpawner> self, std::int32_t index,
                                                   engine::AssetReference reference, std::shared_ptr<bool> done) {
    // The routine waits on `done`; it is set whatever happens.
    struct Done {
        std::shared_ptr<bool> flag;
        // Runs on each early co_return too; otherwise one failed load would keep SpawnAll waiting
        // and leave the remaining points empty.
        ~Done() { *flag = true; }
    } finish{std::move(done)};
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) {
        engine::Log::Error(std::string(kArea) + "no addressables cache to load the drops from");
        co_return;
    }
    std::shared_ptr<engine::TemplateAsset> asset;
    try {
        engine::Task<std::shared_ptr<engine::TemplateAsset>> load = cache->LoadTaskReference(reference);
        asset = co_await std::move(load);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kArea) + "drop template '" + reference.RuntimeKey() +
                           "' did not load: " + e.what());
        co_return;
    }
    // Resolved only after the load, during which the spawner may have been destroyed.
    NetworkDropSpawner* spawner = self.Get();
    if (!spawner || !asset) co_return;
    engine::Transform* point = spawner->m_SpawnPositions[static_cast<std::size_t>(index)].Get();
    if (!point) co_return;
    // The loot is rolled here, once, and travels with the drop.
    std::optional<drops::Loot> loot;
    // Other templates leave loot empty. The + 1 on the rarity is there because Range excludes its
    // upper bound, so kHighestRarity can be rolled.
    if (drops::IsWeaponTemplate(asset->Key()))
        loot = drops::Loot{drops::Padded(engine::Random::Range(0, drops::kRolledAssets), 2),
                           drops::Padded(engine::Random::Range(drops::kLowestRarity, drops::kHighestRarity + 1), 4)};
    engine::Ref<engine::GameObject> made;
    try {
        engine::Task<engine::Ref<engine::GameObject>> creating = spawner->Client().Network().InstantiateRoomObjectAsync(
            asset->Key(), point->Position(), point->Rotation(), 0, drops::Data(index, loot));
        made = co_await std::move(creating);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kArea) + "drop '" + asset->Key() + "' was not created: " + e.what());
        co_return;
    }
    if (engine::GameObject* drop = made.Get()) drop->SetActive(true);
}

// ---- the networked drop

void NetworkInteractableItem::OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) {
    if (!info.view) return;
    engine::rooms::RoomClient& client = info.view->Client();
    const std::optional<std::int32_t> index = drops::SpawnIndex(info.view->InstantiationData());
    const int points = NetworkDropSpawner::PointCount(client);
    // The index comes from the creation data, so it is checked before use. With 12 points, 0 to 11
    // pass and 12 is refused; without a live spawner points is -1 and only the lower bound
    // applies. A refused drop keeps kNoIndex, so its OnDisable does nothing.
    if (!index || *index < 0 || (points >= 0 && *index >= points)) {
        engine::Log::Error(std::string(kArea) + "drop " + GetGameObject().Name() + " names spawn index " +
                           (index ? std::to_string(*index) : std::string("none")) + ", not one of the " +
                           std::to_string(std::max(points, 0)) + " drop points; shown, not registered");
        return;
    }
    m_SpawnIndex = *index;
    NetworkDropSpawner::AddItem(client, m_SpawnIndex, GetGameObject());
}

void NetworkInteractableItem::OnDisable() {
    // kNoIndex covers both a drop that was not registered and one already taken out.
    if (m_SpawnIndex == NetworkDropSpawner::kNoIndex) return;
    engine::rooms::RoomClient& client = ClientOfDrop(GetGameObject());
    auto& pools = NetworkDropSpawner::DropPools(client);
    // A newer drop at the same point keeps its entry.
    if (auto it = pools.find(m_SpawnIndex); it != pools.end() && it->second.Get() == &GetGameObject())
        NetworkDropSpawner::RemoveItem(client, m_SpawnIndex);
    // A pooled drop thus starts unregistered and gets its next index from OnNetworkInstantiate.
    m_SpawnIndex = NetworkDropSpawner::kNoIndex;
}

void NetworkInteractableItem::Destruct() {
    auto* view = GetGameObject().GetComponent<engine::rooms::NetworkView>();
    if (!view || !view->Client().IsMasterClient()) return;
    // The registry isn't touched here; the entry goes when the drop is disabled.
    view->Client().Network().Destroy(engine::Ref<engine::GameObject>(&GetGameObject()));
}

// ---- the template rule

bool DropTemplateGate::Allows(const std::string& key) {
    // Searching back from position 0 can match only at the start, so this is a prefix test. Keys
    // outside the family pass even without a spawner; keys inside it are all refused then.
    if (key.rfind(drops::kTemplatePrefix, 0) != 0) return true;
    return NetworkDropSpawner::IsKnownDropTemplate(key);
}

engine::rooms::RoomClient& DropTemplateGate::Client() const {
    return m_Client ? *m_Client : engine::rooms::RoomClient::Default();
}

// m_Pool is a raw pointer and can't tell when its object is gone. The reference to the component
// that is the pool can, so m_Pool is used only while that reference holds.
engine::rooms::TemplatePool* DropTemplateGate::Inner() const { return m_PoolOwner ? m_Pool : nullptr; }

engine::Ref<engine::GameObject> DropTemplateGate::Instantiate(const std::string& key, engine::Vector3 position,
                                                              engine::Quaternion rotation) {
    engine::rooms::TemplatePool* pool = Inner();
    if (!pool || !Allows(key)) {
        engine::Log::Error(std::string(kArea) + "'" + key + "' is not one of this map's drop templates; not created");
        return {};
    }
    return pool->Instantiate(key, position, rotation);
}

engine::Task<engine::Ref<engine::GameObject>> DropTemplateGate::InstantiateAsync(const std::string& key,
                                                                                 engine::Vector3 position,
                                                                                 engine::Quaternion rotation) {
    engine::rooms::TemplatePool* pool = Inner();
    if (!pool || !Allows(key)) {
        engine::Log::Error(std::string(kArea) + "'" + key + "' is not one of this map's drop templates; not created");
        // An already finished task with an empty reference, so an awaiting caller gets the same
        // answer as from Instantiate.
        return engine::Task<engine::Ref<engine::GameObject>>::FromResult(engine::Ref<engine::GameObject>());
    }
    return pool->InstantiateAsync(key, position, rotation);
}

// No key is checked here: objects go back to the inner pool, or are destroyed directly when it is
// gone.
void DropTemplateGate::Destroy(engine::Ref<engine::GameObject> object) {
    if (engine::rooms::TemplatePool* pool = Inner())
        pool->Destroy(std::move(object));
    else if (engine::GameObject* g = object.Get())
        engine::Destroy(g);
}

void DropTemplateGate::OnEnable() { Client().Network().SetTemplatePool(this); }

void DropTemplateGate::OnDisable() {
    engine::rooms::NetworkObjects& network = Client().Network();
    // A pool installed after the gate stays in place.
    if (&network.Pool() != this) return;
    // When the map goes, the pool behind the gate has gone off before it: the client takes its default pool
    // back rather than one about to be destroyed.
    engine::Behaviour* owner = m_PoolOwner.Get();
    const bool innerLives = owner && owner->IsActiveAndEnabled() && !owner->IsDestroying();
    network.SetTemplatePool(innerLives ? Inner() : nullptr);
}

}  // namespace zk
