// The character looks tests share: two or three real room clients in a match the local room server plays, each
// client creating its own character and the master client (the first) the bots, as the spawner does. All
// clients live in this process: the one event handler dispatches the master's room events to every copy, and
// every client has its own layer manager, so that each keeps its own view of friends and enemies.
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
#include "content/KitDeclarations.hpp"
#include "content/Layers.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace effectstest {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

class EffectsFixture : public MatchServerFixture {
protected:
    // The players join a match of the mode and play; the first is the master client.
    void Start(int mode, std::size_t playerCount) {
        for (std::size_t i = 0; i < playerCount; ++i) players.push_back(NewPlayer());
        EmptyScene();
        content::RegisterLayers();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearRegistries();
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(players[0]->room.client);
        for (const auto& p : players) {
            GameObject& pool = GameObject::Create("Pool", &events);
            layerManagers.push_back(&pool.AddComponent<zk::NetworkLayerManager>());
            layerManagers.back()->m_Client = &p->room.client;
        }
        events.SetActive(true);
        if (playerCount == 2)
            match = Play(mode, {players[0].get(), players[1].get()});
        else
            match = Play(mode, {players[0].get(), players[1].get(), players[2].get()});
        bots = Bots(*players[0]);
    }

    // Start, then every character made and copied to every client; their views (see CreateEveryone).
    std::vector<int> StartWithEveryone(int mode, std::size_t playerCount) {
        Start(mode, playerCount);
        std::vector<int> views = CreateEveryone();
        for (int v : views) EXPECT_NE(v, 0);
        EXPECT_TRUE(EveryoneEverywhere(views));
        return views;
    }

    Player& P(std::size_t i) { return *players.at(i); }

    void Service() {
        for (const auto& p : players) p->room.client.Service();
        Engine().Step(kFrame);
    }
    // Services every client and runs a frame until the condition holds.
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil([this] { Service(); }, condition);
    }
    void RunFor(int ms) {
        roomtest::PumpFor([this] { Service(); }, std::chrono::milliseconds(ms));
    }

    // Creates the character as the spawner does: a player's own on its client, a bot as a room object of the
    // master client. Its view id; 0 when nothing was made.
    int Create(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<GameObject> made = RecordIsBot(record)
                                           ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                           : network.Instantiate(KeyOf(record), at, {}, 0, record);
        return made ? made->GetComponent<engine::rooms::NetworkView>()->ViewId() : 0;
    }
    // Every player's own character and every bot; their view ids, players first, then the bots.
    std::vector<int> CreateEveryone() {
        std::vector<int> views;
        for (const auto& p : players) views.push_back(Create(*p, Creation(*p, p->userId)));
        for (std::size_t i = 0; i < bots.size(); ++i)
            views.push_back(Create(P(0), Creation(P(0), bots[i]), {static_cast<float>(3 * i + 3), 0, 0}));
        return views;
    }
    // This client's copy of a view's hub.
    static CharacterManager* HubOn(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? view->GetComponent<CharacterManager>() : nullptr;
    }
    // Until every client has a copy of every view, with its record.
    bool EveryoneEverywhere(const std::vector<int>& views) {
        return Run([&] {
            for (const auto& p : players)
                for (int v : views)
                    if (!HubOn(*p, v) || !HubOn(*p, v)->Character()) return false;
            return true;
        });
    }

    std::vector<std::unique_ptr<Player>> players;
    std::vector<zk::NetworkLayerManager*> layerManagers;
    std::string match;
    std::vector<std::string> bots;
};

}  // namespace effectstest
