// The networked game over a real room server: its reactions to the match's scene changes, the reports it
// sends to the server's logic, and the server's StartMatch, MatchEnding and MatchEnded with the HUD's end
// countdown and feedback, up to the post-game scene; and every road back to the lobby lets pushes flow again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MatchGameTestSupport.hpp"
#include "backend/WSClient.hpp"
#include "engine/EventBus.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/flow/RoomController.hpp"
#include "match/game/NetworkGame.hpp"
#include "match/hud/LocalFeedbackController.hpp"
#include "match/hud/MatchEndingCountdown.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileHttpResponse.hpp"

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using matchgametest::MatchGameFixture;
using roomtest::TestClient;
using S2C = zk::ServerToClientCodes;
using C2S = zk::ClientToServerCodes;

namespace {

// What one scene's networked game and HUD are made of, for the test to look at.
struct GameParts {
    zk::NetworkGame* game = nullptr;
    engine::GameObject* showMap = nullptr;
    engine::CanvasGroup* mainGroup = nullptr;
    engine::Camera* camera = nullptr;
    // Starts disabled and is listed in the game's m_DisabledCanvases, so finding it enabled later
    // proves that the reveal ran.
    engine::Canvas* hidden = nullptr;
    zk::MatchEndingCountdown* countdown = nullptr;
    std::vector<zk::LocalFeedbackItem*> items;
};

// The scene builders are plain functions run by the engine, so they hand their result over through
// this global. Every BuildGame overwrites it, so it describes the game scene built last. Its
// pointers are borrowed from that scene's objects and must not be used once the scene is gone.
GameParts g_Parts;

// Builds the scene in its state before the reveal: camera and canvas disabled, HUD group at alpha
// 0, map hint, countdown container and feedback items inactive. A test can then tell a reveal from
// a default. `matchMaking` makes it the waiting map; `positional` makes the result a final
// position instead of a win or a defeat.
void BuildGame(engine::Scene& scene, bool matchMaking, bool positional) {
    GameParts parts;
    engine::GameObject& camera = scene.CreateGameObject("Main Camera");
    parts.camera = &camera.AddComponent<engine::Camera>();
    parts.camera->SetEnabled(false);
    engine::GameObject& hud = scene.CreateGameObject("HUD");
    parts.mainGroup = &hud.AddComponent<engine::CanvasGroup>();
    parts.mainGroup->SetAlpha(0.0f);
    engine::GameObject& hiddenCanvas = scene.CreateGameObject("Scores");
    parts.hidden = &hiddenCanvas.AddComponent<engine::Canvas>();
    parts.hidden->SetEnabled(false);
    parts.showMap = &scene.CreateGameObject("ShowMap");
    parts.showMap->SetActive(false);

    engine::GameObject& ending = scene.CreateGameObject("EndingCountdown");
    parts.countdown = &ending.AddComponent<zk::MatchEndingCountdown>();
    engine::GameObject& container = scene.CreateGameObject("Container");
    container.SetActive(false);
    parts.countdown->m_Container = &container;
    parts.countdown->m_CountText = &container.AddComponent<engine::Text>();

    engine::GameObject& feedback = scene.CreateGameObject("Feedback");
    auto& controller = feedback.AddComponent<zk::LocalFeedbackController>();
    const std::vector<std::pair<std::int32_t, const char*>> kinds = {{zk::FeedbackItemId::MatchWon, "Victory"},
                                                                     {zk::FeedbackItemId::MatchLost, "Defeat"},
                                                                     {zk::FeedbackItemId::FinalPosition, "Position"}};
    // The items start inactive, so after a match the active one is the one the controller chose.
    // The message doubles as the object's name and as the base of the shown text: "Position"
    // becomes "Position 3" for position 3.
    for (const auto& [id, message] : kinds) {
        engine::GameObject& object = scene.CreateGameObject(message);
        auto& item = object.AddComponent<zk::LocalFeedbackItem>();
        item.m_Id = id;
        item.m_Message = message;
        item.m_Text = &object.AddComponent<engine::Text>();
        object.SetActive(false);
        controller.m_Items.push_back(&item);
        parts.items.push_back(&item);
    }

    engine::GameObject& object = scene.CreateGameObject("NetworkGame");
    auto& game = object.AddComponent<zk::NetworkGame>();
    game.m_MatchMaking = matchMaking;
    game.m_Positional = positional;
    game.m_ShowMap = parts.showMap;
    game.m_MainCamera = parts.camera;
    game.m_MainCanvasGroup = parts.mainGroup;
    game.m_DisabledCanvases = {parts.hidden};
    game.m_MatchEndingCountdown = parts.countdown;
    game.m_SceneLoader = &object.AddComponent<zk::SceneLoader>();
    parts.game = &game;
    // Published last, when everything is wired, so a non-null g_Parts.game tells a test that the
    // scene was built completely.
    g_Parts = parts;
}

class NetworkGameTest : public MatchGameFixture {
protected:
    void SetUp() override {
        MatchGameFixture::SetUp();
        // Both this global and the in-match flag below outlive a test, so they are reset before
        // any scene is built. A leftover pointer would make the helpers' null check pass without a
        // new scene.
        g_Parts = {};
        zk::WSClient::OnGame = false;
        engine::AssetCatalogue catalogue;
        // A lobby without the component that clears the in-match flag: the match flow must clear it itself.
        catalogue.AddScene("Main", [](engine::Scene& s) { s.CreateGameObject("Lobby"); });
        catalogue.AddScene("MVP", [](engine::Scene& s) { s.CreateGameObject("PostGame"); });
        // "Main" and "MVP" are found through the catalogue, the scenes below by their registered
        // names, so the two kinds of load are kept apart. The base TearDown resets Addressables,
        // which drops this catalogue.
        engine::Addressables::SetCatalogue(std::move(catalogue));
        Scenes().RegisterScene("NetworkLoader", [](engine::Scene& s) { s.CreateGameObject("Loader"); });
        Scenes().RegisterScene("MapPasser", [](engine::Scene& s) { s.CreateGameObject("Passer"); });
        Scenes().RegisterScene("MatchMaking", [](engine::Scene& s) { BuildGame(s, true, false); });
        // The two maps differ just in the positional flag: Map01 has winners and losers, Map02
        // ranks its players. The result cases choose between them by name.
        Scenes().RegisterScene("Map01", [](engine::Scene& s) { BuildGame(s, false, false); });
        Scenes().RegisterScene("Map02", [](engine::Scene& s) { BuildGame(s, false, true); });
        // The three listeners capture this fixture, so their tokens are kept and TearDown
        // unregisters them. A listener left on the static bus would write into a destroyed fixture
        // in a later test.
        m_Initialized = engine::EventBus::Register("OnGameInitialized", [this] { ++m_InitializedCount; });
        m_Ending =
            engine::EventBus::Register("OnEndingMatch", [this](bool ending) { m_EndingMatch.push_back(ending); });
        m_Feedback = engine::EventBus::Register(
            "OnLocalFeedback",
            [this](std::int32_t id, zk::LocalFeedbackItemDataPtr data) { m_Feedbacks.emplace_back(id, data); });
    }
    // The listeners go first, so nothing raised while the engine shuts down is recorded. The
    // player pools and the in-match flag are static and would leak into the next test. The base
    // comes last, because it takes the engine down.
    void TearDown() override {
        engine::EventBus::Unregister(m_Initialized);
        engine::EventBus::Unregister(m_Ending);
        engine::EventBus::Unregister(m_Feedback);
        zk::NetworkSpawner::ClearPlayerPools();
        zk::WSClient::OnGame = false;
        MatchGameFixture::TearDown();
    }

    // The loader scene, then the waiting map beside it, as the match loader leaves them.
    void WaitingMap(TestClient& game) {
        LoadScene("NetworkLoader", [](engine::Scene& s) { s.CreateGameObject("Loader"); });
        // Paused by hand, as a room-wide level load leaves it, so a test can see the waiting map
        // resume it.
        game.client.SetMessageQueueRunning(false);
        // Additive, so that the loader scene stays beside the map. Unloading it later is the
        // signal the tests use to start the reveal.
        Scenes().LoadScene("MatchMaking", engine::LoadSceneMode::Additive);
        Frames(1);
        ASSERT_NE(g_Parts.game, nullptr);
    }
    // A map scene alone, its controller initialised as after the pass.
    void OnMap(TestClient& game, TestClient& other, const char* map = "Map01") {
        // An ASSERT inside a helper returns from that helper alone. The wrapper stops this
        // function too, and the callers wrap OnMap in the same way.
        ASSERT_NO_FATAL_FAILURE(Room(game, other));
        Scenes().LoadScene(map);
        Frames(1);
        ASSERT_NE(g_Parts.game, nullptr);
        // The map was loaded alone, so no passing scene will be unloaded to set the controller
        // going. The call stands in for that step.
        g_Parts.game->Initialize();
        // A precondition for the callers: they wait for this flag to turn false, which would
        // succeed at once if it had not been set.
        ASSERT_TRUE(zk::WSClient::OnGame);
    }

    // Takes the first element of every payload, so [ "ann" ] gives "ann". An event whose payload
    // is no array, or is empty, adds nothing, so a malformed report shows up as a missing id in
    // the comparison.
    static std::vector<std::string> UserIds(const std::vector<matchgametest::LogicEvent>& events) {
        std::vector<std::string> ids;
        for (const auto& e : events)
            if (const RoomArray* a = e.data.Get<RoomArray>(); a && !a->empty()) ids.push_back(a->at(0).StringOr());
        return ids;
    }

    // Counts over everything the client has recorded since the test began. A second StartMatch is
    // therefore awaited as a count of 2, not as another 1.
    static long StartMatches(const TestClient& c) {
        return std::count_if(c.events.begin(), c.events.end(),
                             [](const roomtest::ReceivedEvent& e) { return e.code == S2C::StartMatch; });
    }

    engine::EventToken m_Initialized = 0, m_Ending = 0, m_Feedback = 0;
    int m_InitializedCount = 0;
    std::vector<bool> m_EndingMatch;
    std::vector<std::pair<std::int32_t, zk::LocalFeedbackItemDataPtr>> m_Feedbacks;
};

TEST_F(NetworkGameTest, TheWaitingMapResumesTheRoomThenRevealsAndReportsOperativeOnceTheLoaderGoes) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(game, other));
    ASSERT_NO_FATAL_FAILURE(WaitingMap(game));
    // Half a second of the virtual clock is short of the one-second delay, so the queue must still
    // be paused. The Run that follows steps past the remainder.
    Seconds(0.5f);
    EXPECT_FALSE(game.client.IsMessageQueueRunning());  // one second after the waiting map's load
    ASSERT_TRUE(Run({&game}, [&] { return game.client.IsMessageQueueRunning(); }));
    EXPECT_TRUE(LogicEvents(C2S::PlayerReady).empty());  // the waiting map is not a map

    Scenes().UnloadSceneAsync("NetworkLoader");
    // Two frames are enough for the controller to notice the unload but not to finish the reveal.
    // The checks below catch this middle state: the map hint is visible while the in-match flag is
    // still false.
    Frames(2);
    EXPECT_TRUE(g_Parts.game->m_IsNetworkLoaded);
    EXPECT_TRUE(g_Parts.showMap->ActiveSelf());
    EXPECT_FALSE(zk::WSClient::OnGame);
    ASSERT_TRUE(Run({&game}, [&] { return !LogicEvents(C2S::PlayerOperative).empty(); }));
    // Room creates the room as "ann" for `game`. Comparing the whole vector also proves that the
    // report was sent once, not repeated.
    EXPECT_EQ(UserIds(LogicEvents(C2S::PlayerOperative)), std::vector<std::string>{"ann"});
    EXPECT_TRUE(zk::WSClient::OnGame);
    EXPECT_EQ(m_InitializedCount, 1);
    // The map hint was switched on in the middle state above and goes off again with the reveal,
    // while the group, camera and canvas leave the off state BuildGame gave them.
    EXPECT_FALSE(g_Parts.showMap->ActiveSelf());
    EXPECT_EQ(g_Parts.mainGroup->Alpha(), 1.0f);
    EXPECT_TRUE(g_Parts.camera->Enabled());
    EXPECT_TRUE(g_Parts.hidden->Enabled());
}

TEST_F(NetworkGameTest, ANewPlayersPracticeWaitingMapStaysHiddenAndNothingWaits) {
    // Both conditions are stored before the waiting map loads: a profile marked new, and the
    // practice mode as the current game mode.
    zk::ProfileHttpResponseData data;
    data.profile.id = "ann";
    data.profile.isNew = true;
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, zk::Profile::FromResponse(data));
    auto practice = std::make_shared<zk::GameModeData>();
    practice->m_ModeId = zk::kPracticeRoomModeId;
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, practice);

    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(game, other));
    ASSERT_NO_FATAL_FAILURE(WaitingMap(game));
    // The limit of five frames, in place of the default 3000, is the real check: the ordinary
    // waiting map keeps its queue paused for a second, and this one must not.
    ASSERT_TRUE(Run(
        {&game}, [&] { return game.client.IsMessageQueueRunning(); }, 5));
    Scenes().UnloadSceneAsync("NetworkLoader");
    ASSERT_TRUE(Run(
        {&game}, [&] { return m_InitializedCount == 1; }, 5));
    // The game has announced its initialisation, yet the visuals keep the state BuildGame gave
    // them. The announcement alone therefore does not mean that the HUD is visible.
    EXPECT_FALSE(g_Parts.showMap->ActiveSelf());
    EXPECT_EQ(g_Parts.mainGroup->Alpha(), 0.0f);
    EXPECT_FALSE(g_Parts.camera->Enabled());
    EXPECT_FALSE(g_Parts.hidden->Enabled());
}

TEST_F(NetworkGameTest, AMapReportsReadyWhenItLoadsAndOperativeWhenThePassingSceneGoes) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(game, other));
    LoadScene("MapPasser", [](engine::Scene& s) { s.CreateGameObject("Passer"); });
    // The map joins the passing scene instead of replacing it, which separates the two reports:
    // ready on the map's load, operative on the passing scene's unload.
    Scenes().LoadScene("Map01", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(Run({&game}, [&] { return !LogicEvents(C2S::PlayerReady).empty(); }));
    EXPECT_EQ(UserIds(LogicEvents(C2S::PlayerReady)), std::vector<std::string>{"ann"});
    // Checked while the passing scene is still loaded. An operative report here would mean that
    // the map had skipped the wait.
    EXPECT_TRUE(LogicEvents(C2S::PlayerOperative).empty());

    Scenes().UnloadSceneAsync("MapPasser");
    ASSERT_TRUE(Run({&game}, [&] { return !LogicEvents(C2S::PlayerOperative).empty(); }));
    // The flag stands for the departure of "NetworkLoader", not of "MapPasser", so it stays false
    // on a map. This is what later keeps a StartMatch from passing on from there.
    EXPECT_FALSE(g_Parts.game->m_IsNetworkLoaded);
    EXPECT_TRUE(zk::WSClient::OnGame);
}

TEST_F(NetworkGameTest, StartMatchWaitsForAPlayerAndPassesOnlyFromTheWaitingMap) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(game, other));
    ASSERT_NO_FATAL_FAILURE(WaitingMap(game));
    // Resumed at once instead of waiting out the second, since the delay is not under test here
    // and StartMatch can't be delivered to a paused client.
    game.client.SetMessageQueueRunning(true);
    Scenes().UnloadSceneAsync("NetworkLoader");
    Frames(2);
    // An empty payload still makes a relay of two elements, the code and an empty array, so the
    // server's logic forwards it instead of recording it.
    ServerSends(other, S2C::StartMatch, {});
    ASSERT_TRUE(Run({&game, &other}, [&] { return StartMatches(game) == 1; }));
    // The event has already arrived, so this second gives the controller time to act. Without it
    // the negative check below would pass before anything could happen.
    Seconds(1.0f);
    EXPECT_FALSE(IsLoaded("MapPasser"));  // no player registered yet
    // A default entry is enough: the key's presence counts as a registered player. TearDown clears
    // it again.
    zk::NetworkSpawner::PlayerPool["ann"] = {};
    ASSERT_TRUE(Run({&game}, [&] { return Active() == "MapPasser"; }));

    // A map's own controller never saw the loader go: StartMatch there stays on the map.
    Scenes().LoadScene("Map01");
    Frames(1);
    ServerSends(other, S2C::StartMatch, {});
    ASSERT_TRUE(Run({&game, &other}, [&] { return StartMatches(game) == 2; }));
    Seconds(1.0f);
    EXPECT_EQ(Active(), "Map01");
}

// One MatchEnding case: the seconds the server sends, the value expected with OnEndingMatch, and
// whether the countdown is then shown and with what text.
struct Ending {
    std::int32_t seconds;
    bool raised;
    bool shown;
    const char* text;
};

class NetworkGameEnding : public NetworkGameTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(NetworkGameEnding, ShowsOrHidesTheEndCountdown) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(OnMap(game, other));
    g_Parts.countdown->Initialize();
    // A marker that no countdown value would produce, so text left alone can be told from text
    // written by the event.
    g_Parts.countdown->SetText("-");
    ServerSends(other, S2C::MatchEnding, {RoomValue{GetParam().seconds}});
    ASSERT_TRUE(Run({&game, &other}, [&] { return !m_EndingMatch.empty(); }));
    // The braces make a vector of one element, so equality also proves that the event was raised
    // exactly once.
    EXPECT_EQ(m_EndingMatch, std::vector<bool>{GetParam().raised});
    EXPECT_EQ(g_Parts.countdown->IsShown(), GetParam().shown);
    EXPECT_EQ(g_Parts.countdown->m_CountText->GetText(), GetParam().text);
}

// -99 raises false and leaves the "-" untouched. 0 raises true and writes "0" but keeps the
// countdown hidden. 5 raises true, writes "5" and shows it.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkGameEnding,
                         ::testing::Values(Ending{-99, false, false, "-"}, Ending{0, true, false, "0"},
                                           Ending{5, true, true, "5"}));

// One MatchEnded case: the map decides whether results are positional, `position` is what the
// server sends, and `kind` and `shown` are the feedback item and text expected from it.
struct Result {
    const char* map;
    std::int32_t position;
    std::int32_t kind;
    const char* shown;
};

class NetworkGameResult : public NetworkGameTest, public ::testing::WithParamInterface<Result> {};

TEST_P(NetworkGameResult, ShowsTheFeedbackAndMovesOnToThePostGameWithTheMatchForgotten) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(OnMap(game, other, GetParam().map));
    // Set by hand so that its clearing can be observed; without a value the check below would hold
    // from the start.
    zk::RoomController::m_CurrentRoomId = "m";
    ServerSends(other, S2C::MatchEnded, {RoomValue{GetParam().position}});
    // The flag turning false marks the moment the result was handled. The room id must be
    // forgotten by then, while the feedback is still to come.
    ASSERT_TRUE(Run({&game, &other}, [&] { return !zk::WSClient::OnGame; }));
    EXPECT_FALSE(zk::RoomController::m_CurrentRoomId.has_value());
    EXPECT_TRUE(m_Feedbacks.empty());  // a second later
    ASSERT_TRUE(Run({&game}, [&] { return !m_Feedbacks.empty(); }));
    ASSERT_EQ(m_Feedbacks.size(), 1u);
    EXPECT_EQ(m_Feedbacks[0].first, GetParam().kind);
    int shown = 0;
    // Looks at all the items, not just the expected one, so a second item left active would fail
    // the count below.
    for (zk::LocalFeedbackItem* item : g_Parts.items) {
        if (!item->GetGameObject().ActiveSelf()) continue;
        ++shown;
        EXPECT_EQ(item->m_Id, GetParam().kind);
        EXPECT_EQ(item->m_Text->GetText(), GetParam().shown);
    }
    EXPECT_EQ(shown, 1);
    // The feedback gets its time on screen first: when it appears the post-game scene must not be
    // loaded yet.
    EXPECT_FALSE(IsLoaded("MVP"));
    ASSERT_TRUE(Run({&game}, [&] { return Active() == "MVP"; }));
}

// On Map01, 0 is a win and 1 a defeat, while -1 falls to the position item although the map is not
// positional. On Map02, 3 gives "Position 3".
INSTANTIATE_TEST_SUITE_P(Cases, NetworkGameResult,
                         ::testing::Values(Result{"Map01", 0, zk::FeedbackItemId::MatchWon, "Victory"},
                                           Result{"Map01", 1, zk::FeedbackItemId::MatchLost, "Defeat"},
                                           // a draw in a mode of winners and losers is no defeat
                                           Result{"Map01", -1, zk::FeedbackItemId::FinalPosition, "Position -1"},
                                           Result{"Map02", 3, zk::FeedbackItemId::FinalPosition, "Position 3"}));

class NetworkGameLobbyRoad : public NetworkGameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NetworkGameLobbyRoad, LeavesPushesFlowingOnceBackInTheLobby) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(OnMap(game, other));
    // The event is raised straight on the bus, without a real failure or leave, so the test covers
    // the controller's reaction alone.
    engine::EventBus::Execute(GetParam());
    ASSERT_TRUE(Run({&game}, [&] { return !zk::WSClient::OnGame; }));
    // Wrapped in a string because comparing two char pointers would compare addresses. For
    // "OnLeftedRoom" the flag is all that is checked, not a load of the lobby.
    if (std::string(GetParam()) != "OnLeftedRoom") {
        EXPECT_TRUE(Run({&game}, [&] { return Active() == "Main"; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, NetworkGameLobbyRoad,
                         ::testing::Values("OnJoinRoomFailed", "OnReconnectError", "OnLeftedRoom"));

TEST_F(NetworkGameTest, TheAirborneRevealEnablesTheHudAndReportsOperativeWithoutTheInMatchFlag) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(Room(game, other));
    // BuildGame also adds an ordinary NetworkGame, but its parts are merely borrowed here. It is
    // not initialised, which the initialisation count of 0 confirms below.
    engine::Scene& scene = LoadScene("Air", [](engine::Scene& s) { BuildGame(s, false, false); });
    auto& air = scene.CreateGameObject("AirGame").AddComponent<zk::NetworkAirGame>();
    auto& main = scene.CreateGameObject("MainCanvas").AddComponent<engine::Canvas>();
    main.SetEnabled(false);
    air.m_MainCanvas = &main;
    air.m_MainCamera = g_Parts.camera;
    air.m_MainCanvasGroup = g_Parts.mainGroup;
    air.m_DisabledCanvases = {g_Parts.hidden};
    air.m_ShowMap = g_Parts.showMap;
    // Switched on first, since BuildGame leaves it off and its hiding could not be seen otherwise.
    g_Parts.showMap->SetActive(true);
    air.Initialize();
    // No frame runs between Initialize and these checks, so the reveal has to happen inside the
    // call. The report does need the client to be serviced, hence the Run at the end.
    EXPECT_TRUE(main.Enabled());
    EXPECT_TRUE(g_Parts.camera->Enabled());
    EXPECT_TRUE(g_Parts.hidden->Enabled());
    EXPECT_FALSE(g_Parts.showMap->ActiveSelf());
    // Unlike the ordinary reveal, this one leaves the group's alpha at the 0 it was built with,
    // even though it was given the group.
    EXPECT_EQ(g_Parts.mainGroup->Alpha(), 0.0f);
    EXPECT_FALSE(zk::WSClient::OnGame);
    EXPECT_EQ(m_InitializedCount, 0);
    ASSERT_TRUE(Run({&game}, [&] { return !LogicEvents(C2S::PlayerOperative).empty(); }));
}

TEST_F(NetworkGameTest, AnyLoadOfTheLobbyClearsTheInMatchFlag) {
    TestClient& game = m_First;
    TestClient& other = m_Second;
    ASSERT_NO_FATAL_FAILURE(OnMap(game, other));
    // A road the game controller does not take itself (a leave that loads "Main" straight away).
    g_Parts.game->m_SceneLoader->LoadAddressable("Main");
    ASSERT_TRUE(Run({&game}, [&] { return Active() == "Main"; }));
    // Checked as soon as "Main" is active, with no further wait, so the flag must be cleared by
    // the time the lobby is there.
    EXPECT_FALSE(zk::WSClient::OnGame);
}

}  // namespace
