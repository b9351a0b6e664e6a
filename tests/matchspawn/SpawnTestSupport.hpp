#pragma once
// The spawner's tests: the match server of tests/matchserver (real accounts, real room clients on loopback,
// the room server playing the match logic on the test's clock) and one client's match scene: the event
// handler, the asset caches, the network object pool, spawn points, the countdown widget and the spawner.
// Character templates are kit characters whose hub registers itself when the room service creates it.
// Every wait services the clients and steps one engine frame per round until what is awaited holds.
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "characters/hub/CharacterManager.hpp"
#include "characters/spawn/NetworkObjectPool.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "engine/EventBus.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomNetwork.hpp"
#include "match/hud/MatchStartCountdown.hpp"
#include "match/spawn/NetworkSpawn.hpp"
#include "match/world/TriggerCollisionEvent.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace spawntest {

using engine::GameObject;
using engine::Ref;
using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using matchtest::Player;

// A character hub that reads its record and registers with the spawner when its networked object is made.
template <typename Hub>
class TestHub : public Hub, public engine::rooms::INetworkInstantiated {
public:
    void OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) override {
        if (!info.view) return;
        this->m_Character = zk::Character::fromObject(info.view->InstantiationData());
        zk::NetworkSpawner::AddPlayer(*this->m_Character, *this);
    }
};

inline void BuildCharacter(GameObject& root, bool bot) {
    content::BuildKitCharacter(root);
    if (bot)
        root.AddComponent<TestHub<zk::BotCharacterManager>>();
    else
        root.AddComponent<TestHub<zk::CharacterManager>>();
}

// The keys of every player and bot model the match server hands out, but those in `missing`.
inline void CharacterCatalogue(const std::set<std::string>& missing = {}) {
    engine::AssetCatalogue catalogue;
    for (int model = 0; model <= 22; ++model) {
        const std::string code = (model < 10 ? "0" : "") + std::to_string(model);
        for (const std::string& key : {"SmartCharacter/SX/SX_" + code, "BotCharacter/SX/SX_" + code}) {
            if (missing.count(key) != 0) continue;
            const bool bot = key.rfind("Bot", 0) == 0;
            catalogue.AddTemplate(key, [bot](GameObject& root) { BuildCharacter(root, bot); });
        }
    }
    engine::Addressables::SetCatalogue(std::move(catalogue));
}

// Counts a global bus event without arguments while it lives.
class Heard {
public:
    explicit Heard(const char* name) : m_Token(engine::EventBus::Register(name, [this] { ++count; })) {}
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
    ~Heard() { engine::EventBus::Unregister(m_Token); }
    int count = 0;

private:
    engine::EventToken m_Token;
};

struct SpawnPointSpec {
    zk::SpawnTeam team;
    engine::Vector3 position;
    bool volume = false;  // a 2 m trigger box with its relay
};

class SpawnerFixture : public matchtest::MatchServerFixture {
protected:
    static constexpr int kSpawnerView = 5;
    static constexpr int kFirstPointView = 20;

    void SetUp() override {
        MatchServerFixture::SetUp();
        zk::NetworkSpawner::ClearRegistries();  // class-wide: a test run in one process starts clean
    }
    void TearDown() override {
        zk::RoomNetwork::SetClient(nullptr);
        MatchServerFixture::TearDown();
    }

    // The match scene of the player's client; `configure` sets the spawner's designer values before it wakes.
    template <typename S = zk::NetworkSpawner>
    S& MatchScene(Player& p, const std::vector<SpawnPointSpec>& points,
                  const std::function<void(std::type_identity_t<S>&)>& configure = {}) {
        zk::RoomNetwork::SetClient(&p.room.client);
        engine::Scene& scene = LoadScene("Match", [](engine::Scene&) {});
        (void)scene;
        Inactive("Floor", [](GameObject& g) {
            g.GetTransform().SetPosition({0, -0.5f, 0});
            g.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
        });
        Inactive("Caches", [](GameObject& g) {
            g.AddComponent<zk::AddressablesCache>();
            g.AddComponent<zk::ResourcesCache>();
        });
        Inactive("Events", [&](GameObject& g) { g.AddComponent<zk::NetworkEventHandler>().SetClient(p.room.client); });
        Inactive("Pool", [&](GameObject& g) {
            pool = &g.AddComponent<zk::NetworkObjectPool>();
            pool->m_Client = &p.room.client;
        });
        Inactive("Countdown", [&](GameObject& g) {
            countdown = &g.AddComponent<zk::MatchStartCountdown>();
            GameObject& container = GameObject::Create("Container", &g);
            container.SetActive(false);
            countdown->m_Container = &container;
            countdown->m_CountText = &GameObject::Create("Count", &container).AddComponent<engine::Text>();
            countdown->m_StartText = &GameObject::Create("Start", &container).AddComponent<engine::Text>();
        });
        spawns.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Inactive("Spawn" + std::to_string(i), [&](GameObject& g) {
                g.GetTransform().SetPosition(points[i].position);
                auto& view = g.AddComponent<engine::rooms::NetworkView>();
                view.SetClient(p.room.client);
                view.SetViewId(kFirstPointView + static_cast<int>(i));
                auto& point = g.AddComponent<zk::NetworkSpawn>();
                point.m_SpawnTeam = points[i].team;
                if (points[i].volume) {
                    auto& box = g.AddComponent<engine::BoxCollider>();
                    box.SetSize({2, 2, 2});
                    box.SetIsTrigger(true);
                    point.m_TriggerCollisionEvent = &g.AddComponent<zk::TriggerCollisionEvent>();
                }
                spawns.push_back(&point);
            });
        }
        Inactive("Spawner", [&](GameObject& g) {
            auto& view = g.AddComponent<engine::rooms::NetworkView>();
            view.SetClient(p.room.client);
            view.SetViewId(kSpawnerView);
            S& made = g.AddComponent<S>();
            spawner = &made;
            spawner->m_NetworkView = &view;
            spawner->m_NetworkObjectPool = pool;
            spawner->m_MatchStartCountdown = countdown;
            for (zk::NetworkSpawn* point : spawns) spawner->m_Spawns.emplace_back(point);
            if (configure) configure(made);
        });
        return static_cast<S&>(*spawner);
    }

    // A scene object of this client's with a view of the id, to send remote calls as that client.
    engine::rooms::NetworkView& ViewAs(Player& p, int viewId) {
        GameObject& g = GameObject::Create("As" + std::to_string(p.Actor()) + "-" + std::to_string(viewId));
        g.SetActive(false);
        auto& view = g.AddComponent<engine::rooms::NetworkView>();
        view.SetClient(p.room.client);
        view.SetViewId(viewId);
        g.SetActive(true);
        return view;
    }

    // Services the players and steps a frame per round until the condition holds (a failure guard of 20 s).
    bool Frames(std::initializer_list<Player*> players, const std::function<bool()>& condition) {
        std::vector<Player*> all(players);
        return roomtest::PumpUntil(
            [this, all] {
                for (Player* p : all) p->room.client.Service();
                Engine().Step(kFrame);
            },
            condition);
    }
    void FramesFor(std::initializer_list<Player*> players, int frames) {
        std::vector<Player*> all(players);
        for (int i = 0; i < frames; ++i) {
            for (Player* p : all) p->room.client.Service();
            Engine().Step(kFrame);
        }
    }

    // Queues and joins the player to a match of the mode, sends its PlayerLoad and lets the bots come.
    std::string Arrive(Player& p, int mode) {
        const std::string match = Queue(p, mode);
        EXPECT_TRUE(Join(p, match));
        PlayerLoads(p);
        clock.Advance(rules->timing.waitForPlayers);
        return match;
    }
    // The readiness road up to AllPlayersOperative, with frames stepped.
    void UpToOperative(Player& p) {
        p.Send(zk::PlayerOperative(p.userId));
        ASSERT_TRUE(Frames({&p}, [&] { return p.Count(matchtest::S2C::StartMatch) > 0; }));
        p.Send(zk::PlayerReady(p.userId));
        ASSERT_TRUE(Frames({&p}, [&] { return p.Count(matchtest::S2C::AllPlayersReady) > 0; }));
        p.Send(zk::PlayerOperative(p.userId));
        ASSERT_TRUE(Frames({&p}, [&] { return p.Count(matchtest::S2C::AllPlayersOperative) > 0; }));
    }

    [[nodiscard]] static std::size_t Characters() { return zk::NetworkSpawner::PlayerPool.size(); }
    [[nodiscard]] static zk::CharacterManager* CharacterOf(const std::string& userId) {
        auto found = zk::NetworkSpawner::PlayerPool.find(userId);
        return found == zk::NetworkSpawner::PlayerPool.end() ? nullptr : found->second.Get();
    }

    // Two team-A points and three team-B points, apart.
    static std::vector<SpawnPointSpec> TeamPoints() {
        return {{zk::SpawnTeam::TEAM_A, {0, 0, 0}},
                {zk::SpawnTeam::TEAM_A, {4, 0, 0}},
                {zk::SpawnTeam::TEAM_B, {0, 0, 20}},
                {zk::SpawnTeam::TEAM_B, {4, 0, 20}},
                {zk::SpawnTeam::TEAM_B, {8, 0, 20}}};
    }

    zk::NetworkSpawner* spawner = nullptr;
    zk::NetworkObjectPool* pool = nullptr;
    zk::MatchStartCountdown* countdown = nullptr;
    std::vector<zk::NetworkSpawn*> spawns;

private:
    // An object built inactive and then activated, so that its components wake with their fields set.
    static GameObject& Inactive(const std::string& name, const std::function<void(GameObject&)>& build) {
        GameObject& g = GameObject::Create(name);
        g.SetActive(false);
        build(g);
        g.SetActive(true);
        return g;
    }
};

}  // namespace spawntest
