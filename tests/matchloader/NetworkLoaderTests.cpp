/*
 * Runs the network loader form against room and backend support from LoaderFixture and checks how
 * a player gets from the loading scene into the waiting map. Each test first sets the static room
 * and shared data that the loader reads, then connects, loads the form and waits on its flags and
 * on the active scene. A room is entered first, the map and resources are loaded next, and the
 * loading scene goes away once the expected characters have entered. Tests play the part of the
 * spawner themselves: they wait for a character to be announced and then call Enter for it. The
 * failure tests stop along this path and check the notice and the way back.
 */
#include <gtest/gtest.h>

#include <string>

#include "LoaderSupport.hpp"
#include "characters/SensitivityValuesManager.hpp"
#include "engine/Preferences.hpp"
#include "engine/assets/AssetScript.hpp"
#include "framework/GameDataManager.hpp"
#include "match/loader/NetworkLoader.hpp"

namespace {

using loadertest::LoaderFixture;
using zk::NetworkLoader;
using zk::RoomController;

class NetworkLoaderTest : public LoaderFixture {
protected:
    // The private-room switches are static members of RoomController, so a value left by one test
    // would steer how the next one enters a room. They are put back before the base fixture takes
    // down its own state.
    void TearDown() override {
        RoomController::IsPrivate = false;
        RoomController::PrivateRoomId.clear();
        LoaderFixture::TearDown();
    }
    // A second account whose client creates (and so masters) a room of the mode under this name.
    std::unique_ptr<matchtest::Player> OpenRoom(const std::string& name) {
        // EXPECT is used in this helper because the fatal ASSERT macros need a function returning
        // void, and this one returns the host. A failed creation is reported but the caller still
        // receives the player.
        std::unique_ptr<matchtest::Player> host = NewPlayer();
        EXPECT_TRUE(host->room.client.CreateRoom(name, RoomController::Options(*zk::GameDataManager::RoomSettings())));
        // CreateRoom only starts the operation. The pump runs until the client reports being
        // inside, so a caller can rely on the room existing and on the host having been there
        // first.
        EXPECT_TRUE(Pump({host.get()}, [&] { return host->room.client.InRoom(); }));
        return host;
    }
};

TEST_F(NetworkLoaderTest, CreatorLoadsTheWaitingMapPreloadsAndRevealsOnItsOwnCharacter) {
    // Only this key is written, and before the loader runs, so the checks below can tell a kept
    // preference (70) from seeded ones.
    engine::Preferences::SetFloat("sensitivity_global", 70.0f);
    ConnectGame();
    RecordGameEvents();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    // Both halves are needed: the flag reports the preload and the active scene reports the map.
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    EXPECT_TRUE(Rooms().IsMasterClient());

    // The stored sensitivity is kept, the absent ones are seeded with their defaults, all six handed over.
    EXPECT_TRUE(zk::SensitivityValuesManager::Loaded);
    EXPECT_FLOAT_EQ(zk::SensitivityValuesManager::SensitivityGlobal, 70.0f);
    EXPECT_FLOAT_EQ(zk::SensitivityValuesManager::SensitivityNoScopeY, 25.0f);
    EXPECT_FLOAT_EQ(zk::SensitivityValuesManager::Sensitivity2xScope, 20.0f);
    EXPECT_FLOAT_EQ(zk::SensitivityValuesManager::SensitivitySniperScope, 15.0f);
    // Read back from the preferences with a fallback of 0, so 20 proves that the default was
    // stored and not just placed in the static fields.
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("sensitivity_2xscope_y", 0.0f), 20.0f);
    // The local character's template waits in the cache, inactive.
    auto cached = zk::AddressablesCache::Instance()->LoadSync(loadertest::kLocalTemplate);
    // A fatal check, since the next line dereferences the cached object.
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->ActiveSelf());

    // PlayerLoad went out: the room server announces the local character once the queue runs again.
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId).has_value(); }));
    // The announcement alone does not end the loading: the scene is still there until the
    // character has entered through the Enter call below.
    EXPECT_TRUE(Loaded("NetworkLoader"));
    Enter(*AnnouncedOf(userId));
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }));
    EXPECT_EQ(Active(), "MatchMaking");
    EXPECT_TRUE(notices.empty());
}

TEST_F(NetworkLoaderTest, ASlowPreloadDoesNotFireTheEnteringTimerOnceInARoom) {
    // Every asset and scene load takes 30 s: the waiting map outlasts the 25 s entering limit.
    engine::Addressables::Script().loadDelay = {1, 30.0};
    ConnectGame();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([] { return Rooms().InRoom(); }));
    const std::string room = Rooms().CurrentRoom()->name;
    // 26 s lies between the two times: past the 25 s limit, so a timer still running would have
    // fired, but short of the 30 s load, so the preload is still going on.
    Seconds(26.0f);
    EXPECT_FALSE(loader.m_BackSetted);
    EXPECT_FALSE(back->ActiveSelf());
    EXPECT_FALSE(Logged("wait for entering time out"));
    ASSERT_TRUE(Rooms().InRoom());
    // The same name as before the wait shows that the player was not thrown out and placed in
    // another room meanwhile.
    EXPECT_EQ(Rooms().CurrentRoom()->name, room);
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded; }));
    EXPECT_EQ(Active(), "MatchMaking");
}

TEST_F(NetworkLoaderTest, AWaitingMapThatFailsToLoadLeavesTheLoaderActiveAndOffersTheWayBack) {
    // Just the waiting map is made to fail. Room entry still works, so the failure is met while
    // the player is already inside a room.
    engine::Addressables::Script().FailLoadsOf("MatchMaking", "HTTP/1.1 404 Not Found");
    ConnectGame();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([&] { return loader.m_MapLoadFailed; }));
    // A few extra frames after the failure flag, so that a loader that carried on regardless would
    // show it in the checks below.
    Frames(5);
    EXPECT_EQ(Active(), "NetworkLoader");
    EXPECT_FALSE(Loaded("MatchMaking"));
    EXPECT_TRUE(loader.m_BackSetted);
    EXPECT_TRUE(back->ActiveSelf());
    EXPECT_FALSE(loader.m_AllResourcesLoaded);  // stopped there: no PlayerLoad
    // The size check is fatal because the next line indexes the first notice. It also catches a
    // failure reported twice.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::string(NetworkLoader::kMapFailedTitle) + ": " + NetworkLoader::kMapFailedMessage);

    // Going back has two effects to check: the main scene is loaded, and the room entered before
    // the failure has been left by then.
    loader.Back();
    ASSERT_TRUE(Await([] { return Loaded("Main"); }));
    EXPECT_FALSE(Rooms().InRoom());
}

TEST_F(NetworkLoaderTest, SearchingAllModesWithNoAvailableModeStartsNoSearchAndSaysSo) {
    // The search covers all modes while the stored list exists but is empty, which is a different
    // input from having no list stored.
    zk::SharedData<bool>::Instance().Store(zk::SharedDataKeys::SearchAll, true);
    zk::SharedData<std::vector<std::int32_t>>::Instance().Store(zk::SharedDataKeys::AvailableModeIds,
                                                                std::make_shared<std::vector<std::int32_t>>());
    ConnectGame();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([&] { return !notices.empty(); }));
    // The wait ends at the first notice. Thirty more frames give a search or a second notice time
    // to appear, and comparing the whole vector fails on any extra entry.
    Frames(30);
    EXPECT_EQ(notices, std::vector<std::string>{std::string(NetworkLoader::kNoModesTitle) + ": " +
                                                NetworkLoader::kNoModesMessage});
    // Still on the master server with no join or creation under way, and the entering wait was
    // never left armed.
    EXPECT_EQ(Rooms().State(), engine::rooms::ClientState::ConnectedToMaster);
    EXPECT_TRUE(back->ActiveSelf());
    EXPECT_FALSE(loader.m_WaitingForEntering);
}

TEST_F(NetworkLoaderTest, JoinsThePrivateRoomFoundByItsCodeOnceAndForgetsIt) {
    // Host and player share these statics because they run in one process. The flag is up only
    // while the host creates its room, then it is lowered and the room id set, so that the loader
    // takes the joining path.
    RoomController::IsPrivate = true;
    std::unique_ptr<matchtest::Player> host = OpenRoom("private-room-7");
    RoomController::IsPrivate = false;
    RoomController::PrivateRoomId = "private-room-7";
    ConnectGame();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([] { return Rooms().InRoom(); }, {host.get()}));
    EXPECT_EQ(Rooms().CurrentRoom()->name, "private-room-7");
    // The id is used up by the join. Kept, it would send a later room entry to the same room
    // again.
    EXPECT_TRUE(RoomController::PrivateRoomId.empty());
    EXPECT_FALSE(Rooms().IsMasterClient());
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }, {host.get()}));
}

TEST_F(NetworkLoaderTest, TheCreatorOfAPrivateRoomCreatesItAndReachesTheWaitingMap) {
    // With the flag still up when the loader runs, the player creates the private room itself;
    // compare the joining test above, where the flag is lowered first.
    RoomController::IsPrivate = true;
    RoomController::CreatedPrivateRoomTag = "ABCD";
    ConnectGame();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    const engine::rooms::Room* room = Rooms().CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(Rooms().IsMasterClient());
    EXPECT_FALSE(room->isVisible);
    // The fallback is false, so a property that holds no usable boolean fails the comparison with
    // true.
    EXPECT_EQ(room->customProperties.at(RoomController::PRIVATE_ROOM_PROP_KEY).Or<bool>(false), true);
}

TEST_F(NetworkLoaderTest, AJoinerWithoutQueueOrTeamRevealsOnceTheAnnouncedCharactersHaveEntered) {
    std::unique_ptr<matchtest::Player> host = OpenRoom("follow-room");
    PlayerLoads(*host);
    // The host's character is announced before the player joins, so the loader has to learn of a
    // character that was already there.
    ASSERT_TRUE(AwaitEvents({host.get()}, matchtest::S2C::InstantiatePlayerEvent));
    RoomController::PrivateRoomId = "follow-room";  // enters by name, with no queue entry
    ConnectGame();
    RecordGameEvents();
    NetworkLoader& loader = LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId) && AnnouncedOf(host->userId); }, {host.get()}));
    // Neither a queue nor a team supplies the expected players here, which leaves the
    // announcements as the source of whom to wait for.
    EXPECT_FALSE(loader.m_MatchQueue);
    EXPECT_FALSE(loader.m_TeamMatchId);

    Enter(*AnnouncedOf(userId));
    // One of the two announced characters is in. The ten frames show that the loader holds on, not
    // merely that it has yet to react.
    Frames(10);
    EXPECT_TRUE(Loaded("NetworkLoader")) << "the host's announced character has not entered yet";
    engine::GameObject& hostCharacter = Enter(*AnnouncedOf(host->userId));
    EXPECT_FALSE(hostCharacter.ActiveSelf()) << "hidden until the reveal";
    // The weak handle is taken before the loading scene is unloaded. Testing it afterwards shows
    // that the character outlived the unload, which a plain reference could not tell.
    engine::Ref<engine::GameObject> hostRef(&hostCharacter);
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }, {host.get()}));
    ASSERT_TRUE(hostRef);
    EXPECT_TRUE(hostRef->ActiveSelf());
}

TEST_F(NetworkLoaderTest, AJoinerNoLongerWaitsForTheCharacterOfAPlayerWhoLeft) {
    std::unique_ptr<matchtest::Player> host = OpenRoom("left-room");
    PlayerLoads(*host);
    ASSERT_TRUE(AwaitEvents({host.get()}, matchtest::S2C::InstantiatePlayerEvent));
    RoomController::PrivateRoomId = "left-room";
    ConnectGame();
    RecordGameEvents();
    LoadLoader<NetworkLoader>();
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId) && AnnouncedOf(host->userId); }, {host.get()}));
    Enter(*AnnouncedOf(userId));
    Frames(10);
    ASSERT_TRUE(Loaded("NetworkLoader"));
    // With the own character already in, the host's is the one outstanding. Its owner leaving
    // brings the expected set from two to one, and the reveal has to follow without any further
    // Enter call.
    ASSERT_TRUE(host->room.client.LeaveRoom());
    EXPECT_TRUE(Await([] { return !Loaded("NetworkLoader"); }, {host.get()}));
}

// The backend opens a queued match's room: its first player joins it (never creates it) and is its master
// client, and still loads the waiting map.
TEST_F(NetworkLoaderTest, TheFirstPlayerOfTheQueuesRoomIsItsMasterClientAndReachesTheWaitingMap) {
    ConnectGame();
    RecordGameEvents();
    NetworkLoader& loader =
        LoadLoader<NetworkLoader>([this](NetworkLoader& form) { WireQueue(form, *form.GetGameObject().GetScene()); });
    ASSERT_TRUE(Await([] { return Rooms().InRoom(); }));
    EXPECT_TRUE(Rooms().IsMasterClient());
    ASSERT_TRUE(loader.m_MatchQueue);
    // The queue's list leaves out the local player. For the first player it is empty, so the
    // loader waits for 0 + 1 = 1 character, its own.
    EXPECT_TRUE(loader.m_MatchQueue->Players().empty());
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId).has_value(); }));
    Enter(*AnnouncedOf(userId));
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }));
}

TEST_F(NetworkLoaderTest, AQueuedPlayerJoinsTheQueuesRoomAndRevealsOnceTheQueuedPlayersAndItselfHaveEntered) {
    std::unique_ptr<matchtest::Player> host = NewPlayer();
    // The returned match id is also the name of the room, which is what the host joins and what
    // the player's room is compared with.
    const std::string match = Queue(*host, loadertest::kMode);
    ASSERT_TRUE(Join(*host, match));
    PlayerLoads(*host);
    ConnectGame();
    RecordGameEvents();
    NetworkLoader& loader =
        LoadLoader<NetworkLoader>([this](NetworkLoader& form) { WireQueue(form, *form.GetGameObject().GetScene()); });
    ASSERT_TRUE(Await([] { return Rooms().InRoom(); }, {host.get()}));
    EXPECT_EQ(Rooms().CurrentRoom()->name, match);
    ASSERT_TRUE(loader.m_MatchQueue);
    ASSERT_EQ(loader.m_MatchQueue->Players().size(), 1u);  // the host, queued before this player
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId) && AnnouncedOf(host->userId); }, {host.get()}));

    // The host enters first this time. The list holds 1 player, so 1 + 1 = 2 characters are
    // expected, and the host's stays hidden while the player's own is outstanding.
    engine::Ref<engine::GameObject> hostCharacter(&Enter(*AnnouncedOf(host->userId)));
    Frames(10);
    EXPECT_TRUE(Loaded("NetworkLoader")) << "one of the two expected characters has entered";
    EXPECT_FALSE(hostCharacter->ActiveSelf());
    Enter(*AnnouncedOf(userId));
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }, {host.get()}));
    ASSERT_TRUE(hostCharacter);
    EXPECT_TRUE(hostCharacter->ActiveSelf());
}

}  // namespace
