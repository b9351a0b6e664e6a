// Scene synchronisation over a real room server: clients in one process share one engine on a virtual clock,
// with two tiny built-in scenes, "Lobby" (loaded at the start) and "Arena".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RoomTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "support/EngineFixture.hpp"

using roomtest::RoomFixture;
using roomtest::TestClient;
using engine::rooms::kLevelProperty;
using engine::rooms::RoomClient;
using engine::rooms::RoomValue;
using namespace std::chrono_literals;

namespace {

void BuildLobby(engine::Scene& scene) { scene.CreateGameObject("LobbyMenu"); }
void BuildArena(engine::Scene& scene) { scene.CreateGameObject("ArenaFloor"); }

int Count(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace

class LevelSync : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Scenes().RegisterScene("Arena", BuildArena);
        LoadScene("Lobby", BuildLobby);
        Scenes().SceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) { m_Loads.push_back(scene.Name()); });
    }

    std::string Active() {
        engine::Scene* scene = Scenes().GetActiveScene();
        return scene ? scene->Name() : std::string();
    }

    // A master client with automatic sync on in room "r", then a second client.
    void Room(TestClient& master, TestClient& follower, bool followerSyncs = true) {
        master.client.Levels().SetAutomaticallySyncScene(true);
        follower.client.Levels().SetAutomaticallySyncScene(followerSyncs);
        ASSERT_TRUE(m_Rooms.Create(master, "ann", "r"));
        ASSERT_TRUE(m_Rooms.Join(follower, "bob", "r"));
        ASSERT_TRUE(master.client.IsMasterClient());
    }

    // Services the clients and steps the engine a frame at a time until the condition holds (5 s at most).
    bool Run(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (true) {
            for (TestClient* c : clients) c->client.Service();
            Frames(1);
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    // The same for a while, for checking that nothing happens.
    void RunFor(std::initializer_list<TestClient*> clients, std::chrono::milliseconds time) {
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            for (TestClient* c : clients) c->client.Service();
            Frames(1);
            std::this_thread::sleep_for(2ms);
        }
    }

    RoomFixture m_Rooms;
    std::vector<std::string> m_Loads;  // every scene-loaded notice after the lobby
};

TEST_F(LevelSync, MasterLoadLevelWritesTheLevelThenLoadsIt) {
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b, false));  // b only watches the room here
    a.client.Levels().LoadLevel("Arena");
    EXPECT_TRUE(a.client.Levels().IsLoadingLevel());
    EXPECT_FALSE(a.client.IsMessageQueueRunning());

    // The change reaches the room; the master's own copy of it waits behind the pause until the scene loads.
    ASSERT_TRUE(m_Rooms.Pump({&b}, [&] { return b.client.Levels().SyncedLevelName() == "Arena"; }));
    m_Rooms.PumpFor({&a}, 30ms);
    EXPECT_EQ(a.client.Levels().SyncedLevelName(), "");
    EXPECT_EQ(Count(a.log, "room-props"), 0);
    EXPECT_EQ(Active(), "Lobby");
    Frames(1);
    EXPECT_EQ(Active(), "Arena");
    EXPECT_FALSE(a.client.Levels().IsLoadingLevel());
    EXPECT_TRUE(a.client.IsMessageQueueRunning());
    ASSERT_TRUE(m_Rooms.Pump({&a}, [&] { return a.client.Levels().SyncedLevelName() == "Arena"; }));
    EXPECT_EQ(m_Loads, std::vector<std::string>{"Arena"});

    // Extra properties travel in the same update; only the master may write the level.
    EXPECT_FALSE(b.client.Levels().SetSyncedLevelName("Lobby"));
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena", {{"round", RoomValue{2}}}));
    ASSERT_TRUE(m_Rooms.Pump({&a, &b}, [&] { return Count(b.log, "room-props") == 2; }));
    m_Rooms.PumpFor({&a, &b}, 30ms);
    EXPECT_EQ(Count(b.log, "room-props"), 2);
    EXPECT_EQ(b.client.CurrentRoom()->customProperties.at("round"), RoomValue{2});
    EXPECT_EQ(b.client.Levels().SyncedLevelName(), "Arena");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LevelSync, FollowersLoadOnTheChangeAndLateJoinersOnJoin) {
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b));
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));  // written, not loaded by the master
    ASSERT_TRUE(m_Rooms.Pump({&a, &b}, [&] { return b.client.Levels().IsLoadingLevel(); }));
    EXPECT_FALSE(b.client.IsMessageQueueRunning());
    EXPECT_FALSE(a.client.Levels().IsLoadingLevel());
    EXPECT_EQ(Active(), "Lobby");
    ASSERT_TRUE(Run({&a, &b}, [&] { return Active() == "Arena" && !b.client.Levels().IsLoadingLevel(); }));
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
    EXPECT_EQ(m_Loads, std::vector<std::string>{"Arena"});

    // A player joining later, its process still in the lobby, follows on join.
    Scenes().LoadScene("Lobby");
    Frames(1);
    TestClient c;
    c.client.Levels().SetAutomaticallySyncScene(true);
    ASSERT_TRUE(m_Rooms.Join(c, "cat", "r"));
    EXPECT_TRUE(c.client.Levels().IsLoadingLevel());
    ASSERT_TRUE(Run({&a, &b, &c}, [&] { return Active() == "Arena" && !c.client.Levels().IsLoadingLevel(); }));
    EXPECT_TRUE(c.client.IsMessageQueueRunning());
    EXPECT_EQ(m_Loads, (std::vector<std::string>{"Arena", "Lobby", "Arena"}));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LevelSync, CustomHandlerReplacesTheDefault) {
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b));
    std::vector<std::string> seenByB, seenByC;
    b.client.Levels().SetSyncedLevelHandler([&] { seenByB.push_back(b.client.Levels().SyncedLevelName()); });
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));
    ASSERT_TRUE(Run({&a, &b}, [&] { return !seenByB.empty(); }));

    TestClient c;
    c.client.Levels().SetAutomaticallySyncScene(true);
    c.client.Levels().SetSyncedLevelHandler([&] { seenByC.push_back(c.client.Levels().SyncedLevelName()); });
    ASSERT_TRUE(m_Rooms.Join(c, "cat", "r"));
    RunFor({&a, &b, &c}, 30ms);
    EXPECT_EQ(seenByB, std::vector<std::string>{"Arena"});
    EXPECT_EQ(seenByC, std::vector<std::string>{"Arena"});  // on join
    EXPECT_TRUE(m_Loads.empty());
    EXPECT_EQ(Active(), "Lobby");
    for (TestClient* t : {&b, &c}) {
        EXPECT_FALSE(t->client.Levels().IsLoadingLevel());
        EXPECT_TRUE(t->client.IsMessageQueueRunning());
    }

    // An empty handler restores the default: the same level written again is followed now.
    b.client.Levels().SetSyncedLevelHandler({});
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));
    ASSERT_TRUE(Run({&a, &b, &c}, [&] { return Active() == "Arena" && seenByC.size() == 2; }));
    EXPECT_EQ(seenByB.size(), 1u);
    EXPECT_EQ(m_Loads, std::vector<std::string>{"Arena"});
}

TEST_F(LevelSync, QueueStaysPausedUntilTheSceneLoadsThenDeliversInOrder) {
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b));
    std::vector<std::pair<int, std::string>> got;  // event code, the active scene when it was handed over
    b.client.OnEvent.Add([&](std::uint8_t code, const RoomValue&, int) { got.emplace_back(code, Active()); });
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));
    for (int code : {1, 2, 3}) a.client.RaiseEvent(static_cast<std::uint8_t>(code), RoomValue{code});

    // Serviced but not stepped: the load waits for the next frame and nothing after the change is handed over.
    ASSERT_TRUE(m_Rooms.Pump({&a, &b}, [&] { return b.client.Levels().IsLoadingLevel(); }));
    m_Rooms.PumpFor({&a, &b}, 50ms);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(b.client.IsMessageQueueRunning());
    ASSERT_TRUE(Run({&a, &b}, [&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1, "Arena"}, {2, "Arena"}, {3, "Arena"}}));

    // A load the game drives itself: whatever arrives waits for the next scene-loaded notice.
    b.client.Levels().PauseUntilSceneLoaded();
    a.client.RaiseEvent(4, RoomValue{4});
    a.client.RaiseEvent(5, RoomValue{5});
    RunFor({&a, &b}, 50ms);
    EXPECT_EQ(got.size(), 3u);
    auto load = Scenes().LoadSceneAsync("Lobby");
    ASSERT_TRUE(Run({&a, &b}, [&] { return got.size() == 5; }));
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(got[3], (std::pair<int, std::string>{4, "Lobby"}));
    EXPECT_EQ(got[4], (std::pair<int, std::string>{5, "Lobby"}));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LevelSync, WithAutomaticSyncOffNothingIsFollowedOrWritten) {
    // The watcher does not sync: the written level reaches it and is not loaded, on change or on join.
    {
        TestClient a, b;
        ASSERT_NO_FATAL_FAILURE(Room(a, b, false));
        ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));
        ASSERT_TRUE(m_Rooms.Pump({&a, &b}, [&] { return b.client.Levels().SyncedLevelName() == "Arena"; }));
        TestClient c;
        ASSERT_TRUE(m_Rooms.Join(c, "cat", "r"));
        RunFor({&a, &b, &c}, 50ms);
        EXPECT_TRUE(m_Loads.empty());
        EXPECT_FALSE(b.client.Levels().IsLoadingLevel());
        EXPECT_FALSE(c.client.Levels().IsLoadingLevel());
        EXPECT_EQ(Active(), "Lobby");
    }
    // The master does not sync: its load stays local and writes nothing.
    {
        TestClient a, b;
        b.client.Levels().SetAutomaticallySyncScene(true);
        ASSERT_TRUE(m_Rooms.Create(a, "ann", "r2"));
        ASSERT_TRUE(m_Rooms.Join(b, "bob", "r2"));
        a.client.Levels().LoadLevel("Arena");
        ASSERT_TRUE(Run({&a, &b}, [&] { return Active() == "Arena" && a.client.IsMessageQueueRunning(); }));
        RunFor({&a, &b}, 50ms);
        EXPECT_EQ(Count(a.log, "room-props") + Count(b.log, "room-props"), 0);
        EXPECT_EQ(b.client.Levels().SyncedLevelName(), "");
        EXPECT_EQ(m_Loads, std::vector<std::string>{"Arena"});
    }
}

TEST_F(LevelSync, LevelAlreadyActiveIsNotReloaded) {
    Scenes().LoadScene("Arena");
    Frames(1);
    m_Loads.clear();
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b));
    ASSERT_TRUE(a.client.Levels().SetSyncedLevelName("Arena"));
    ASSERT_TRUE(Run({&a, &b}, [&] { return b.client.Levels().SyncedLevelName() == "Arena"; }));
    TestClient c;
    c.client.Levels().SetAutomaticallySyncScene(true);
    ASSERT_TRUE(m_Rooms.Join(c, "cat", "r"));
    EXPECT_FALSE(c.client.Levels().IsLoadingLevel());
    RunFor({&a, &b, &c}, 50ms);
    EXPECT_TRUE(m_Loads.empty());
    for (TestClient* t : {&b, &c}) {
        EXPECT_FALSE(t->client.Levels().IsLoadingLevel());
        EXPECT_TRUE(t->client.IsMessageQueueRunning());
    }
}

TEST_F(LevelSync, BadLevelsAreReportedAndNothingStaysPaused) {
    TestClient a, b;
    ASSERT_NO_FATAL_FAILURE(Room(a, b));
    auto eventArrives = [&](std::uint8_t code) {
        a.client.RaiseEvent(code, RoomValue{static_cast<int>(code)});
        return Run({&a, &b}, [&] { return !b.events.empty() && b.events.back().code == code; });
    };

    // The master's load of an unknown scene: the scene manager's error; nothing written, nothing paused.
    a.client.Levels().LoadLevel("Nowhere");
    EXPECT_TRUE(Logged("[scenes] cannot load scene 'Nowhere'"));
    EXPECT_TRUE(a.client.IsMessageQueueRunning());
    EXPECT_FALSE(a.client.Levels().IsLoadingLevel());
    ASSERT_TRUE(eventArrives(1));
    EXPECT_EQ(Count(b.log, "room-props"), 0);

    struct Case {
        const char* what;
        std::function<void()> write;
        const char* logged;
    };
    const Case cases[] = {
        {"an unknown scene followed", [&] { a.client.Levels().SetSyncedLevelName("Elsewhere"); },
         "[scenes] cannot load scene 'Elsewhere'"},
        {"a level of the wrong kind", [&] { a.client.SetRoomProperties({{kLevelProperty, RoomValue{7}}}); },
         "[rooms] room property 'level' holds a"},
        {"a handler that throws",
         [&] {
             b.client.Levels().SetSyncedLevelHandler([] { throw std::runtime_error("no map"); });
             a.client.Levels().SetSyncedLevelName("Arena");
         },
         "[rooms] the synced level handler failed: no map"},
    };
    std::uint8_t code = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        ASSERT_TRUE(Run({&a, &b}, [&] { return Logged(c.logged); }));
        EXPECT_TRUE(b.client.IsMessageQueueRunning());
        EXPECT_FALSE(b.client.Levels().IsLoadingLevel());
        ASSERT_TRUE(eventArrives(code++));  // the client goes on
    }
    EXPECT_TRUE(m_Loads.empty());
    EXPECT_EQ(Active(), "Lobby");
}

// Without the fixture: clients made before, and kept after, the engine.
namespace {

struct LogCapture {
    LogCapture() {
        token = engine::Log::OnMessage.Add(
            [this](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    }
    ~LogCapture() { engine::Log::OnMessage.Remove(token); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(const std::string& fragment) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    std::vector<std::string> lines;
    engine::EventToken token = 0;
};

}  // namespace

TEST(LevelSyncEngineLifetime, WithoutAnEngineTheQueueKeepsRunning) {
    LogCapture log;
    RoomClient client;
    client.Levels().SetAutomaticallySyncScene(true);
    client.Levels().PauseUntilSceneLoaded();
    EXPECT_TRUE(client.IsMessageQueueRunning());
    EXPECT_FALSE(client.Levels().IsLoadingLevel());
    EXPECT_TRUE(log.Has("[rooms] no engine is running"));
    client.Levels().LoadLevel("Arena");
    EXPECT_TRUE(client.IsMessageQueueRunning());
    EXPECT_TRUE(log.Has("[rooms] cannot load level 'Arena': no engine is running"));
    EXPECT_EQ(client.Levels().SyncedLevelName(), "");
    EXPECT_FALSE(client.Levels().SetSyncedLevelName("Arena"));  // not in a room
}

TEST(LevelSyncEngineLifetime, SubscriptionNeverOutlivesItsEngineOrItsClient) {
    auto client = std::make_unique<RoomClient>();
    {
        engine::Engine first;
        client->Levels().PauseUntilSceneLoaded();
        client->Levels().PauseUntilSceneLoaded();
        EXPECT_EQ(first.Scenes().SceneLoaded.Count(), 1u);  // one subscription however often it pauses
        EXPECT_FALSE(client->IsMessageQueueRunning());
    }  // the engine goes, and the subscription with it

    engine::Engine second;
    second.Scenes().RegisterScene("Arena", BuildArena);
    client->Levels().PauseUntilSceneLoaded();  // on the new engine
    EXPECT_EQ(second.Scenes().SceneLoaded.Count(), 1u);
    second.Scenes().LoadScene("Arena");
    second.Step(1.0f / 60.0f);
    EXPECT_TRUE(client->IsMessageQueueRunning());
    EXPECT_FALSE(client->Levels().IsLoadingLevel());
    EXPECT_EQ(second.Scenes().SceneLoaded.Count(), 0u);  // the notice ended it

    client->Levels().PauseUntilSceneLoaded();
    client.reset();  // the client goes first: its subscription goes with it
    EXPECT_EQ(second.Scenes().SceneLoaded.Count(), 0u);
    second.Scenes().LoadScene("Arena");
    second.Step(1.0f / 60.0f);
    EXPECT_EQ(second.Scenes().GetActiveScene()->Name(), "Arena");
}
