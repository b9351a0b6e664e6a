// Leaving a match through its exit dialog, against a real room server: the empty-room time of the room the
// last human leaves, the lobby loaded only for an exit asked, and the dialog's cancel.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "characters/CharacterRecordSample.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/assets/Addressables.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/ExitRoom.hpp"

namespace {

using flowtest::FlowFixture;
using zk::ExitRoom;
using zk::RoomController;

// Drives ExitRoom in a small map scene while real clients talk to the fixture's room server. A
// test connects the clients, puts them in a room, builds the scene with MatchScene and calls Exit,
// then pumps with Run until the expected state appears. The client "me" is the one that leaves,
// since MatchScene hands it to RoomController, and "other" is the witness. Results are read from
// the active scene, the witness's log and whether a late client can still join. The exit flag and
// the character pool are static, so they are reset around the tests.
class ExitRoomTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        ExitRoom::m_ExitingRoom = false;
        engine::Addressables::Reset();
        engine::AssetCatalogue catalogue;
        // An empty scene under the lobby's name is enough: the exit can load it, and the tests
        // look only at the active scene's name.
        catalogue.AddScene(ExitRoom::kLobbyScene, [](engine::Scene&) {});
        engine::Addressables::SetCatalogue(std::move(catalogue));
    }
    void TearDown() override {
        // The pool refers to hubs that live in the scene, so it is emptied before the fixture
        // takes the scene down.
        zk::NetworkSpawner::ClearPlayerPools();
        ExitRoom::m_ExitingRoom = false;
        FlowFixture::TearDown();
        engine::Addressables::Reset();
    }

    // The match scene: the exit, and a character hub per entry (true: a bot) in the spawner's pool.
    ExitRoom& MatchScene(const std::vector<bool>& bots) {
        // Set before the scene is built, so that its components find the client from the start.
        RoomController::SetClient(&me.client);
        ExitRoom* exit = nullptr;
        LoadScene("Map", [&](engine::Scene& scene) {
            auto& loader = scene.CreateGameObject("SceneLoader").AddComponent<zk::SceneLoader>();
            exit = &scene.CreateGameObject("Exit").AddComponent<ExitRoom>();
            exit->m_SceneLoader = &loader;
            for (std::size_t i = 0; i < bots.size(); ++i) {
                auto record = charactertest::SampleCharacterRecord();
                // Ids follow the index: {false, true, true} makes p0 a human and p1 and p2 bots.
                // They are pool entries only and match no connected client.
                const std::string userId = "p" + std::to_string(i);
                record[zk::CharacterSlot::UserId] = engine::rooms::RoomValue{userId};
                // The cast gives RoomValue a plain bool, whatever type the vector<bool> element
                // has.
                record[zk::CharacterSlot::IsBot] = engine::rooms::RoomValue{static_cast<bool>(bots[i])};
                auto& hub = scene.CreateGameObject(userId).AddComponent<zk::CharacterManager>();
                hub.m_Character = zk::Character::fromObject(record);
                zk::NetworkSpawner::PlayerPool[userId] = &hub;
            }
        });
        // Relies on LoadScene having run the callback by the time it returns, since that is where
        // the pointer is set.
        return *exit;
    }
    [[nodiscard]] std::string ActiveScene() {
        const engine::Scene* active = Scenes().GetActiveScene();
        // With no active scene the name is empty, which does not match the lobby, so a waiting
        // test keeps waiting.
        return active ? active->Name() : "";
    }
    // Whether the room is still there once nobody is in it.
    bool RoomKept(const std::string& name) {
        roomtest::TestClient late;
        if (!Connect(late, "late")) return false;
        late.client.JoinRoom(name);
        // This client is local to the helper, so the wait services it itself. A refused join is
        // recorded in its failures and ends the wait too, so a closed room does not have to run
        // into the time limit.
        EXPECT_TRUE(Run([&] {
            late.client.Service();
            return late.client.InRoom() || !late.failures.empty();
        }));
        return late.client.InRoom();
    }
    static engine::rooms::RoomOptions MatchOptions() {
        return RoomController::Options(zk::RoomSettings{0, 2, 4, false});
    }
};

TEST_F(ExitRoomTest, TheMasterLeavingAsTheLastHumanClosesTheRoomOnceEmpty) {
    struct Case {
        const char* what;
        std::vector<bool> bots;  // the pool's characters
        // Decides who creates the room, and the creator is its master.
        bool meMaster;
        bool kept;
    };
    // The room closes only if the leaver is master and the pool holds no second human. In the
    // second case the other client has already left, yet its pool entry still counts as a human,
    // so the room is kept. In the third the pool would allow closing, but the leaver is not the
    // master.
    const std::vector<Case> cases = {
        {"master, the others bots", {false, true, true}, true, false},
        {"master, another human", {false, false, true}, true, true},
        {"not the master, the others bots", {false, true}, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server lives through all rounds, so each gets its own room and user names.
        const std::string room = "match" + std::to_string(++n);
        ASSERT_TRUE(Connect(me, "me" + std::to_string(n)));
        ASSERT_TRUE(Connect(other, "other" + std::to_string(n)));
        roomtest::TestClient& creator = c.meMaster ? me : other;
        roomtest::TestClient& joiner = c.meMaster ? other : me;
        creator.client.CreateRoom(room, MatchOptions());
        ASSERT_TRUE(Run([&] { return creator.client.InRoom(); }));
        joiner.client.JoinRoom(room);
        ASSERT_TRUE(Run([&] { return joiner.client.InRoom(); }));
        if (c.meMaster) {
            // The other client goes first, so that this one is the last in the room as well.
            other.client.LeaveRoom();
            // Waits for this client's own view to drop to one player, which can lag behind the
            // other client's leaving.
            ASSERT_TRUE(Run([&] { return !other.client.InRoom() && me.client.CurrentRoom()->PlayerCount() == 1; }));
        }
        me.client.SetPlayerProperties(me.client.LocalActorNumber(), {{"PlayerReady", engine::rooms::RoomValue{true}}});
        ExitRoom& exit = MatchScene(c.bots);
        exit.Exit();
        ASSERT_TRUE(Run([&] { return ActiveScene() == ExitRoom::kLobbyScene; }));
        // The flag is already lowered again by the time the lobby is active.
        EXPECT_FALSE(ExitRoom::m_ExitingRoom);
        // Here the other client is still inside, and RoomKept is about an empty room, so it has to
        // go first.
        if (!c.meMaster) {
            other.client.LeaveRoom();
            ASSERT_TRUE(Run([&] { return !other.client.InRoom(); }));
        }
        EXPECT_EQ(RoomKept(room), c.kept);
        me.client.Disconnect();
        other.client.Disconnect();
        // The same two clients connect again in the next round, so both must be fully disconnected
        // before it starts.
        ASSERT_TRUE(Run([&] { return !me.client.IsConnected() && !other.client.IsConnected(); }));
        // Rounds reuse the ids from p0 on. Without this, p2 of the second case would still be in
        // the pool in the third, which fills only p0 and p1.
        zk::NetworkSpawner::ClearPlayerPools();
    }
}

TEST_F(ExitRoomTest, TheOthersSeeThePlayersPropertiesClearedBeforeItLeaves) {
    ASSERT_TRUE(Connect(me, "me"));
    ASSERT_TRUE(Connect(other, "other"));
    other.client.CreateRoom("match", MatchOptions());
    ASSERT_TRUE(Run([&] { return other.client.InRoom(); }));
    me.client.JoinRoom("match");
    ASSERT_TRUE(Run([&] { return me.client.InRoom(); }));
    const int mine = me.client.LocalActorNumber();
    me.client.SetPlayerProperties(
        mine, {{"PlayerId", engine::rooms::RoomValue{"me"}}, {"Custom", engine::rooms::RoomValue{std::int32_t{3}}}});
    // The witness must have seen both properties first. Otherwise their arrival could be logged
    // after the clear below and pass for their removal.
    ASSERT_TRUE(Run([&] {
        const auto* p = other.client.CurrentRoom()->GetPlayer(mine);
        return p && p->customProperties.size() == 2;
    }));
    ExitRoom& exit = MatchScene({false});
    bool toldAfterMain = false;
    exit.m_OnLeftRoomEvent.AddListener([&] { toldAfterMain = true; });
    // Drops the entry for the properties being set, so that a "player-props" entry found later
    // comes from the exit.
    other.log.clear();
    exit.Exit();
    ASSERT_TRUE(Run([&] { return other.Has("left:" + std::to_string(mine)); }));
    // The properties went before the player did.
    const auto props = std::find(other.log.begin(), other.log.end(), "player-props:" + std::to_string(mine));
    const auto left = std::find(other.log.begin(), other.log.end(), "left:" + std::to_string(mine));
    // The wait above guarantees the "left" entry. If no property change was logged, props is end()
    // and the comparison fails, as it should.
    EXPECT_LT(props, left);
    ASSERT_TRUE(Run([&] { return ActiveScene() == ExitRoom::kLobbyScene; }));
    EXPECT_TRUE(toldAfterMain);
    EXPECT_FALSE(RoomController::m_CurrentRoomId.has_value());
}

TEST_F(ExitRoomTest, AnExitOutsideARoomLoadsTheLobbyAtOnce) {
    // No client has connected and the pool is empty, so there is no room whose leaving the exit
    // could wait for.
    ExitRoom& exit = MatchScene({});
    exit.Exit();
    ASSERT_TRUE(Run([&] { return ActiveScene() == ExitRoom::kLobbyScene; }));
    EXPECT_FALSE(ExitRoom::m_ExitingRoom);
}

TEST_F(ExitRoomTest, ARoomLeftWithoutAnExitLoadsNothing) {
    ASSERT_TRUE(Connect(me, "me"));
    me.client.CreateRoom("match", MatchOptions());
    ASSERT_TRUE(Run([&] { return me.client.InRoom(); }));
    MatchScene({false});
    // Leaves through the client itself and not through Exit, so the exit flag stays false.
    me.client.LeaveRoom();
    ASSERT_TRUE(Run([&] { return !me.client.InRoom(); }));
    // That nothing loads cannot be waited for as a condition, so a fixed number of frames gives an
    // unwanted load time to show.
    RunFrames(30);
    EXPECT_EQ(ActiveScene(), "Map");
}

TEST_F(ExitRoomTest, CancellingClosesTheDialogOnly) {
    zk::CancelExit* cancel = nullptr;
    engine::GameObject* dialog = nullptr;
    // Needs neither a client nor an ExitRoom: cancelling touches the dialog alone, and the flag
    // and the active scene are checked to be unchanged.
    LoadScene("Map", [&](engine::Scene& scene) {
        dialog = &scene.CreateGameObject("ExitDialog");
        cancel = &scene.CreateGameObject("Cancel").AddComponent<zk::CancelExit>();
        cancel->m_ExitGameDialog = dialog;
    });
    cancel->DoCancelExit();
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_FALSE(ExitRoom::m_ExitingRoom);
    EXPECT_EQ(ActiveScene(), "Map");
}

}  // namespace
