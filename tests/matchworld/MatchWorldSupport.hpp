// The match world's tests: the match characters' fixture (real room clients in a match the local room server
// plays) with each client's world built as the maps build it: the network object pool behind the drop
// template rule, the drop spawner with its points and, in the modes that have it, the storm. Client a is the
// master client. Drops are created asynchronously through the addressable catalogue; characters
// synchronously from the engine's templates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/spawn/NetworkObjectPool.hpp"
#include "content/scenes/MatchWorldScene.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/physics/Collider.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"
#include "match/world/NetworkDropSpawner.hpp"
#include "match/world/NetworkStormController.hpp"
#include "match/world/PickupItems.hpp"
#include "match/world/StormController.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace worldtest {

using engine::GameObject;
using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using matchtest::Player;

// Synchronous creations (the characters) from the engine's templates, asynchronous ones (the drops) through
// the game's pool and its asset caches.
class SplitPool final : public engine::rooms::TemplatePool {
public:
    // Keeps a reference to the pool without owning it, so the pool component has to outlive this
    // object.
    explicit SplitPool(zk::NetworkObjectPool& pool) : m_Pool(pool) {}
    engine::Ref<GameObject> Instantiate(const std::string& key, engine::Vector3 position,
                                        engine::Quaternion rotation) override {
        return m_Sync.Instantiate(key, position, rotation);
    }
    engine::Task<engine::Ref<GameObject>> InstantiateAsync(const std::string& key, engine::Vector3 position,
                                                           engine::Quaternion rotation) override {
        return m_Pool.InstantiateAsync(key, position, rotation);
    }
    // Does not ask which side made the object: characters created through m_Sync are handed to the
    // game's pool here as well.
    void Destroy(engine::Ref<GameObject> object) override { m_Pool.Destroy(std::move(object)); }

private:
    zk::NetworkObjectPool& m_Pool;
    engine::rooms::DefaultTemplatePool m_Sync;
};

// One client's side of the match. Only the split pool is owned; the other pointers refer to
// objects in the scene. The storm and the zone stay null in a mode without a storm.
struct World {
    Player* player = nullptr;
    std::unique_ptr<SplitPool> pool;
    zk::NetworkDropSpawner* spawner = nullptr;
    zk::NetworkStormController* storm = nullptr;
    zk::StormController* zone = nullptr;
};

class WorldFixture : public matchtest::CharacterMatchFixture {
protected:
    static constexpr float kZoneRadius = 10;

    // Derived fixtures override these three to choose the mode, the drops and the points. They are
    // read while the worlds are built, so their answers have to be settled before SetUp runs. The
    // mode decides both the match that is played and whether a storm is built.
    virtual int Mode() const { return kDeathmatch; }
    virtual std::vector<std::string> DropKeys() const { return content::DropTemplateKeys(); }
    virtual std::vector<engine::Vector3> Points() const { return content::DropPoints(40, 40, 6); }

    void SetUp() override {
        TwoPlayerFixture::SetUp();  // the match is played below, once the worlds stand
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        // The registries are static and outlast a test, so entries left by an earlier one would
        // otherwise be counted in this one.
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearRegistries();
        zk::NetworkDropSpawner::ClearRegistry();
        engine::AssetCatalogue catalogue;
        content::AddDropTemplates(catalogue);
        // Gives every asset that can be rolled an empty model under its two-digit key, such as
        // "07" for 7, so that loading a weapon drop's model finds an entry.
        for (int asset = 0; asset < zk::drops::kRolledAssets; ++asset)
            catalogue.AddTemplate(content::DropWeaponModelKey(zk::drops::Padded(asset, 2)), [](GameObject&) {});
        // The catalogue is moved away here, so all the templates have to be added before this
        // line.
        engine::Addressables::SetCatalogue(std::move(catalogue));
        GameObject& floor = GameObject::Create("Floor");
        // The box is 1 high and centred at -0.5, which puts the floor's top at exactly y = 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
        GameObject& caches = GameObject::Create("Caches");
        caches.AddComponent<zk::AddressablesCache>();
        caches.AddComponent<zk::ResourcesCache>();
        GameObject& events = GameObject::Create("Events");
        // Inactive until the handler has its client, so it does not become active without one.
        // There is a single handler, and it listens to the first client only.
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        // Both worlds stand before the match is played, so that the pools, spawners and storm
        // views exist when the room's first messages arrive. The order in the list is that of the
        // players.
        worlds.push_back(BuildWorld(*a));
        worlds.push_back(BuildWorld(*b));
        match = Play(Mode(), {a.get(), b.get()});
        bots = Bots(*a);
    }

    // Builds everything under one inactive root and activates it last, so each component finds its
    // fields set when it wakes. Returning the result moves the owning pointer but not the split
    // pool itself, so the address given to the gate stays valid.
    World BuildWorld(Player& p) {
        World w;
        w.player = &p;
        GameObject& root = GameObject::Create("World " + p.userId);
        root.SetActive(false);
        auto& pool = root.AddComponent<zk::NetworkObjectPool>();
        pool.m_Client = &p.room.client;
        w.pool = std::make_unique<SplitPool>(pool);
        auto& gate = root.AddComponent<zk::DropTemplateGate>();
        // The gate gets the game's pool component as the owner and the split pool as the pool to
        // use, which is what keeps the characters on the synchronous templates.
        gate.m_PoolOwner = engine::Ref<engine::Behaviour>(&pool);
        gate.m_Pool = w.pool.get();
        gate.m_Client = &p.room.client;
        w.spawner = &root.AddComponent<zk::NetworkDropSpawner>();
        w.spawner->m_Client = &p.room.client;
        for (const engine::Vector3& at : Points()) {
            GameObject& point = GameObject::Create("DropPoint", &root);
            point.GetTransform().SetPosition(at);
            // The positions are kept in the order of Points().
            w.spawner->m_SpawnPositions.emplace_back(&point.GetTransform());
        }
        for (const std::string& key : DropKeys()) w.spawner->m_DropsAddressable.emplace_back(key);
        if (content::ModeHasStorm(Mode())) {
            GameObject& storm = GameObject::Create("Storm", &root);
            auto& view = storm.AddComponent<engine::rooms::NetworkView>();
            view.SetClient(p.room.client);
            // Both clients give their storm the same view id, so the two copies count as one
            // network object.
            view.SetViewId(content::kStormView);
            w.storm = &storm.AddComponent<zk::NetworkStormController>();
            w.storm->m_NetworkView = &view;
            GameObject& start = GameObject::Create("Start", &storm);
            start.GetTransform().SetPosition({0, 0, 0});
            w.storm->m_StartPoints.emplace_back(&start.GetTransform());
            GameObject& zone = GameObject::Create("Zone", &storm);
            // Switched off by its own flag, so activating the root below does not bring it up. The
            // zone stays off after the build until something activates it.
            zone.SetActive(false);
            w.zone = &zone.AddComponent<zk::StormController>();
            w.zone->m_Radius = kZoneRadius;
            w.zone->m_Client = &p.room.client;
            w.storm->m_StormController = w.zone;
        }
        root.SetActive(true);
        return w;
    }

    // The drops this client has registered, by spawn index.
    static std::map<std::int32_t, engine::Ref<GameObject>>& DropsOn(Player& p) {
        // Returned by reference, so callers see the client's live registry and not a copy from the
        // time of the call.
        return zk::NetworkDropSpawner::DropPools(p.room.client);
    }
    bool EveryPointFilled() {
        // Compares the number of registered drops with the number of points on every client, since
        // a drop can be there on one client before it is on another.
        return Run([&] {
            for (Player* p : Clients())
                if (DropsOn(*p).size() != Points().size()) return false;
            return true;
        });
    }
    // Game time passes in steps of dt while every client is serviced.
    void PlayFor(float seconds, float dt = 0.1f) {
        // Services every client before the one engine they share takes its step. A time that is no
        // multiple of dt is rounded up: 0.25 seconds at 0.1 takes three steps, so 0.3 seconds
        // pass.
        for (float t = 0; t < seconds; t += dt) {
            for (Player* p : Clients()) p->room.client.Service();
            Engine().Step(dt);
        }
    }
    std::vector<World> worlds;
};

}  // namespace worldtest
