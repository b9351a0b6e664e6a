// The room-wide level loads over a real room server: the master writes the load into the room and loads it,
// a follower loads what the room names, and a load that cannot happen leaves the room's messages flowing.
#include <gtest/gtest.h>

#include <string>

#include "MatchGameTestSupport.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SceneLoaderNetwork.hpp"
#include "match/RoomNetwork.hpp"

using engine::LoadSceneMode;
using engine::rooms::RoomValue;
using matchgametest::MatchGameFixture;
using roomtest::TestClient;
using zk::RoomNetwork;

namespace {

// RoomNetwork is static and serves one client at a time, so these tests choose whose side it
// plays: Room hands it the first client passed, and a test may switch it later.
class RoomNetworkLevels : public MatchGameFixture {
protected:
    void SetUp() override {
        MatchGameFixture::SetUp();
        engine::AssetCatalogue catalogue;
        catalogue.AddScene("MapA", [](engine::Scene& s) { s.CreateGameObject("FloorA"); });
        catalogue.AddScene("MapB", [](engine::Scene& s) { s.CreateGameObject("FloorB"); });
        engine::Addressables::SetCatalogue(std::move(catalogue));
        // Registered by name and absent from the catalogue, as MapA and MapB are the reverse. A
        // load that took the wrong path would not find its scene.
        Scenes().RegisterScene("Arena", [](engine::Scene& s) { s.CreateGameObject("ArenaFloor"); });
        // The starting scene. Its survival shows that a load was additive, and its staying active
        // shows that a refused load changed nothing.
        LoadScene("MapPasser", [](engine::Scene& s) { s.CreateGameObject("Passer"); });
    }

    // The client must be in a room, as the pointer is not checked. The result refers into that
    // room, so it is read at once and not kept across a leave.
    static const engine::rooms::RoomMap& Props(TestClient& c) { return c.client.CurrentRoom()->customProperties; }

    // The game's client follows a master that is the other client, with the level loads installed.
    void FollowerRoom(TestClient& follower, TestClient& master) {
        // The last argument makes `master` create the room and `follower` join it, while
        // RoomNetwork still acts for the follower.
        ASSERT_NO_FATAL_FAILURE(Room(follower, master, true));
        RoomNetwork::InstallLevelLoads();
        follower.client.Levels().SetAutomaticallySyncScene(true);
    }
};

TEST_F(RoomNetworkLevels, TheMasterWritesTheLoadInOneUpdateAndLoadsTheMapWithItsQueuePaused) {
    TestClient& master = m_First;
    TestClient& watcher = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(master, watcher));
    RoomNetwork::InstallLevelLoads();
    master.client.Levels().SetAutomaticallySyncScene(true);
    // The idle state: no handle and progress 0. ResetLevelLoad has to bring back exactly this at
    // the end.
    EXPECT_EQ(RoomNetwork::LevelLoadingProgress(), 0.0f);
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle(), nullptr);

    ASSERT_TRUE(RoomNetwork::LoadLevelAddressable("MapA", LoadSceneMode::Additive, false));
    // Checked before any frame runs: the queue is paused within the call itself, so no room
    // message can slip in ahead of the new scene.
    EXPECT_FALSE(master.client.IsMessageQueueRunning());
    ASSERT_NE(RoomNetwork::AddressableLoadHandle(), nullptr);

    ASSERT_TRUE(m_Rooms.Pump({&watcher}, [&] { return watcher.client.Levels().SyncedLevelName() == "MapA"; }));
    // The follower saw the level and how to load it at once.
    EXPECT_EQ(Props(watcher).at(RoomNetwork::kAddressableProperty), RoomValue{true});
    // The mode travels through the room as an integer, and 1 is the Additive passed above.
    EXPECT_EQ(Props(watcher).at(RoomNetwork::kSceneModeProperty), RoomValue{1});
    EXPECT_EQ(Props(watcher).at(RoomNetwork::kAutostartProperty), RoomValue{false});
    // One notice for four properties proves a single update. Written separately, they could show a
    // follower the level's name before it knew how to load it.
    EXPECT_EQ(std::count(watcher.log.begin(), watcher.log.end(), "room-props"), 1);

    // With autostart false the load stops once it is ready, and the handle already counts as done.
    // The scene appears when ActivateAsync is called on the result.
    ASSERT_TRUE(Run({&master}, [] { return RoomNetwork::AddressableLoadHandle()->IsDone(); }));
    EXPECT_FALSE(master.client.IsMessageQueueRunning());  // ready, not yet active: no scene-loaded notice
    auto activation = RoomNetwork::AddressableLoadHandle()->Result().ActivateAsync();
    ASSERT_TRUE(Run({&master}, [&] { return activation->IsDone(); }));
    EXPECT_TRUE(IsLoaded("MapA"));
    EXPECT_TRUE(IsLoaded("MapPasser"));
    EXPECT_TRUE(master.client.IsMessageQueueRunning());
    // A finished load goes on reading as finished while its handle is valid.
    Frames(3);
    EXPECT_EQ(RoomNetwork::LevelLoadingProgress(), 1.0f);
    RoomNetwork::ResetLevelLoad();
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle(), nullptr);
    EXPECT_EQ(RoomNetwork::LevelLoadingProgress(), 0.0f);
    // The streamed message is evaluated just when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RoomNetworkLevels, AFollowerLoadsTheAddressableLevelTheRoomNames) {
    TestClient& follower = m_First;
    TestClient& master = m_Second;
    ASSERT_NO_FATAL_FAILURE(FollowerRoom(follower, master));
    master.client.Levels().SetAutomaticallySyncScene(true);

    // Written through the master's own level sync, because RoomNetwork acts for the follower here.
    // The three extra properties are those a follower needs to load an addressable level.
    ASSERT_TRUE(master.client.Levels().SetSyncedLevelName(
        "MapB", {{RoomNetwork::kAddressableProperty, RoomValue{true}},
                 {RoomNetwork::kSceneModeProperty, RoomValue{static_cast<std::int32_t>(LoadSceneMode::Additive)}},
                 {RoomNetwork::kAutostartProperty, RoomValue{true}}}));
    // The test does not call a load for the follower: the handle appears because the room's change
    // reached it.
    ASSERT_TRUE(Run({&master, &follower}, [] { return RoomNetwork::AddressableLoadHandle() != nullptr; }));
    EXPECT_FALSE(follower.client.IsMessageQueueRunning());
    ASSERT_TRUE(Run({&master, &follower}, [&] { return IsLoaded("MapB"); }));
    EXPECT_TRUE(IsLoaded("MapPasser"));  // additive, as the room said
    EXPECT_TRUE(Run({&master, &follower}, [&] { return follower.client.IsMessageQueueRunning(); }));
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle()->Result().Key(), "MapB");
    EXPECT_EQ(RoomNetwork::LevelLoadingProgress(), 1.0f);

    // A repeated notice of the same level loads nothing more.
    const auto* handle = RoomNetwork::AddressableLoadHandle();
    // A copy taken before the repeated notice, so the comparison is with the scene loaded first
    // and not with whatever the handle holds afterwards.
    const engine::SceneInstance first = handle->Result();
    RoomNetwork::LoadLevelIfSynced();
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle()->Result(), first);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RoomNetworkLevels, ABuiltInRoomLoadMarksTheLevelNotAddressableAndTheFollowerLoadsItByName) {
    TestClient& follower = m_First;
    TestClient& master = m_Second;
    ASSERT_NO_FATAL_FAILURE(FollowerRoom(follower, master));

    // The master's side, through the same facade.
    RoomNetwork::SetClient(&master.client);
    master.client.Levels().SetAutomaticallySyncScene(true);
    ASSERT_TRUE(RoomNetwork::LoadLevel("Arena"));
    ASSERT_TRUE(Run({&master}, [&] { return Active() == "Arena"; }));
    ASSERT_TRUE(m_Rooms.Pump({&master}, [&] { return master.client.Levels().SyncedLevelName() == "Arena"; }));
    // The property is written as false, not left out, so that a value from an earlier addressable
    // load could not mislead a follower.
    EXPECT_EQ(Props(master).at(RoomNetwork::kAddressableProperty), RoomValue{false});

    // The follower: back on the passing scene, it follows the built-in level by name.
    RoomNetwork::SetClient(&follower.client);
    // Clears the state of the master's load, and the next line leaves "Arena". Otherwise the
    // follower's checks would be met by what the master had already done.
    RoomNetwork::ResetLevelLoad();
    LoadScene("MapPasser", [](engine::Scene& s) { s.CreateGameObject("Passer"); });
    RoomNetwork::InstallLevelLoads();
    ASSERT_TRUE(m_Rooms.Pump({&follower}, [&] { return follower.client.Levels().SyncedLevelName() == "Arena"; }));
    RoomNetwork::LoadLevelIfSynced();
    ASSERT_TRUE(Run({&follower}, [&] { return Active() == "Arena"; }));
    // A built-in load has no addressable handle, yet its progress reads 1 when finished. A null
    // handle therefore does not mean that nothing was loaded.
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle(), nullptr);
    EXPECT_TRUE(Run({&follower}, [&] { return follower.client.IsMessageQueueRunning(); }));
    EXPECT_EQ(RoomNetwork::LevelLoadingProgress(), 1.0f);
}

// One unusable set of level properties: `name` becomes the test's suffix, and `logged` is a part
// of the error the follower must report.
struct BadLoad {
    const char* name;
    engine::rooms::RoomMap properties;
    const char* logged;
};

class RoomNetworkBadLevels : public RoomNetworkLevels, public ::testing::WithParamInterface<BadLoad> {};

TEST_P(RoomNetworkBadLevels, AreLoggedAndNotFollowed) {
    TestClient& follower = m_First;
    TestClient& master = m_Second;
    ASSERT_NO_FATAL_FAILURE(FollowerRoom(follower, master));
    engine::rooms::RoomMap properties = GetParam().properties;
    // Added to every case so that the follower takes the addressable path, where the mode and
    // autostart are needed. Working on a copy leaves the shared parameter unchanged.
    properties[RoomNetwork::kAddressableProperty] = RoomValue{true};
    ASSERT_TRUE(master.client.Levels().SetSyncedLevelName("MapB", properties));
    // The logged error shows that the follower has looked at the level. Only then do the checks
    // below mean that it refused, not that the notice was still on its way.
    ASSERT_TRUE(Run({&master, &follower}, [&] { return Logged(GetParam().logged); }));
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle(), nullptr);
    EXPECT_TRUE(follower.client.IsMessageQueueRunning());
    EXPECT_EQ(Active(), "MapPasser");
}

// The first case has a mode of the wrong type, the second an integer that names no mode. The third
// has the valid mode 1, so the missing autostart is what stops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomNetworkBadLevels,
    ::testing::Values(
        BadLoad{"ModeOfTheWrongKind",
                {{RoomNetwork::kSceneModeProperty, RoomValue{std::string("additive")}},
                 {RoomNetwork::kAutostartProperty, RoomValue{true}}},
                "'scenemode' is missing or of the wrong kind"},
        BadLoad{"UnknownMode",
                {{RoomNetwork::kSceneModeProperty, RoomValue{7}}, {RoomNetwork::kAutostartProperty, RoomValue{true}}},
                "unknown scene mode 7"},
        BadLoad{"NoAutostart", {{RoomNetwork::kSceneModeProperty, RoomValue{1}}}, "'autostart' is missing"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RoomNetworkLevels, ALevelThatCannotLoadLeavesTheRoomMessagesFlowing) {
    TestClient& master = m_First;
    TestClient& watcher = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(master, watcher));
    master.client.Levels().SetAutomaticallySyncScene(true);
    RoomNetwork::LoadLevelAddressable("NoSuchMap", LoadSceneMode::Additive, false);
    ASSERT_TRUE(Run({&master}, [] { return RoomNetwork::AddressableLoadHandle()->IsDone(); }));
    // A failed load is done as well, and its handle stays available, so the status has to be read
    // to tell failure from success.
    EXPECT_EQ(RoomNetwork::AddressableLoadHandle()->Status(), engine::AsyncOperationStatus::Failed);
    // The queue was paused for the load and no scene will arrive to resume it, so the failure
    // itself must. Otherwise the client would stay deaf to the room.
    EXPECT_TRUE(master.client.IsMessageQueueRunning());
    EXPECT_TRUE(Logged("the room-wide load of level 'NoSuchMap' failed"));
}

TEST_F(RoomNetworkLevels, TheSceneLoadersNetworkLoadGoesThroughTheRoom) {
    TestClient& master = m_First;
    TestClient& watcher = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(master, watcher));
    master.client.Levels().SetAutomaticallySyncScene(true);
    auto& loader = Scenes().GetActiveScene()->CreateGameObject("Loader").AddComponent<zk::SceneLoader>();
    Frames(1);
    // The installed loader is static and may remain from an earlier test, so it is removed to get
    // the unconnected case whatever the test order.
    zk::SceneLoaderNetwork::Install(nullptr);
    loader.LoadNetwork("MapA", true, LoadSceneMode::Additive, false);
    EXPECT_TRUE(Logged("no room service is connected"));  // nothing installed yet

    RoomNetwork::InstallLevelLoads();
    // The same call as before now succeeds, so InstallLevelLoads is what connects the scene loader
    // to the room.
    loader.LoadNetwork("MapA", true, LoadSceneMode::Additive, false);
    ASSERT_NE(RoomNetwork::AddressableLoadHandle(), nullptr);
    ASSERT_TRUE(m_Rooms.Pump({&watcher}, [&] { return watcher.client.Levels().SyncedLevelName() == "MapA"; }));
    // The last argument, false, arrives in the room unchanged, which shows that the loader passes
    // the caller's choice on.
    EXPECT_EQ(Props(watcher).at(RoomNetwork::kAutostartProperty), RoomValue{false});
}

}  // namespace
