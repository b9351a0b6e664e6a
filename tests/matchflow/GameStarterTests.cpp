// The game starter over the stateful local backend: the registries it empties, the NFT-only category, the
// team leader's hand-over, the team's start push, and the private room road from the code typed by its
// creator to the player who enters that code.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "backend/APIRequest.hpp"
#include "backend/PreferenceKeys.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "engine/assets/Addressables.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "heroes/HeroesArmy.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/GameStarterService.hpp"

namespace {

using flowtest::FlowFixture;
using zk::GameStarterService;
using zk::RoomController;

// Pointers into the scene built by LoadLobby, which owns the objects. They go stale when that
// scene goes, except the starter, which survives a scene change until a newer starter replaces it.
struct Lobby {
    GameStarterService* starter = nullptr;
    zk::TeamMatchStartCountdownController* countdown = nullptr;
    engine::Text* countdownText = nullptr;
};

// One scene's REST client, match repository and use cases, listed in its injector.
zk::DependencyInjector& BackendServices(engine::Scene& scene) {
    auto& request = scene.CreateGameObject("APIRequest").AddComponent<zk::APIRequest>();
    auto& repository = scene.CreateGameObject("Repository").AddComponent<zk::APIMatchRepository>();
    repository.m_Request = &request;
    auto& getter = scene.CreateGameObject("Getter").AddComponent<zk::PrivateRoomGetter>();
    getter.m_Repository = &repository;
    auto& creator = scene.CreateGameObject("Creator").AddComponent<zk::PrivateRoomCreator>();
    creator.m_Repository = &repository;
    auto& team = scene.CreateGameObject("Team").AddComponent<zk::CurrentTeamFinder>();
    team.m_Request = &request;
    auto& start = scene.CreateGameObject("TeamStart").AddComponent<zk::MatchTeamStarter>();
    start.m_Request = &request;
    auto& injector = scene.CreateGameObject("Injector").AddComponent<zk::DependencyInjector>();
    // The request component is not listed: the repository, the team finder and the team starter
    // reach it through their own m_Request. Both the lobby and the loader scene build this whole
    // set, so each has its own services and nothing is shared between them but the backend.
    injector.m_Injections = {&repository, &getter, &creator, &team, &start};
    return injector;
}

// Adds to the flow fixture a signed-in guest, a list of the notices shown, and the two scenes a
// start can lead to: the loader scene and the private waiting scene. The tests tell an accepted
// start from a refused one by the active scene, the notices and the requests the backend received.
class GameStarterTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        me_ = SignInGuest();
        // The starter recognises a team leader by comparing the stored user id with the team
        // creator's id, so TeamIs("t1", me_) makes this guest the leader and any other creator id
        // makes it a member.
        zk::Core::StoreValue<std::string>(zk::PreferenceKeys::UserId, me_);
        // Each notice is kept as title and message joined by a slash, for example "Error/Room code
        // can not be empty", so one string comparison checks both.
        m_Notices = zk::NotificationBridge::Instance().Listen(
            [this](const std::string& title, const std::string& message, std::optional<bool>,
                   const zk::NotificationActionPtr&) { notices.push_back(title + "/" + message); });
        engine::Addressables::Reset();
        engine::AssetCatalogue catalogue;
        // The waiting scene is loaded through the asset catalogue, unlike the loader scene, which
        // is registered with the scene manager below. It is empty because the tests only look at
        // whether it became active.
        catalogue.AddScene(GameStarterService::kPrivateWaitingScene, [](engine::Scene&) {});
        engine::Addressables::SetCatalogue(std::move(catalogue));
        // The loader's scene: the room controller and the registration of private rooms.
        Scenes().RegisterScene(GameStarterService::kLoaderScene, [](engine::Scene& scene) {
            zk::DependencyInjector& injector = BackendServices(scene);
            scene.CreateGameObject("Room").AddComponent<RoomController>();
            auto& privateRooms = scene.CreateGameObject("PrivateRooms").AddComponent<zk::PrivateRoomService>();
            // The room's creation hands over the tag and the room name, and this service posts
            // them through the creator found in the injector. Without it in the loader scene no
            // code would ever reach the backend.
            privateRooms.m_DependencyInjector = &injector;
        });
    }
    void TearDown() override {
        FlowFixture::TearDown();
        engine::Addressables::Reset();
    }

    Lobby LoadLobby() {
        Lobby lobby;
        LoadScene("Main", [&lobby](engine::Scene& scene) {
            zk::DependencyInjector& injector = BackendServices(scene);
            auto& loader = scene.CreateGameObject("SceneLoader").AddComponent<zk::SceneLoader>();
            auto& widget = scene.CreateGameObject("Countdown");
            lobby.countdownText = &widget.AddComponent<engine::Text>();
            lobby.countdown = &widget.AddComponent<zk::TeamMatchStartCountdownController>();
            lobby.countdown->m_Text = lobby.countdownText;
            // Switched off once it is wired, so a test that finds it active knows that
            // OnStartMatch turned it on.
            widget.SetActive(false);
            lobby.starter = &scene.CreateGameObject("GameStarter").AddComponent<GameStarterService>();
            lobby.starter->m_DependencyInjector = &injector;
            lobby.starter->m_SceneLoader = &loader;
            lobby.starter->m_TeamMatchStartCountdownController = lobby.countdown;
        });
        return lobby;
    }

    // The const_cast is there because Scenes() is not a const member; nothing is changed through
    // it. Without an active scene the name is empty, which equals none of the scene names compared
    // here.
    [[nodiscard]] std::string ActiveScene() const {
        const engine::Scene* active = const_cast<GameStarterTest*>(this)->Scenes().GetActiveScene();
        return active ? active->Name() : "";
    }

    // The team the backend answers for GET "/team/v2".
    void TeamIs(const std::string& teamId, const std::string& creator) {
        // Both ids are pasted into the JSON without escaping, so they must not contain quotes or
        // backslashes. TeamIs("t1", "u") yields a team with id "t1" whose creator has id "u". The
        // route captures the finished body by value, because it answers long after this call has
        // returned. Calling TeamIs again in the same test changes the answer for the requests that
        // follow.
        const std::string body = R"({"statusCode":200,"success":true,"message":"","data":{"team":{"id":")" + teamId +
                                 R"(","creator":{"id":")" + creator +
                                 R"(","character":{},"primary":{},"secondary":{},"complement":{}},"players":[],)"
                                 R"("pending":[]}}})";
        backend.AddRoute("GET", "/team/v2",
                         [body](const localbackend::Request&) { return localbackend::Response::Json(200, body); });
        backend.AddRoute("POST", "/team/start-match", [](const localbackend::Request&) {
            return localbackend::Response::Json(200, R"({"statusCode":200,"success":true,"message":""})");
        });
    }
    // Counts from the whole list of requests and never resets, so a second check that still
    // expects 1 proves that nothing was sent in between. Method and path must match exactly.
    [[nodiscard]] int RequestsTo(const std::string& method, const std::string& path) const {
        int n = 0;
        for (const localbackend::Request& r : GameRequests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }

    // Takes exactly four ids in the order character, weapon, weapon, complement; fewer would read
    // past the end. An empty fourth id stores a null complement, which is how a test leaves that
    // slot open.
    static void StoreArmy(const std::vector<std::string>& ids) {
        using namespace herotest;
        auto army = std::make_shared<zk::Zentrik::HeroesArmy>(Character(ids[0]), Weapon(ids[1]), Weapon(ids[2]),
                                                              ids[3].empty() ? nullptr : ComplementHero(ids[3]));
        zk::SharedData<zk::Zentrik::HeroesArmy>::Instance().Store(zk::SharedDataKeys::Army, army);
    }
    static void StoreCategory(int id) {
        auto category = std::make_shared<zk::CategoryModeData>();
        category->m_Id = id;
        zk::SharedData<zk::CategoryModeData>::Instance().Store(zk::SharedDataKeys::CategoryModeData, category);
    }

    std::string me_;
    std::vector<std::string> notices;

private:
    zk::NotificationBridge::ListenerId m_Notices = 0;
};

// Each registry gets an entry first, since one that was empty from the start would pass without
// Execute doing anything. The argument false leaves out the question about the team, so the
// backend plays no part here.
TEST_F(GameStarterTest, ExecuteEmptiesTheSixRegistriesAndTheCharacterNetworkMaps) {
    Lobby lobby = LoadLobby();
    zk::NetworkSpawner::PlayerPool["u"] = {};
    zk::NetworkSpawner::PlayerHashPool[1] = {};
    zk::NetworkSpawner::PlayerPoolRespawner[1] = {};
    zk::NetworkSpawner::PlayerHashPoolBackup[1] = {};
    zk::NetworkSpawner::MonsterPool[1] = {};
    zk::NetworkSpawner::m_LeftedPlayers["u"] = {};
    zk::NetworkCharacterManager::m_Sended["Map"] = {"u"};
    zk::NetworkCharacterManager::m_ScenedPlayers["Map"]["u"] = {};

    EXPECT_TRUE(Await(lobby.starter->Execute(false)));
    EXPECT_TRUE(zk::NetworkSpawner::PlayerPool.empty());
    EXPECT_TRUE(zk::NetworkSpawner::PlayerHashPool.empty());
    EXPECT_TRUE(zk::NetworkSpawner::PlayerPoolRespawner.empty());
    EXPECT_TRUE(zk::NetworkSpawner::PlayerHashPoolBackup.empty());
    EXPECT_TRUE(zk::NetworkSpawner::MonsterPool.empty());
    EXPECT_TRUE(zk::NetworkSpawner::m_LeftedPlayers.empty());
    EXPECT_TRUE(zk::NetworkCharacterManager::m_Sended.empty());
    EXPECT_TRUE(zk::NetworkCharacterManager::m_ScenedPlayers.empty());
}

// Category 1 is the NFT-only one, and numeric ids such as "12" count as NFT heroes while names
// such as "w" do not. So 12, 40, 41, 42 starts; replacing 40 by "w", or 12 by "hero", or leaving
// the fourth slot empty, is refused. Category 2 starts with no numeric id at all.
TEST_F(GameStarterTest, TheNftOnlyCategoryTakesOnlyALoadoutOfNftHeroes) {
    struct Case {
        int category;
        std::vector<std::string> ids;
        bool starts;
    };
    const std::vector<Case> cases = {
        {1, {"12", "40", "41", "42"}, true},    {1, {"12", "w", "41", "42"}, false},
        {1, {"hero", "40", "41", "42"}, false}, {1, {"12", "40", "41", ""}, false},  // an empty slot
        {2, {"hero", "w", "x", "y"}, true},
    };
    Lobby lobby = LoadLobby();
    for (const Case& c : cases) {
        notices.clear();
        StoreCategory(c.category);
        StoreArmy(c.ids);
        // Filled again in each round, because the previous Execute emptied it. The refused rounds
        // thus show that the emptying comes regardless of the loadout check.
        zk::NetworkSpawner::PlayerPool["u"] = {};
        EXPECT_EQ(Await(lobby.starter->Execute(false)), c.starts) << c.category << " " << c.ids[0] << c.ids[1];
        EXPECT_TRUE(zk::NetworkSpawner::PlayerPool.empty());  // emptied whatever the answer
        if (c.starts)
            EXPECT_TRUE(notices.empty());
        else
            EXPECT_EQ(notices, std::vector<std::string>{"Only NFT's/It looks like you have non-nft heroes selected. "
                                                        "Please select hero and NFT weapon."});
    }
    // Execute only answers whether the match may start. Even the accepted rounds leave the lobby
    // scene active, since changing the scene is up to the caller, such as Play.
    EXPECT_EQ(ActiveScene(), "Main");
}

// No TeamIs call comes first, so the backend has no team to answer with. The starter takes the
// failed request for "no team" and lets the player start instead of blocking the match.
TEST_F(GameStarterTest, WithoutATeamBackendThePlayerPlaysAlone) {
    Lobby lobby = LoadLobby();
    EXPECT_TRUE(Await(lobby.starter->Execute(true)));
    EXPECT_EQ(RequestsTo("GET", "/team/v2"), 1);  // asked, refused: no team
    EXPECT_EQ(RequestsTo("POST", "/team/start-match"), 0);
}

// One lobby goes through three answers. As leader, Execute returns false and posts the start once,
// because the backend is to start everybody. As a member it returns true and posts nothing. With
// an empty team id it also returns true, although the creator's id is the player's own. The final
// count is still 1.
TEST_F(GameStarterTest, ATeamLeaderHandsTheStartToTheBackendAndAMemberPlays) {
    Lobby lobby = LoadLobby();
    TeamIs("t1", me_);
    EXPECT_FALSE(Await(lobby.starter->Execute(true)));
    EXPECT_EQ(RequestsTo("POST", "/team/start-match"), 1);

    TeamIs("t1", "someone-else");
    EXPECT_TRUE(Await(lobby.starter->Execute(true)));
    TeamIs("", me_);  // a team without an id is no team
    EXPECT_TRUE(Await(lobby.starter->Execute(true)));
    EXPECT_EQ(RequestsTo("POST", "/team/start-match"), 1);
}

TEST_F(GameStarterTest, ALeaderPressingPlayStaysInTheLobbyUntilTheTeamsStartPush) {
    Lobby lobby = LoadLobby();
    TeamIs("t1", me_);
    // Left over on purpose, to show that Play resets the flag for a public match even when the
    // start is handed to the backend.
    RoomController::IsPrivate = true;
    lobby.starter->Play();
    ASSERT_TRUE(UntilIo([&] { return RequestsTo("POST", "/team/start-match") == 1; }));
    // The post has arrived by now; these frames give a wrong scene change time to show itself
    // before the scene is checked.
    Frames(5);
    EXPECT_EQ(ActiveScene(), "Main");
    EXPECT_FALSE(RoomController::IsPrivate);

    lobby.starter->OnStartMatch(5, false);  // only the countdown
    EXPECT_TRUE(lobby.countdown->GetGameObject().ActiveSelf());
    EXPECT_EQ(lobby.countdownText->GetText(), "Starting match on 5");
    Frames(5);
    EXPECT_EQ(ActiveScene(), "Main");

    // With the flag true the loader scene is loaded. The player is still the leader of "t1", so a
    // repeated team check would post a second start and hold the player in the lobby again; the
    // count of 1 below rules that out.
    lobby.starter->OnStartMatch(0, true);
    ASSERT_TRUE(UntilIo([&] { return ActiveScene() == GameStarterService::kLoaderScene; }));
    EXPECT_EQ(RequestsTo("POST", "/team/start-match"), 1);  // the push starts without the team check
}

// A second lobby brings a second starter, and the newer one wins: the Ref to the older turns false
// and the static instance points to the newer. Tests that load several lobbies must therefore use
// the starter of the latest one.
TEST_F(GameStarterTest, TheNewestStarterIsKeptAcrossScenes) {
    Lobby first = LoadLobby();
    engine::Ref<GameStarterService> old(first.starter);
    Lobby second = LoadLobby();
    Frames(2);
    EXPECT_FALSE(old);
    EXPECT_EQ(GameStarterService::instance.Get(), second.starter);
    Scenes().LoadScene(GameStarterService::kLoaderScene);
    Frames(2);
    EXPECT_EQ(GameStarterService::instance.Get(), second.starter);  // it survives the scene change
}

TEST_F(GameStarterTest, APrivateRoomIsFoundByItsCodeOnceItsCreatorsLoaderCreatedIt) {
    ASSERT_TRUE(Connect(me, "creator"));
    // Set directly rather than through ControllerScene, because here the controller comes with the
    // loader scene. The client must be in place before CreateRoom is called below.
    RoomController::SetClient(&me.client);
    Lobby lobby = LoadLobby();
    lobby.starter->CreatePrivate("");
    // An empty code is refused at once, without a frame or a request, and before any static is
    // touched, so IsPrivate stays false.
    EXPECT_EQ(notices, std::vector<std::string>{"Error/Room code can not be empty"});
    EXPECT_FALSE(RoomController::IsPrivate);

    lobby.starter->CreatePrivate("KRAKEN");
    EXPECT_TRUE(RoomController::IsPrivate);
    EXPECT_EQ(RoomController::CreatedPrivateRoomTag, "KRAKEN");
    // The creator reaches the loader, whose room creation registers the code.
    ASSERT_TRUE(UntilIo([&] { return ActiveScene() == GameStarterService::kLoaderScene; }));
    zk::RoomSettings settings;
    settings.m_GameModeId = 2;
    settings.m_MaxPlayers = 4;
    // True only means that the request went out. The room exists once OnCreatedRoom has been seen,
    // and only then can its name be read.
    ASSERT_TRUE(RoomController::CreateRoom(settings));
    ASSERT_TRUE(Run([&] { return Saw("OnCreatedRoom"); }));
    // The service chose this name. It is copied here to be compared at the end with what the code
    // "KRAKEN" leads to.
    const std::string room = me.client.CurrentRoom()->name;
    EXPECT_FALSE(me.client.CurrentRoom()->isVisible);
    // The registration is a separate HTTP request that follows the creation. Looking the code up
    // before the backend has it would fail, so the test waits for the post first.
    ASSERT_TRUE(Run([&] { return RequestsTo("POST", "/match/private") == 1; }));

    // Another player in the lobby types the code.
    Lobby other = LoadLobby();
    // Removes the empty-code notice from above; otherwise the wait below would end at once on the
    // old entry. From here on, other is the second lobby and hides the fixture's client of that
    // name.
    notices.clear();
    other.starter->PlayPrivate("NOPE");
    ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"Error/Room code doesn't exists"});
    EXPECT_TRUE(RoomController::PrivateRoomId.empty());
    EXPECT_EQ(ActiveScene(), "Main");

    // The full road: the code is looked up, the room name in the answer is stored in
    // PrivateRoomId, and the waiting scene is loaded. The unknown code before it stored nothing
    // and changed no scene, so the name found here comes from this lookup.
    other.starter->PlayPrivate("KRAKEN");
    ASSERT_TRUE(UntilIo([&] { return ActiveScene() == GameStarterService::kPrivateWaitingScene; }));
    EXPECT_EQ(RoomController::PrivateRoomId, room);
}

}  // namespace
