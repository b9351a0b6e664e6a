/*
 * Checks two further loader forms, which share the loading scene and the fixture with the first
 * but differ in how they preload and enter a room. The second form enters a room by itself and
 * fills a cache from the built-in resources. The game loader preloads only after another caller
 * has entered a room, and leaves it to others to announce the load. In both, characters that have
 * entered stay hidden until the expected ones are in, and then the loading scene is dropped.
 */
#include <gtest/gtest.h>

#include <string>

#include "LoaderSupport.hpp"
#include "engine/assets/AssetScript.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/ResourcesCache.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/loader/NetworkGameLoader.hpp"
#include "match/loader/NetworkLoaderV2.hpp"

namespace {

using loadertest::LoaderFixture;
using zk::NetworkGameLoader;
using zk::NetworkLoaderV2;
using zk::RoomController;

class OtherFormsTest : public LoaderFixture {
protected:
    void TearDown() override {
        // The room id is static and would otherwise lead the next test's loader to a room that no
        // longer exists.
        RoomController::PrivateRoomId.clear();
        LoaderFixture::TearDown();
    }
    // A second account hosting a room of the mode with its character loaded.
    std::unique_ptr<matchtest::Player> Host(const std::string& name) {
        std::unique_ptr<matchtest::Player> host = NewPlayer();
        EXPECT_TRUE(host->room.client.CreateRoom(name, RoomController::Options(*zk::GameDataManager::RoomSettings())));
        EXPECT_TRUE(Pump({host.get()}, [&] { return host->room.client.InRoom(); }));
        PlayerLoads(*host);
        // Returning only after the announcement means a joiner always finds a host whose character
        // is already known to the room server.
        EXPECT_TRUE(AwaitEvents({host.get()}, matchtest::S2C::InstantiatePlayerEvent));
        return host;
    }
};

TEST_F(OtherFormsTest, SecondFormCreatesARoomPreloadsFromTheBuiltInResourcesAndReveals) {
    // The template has to be registered before the loader runs, as the preload looks it up by this
    // key in the built-in resources.
    engine::Resources::RegisterTemplate(loadertest::kLocalTemplate,
                                        [](engine::GameObject& root) { root.SetName("Hero"); });
    ConnectGame();
    RecordGameEvents();
    // The cache is a component, so a scene has to create it before the loader is loaded; the
    // preload then finds it through its instance.
    LoadScene("Boot",
              [](engine::Scene& boot) { boot.CreateGameObject("Resources").AddComponent<zk::ResourcesCache>(); });
    NetworkLoaderV2& loader = LoadLoader<NetworkLoaderV2>();
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    EXPECT_TRUE(Rooms().IsMasterClient());
    auto cached = zk::ResourcesCache::Instance()->cache.find(loadertest::kLocalTemplate);
    // Both checks are fatal: the first guards the iterator and the second the object it holds,
    // which is dereferenced next.
    ASSERT_NE(cached, zk::ResourcesCache::Instance()->cache.end());
    ASSERT_TRUE(cached->second);
    EXPECT_FALSE(cached->second->ActiveSelf());
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId).has_value(); }));
    Enter(*AnnouncedOf(userId));
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }));
    EXPECT_EQ(Active(), "MatchMaking");
}

TEST_F(OtherFormsTest, SecondFormJoinerWithoutQueueOrTeamFollowsTheAnnouncements) {
    std::unique_ptr<matchtest::Player> host = Host("follow-room");
    RoomController::PrivateRoomId = "follow-room";
    ConnectGame();
    RecordGameEvents();
    NetworkLoaderV2& loader = LoadLoader<NetworkLoaderV2>();
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId) && AnnouncedOf(host->userId); }, {host.get()}));
    EXPECT_FALSE(loader.m_MatchQueue);
    // The reverse of the usual order: the host's character enters first, so it is the player's own
    // that holds back the reveal.
    engine::GameObject& hostCharacter = Enter(*AnnouncedOf(host->userId));
    EXPECT_FALSE(hostCharacter.ActiveSelf());
    Frames(10);
    EXPECT_TRUE(Loaded("NetworkLoader")) << "its own character has not entered yet";
    Enter(*AnnouncedOf(userId));
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }, {host.get()}));
}

TEST_F(OtherFormsTest, SecondFormEntersByTheRoomSettingsWhenTheQueueRefusesTheQuery) {
    ConnectGame();
    // Replaced after connecting, so the connection itself is made with a valid session and just
    // the later queue query is refused.
    zk::APIRequest::m_Cookie = "session=not-a-live-session";  // the queue answers 401
    NetworkLoaderV2& loader = LoadLoader<NetworkLoaderV2>(
        [this](NetworkLoaderV2& form) { WireQueue(form, *form.GetGameObject().GetScene()); });
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    // The refused query leaves no queue object behind, so entry goes on as if none had been wired.
    EXPECT_FALSE(loader.m_MatchQueue);
    EXPECT_TRUE(Rooms().IsMasterClient());  // no room to join by the settings: it made one
    EXPECT_TRUE(Logged("the match queue did not answer"));
}

TEST_F(OtherFormsTest, GameLoaderOnAJoinerHidesEveryCharacterItsOwnTooUntilTheAnnouncedHaveEntered) {
    std::unique_ptr<matchtest::Player> host = Host("game-room");
    ConnectGame();
    RecordGameEvents();
    NetworkGameLoader& loader = LoadLoader<NetworkGameLoader>();
    Frames(10);
    EXPECT_FALSE(Rooms().InRoom()) << "this form enters no room by itself";
    ASSERT_TRUE(RoomController::EnterRoom("game-room"));
    // Comparing floats with == works here because 0.5 is exact in binary. The bar stands at one
    // half when the preload is done and no character has entered.
    ASSERT_TRUE(
        Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking" && Bar() == 0.5f; }, {host.get()}));
    // Another component announces the load; the room server then announces the characters.
    zk::PlayerLoad(userId).SendToServer(Rooms());
    ASSERT_TRUE(Await([&] { return AnnouncedOf(userId) && AnnouncedOf(host->userId); }, {host.get()}));

    engine::GameObject& own = Enter(*AnnouncedOf(userId));
    EXPECT_FALSE(own.ActiveSelf());
    // One of two characters is in: 0.5 + 0.5 * 1/2 = 0.75.
    EXPECT_FLOAT_EQ(Bar(), 0.75f);
    Frames(10);
    EXPECT_TRUE(Loaded("NetworkLoader"));
    // Handles for both characters, since each has to survive the unloading of the loading scene
    // before its visibility can be read.
    engine::Ref<engine::GameObject> ownRef(&own);
    engine::Ref<engine::GameObject> hostRef(&Enter(*AnnouncedOf(host->userId)));
    EXPECT_FALSE(hostRef->ActiveSelf());
    ASSERT_TRUE(Await([] { return !Loaded("NetworkLoader"); }, {host.get()}));
    ASSERT_TRUE(ownRef && hostRef);
    EXPECT_TRUE(ownRef->ActiveSelf());
    EXPECT_TRUE(hostRef->ActiveSelf());
}

TEST_F(OtherFormsTest, GameLoaderFallsBackFromAFailedJoinToTheRoomSettings) {
    ConnectGame();
    NetworkGameLoader& loader = LoadLoader<NetworkGameLoader>();
    // No such room: the join fails, the random join with the settings fails, a room is created.
    ASSERT_TRUE(RoomController::EnterRoom("no-such-room"));
    ASSERT_TRUE(Await([&] { return loader.m_AllResourcesLoaded && Active() == "MatchMaking"; }));
    EXPECT_TRUE(Rooms().IsMasterClient());
    // A different name shows that the fallback made a room of its own and did not create the one
    // asked for.
    EXPECT_NE(Rooms().CurrentRoom()->name, "no-such-room");
}

}  // namespace
