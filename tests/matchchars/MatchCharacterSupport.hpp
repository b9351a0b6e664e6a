// What the match character tests share: the records the server sent and the templates they name.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "characters/records/Character.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/GameObject.hpp"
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

// Two (or three) real room clients in a deathmatch the local room server plays, up to play; the match
// characters' templates registered, the registries empty, the match's event handler fed by a's client. Client a
// is the master client and runs the bots. All clients live in this process: the class-wide registries are
// shared, and the one event handler hands a's room events to every client's copies.
class CharacterMatchFixture : public TwoPlayerFixture {
protected:
    static constexpr int kDeathmatch = 7;

    // Whether the match has a third client c (and so one bot fewer).
    virtual bool ThreeClients() const { return false; }

    void SetUp() override {
        TwoPlayerFixture::SetUp();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearPlayerPools();
        engine::GameObject& events = engine::GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        if (ThreeClients()) {
            c = NewPlayer();
            match = Play(kDeathmatch, {a.get(), b.get(), c.get()});
        } else {
            match = Play(kDeathmatch, {a.get(), b.get()});
        }
        bots = Bots(*a);
    }

    [[nodiscard]] std::vector<Player*> Clients() const {
        std::vector<Player*> all{a.get(), b.get()};
        if (c) all.push_back(c.get());
        return all;
    }
    void Frame() {
        for (Player* p : Clients()) p->room.client.Service();
        Engine().Step(kFrame);
    }
    // Services every client and runs a frame until the condition holds.
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil([this] { Frame(); }, condition);
    }
    // Frames for a real while: long enough for a call mirrored by one client to reach the others.
    void RunFor(int ms) {
        roomtest::PumpFor([this] { Frame(); }, std::chrono::milliseconds(ms));
    }

    // Creates the character as the spawner does: a player's own on its client, a bot as a room object.
    static int Create(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<engine::GameObject> made = RecordIsBot(record)
                                                   ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                                   : network.Instantiate(KeyOf(record), at, {}, 0, record);
        if (!made) return 0;
        return made->GetComponent<engine::rooms::NetworkView>()->ViewId();
    }
    // This client's copy of a view's hub.
    static zk::CharacterManager* HubOn(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? view->GetComponent<zk::CharacterManager>() : nullptr;
    }
    static engine::rooms::NetworkView* ViewOn(Player& p, int viewId) { return p.room.client.Network().Find(viewId); }
    // Until every client has its copy of the view, with its record.
    bool OnEveryClient(int viewId) {
        return Run([&] {
            for (Player* p : Clients())
                if (!HubOn(*p, viewId) || !HubOn(*p, viewId)->Character()) return false;
            return true;
        });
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

}  // namespace matchtest
