// Bots fighting on a real map: the "Cargo" scene as the catalogue builds it (its ground, walls, navigation mesh
// and match components), a deathmatch the local room server plays, and the bots' own brains. Client a is the
// master client and drives the bots; nothing but the frames moves them (no enemies handed in by the test,
// no ammunition topped up). The engine's clock and the room
// server's move together, a frame at a time, so the server sees the bots' hits at the pace they fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "engine/GameObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;

constexpr int kDeathmatch = 7;

const content::MatchMapLayout& Cargo() {
    const auto& layouts = content::MatchMapLayouts();
    const auto found = std::find_if(layouts.begin(), layouts.end(), [](const auto& l) { return l.key == "Cargo"; });
    EXPECT_NE(found, layouts.end());
    return *found;
}

class MatchFightTest : public TwoPlayerFixture {
protected:
    void SetUp() override {
        TwoPlayerFixture::SetUp();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearPlayerPools();
        match = Play(kDeathmatch, {a.get(), b.get()});
        bots = Bots(*a);
        ASSERT_EQ(bots.size(), 2u);
        // The map comes after the arrivals, so that its own spawner leaves the characters to this test.
        LoadScene("Cargo", [](engine::Scene& scene) { content::BuildMatchMap(scene, Cargo()); });
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.SetActive(true);
    }

    // Creates the character as the spawner does, at a spawn point of the map.
    bool Create(const std::string& userId, int spawnPoint) {
        const RoomArray record = Creation(*a, userId);
        const engine::Vector3 at = content::SpawnPointPosition(Cargo(), spawnPoint);
        engine::rooms::NetworkObjects& network = a->room.client.Network();
        const engine::Ref<GameObject> made = RecordIsBot(record)
                                                 ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                                 : network.Instantiate(KeyOf(record), at, {}, 0, record);
        return static_cast<bool>(made);
    }

    std::string match;
    std::vector<std::string> bots;
};

TEST_F(MatchFightTest, TwoBotsOnTheMapFindEachOtherAndFightUntilTheServerSaysOneDied) {
    ASSERT_TRUE(Create(a->userId, 8));  // the player stands idle in a corner row
    ASSERT_TRUE(Create(bots[0], 0));
    ASSERT_TRUE(Create(bots[1], 1));
    // Every character plays, as after the start countdown.
    for (const auto& [userId, hub] : zk::NetworkSpawner::PlayerPool)
        if (hub) hub->Play(true);

    // A generous budget of two minutes of play, a frame at a time on both clocks. Only a's connection is
    // serviced: b's copies would take the places of a's in the class-wide registries of this one process.
    constexpr int kBudget = 120 * 60;
    int frame = 0;
    for (; frame < kBudget && a->Count(S2C::PlayerDied) == 0; ++frame) {
        clock.Advance(kFrame);
        a->room.client.Service();
        Engine().Step(kFrame);
    }
    EXPECT_LT(frame, kBudget) << "nobody died; hits refused by the server: " << serverLog.Count("refused");
    ASSERT_GE(a->Count(S2C::PlayerDied), 1u);
    EXPECT_GE(a->Count(S2C::PlayerDamaged), 1u);
}

}  // namespace
