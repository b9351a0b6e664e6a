// What the weapon and projectile tests share: two or three real room clients in a match the local room server
// plays, each creating its characters from the records the server sent it, as the spawner does. Client a is the
// master client and runs the bots. Every client lives in this process, so every copy of every character stands
// in the one collision world, on one floor: a test that hits by touch or by ray keeps only the colliders of the copies
// on the client whose hits it looks at (OnlyCollidersOf), as if each client had its world of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace weapontest {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

inline constexpr int kDeathmatch = 7;
inline constexpr int kMiniRoyale = 6;  // its map hurts by itself: hits without an attacker count

// A hit event seen on one copy.
struct Seen {
    const engine::rooms::RoomClient* client;
    int victim;
    int attacker;
    engine::Vector3 point;
    float reducer;  // 1 for a plain hit
};

class CharWeaponFixture : public MatchServerFixture {
protected:
    // Signs in the players (a first: the master client), plays the mode up to its clock.
    void Start(int players, int mode = kDeathmatch) {
        a = NewPlayer();
        b = NewPlayer();
        if (players > 2) c = NewPlayer();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearPlayerPools();
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        // The ground everyone stands on, just below their feet (a ray from a foot does not start in it).
        GameObject& floor = GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.51f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
        if (c)
            match = Play(mode, {a.get(), b.get(), c.get()});
        else
            match = Play(mode, {a.get(), b.get()});
        bots = Bots(*a);
    }
    void TearDown() override {
        for (engine::EventToken t : tokens) engine::EventBus::Unregister(t);
        MatchServerFixture::TearDown();
    }

    [[nodiscard]] std::vector<Player*> Players() const {
        std::vector<Player*> all{a.get(), b.get()};
        if (c) all.push_back(c.get());
        return all;
    }
    void ServiceAll() {
        for (Player* p : Players()) p->room.client.Service();
    }
    // Services the clients and runs a frame until the condition holds.
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil(
            [this] {
                ServiceAll();
                Engine().Step(kFrame);
            },
            condition);
    }
    // Long enough for anything more (a mirrored call, a second report) to have arrived.
    void RunFor(int ms) {
        roomtest::PumpFor(
            [this] {
                ServiceAll();
                Engine().Step(kFrame);
            },
            std::chrono::milliseconds(ms));
    }

    // Creates the character as the spawner does (a player's own on its client, a bot as a room object of the
    // master client) and waits until every client has its copy with its record; its view id.
    int Create(Player& p, const RoomArray& record, engine::Vector3 at) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<GameObject> made = RecordIsBot(record)
                                           ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                           : network.Instantiate(KeyOf(record), at, {}, 0, record);
        if (!made) return 0;
        const int view = made->GetComponent<engine::rooms::NetworkView>()->ViewId();
        EXPECT_TRUE(Run([&] {
            for (Player* q : Players())
                if (!HubOn(*q, view) || !HubOn(*q, view)->Character()) return false;
            return true;
        }));
        // Bots stand still: their own fighting would add hits of their own.
        for (Player* q : Players())
            if (auto* tree = HubOn(*q, view)->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
        // Hits count once the spawn protection of its arrival is over on every copy.
        EXPECT_TRUE(Run([&] {
            for (Player* q : Players())
                if (!HubOn(*q, view)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable()) return false;
            return true;
        }));
        return view;
    }
    static CharacterManager* HubOn(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? view->GetComponent<CharacterManager>() : nullptr;
    }
    static GameObject& On(Player& p, int viewId) { return HubOn(p, viewId)->GetGameObject(); }

    // Only the copies on this client keep their colliders (see the file comment).
    void OnlyCollidersOf(Player& keep, std::initializer_list<int> views) {
        for (Player* p : Players())
            for (int view : views)
                for (engine::Collider* collider : On(*p, view).GetComponentsInChildren<engine::Collider>(true))
                    collider->SetEnabled(p == &keep);
    }

    // The character's selected weapon on this client's copy.
    static engine::kit::ShootableWeapon& Gun(Player& p, int viewId) {
        GameObject* weapon = HubOn(p, viewId)->CurrentWeapons()[0];
        return *weapon->GetComponent<engine::kit::ShootableWeapon>();
    }
    static engine::kit::Use& UseOf(Player& p, int viewId) {
        return *HubOn(p, viewId)->m_Locomotion->GetAbility<engine::kit::Use>();
    }

    // Records the hit events raised on every copy of the characters, and the landed notices on their shooters.
    void Watch(std::initializer_list<int> views) {
        namespace ev = engine::kit::events;
        for (Player* p : Players())
            for (int view : views) {
                GameObject& copy = On(*p, view);
                const engine::rooms::RoomClient* client = &p->room.client;
                tokens.push_back(
                    engine::kit::Listen(&copy, ev::OnHitscanImpact,
                                        [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3) {
                                            impacts.push_back({client, v, at, pt, 1.0f});
                                        }));
                tokens.push_back(engine::kit::Listen(
                    &copy, ev::OnHitscanImpactReduced,
                    [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3, float r) {
                        impacts.push_back({client, v, at, pt, r});
                    }));
                tokens.push_back(
                    engine::kit::Listen(&copy, ev::OnHitscanImpactLanded,
                                        [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3) {
                                            landed.push_back({client, v, at, pt, 1.0f});
                                        }));
            }
    }
    // How many of the seen events were on this client's copies.
    static std::size_t CountOn(const std::vector<Seen>& seen, const Player& p) {
        std::size_t n = 0;
        for (const Seen& s : seen) n += s.client == &p.room.client ? 1 : 0;
        return n;
    }

    // After the server's damages: each client's copy of the victim carries the same health and shield, those of
    // the record taking each damage once.
    void ExpectDamagedOnceOnEveryCopy(int victim, const zk::Character& before, const std::vector<float>& damages) {
        zk::Character expected = before;
        for (float d : damages) expected.Damage(d);
        for (Player* p : Players()) {
            const zk::CharacterPtr& record = HubOn(*p, victim)->Character();
            EXPECT_FLOAT_EQ(record->Health(), expected.Health()) << p->userId;
            EXPECT_FLOAT_EQ(record->Shield(), expected.Shield()) << p->userId;
        }
    }
    // The amounts of the damages the server announced to this player for the victim's hashed id.
    static std::vector<float> DamagesOf(const Player& p, const zk::Character& victim) {
        std::vector<float> out;
        for (const RoomArray& d : p.Of(S2C::PlayerDamaged))
            if (zk::payload::IntAt(d, 5) == victim.HashedUserId()) out.push_back(zk::payload::FloatAt(d, 0));
        return out;
    }

    std::unique_ptr<Player> a, b, c;
    std::string match;
    std::vector<std::string> bots;
    std::vector<Seen> impacts;
    std::vector<Seen> landed;
    std::vector<engine::EventToken> tokens;
};

}  // namespace weapontest
