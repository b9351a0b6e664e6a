// What the character looks tests share: the match of the character tests (MatchCharactersBase), where every
// client has its own layer manager, so that each keeps its own view of friends and enemies.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "content/Layers.hpp"
#include "engine/GameObject.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace effectstest {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

class EffectsFixture : public MatchCharactersBase {
protected:
    // The players join a match of the mode and play; the first is the master client.
    void Start(int mode, std::size_t playerCount) {
        content::RegisterLayers();
        StartMatch(playerCount, mode);
        players = Clients();
    }
    void AddLayerManagers(GameObject& events) override {
        for (Player* p : Clients()) {
            GameObject& pool = GameObject::Create("Pool", &events);
            layerManagers.push_back(&pool.AddComponent<zk::NetworkLayerManager>());
            layerManagers.back()->m_Client = &p->room.client;
        }
    }

    // Start, then every character made and copied to every client; their views (see CreateEveryone).
    std::vector<int> StartWithEveryone(int mode, std::size_t playerCount) {
        Start(mode, playerCount);
        std::vector<int> views = CreateEveryone();
        for (int v : views) EXPECT_NE(v, 0);
        EXPECT_TRUE(OnEveryClient(views));
        return views;
    }
    // Every player's own character and every bot; their view ids, players first, then the bots.
    std::vector<int> CreateEveryone() {
        std::vector<int> views;
        for (Player* p : Clients()) views.push_back(Create(*p, Creation(*p, p->userId)));
        for (std::size_t i = 0; i < bots.size(); ++i)
            views.push_back(Create(P(0), Creation(P(0), bots[i]), {static_cast<float>(3 * i + 3), 0, 0}));
        return views;
    }

    // The board tests' names for the clients and for OnEveryClient.
    bool EveryoneEverywhere(const std::vector<int>& views) { return OnEveryClient(views); }
    std::vector<Player*> players;
    std::vector<zk::NetworkLayerManager*> layerManagers;
};

}  // namespace effectstest
