// The map pass over a real room server: the master draws the map and loads it for the room, the other
// player follows the synced level and shows the map that loads, both report the map loaded with remote calls,
// the bar fills its four segments without ever reading a share of nothing, and code 106 unloads the pass.
// Each player's remote calls come from a network view of its own client with the passer's view id.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MatchGameTestSupport.hpp"
#include "backend/LoadingScreen.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/game/NetworkMapPasserController.hpp"

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using matchgametest::MatchGameFixture;
using roomtest::TestClient;
using zk::NetworkMapPasserController;
using S2C = zk::ServerToClientCodes;

namespace {

// Both sides set this id by hand instead of having one allocated, so the passer's view and the
// RemotePasser's view match.
constexpr int kPasserView = 901;

struct PasserParts {
    NetworkMapPasserController* passer = nullptr;
    zk::LoadingBarController* bar = nullptr;
    engine::Slider* loader = nullptr;
    engine::GameObject* back = nullptr;
    engine::Text* mapName = nullptr;
};
// The scene builder is a plain function that takes only the scene, so these two globals carry data
// around it: the client goes in before the load, the built parts come out after it. SetUp resets
// both, so that no test sees pointers into another test's scene.
PasserParts g_Passer;
engine::rooms::RoomClient* g_PasserClient = nullptr;

// Builds the pass scene with its bar, texts and back button, and leaves pointers to the parts in
// g_Passer. A test has to choose g_PasserClient before loading the scene, because it is read only
// here.
void BuildPasser(engine::Scene& scene) {
    PasserParts parts;
    engine::GameObject& canvas = scene.CreateGameObject("Canvas");
    engine::GameObject& barObject = scene.CreateGameObject("Bar");
    parts.bar = &barObject.AddComponent<zk::LoadingBarController>();
    parts.bar->m_LoadingSlider = &barObject.AddComponent<engine::Slider>();
    parts.bar->m_HelperText = &scene.CreateGameObject("Helper").AddComponent<engine::Text>();
    parts.loader = &scene.CreateGameObject("LoaderSlider").AddComponent<engine::Slider>();
    parts.back = &scene.CreateGameObject("Back");
    // Hidden from the start, so a test can tell whether the passer showed it.
    parts.back->SetActive(false);
    parts.mapName = &canvas.AddComponent<engine::Text>();

    engine::GameObject& object = scene.CreateGameObject("MapPasser");
    // The object stays inactive while its components are added and wired, so the passer wakes with
    // its view, loader and widgets already set. Activating it earlier would run it with null
    // fields.
    object.SetActive(false);
    auto& view = object.AddComponent<engine::rooms::NetworkView>();
    // Tests without a room leave the client null, and the view then keeps whatever it has by
    // default.
    if (g_PasserClient) view.SetClient(*g_PasserClient);
    view.SetViewId(kPasserView);
    auto& passer = object.AddComponent<NetworkMapPasserController>();
    passer.m_NetworkView = &view;
    passer.m_SceneLoader = &object.AddComponent<zk::SceneLoader>();
    passer.m_Slider = parts.bar;
    passer.m_LoaderSlider = parts.loader;
    passer.m_BackButton = parts.back;
    passer.m_MapNameText = parts.mapName;
    object.SetActive(true);
    parts.passer = &passer;
    g_Passer = parts;
}

// The other player's side of the passer's remote calls, on its own client.
class RemotePasser {
public:
    // The object lives in the persistent scene, so loading the pass or a map doesn't remove it.
    // The handlers capture this, so the helper must stay at one address for as long as calls can
    // arrive.
    RemotePasser(engine::Scene& persistent, TestClient& client) {
        engine::GameObject& object = persistent.CreateGameObject("RemotePasser");
        object.SetActive(false);
        m_View = &object.AddComponent<engine::rooms::NetworkView>();
        m_View->SetClient(client.client);
        m_View->SetViewId(kPasserView);
        m_View->AddTypedRpc<std::string>(
            NetworkMapPasserController::kPlayerLoadSceneRpc, *m_View,
            std::function<void(std::string)>([this](const std::string& id) { arrivals.push_back(id); }));
        m_View->AddTypedRpc<std::string>(
            NetworkMapPasserController::kPlayerLoadMapRpc, *m_View,
            std::function<void(std::string)>([this](const std::string& id) { mapLoads.push_back(id); }));
        object.SetActive(true);
    }
    void Send(const char* method, const std::string& userId) {
        // The target leaves out the sender, so the helper's own lists don't grow from what it
        // sends; they record only what the passer under test reports.
        m_View->RPC(method, engine::rooms::RpcTarget::Others, userId);
    }

    // Ids are kept in order of arrival and repeats are not filtered, so waiting for a size of 1
    // and then comparing the list also shows that nothing was reported twice up to that moment.
    std::vector<std::string> arrivals;
    std::vector<std::string> mapLoads;

private:
    engine::rooms::NetworkView* m_View = nullptr;
};

// Prepares what a pass needs besides the room: a catalogue with two maps and two character assets,
// the asset cache, and a game mode that offers both maps.
class MapPasser : public MatchGameFixture {
protected:
    void SetUp() override {
        MatchGameFixture::SetUp();
        g_Passer = {};
        g_PasserClient = nullptr;
        engine::AssetCatalogue catalogue;
        catalogue.AddScene("MapA", [](engine::Scene& s) { s.CreateGameObject("FloorA"); });
        catalogue.AddScene("MapB", [](engine::Scene& s) { s.CreateGameObject("FloorB"); });
        // The keys fit the characters the tests add: skin "S1" with asset "02" gives S1/S1_02, and
        // the bot's skin "3" with asset "04" gives SX/SX3_04.
        catalogue.AddTemplate("SmartCharacter/S1/S1_02", [](engine::GameObject&) {});
        catalogue.AddTemplate("BotCharacter/SX/SX3_04", [](engine::GameObject&) {});
        engine::Addressables::SetCatalogue(std::move(catalogue));
        Scenes().PersistentScene().CreateGameObject("Cache").AddComponent<zk::AddressablesCache>();
        Scenes().RegisterScene(NetworkMapPasserController::kSceneName, BuildPasser);

        auto mode = std::make_shared<zk::GameModeData>();
        mode->m_ModeId = 3;
        // Each entry pairs the scene name to load with the name shown to the player. The order
        // matters, because s_MapDraw returns an index into this list: 0 is MapA, 1 is MapB.
        mode->m_MapItemDatas = {{"MapA", "Map A", ""}, {"MapB", "Map B", ""}};
        zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
    }
    void TearDown() override {
        // The draw and the player pools are static and would leak into the next test. The pools
        // also hold raw pointers to the character hubs, so they are emptied before the base class
        // tears its part down.
        NetworkMapPasserController::s_MapDraw = nullptr;
        zk::NetworkSpawner::ClearPlayerPools();
        MatchGameFixture::TearDown();
    }

    // A registered character of the match.
    zk::CharacterManager& AddCharacter(const std::string& userId, bool isBot, const std::string& skin,
                                       const std::string& asset, std::int32_t hash) {
        engine::GameObject& object = Scenes().PersistentScene().CreateGameObject(userId);
        auto& hub = object.AddComponent<zk::CharacterManager>();
        hub.m_Character = std::make_shared<zk::Character>(userId, userId, 1, 0, "01", skin, 100.0f, 100.0f, 0.0f, 0.0f,
                                                          0.1f, zk::Weapon(), zk::Weapon(), zk::Weapon(), isBot, false,
                                                          zk::RankedCategory::DEFAULT, 1.0f, asset, hash, "100", "0");
        // The character is entered in both pools, by user id and by hash. A repeated hash would
        // replace the earlier player's entry in the second pool, so the tests use 11, 12 and 13.
        zk::NetworkSpawner::PlayerPool[userId] = &hub;
        zk::NetworkSpawner::PlayerHashPool[hash] = &hub;
        return hub;
    }
    void Entered(zk::CharacterManager& hub) {
        // Raises the entry event on the character's own object, so a test decides exactly when
        // each player counts as entered.
        engine::EventBus::Execute("OnPlayerEntered", &hub.GetGameObject(), hub.m_Character);
    }

    // Every bar value shown while running, to check that none is a share of nothing.
    bool RunWatchingBar(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition) {
        // The bar is sampled before the condition is tested, so the value at the moment of success
        // is recorded too. Samples pile up over all calls in a test, which lets the final checks
        // cover the whole pass. The null check covers a run without a built scene.
        return Run(clients, [&] {
            if (g_Passer.bar) m_Bar.push_back(g_Passer.bar->m_LoadingSlider->Value());
            return condition();
        });
    }
    void ExpectBarSound() {
        for (float v : m_Bar) {
            // In floating point 0/0 gives NaN and 1/0 gives infinity, so a share taken of nobody
            // would show up here. The ASSERTs leave this helper at the first bad value instead of
            // reporting each later sample.
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
    }

    std::vector<float> m_Bar;
};

// Follows one pass from start to end on the master's side. Ann's client drives the real passer,
// while bob exists only as a RemotePasser, so the test decides when each of his reports is sent
// and can look at the state in between.
TEST_F(MapPasser, TheMasterDrawsTheMapLoadsItForTheRoomAndThePassEndsOnAllPlayersReady) {
    TestClient& ann = m_First;
    TestClient& bob = m_Second;
    // A fatal failure inside Room would only leave that helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(Room(ann, bob));
    g_PasserClient = &ann.client;
    RemotePasser remote(Scenes().PersistentScene(), bob);
    zk::CharacterManager& annHub = AddCharacter("ann", false, "S1", "02", 11);
    zk::CharacterManager& bobHub = AddCharacter("bob", false, "S1", "02", 12);
    zk::CharacterManager& botHub = AddCharacter("bot1", true, "3", "04", 13);
    // Index 1 picks MapB, the second entry of the mode, so a pass that ignored the draw and took
    // the first map would be noticed.
    NetworkMapPasserController::s_MapDraw = [](std::size_t) { return std::size_t{1}; };

    LoadScene(NetworkMapPasserController::kSceneName, BuildPasser);
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return remote.arrivals.size() == 1; }));
    EXPECT_EQ(remote.arrivals, std::vector<std::string>{"ann"});
    NetworkMapPasserController& passer = *g_Passer.passer;
    EXPECT_EQ(passer.m_NoBotsLength, 2u);  // the bot is not waited for
    // Only ann has arrived out of two human players: 1 of 2 is 50 percent.
    EXPECT_FLOAT_EQ(passer.m_PercentageCharactersLoadScene, 50.0f);
    EXPECT_FALSE(passer.PreloadStarted());
    EXPECT_FALSE(g_Passer.back->ActiveSelf());

    remote.Send(NetworkMapPasserController::kPlayerLoadSceneRpc, "bob");
    remote.Send(NetworkMapPasserController::kPlayerLoadSceneRpc, "bob");  // a late repeat counts once
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return passer.PreloadStarted(); }));
    // The level is read from bob's client, not ann's, so this passes only once the master's choice
    // has travelled through the server. The properties below are bob's copy as well.
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return bob.client.Levels().SyncedLevelName() == "MapB"; }));
    const auto& props = bob.client.CurrentRoom()->customProperties;
    EXPECT_EQ(props.at(zk::RoomNetwork::kAddressableProperty), RoomValue{true});
    EXPECT_EQ(props.at(zk::RoomNetwork::kSceneModeProperty),
              RoomValue{static_cast<std::int32_t>(engine::LoadSceneMode::Additive)});
    EXPECT_EQ(props.at(zk::RoomNetwork::kAutostartProperty), RoomValue{false});
    EXPECT_EQ(g_Passer.mapName->GetText(), "Map B");
    // The master took the room off the lobby's list when the pass began.
    EXPECT_TRUE(Run({&ann, &bob}, [&] { return !bob.client.CurrentRoom()->isVisible; }));

    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return remote.mapLoads.size() == 1; }));
    EXPECT_EQ(remote.mapLoads, std::vector<std::string>{"ann"});
    EXPECT_EQ(Active(), "MapB");
    // Bob has not sent his map report yet, so only the local player is listed.
    EXPECT_EQ(passer.m_PlayersThatLoadedScene, std::vector<std::string>{"ann"});
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return passer.m_AllResourcesLoaded; }));
    EXPECT_TRUE(zk::AddressablesCache::Instance()->Contains("SmartCharacter/S1/S1_02"));

    // The characters enter one after the other, and the flag is checked once all three, the bot
    // included, have done so.
    Entered(annHub);
    Entered(bobHub);
    Entered(botHub);
    EXPECT_TRUE(passer.m_AllPlayersEntered);
    remote.Send(NetworkMapPasserController::kPlayerLoadMapRpc, "bob");
    // Bob's report is the second of two, which takes the share to 2 of 2, or 100 percent.
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return passer.m_PercentageCharactersLoadMap == 100.0f; }));
    // The bar may need further frames to reach its end after the last share is complete, hence a
    // second wait. It must reach exactly 1.
    ASSERT_TRUE(RunWatchingBar({&ann, &bob}, [&] { return g_Passer.bar->m_LoadingSlider->Value() == 1.0f; }));

    ServerSends(bob, S2C::AllPlayersReady, {RoomValue{std::string("ann")}});
    // Unloading is not instant, so the test keeps running frames until the pass scene is gone. The
    // map must remain loaded and active afterwards.
    ASSERT_TRUE(Run({&ann, &bob}, [&] { return !IsLoaded(NetworkMapPasserController::kSceneName); }));
    EXPECT_TRUE(IsLoaded("MapB"));
    EXPECT_EQ(Active(), "MapB");
    // This container is static and outlives the scene, so entries left in it would be carried into
    // the next pass.
    EXPECT_TRUE(NetworkMapPasserController::m_CharacterInstantiated.empty());
    ExpectBarSound();
    // The bar went through its segments in order.
    EXPECT_TRUE(std::is_sorted(m_Bar.begin(), m_Bar.end()));
}

// The roles are swapped: the passer under test belongs to bob, and ann, the master, is played by
// hand through her client and the RemotePasser.
TEST_F(MapPasser, TheOtherPlayerShowsAndLoadsTheMapTheMasterChoseNotItsOwnDraw) {
    TestClient& bob = m_First;
    TestClient& ann = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(bob, ann, true));
    g_PasserClient = &bob.client;
    RemotePasser master(Scenes().PersistentScene(), ann);
    AddCharacter("ann", false, "S1", "02", 11);
    AddCharacter("bob", false, "S1", "02", 12);
    // Bob's own draw would be MapA, while the master syncs MapB further down. Because the two
    // differ, the final checks can tell whose choice was followed.
    NetworkMapPasserController::s_MapDraw = [](std::size_t) { return std::size_t{0}; };  // "MapA" here

    LoadScene(NetworkMapPasserController::kSceneName, BuildPasser);
    NetworkMapPasserController& passer = *g_Passer.passer;
    ASSERT_TRUE(Run({&ann, &bob}, [&] { return master.arrivals.size() == 1; }));
    master.Send(NetworkMapPasserController::kPlayerLoadSceneRpc, "ann");
    ASSERT_TRUE(Run({&ann, &bob}, [&] { return passer.PreloadStarted(); }));
    // A few extra frames give a load wrongly started by this client time to show itself before the
    // handle is checked.
    Frames(3);
    EXPECT_EQ(zk::RoomNetwork::AddressableLoadHandle(), nullptr);  // only the master starts the load

    // The master's load, as its room facade writes it.
    ann.client.Levels().SetAutomaticallySyncScene(true);
    // Writes the level with the same three properties that the first test reads back from the
    // room: addressable, additive and no autostart.
    ASSERT_TRUE(ann.client.Levels().SetSyncedLevelName(
        "MapB",
        {{zk::RoomNetwork::kAddressableProperty, RoomValue{true}},
         {zk::RoomNetwork::kSceneModeProperty, RoomValue{static_cast<std::int32_t>(engine::LoadSceneMode::Additive)}},
         {zk::RoomNetwork::kAutostartProperty, RoomValue{false}}}));
    // Bob's report reaches ann only after his passer has loaded the map, so this wait covers both
    // the sync and the load.
    ASSERT_TRUE(Run({&ann, &bob}, [&] { return master.mapLoads.size() == 1; }));
    EXPECT_EQ(master.mapLoads, std::vector<std::string>{"bob"});
    EXPECT_EQ(g_Passer.mapName->GetText(), "Map B");
    EXPECT_EQ(Active(), "MapB");
    EXPECT_FALSE(IsLoaded("MapA"));
}

// Bob never reports his arrival, and his leaving must release the pass. The test also stores two
// modes: the search-all mode, which has no maps of its own, and the mode actually entered, which
// offers one.
TEST_F(MapPasser, APlayerWhoLeavesIsNotWaitedForAndTheSearchAllModeDrawsFromTheModeEntered) {
    auto searchAll = std::make_shared<zk::GameModeData>();
    searchAll->m_ModeId = zk::kSearchAllModeId;
    auto entered = std::make_shared<zk::GameModeData>();
    entered->m_ModeId = 4;
    entered->m_MapItemDatas = {{"MapA", "Map A", ""}};
    // Replaces the mode stored by SetUp under the same key, so MapB is no longer on offer. With a
    // single map left, the result is certain without setting s_MapDraw.
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, searchAll);
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::FallbackGameModeData, entered);
    TestClient& ann = m_First;
    TestClient& bob = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(ann, bob));
    g_PasserClient = &ann.client;
    AddCharacter("ann", false, "S1", "02", 11);
    AddCharacter("bob", false, "S1", "02", 12);

    LoadScene(NetworkMapPasserController::kSceneName, BuildPasser);
    NetworkMapPasserController& passer = *g_Passer.passer;
    Frames(2);
    // Two players are expected and bob's arrival is missing, so the preload must not have begun.
    EXPECT_FALSE(passer.PreloadStarted());
    bob.client.LeaveRoom();
    ASSERT_TRUE(Run({&ann, &bob}, [&] { return passer.PreloadStarted(); }));
    EXPECT_FALSE(zk::NetworkSpawner::PlayerPool.contains("bob"));
    // The number of humans waited for drops from 2 to 1, so ann's own arrival is now enough.
    EXPECT_EQ(passer.m_NoBotsLength, 1u);
    // Only ann's client is run from here, since bob is out of the room.
    ASSERT_TRUE(Run({&ann}, [&] { return Active() == "MapA"; }));
    EXPECT_EQ(g_Passer.mapName->GetText(), "Map A");
}

// No room is joined and no client is set, so the counts the shares are divided by stay at zero.
TEST_F(MapPasser, SharesOfNothingReadZeroAndTheBarStaysSound) {
    LoadScene(NetworkMapPasserController::kSceneName, BuildPasser);
    NetworkMapPasserController& passer = *g_Passer.passer;
    zk::CharacterManager& hub = AddCharacter("ann", false, "S1", "02", 11);
    // A character entered and a map report before anyone reached the pass: nothing to count against.
    Entered(hub);
    // The handler is called directly, because there is no other player to send the call.
    passer.OnPlayerLoadMapRPC("ann");
    EXPECT_EQ(passer.m_PercentageCharactersEntered, 0.0f);
    EXPECT_EQ(passer.m_PercentageCharactersLoadMap, 0.0f);
    EXPECT_EQ(passer.m_PercentageCharactersLoadScene, 0.0f);
    // With no clients to serve, this simply runs the scene until more than 30 bar values have been
    // collected.
    ASSERT_TRUE(RunWatchingBar({}, [&] { return m_Bar.size() > 30; }));
    ExpectBarSound();
}

// Nobody arrives because no room is joined. The two waits bracket the limit: at 9.5 seconds the
// button is still hidden, and at 10.5 it must be visible.
TEST_F(MapPasser, NoArrivalFor10SecondsShowsTheBackButtonAndSaysSo) {
    LoadScene(NetworkMapPasserController::kSceneName, BuildPasser);
    Seconds(9.5f);
    EXPECT_FALSE(g_Passer.back->ActiveSelf());
    Seconds(1.0f);
    EXPECT_TRUE(g_Passer.back->ActiveSelf());
    EXPECT_EQ(g_Passer.bar->m_HelperText->GetText(), "This is taking too long...");
    EXPECT_TRUE(g_Passer.passer->m_BackButtonSetted);
    EXPECT_EQ(g_Passer.bar->m_LoadingSlider->Value(), 0.0f);  // the notice moves no bar
}

}  // namespace
