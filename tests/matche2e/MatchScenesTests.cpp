// The match's scenes as the designers built them: every map of every game mode loads as an addressable
// scene whose ground, walls and navigation mesh let a character walk from any spawn point to the other
// team's; the HUD's feed, clock and result read the room server's events; the post-game scene shows the
// local player's position.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "characters/records/Character.hpp"
#include "content/Catalogue.hpp"
#include "content/GameModes.hpp"
#include "content/KitDeclarations.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/nav/NavMesh.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/hud/MatchFeed.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

// Loads scenes through the addressable catalogue, hands server events straight to the network
// event handler, and reads the widgets that should have changed. SetUp fills the catalogue and
// declares the input actions before a test loads anything. A test then loads a scene with
// LoadAddressable, sends events with ServerSends and looks objects up by path with At and Find.
// The catalogue, the recorded outcome and the feed's names are static state that outlives a scene,
// so they are cleared around the tests.
class MatchScenesTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The base comes first because the steps below use its engine and scenes. The addressables
        // are reset before the catalogue is registered, since a later reset would drop the
        // registration.
        EngineFixture::SetUp();
        engine::Addressables::Reset();
        content::RegisterCatalogue();
        content::RegisterBuiltInMatchScenes(Scenes());
        content::DeclareInputActions(Engine().System<engine::InputSystem>());
        zk::MatchOutcomeRecorder::Clear();
        zk::MatchFeed::ForgetNames();
    }
    void TearDown() override {
        // The engine comes down first, and only then is the static state its scenes were loaded
        // from reset.
        EngineFixture::TearDown();
        engine::Addressables::Reset();
        zk::MatchOutcomeRecorder::Clear();
    }

    // Returns null both when Until gives up waiting and when the load finishes without success, so
    // callers assert the result before they use it.
    engine::Scene* LoadAddressable(const std::string& key) {
        auto handle = engine::Addressables::LoadSceneAsync(key);
        if (!Until([&handle] { return handle.IsDone(); })) return nullptr;
        if (handle.Status() != engine::AsyncOperationStatus::Succeeded) return nullptr;
        return handle.Result().GetScene();
    }
    // The object at path ("Root/Child/...") in the scene.
    static GameObject* At(engine::Scene& scene, const std::string& path) {
        const auto slash = path.find('/');
        // With no slash, find gives npos and substr(0, npos) is the whole path, so a bare root
        // name works. "Hud/Feed/Line0" splits into the root "Hud" and the child path "Feed/Line0".
        const std::string root = path.substr(0, slash);
        for (GameObject* object : scene.RootObjects()) {
            if (object->Name() != root) continue;
            if (slash == std::string::npos) return object;
            // A root with the right name but without the child does not end the search: a later
            // root of the same name is still tried.
            if (engine::Transform* child = object->GetTransform().Find(path.substr(slash + 1)))
                return &child->GetGameObject();
        }
        return nullptr;
    }
    template <typename T>
    static T* Find(engine::Scene& scene, const std::string& path) {
        // Null means either that the object is missing or that it lacks the component.
        GameObject* object = At(scene, path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The room server's event, as the handler receives it from the room client.
    void ServerSends(std::uint8_t code, RoomArray payload, int sender = zk::kServerLogicSender) {
        // The process keeps its first handler across scene loads; a later one removes itself.
        if (!m_Handler) m_Handler = zk::NetworkEventHandler::instance;
        if (!m_Handler) {
            // Loaded additively, so that the map under test and the widget pointers a test already
            // holds stay in place.
            LoadScene(
                "Events",
                [this](engine::Scene& scene) {
                    m_Handler = &scene.CreateGameObject("Events").AddComponent<zk::NetworkEventHandler>();
                },
                engine::LoadSceneMode::Additive);
        }
        // An ASSERT in a helper returns from the helper alone: the event is not sent, but the
        // calling test goes on.
        ASSERT_TRUE(m_Handler) << "no event handler";
        // The handler is called directly, without a room connection, so the sender number is
        // whatever the test passes. The default is the server's own.
        m_Handler->OnEvent(code, RoomValue{std::move(payload)}, sender);
    }

    // Kept from one ServerSends to the next. A test that wants the handler looked up again sets it
    // to null first.
    engine::Ref<zk::NetworkEventHandler> m_Handler;
};

// Every map a game mode names, once.
std::set<std::string> MapsOfTheModes() {
    std::set<std::string> maps;
    // The mode data is a component and needs an object to live on. That object is destroyed only
    // after the loop has copied the names out of it.
    GameObject& holder = GameObject::Create("Modes");
    for (const auto& category : content::AddGameModes(holder).m_CategoryModeData)
        for (const auto& mode : category->m_GameModeDatas)
            for (const auto& map : mode->m_MapItemDatas) maps.insert(map.m_MapAssetName);
    engine::Destroy(&holder);
    return maps;
}

TEST_F(MatchScenesTest, EveryMapOfTheModesLoadsWithSpawnPointsJoinedByTheNavigationMesh) {
    EmptyScene();
    const std::set<std::string> maps = MapsOfTheModes();
    // The whole set is compared, so a map added to or dropped from a mode fails here. The order of
    // the names in the literal does not matter.
    ASSERT_EQ(maps, (std::set<std::string>{"Cargo", "Foundry", "Harbor", "Dunes", "Cargo-Practice"}));
    for (const content::MatchMapLayout& layout : content::MatchMapLayouts()) {
        SCOPED_TRACE(layout.key);
        engine::Scene* scene = LoadAddressable(layout.key);
        ASSERT_NE(scene, nullptr);
        ASSERT_GE(layout.spawnPoints, 10) << "room for ten characters";
        for (int i = 0; i < layout.spawnPoints; ++i) {
            GameObject* point = At(*scene, "SpawnPoints/Spawn" + std::to_string(i));
            ASSERT_NE(point, nullptr);
            // Ties the scene's objects to the layout function, which matters because the path's
            // target below is taken from the function and not from an object in the scene.
            EXPECT_EQ(point->GetTransform().Position(), content::SpawnPointPosition(layout, i));
            // Each point reaches the farthest point of the other team, round the walls.
            const int other = (layout.spawnPoints - 1) - i;
            // Points pair up from both ends: with ten of them, 0 goes with 9 and 3 with 6. As i
            // runs over all points, each pair is tried in both directions.
            engine::NavMeshPath path;
            // The returned bool and the path's status are checked separately. The assertion stops
            // the test before the status of a failed calculation is read.
            ASSERT_TRUE(engine::NavMesh::CalculatePath(point->GetTransform().Position(),
                                                       content::SpawnPointPosition(layout, other),
                                                       engine::NavMesh::AllAreas, path));
            EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::PathComplete) << "spawn " << i << " to " << other;
        }
        EXPECT_NE(Find<engine::Text>(*scene, "Hud/Clock"), nullptr);
        EXPECT_NE(Find<zk::MatchFeed>(*scene, "Hud/Feed"), nullptr);
        EXPECT_NE(At(*scene, "Hud/Countdown/Count"), nullptr);
        EXPECT_NE(At(*scene, "Hud/Ending/Count"), nullptr);
        EXPECT_NE(Find<engine::TouchJoystick>(*scene, "Controls/Move"), nullptr);
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchScenesTest, TheLoaderPasserWaitingMapsAndPostGameSceneAreThere) {
    EmptyScene();
    for (const char* waiting : {content::kMatchMakingSceneName, content::kBlankMatchMakingSceneName}) {
        SCOPED_TRACE(waiting);
        engine::Scene* scene = LoadAddressable(waiting);
        ASSERT_NE(scene, nullptr);
        // Spawn points are numbered from zero, so Spawn9 is the tenth.
        EXPECT_NE(At(*scene, "SpawnPoints/Spawn9"), nullptr);
        const auto* title = Find<engine::Text>(*scene, "Waiting/Title");
        ASSERT_NE(title, nullptr);
        // One expectation covers both rounds: the right side is true for the first scene and false
        // for the second. The std::string makes this a comparison of characters, not of pointers.
        EXPECT_EQ(title->IsVisible(), std::string(waiting) == content::kMatchMakingSceneName)
            << "a new player's practice waiting map stays hidden";
    }
    ASSERT_TRUE(Scenes().LoadScene(content::kMapPasserSceneName));
    Frames(2);
    engine::Scene* passer = Scenes().GetSceneByName(content::kMapPasserSceneName);
    ASSERT_NE(passer, nullptr);
    EXPECT_NE(Find<engine::Slider>(*passer, "Passer/Bar"), nullptr);
    // Checked before the loader scene is loaded, so that whatever its failed connection reports is
    // not counted here.
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    // The loader sets out for a room at once: here, with no room server, it only fails to connect.
    ASSERT_TRUE(Scenes().LoadScene(content::kNetworkLoaderSceneName));
    Frames(2);
    engine::Scene* loader = Scenes().GetSceneByName(content::kNetworkLoaderSceneName);
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(Find<engine::Slider>(*loader, "Loader/Bar"), nullptr);
    EXPECT_NE(Find<engine::Button>(*loader, "Loader/Back"), nullptr);
}

TEST_F(MatchScenesTest, TheFeedShowsTheServersMessagesAndRespawnsByNicknameKeepingTheLastLines) {
    engine::Scene* map = LoadAddressable("Cargo");
    ASSERT_NE(map, nullptr);
    auto* feed = Find<zk::MatchFeed>(*map, "Hud/Feed");
    ASSERT_NE(feed, nullptr);
    auto* line0 = Find<engine::Text>(*map, "Hud/Feed/Line0");
    ASSERT_NE(line0, nullptr);
    EXPECT_FALSE(line0->GetGameObject().ActiveSelf()) << "an empty line is hidden";

    // The respawn event below carries only the id "bot-r-1", and the feed has to print the
    // nickname "Rook" for it.
    auto rook = std::make_shared<zk::Character>("bot-r-1", "Rook", 1, 1, "00", "SX", 100, 100, 50, 50, 0.3f,
                                                zk::Weapon(), zk::Weapon(), zk::Weapon(), true, false,
                                                zk::RankedCategory::DEFAULT, 1, "01", 77, "100", "50");
    // This has to come before the respawn event, because it is how the feed learns the name. The
    // type arguments are spelled out because a bare nullptr would not be deduced as GameObject*.
    engine::EventBus::Execute<GameObject*, zk::CharacterPtr>("OnPlayerEntered", nullptr, rook);

    ServerSends(zk::Feedback::EvCode, {RoomValue{"Ada eliminated Rook"}});
    ServerSends(zk::RespawnPlayer::EvCode, {RoomValue{"bot-r-1"}, RoomValue{77}});
    // No character with this id has entered, so the feed falls back to the id itself.
    ServerSends(zk::RespawnPlayer::EvCode, {RoomValue{"stranger"}, RoomValue{5}});
    EXPECT_EQ(feed->Messages(), (std::vector<std::string>{"Ada eliminated Rook", "Rook is back in the fight",
                                                          "stranger is back in the fight"}));
    EXPECT_TRUE(line0->GetGameObject().ActiveSelf());
    EXPECT_EQ(line0->GetText(), "Ada eliminated Rook");

    // Refused: a player forging the server's code, a payload of the wrong shape.
    ServerSends(zk::Feedback::EvCode, {RoomValue{"forged"}}, 2);
    ServerSends(zk::Feedback::EvCode, {RoomValue{12}});
    EXPECT_EQ(feed->Messages().size(), 3u);
    // One error for each refused event, while the three messages from before stay as they were.
    EXPECT_EQ(Errors().size(), 2u);

    // Three messages plus four make seven and the feed keeps five, so the first two go and the
    // "stranger" line becomes the oldest.
    for (int i = 0; i < 4; ++i) ServerSends(zk::Feedback::EvCode, {RoomValue{"line " + std::to_string(i)}});
    ASSERT_EQ(feed->Messages().size(), 5u);
    EXPECT_EQ(feed->Messages().front(), "stranger is back in the fight") << "the oldest lines went";
    EXPECT_EQ(feed->Messages().back(), "line 3");
    // Lines fill from the top: Line0 holds the oldest message kept and Line4 the newest.
    EXPECT_EQ(Find<engine::Text>(*map, "Hud/Feed/Line4")->GetText(), "line 3");
}

TEST_F(MatchScenesTest, TheClockShowsTheServersTextAndTheSecondsFormatAsMinutesAndSeconds) {
    engine::Scene* map = LoadAddressable("Harbor");
    ASSERT_NE(map, nullptr);
    auto* clock = Find<engine::Text>(*map, "Hud/Clock");
    ASSERT_NE(clock, nullptr);
    // The payload is the seconds followed by the text, and the clock shows the text as it was
    // sent.
    ServerSends(zk::MatchTimeChanged::EvCode, {RoomValue{299}, RoomValue{"04:59"}});
    EXPECT_EQ(clock->GetText(), "04:59");
    ServerSends(zk::MatchTimeChanged::EvCode, {RoomValue{61}, RoomValue{"01:01"}});
    EXPECT_EQ(clock->GetText(), "01:01");
    // The text sits where the seconds belong, so the event is ignored and the previous time stays.
    ServerSends(zk::MatchTimeChanged::EvCode, {RoomValue{"04:58"}});
    EXPECT_EQ(clock->GetText(), "01:01") << "a payload without its seconds changes nothing";
    ServerSends(zk::MatchTimeChanged::EvCode, {RoomValue{60}, RoomValue{""}});
    EXPECT_EQ(clock->GetText(), "") << "the server's empty text shows empty, not the last time";
    struct Case {
        int seconds;
        const char* text;
    };
    // Negative seconds are held at zero. 5999 is 99 * 60 + 59, the last value whose minutes fit
    // two digits.
    for (const Case& c : {Case{0, "00:00"}, Case{-3, "00:00"}, Case{600, "10:00"}, Case{5999, "99:59"}})
        EXPECT_EQ(zk::MatchClock::Format(c.seconds), c.text) << c.seconds;
}

TEST_F(MatchScenesTest, ThePostGameSceneShowsTheLastMatchsPositionAndLeadsBackToTheLobby) {
    struct Case {
        int modeId;
        int position;
        const char* shown;
    };
    // Positions count from zero, so 10 reads as 11th, which also checks that it does not become
    // "11st". Modes 7, 10 and 6 show a place; modes 2 and 4 show an outcome, with 0 a victory, 1 a
    // defeat and -1 a draw.
    const Case cases[] = {{7, 0, "1st place"}, {7, 1, "2nd place"}, {10, 2, "3rd place"}, {6, 10, "11th place"},
                          {2, 0, "Victory"},   {2, 1, "Defeat"},    {4, -1, "Draw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        auto mode = std::make_shared<zk::GameModeData>();
        mode->m_ModeId = c.modeId;
        // Stored before the map loads and the match ends, so that this round's result is worded
        // for this mode and not for the previous one.
        zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
        // Makes ServerSends pick up the handler that is current after this round's load instead of
        // the one kept from the round before.
        m_Handler = nullptr;
        ASSERT_NE(LoadAddressable("Foundry"), nullptr);
        // The result arrives while the map is loaded but is shown by the next scene, so it has to
        // survive the scene change.
        ServerSends(zk::MatchEnded::EvCode, {RoomValue{c.position}});
        engine::Scene* mvp = LoadAddressable(content::kMvpSceneName);
        ASSERT_NE(mvp, nullptr);
        auto* result = Find<engine::Text>(*mvp, "Canvas/Result");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetText(), c.shown);
        auto* back = Find<engine::Button>(*mvp, "Canvas/Back");
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsClickable());
    }
    // The shared data belongs to the process and SetUp does not clear it, so the last mode is
    // taken out here.
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, nullptr);
}

}  // namespace
