// What the match character tests share: the records the server sent, the templates they name, and the match
// of real room clients the characters are made in.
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
#include "characters/records/Character.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace matchtest {

// The record the server sent this player to create (its own, or a bot's on the master client).
inline RoomArray Creation(const Player& p, const std::string& userId) {
    for (const RoomArray& r : p.Of(S2C::InstantiatePlayerEvent))
        if (RecordUser(r) == userId) return r;
    ADD_FAILURE() << "no InstantiatePlayerEvent for " << userId;
    return {};
}

// The template key of a record's character, as the spawner builds it.
inline std::string KeyOf(const RoomArray& record) {
    const zk::CharacterPtr c = zk::Character::fromObject(record);
    return c->IsBot()
               ? "BotCharacter/SX/SX" + c->CharacterSkin() + "_" + c->CharacterAssetObject()
               : "SmartCharacter/" + c->CharacterSkin() + "/" + c->CharacterSkin() + "_" + c->CharacterAssetObject();
}

// Two or three real room clients in a match the local room server plays, up to play: the match characters'
// templates registered, the registries empty, the match's event handler fed by a's client. Client a is the master
// client and runs the bots. All clients live in this process and share one scene: the class-wide registries are
// shared, the one event handler hands a's room events to every client's copies, and each test names the copy it
// means by its client.
class MatchCharactersBase : public TwoPlayerFixture {
protected:
    static constexpr int kDeathmatch = 7;

    // Signs in c when there are three clients (a and b are signed in at set-up), builds the scene and plays the
    // mode up to its clock.
    void StartMatch(std::size_t clients, int mode = kDeathmatch) {
        if (clients > 2) c = NewPlayer();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearRegistries();
        engine::GameObject& events = engine::GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        AddLayerManagers(events);
        events.SetActive(true);
        match = c ? Play(mode, {a.get(), b.get(), c.get()}) : Play(mode, {a.get(), b.get()});
        bots = Bots(*a);
    }
    // One layer manager for all clients (it sees the match as the master client does).
    virtual void AddLayerManagers(engine::GameObject& events) { events.AddComponent<zk::NetworkLayerManager>(); }

    [[nodiscard]] std::vector<Player*> Clients() const {
        std::vector<Player*> all{a.get(), b.get()};
        if (c) all.push_back(c.get());
        return all;
    }
    // The i-th client: a, b, c.
    [[nodiscard]] Player& P(std::size_t i) const { return *Clients().at(i); }
    void Frame() {
        for (Player* p : Clients()) p->room.client.Service();
        Engine().Step(kFrame);
    }
    // Services every client and runs a frame until the condition holds (a real-time budget guards a condition
    // that never comes).
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil([this] { Frame(); }, condition);
    }
    // Frames for a real while: long enough for a call mirrored by one client to reach the others.
    void RunFor(int ms) {
        roomtest::PumpFor([this] { Frame(); }, std::chrono::milliseconds(ms));
    }

    // Creates the character as the spawner does: a player's own on its client, a bot as a room object of the
    // master client. Its view id; 0 when nothing was made.
    static int Create(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<engine::GameObject> made = RecordIsBot(record)
                                                   ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                                   : network.Instantiate(KeyOf(record), at, {}, 0, record);
        if (!made) return 0;
        return made->GetComponent<engine::rooms::NetworkView>()->ViewId();
    }
    // Creates it, then waits until every client has its copy with its record and the spawn protection of its
    // arrival is over on every copy (hits count from then on); a bot stands still and holds its fire, so that its
    // own fighting adds no hits.
    int CreateHittable(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        const int view = Create(p, record, at);
        if (view == 0) return 0;
        EXPECT_TRUE(OnEveryClient(view));
        QuietBot(view);
        EXPECT_TRUE(HittableEverywhere({view}));
        return view;
    }
    // This client's copy of a view's object, hub and view.
    static engine::GameObject* On(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? &view->GetGameObject() : nullptr;
    }
    static zk::CharacterManager* HubOn(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? view->GetComponent<zk::CharacterManager>() : nullptr;
    }
    static engine::rooms::NetworkView* ViewOn(Player& p, int viewId) { return p.room.client.Network().Find(viewId); }
    // Until every client has its copy of every view, with its record.
    bool OnEveryClient(const std::vector<int>& views) {
        return Run([&] {
            for (Player* p : Clients())
                for (int v : views)
                    if (!HubOn(*p, v) || !HubOn(*p, v)->Character()) return false;
            return true;
        });
    }
    bool OnEveryClient(int viewId) { return OnEveryClient(std::vector<int>{viewId}); }
    // Until the spawn protection of each view's arrival is over on every client.
    bool HittableEverywhere(const std::vector<int>& views) {
        return Run([&] {
            for (Player* p : Clients())
                for (int v : views)
                    if (!HubOn(*p, v) || !HubOn(*p, v)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable())
                        return false;
            return true;
        });
    }
    // The bot stands still and holds its fire on every copy.
    void QuietBot(int botView) {
        for (Player* p : Clients())
            if (zk::CharacterManager* hub = HubOn(*p, botView))
                if (auto* tree = hub->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
    }
    std::size_t ErrorsWith(const std::string& fragment) const {
        std::size_t n = 0;
        for (const std::string& line : Errors())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Player> c;
    std::string match;
    std::vector<std::string> bots;
};

// The same, started before each test: a deathmatch of two clients, or of three (one bot fewer).
class CharacterMatchFixture : public MatchCharactersBase {
protected:
    // Whether the match has a third client c (and so one bot fewer).
    virtual bool ThreeClients() const { return false; }

    void SetUp() override {
        MatchCharactersBase::SetUp();
        StartMatch(ThreeClients() ? 3 : 2);
    }
};

}  // namespace matchtest
