// The room operations and the room callbacks as bus events, against a real room server on loopback.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "engine/Application.hpp"

namespace {

using engine::rooms::RoomValue;
using flowtest::FlowFixture;
using zk::RoomController;
using zk::RoomSettings;

// Room tests with a real server: RoomController's static calls send the requests, and the
// callbacks come back through the controller in the scene as bus events. A test needs Connect and
// then ControllerScene before it calls an operation.
class RoomControllerTest : public FlowFixture {
protected:
    static RoomSettings Settings(int mode, int maxPlayers, bool first) {
        RoomSettings s;
        s.m_GameModeId = mode;
        s.m_MaxPlayers = maxPlayers;
        s.m_First = first;
        return s;
    }
    // Returns false at once if the request could not be sent, otherwise waits until the client is
    // in the room. That says nothing about the bus events, so tests that look at those wait for
    // them separately.
    bool CreateHere(const RoomSettings& settings) {
        if (!RoomController::CreateRoom(settings)) return false;
        return Run([&] { return me.client.InRoom(); });
    }
};

TEST_F(RoomControllerTest, ACreatedRoomCarriesTheMatchPropertiesAndOptions) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(CreateHere(Settings(3, 6, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnJoinedRoom"); }));

    const auto* room = me.client.CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->name.empty());  // the service names it
    EXPECT_EQ(room->maxPlayers, 6);
    EXPECT_TRUE(room->isOpen);
    EXPECT_TRUE(room->isVisible);
    EXPECT_TRUE(room->publishUserId);
    EXPECT_EQ(room->playerTtl, 0);
    EXPECT_EQ(room->propertiesListedInLobby, std::vector<std::string>{"gm_id"});
    // Settings(3, 6, false) gives gm_id 3 and first false; pr is false because SetUp reset
    // IsPrivate. The whole map is compared, so an added property makes this fail as well.
    const engine::rooms::RoomMap expected = {{"first", RoomValue{false}},
                                             {"gm_id", RoomValue{std::int32_t{3}}},
                                             {"pr", RoomValue{false}},
                                             {"dev", RoomValue{std::int32_t{0}}},
                                             {"appv", RoomValue{engine::Application::Version()}}};
    EXPECT_EQ(room->customProperties, expected);
    EXPECT_EQ(RoomController::Options(Settings(3, 6, false)).emptyRoomTtl, 60000);
    // The creator hears of the creation first, then of the join; the room's name is kept.
    const std::vector<std::string> seen(Events().begin(), Events().end());
    EXPECT_EQ(seen, (std::vector<std::string>{"OnCreatedRoom", "OnJoinedRoom"}));
    EXPECT_EQ(RoomController::m_CurrentRoomId, room->name);

    // A random join with the same wishes finds it; the creator hears of the newcomer with its user id.
    ASSERT_TRUE(Connect(other, "u2"));
    // Asks for the same mode and player count the room was created with. Filtering on gm_id works
    // because the room lists that property in the lobby.
    other.client.JoinRandomRoom({{"gm_id", RoomValue{std::int32_t{3}}}}, 6);
    ASSERT_TRUE(Run([&] { return !OthersJoined().empty(); }));
    EXPECT_EQ(OthersJoined().front().userId, "u2");
    // The creator may hear of the join before the joiner has its own answer; a leave before it is refused.
    ASSERT_TRUE(Run([&] { return other.client.CurrentRoom() != nullptr; }));
    other.client.LeaveRoom();
    ASSERT_TRUE(
        Run([&] { return Saw("OnOtherPlayerLeftRoom:" + std::to_string(OthersJoined().front().actorNumber)); }));
}

TEST_F(RoomControllerTest, AFirstMatchRoomIsCreatedClosedToJoiners) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(RoomController::EnterRoom(Settings(1, 10, true)));  // a first match creates, never searches
    ASSERT_TRUE(Run([&] { return Saw("OnJoinedRoom"); }));
    EXPECT_TRUE(Saw("OnCreatedRoom"));
    // The first flag in the settings ends up as a closed room. The join by exact name below is
    // refused with GameClosed, so the server enforces it and not just the random search.
    EXPECT_FALSE(me.client.CurrentRoom()->isOpen);

    ASSERT_TRUE(Connect(other, "u2"));
    other.client.JoinRoom(me.client.CurrentRoom()->name);
    ASSERT_TRUE(Run([&] { return other.Has("join-failed:" + std::to_string(engine::rooms::RoomError::GameClosed)); }));
}

TEST_F(RoomControllerTest, APrivateRoomIsInvisibleAndHandsItsTagAndNameOver) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    RoomController::IsPrivate = true;
    RoomController::CreatedPrivateRoomTag = "KRAKEN";
    std::vector<std::string> handed;
    // Also records whether the bus event had already been seen when the tag was handed over. The
    // expected "before" fixes the order: private-room listeners first, OnCreatedRoom second.
    RoomController::OnPrivateRoomCreated.Add([&](const std::string& tag, const std::string& room) {
        handed = {tag, room, Saw("OnCreatedRoom") ? "after" : "before"};
    });
    ASSERT_TRUE(CreateHere(Settings(2, 4, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnCreatedRoom"); }));
    const std::string name = me.client.CurrentRoom()->name;
    EXPECT_EQ(handed, (std::vector<std::string>{"KRAKEN", name, "before"}));
    EXPECT_FALSE(me.client.CurrentRoom()->isVisible);
    EXPECT_EQ(me.client.CurrentRoom()->customProperties.at("pr"), RoomValue{true});

    // Nobody finds it at random; its name lets one in.
    ASSERT_TRUE(Connect(other, "u2"));
    // Joins without any filter, so a visible open room would match. The failure is therefore due
    // to the room being invisible, not to unmatched wishes.
    other.client.JoinRandomRoom();
    ASSERT_TRUE(Run(
        [&] { return other.Has("random-failed:" + std::to_string(engine::rooms::RoomError::NoRandomMatchFound)); }));
    other.client.JoinRoom(name);
    ASSERT_TRUE(Run([&] { return other.client.InRoom(); }));
}

TEST_F(RoomControllerTest, APublicRoomHandsNothingToThePrivateRoomListeners) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    int handed = 0;
    RoomController::OnPrivateRoomCreated.Add([&](const std::string&, const std::string&) { ++handed; });
    ASSERT_TRUE(CreateHere(Settings(2, 4, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnCreatedRoom"); }));
    // The hand-over comes before OnCreatedRoom, so once that event has been seen the count is
    // final and needs no further frames.
    EXPECT_EQ(handed, 0);
}

// Each refusal counts up JoinRetries and raises OnRetryJoinRoom with the new number, from 1 to 5.
// The refusal after the fifth retry raises OnJoinRoomFailed instead, so listeners hear of the
// failure once, at the end.
TEST_F(RoomControllerTest, JoinsRefusedForAnActiveMemberAreRetriedFiveTimesThenFail) {
    // Another connection of the same user holds the room all along: every join is refused.
    roomtest::TestClient holder;
    ASSERT_TRUE(rooms->Create(holder, "u1", "held"));
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(RoomController::EnterRoom(std::string("held")));
    ASSERT_TRUE(Run([&] {
        // Run services only me and other, so the holder is serviced here. If its connection
        // lapsed, the user would no longer be active in the room and a retry could get in.
        holder.client.Service();
        return Saw("OnJoinRoomFailed");
    }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnRetryJoinRoom:1", "OnRetryJoinRoom:2", "OnRetryJoinRoom:3",
                                                  "OnRetryJoinRoom:4", "OnRetryJoinRoom:5", "OnJoinRoomFailed"}));
    // Six refusals in the client's own log: the first attempt plus five retries.
    EXPECT_EQ(std::count(me.log.begin(), me.log.end(), "join-failed:32746"), 6);
}

TEST_F(RoomControllerTest, ARetriedJoinThatGetsInStartsTheRetriesAgainFromZero) {
    roomtest::TestClient holder;
    engine::rooms::RoomOptions kept;
    kept.emptyRoomTtl = 60000;  // the room outlives its holder's leave
    ASSERT_TRUE(rooms->Create(holder, "u1", "held", kept));
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(RoomController::EnterRoom(std::string("held")));
    ASSERT_TRUE(Run([&] {
        // The wait ends at the second retry, so the holder leaves while there are retries left to
        // succeed.
        holder.client.Service();
        return Saw("OnRetryJoinRoom:2");
    }));
    // The old connection lets go (the room stays for its empty-room time); the next retry gets in.
    holder.client.LeaveRoom();
    ASSERT_TRUE(Run([&] {
        holder.client.Service();
        // Waiting for either outcome lets a failed run end as soon as the retries are used up,
        // instead of after the whole frame limit.
        return Saw("OnJoinedRoom") || Saw("OnJoinRoomFailed");
    }));
    EXPECT_TRUE(Saw("OnJoinedRoom"));
    // Back at zero after a success, so a later join has all five retries again rather than the
    // three left over from this one.
    EXPECT_EQ(RoomController::JoinRetries, 0);
    EXPECT_EQ(RoomController::m_CurrentRoomId, std::optional<std::string>("held"));
}

// No room of this name exists, which waiting cannot cure, so the controller reports the failure at
// once: one event, no OnRetryJoinRoom before it, and the counter untouched.
TEST_F(RoomControllerTest, OtherJoinFailuresAreNotRetried) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(RoomController::EnterRoom(std::string("nowhere")));
    ASSERT_TRUE(Run([&] { return Saw("OnJoinRoomFailed"); }));
    EXPECT_EQ(Events(), std::vector<std::string>{"OnJoinRoomFailed"});
    EXPECT_EQ(RoomController::JoinRetries, 0);
}

TEST_F(RoomControllerTest, ExitRoomClearsThePlayersPropertiesLeavesAndForgetsTheRoom) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    int leftCalls = 0;
    RoomController::OnRoomLeft.Add([&] { ++leftCalls; });
    ASSERT_TRUE(CreateHere(Settings(2, 4, false)));
    const std::string name = me.client.CurrentRoom()->name;
    ASSERT_TRUE(Connect(other, "u2"));
    other.client.JoinRoom(name);
    ASSERT_TRUE(Run([&] { return other.client.InRoom(); }));
    me.client.SetPlayerProperties(me.client.LocalActorNumber(), {{"team", RoomValue{std::int32_t{1}}}});
    // Read while still in the room, because the number is needed after the exit to look for the
    // player on the other side.
    const int mine = me.client.LocalActorNumber();
    // Waits until the other client has seen the property. Only then is there something for
    // ExitRoom to clear that the other client can notice.
    ASSERT_TRUE(Run([&] {
        const auto* p = other.client.CurrentRoom()->GetPlayer(mine);
        return p && p->customProperties.count("team") == 1;
    }));
    ASSERT_EQ(RoomController::m_CurrentRoomId, name);

    RoomController::ExitRoom();
    ASSERT_TRUE(Run([&] { return Saw("OnLeftedRoom"); }));
    // OnRoomLeft is a separate listener list beside the bus event, and one exit must call it once.
    EXPECT_EQ(leftCalls, 1);
    EXPECT_FALSE(RoomController::m_CurrentRoomId.has_value());  // a reconnection has nothing to go back to
    // The properties were cleared before the player went.
    EXPECT_TRUE(other.Has("player-props:" + std::to_string(mine)));
    ASSERT_TRUE(Run([&] { return other.client.CurrentRoom()->GetPlayer(mine) == nullptr; }));
}

// With no room to leave, no event will come to wait for, so a fixed number of frames passes
// instead. The client stays connected to the master and can still create or join afterwards.
TEST_F(RoomControllerTest, ExitRoomOutsideARoomDoesNothing) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    RoomController::ExitRoom();
    RunFrames(30);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(me.client.State(), engine::rooms::ClientState::ConnectedToMaster);
}

// The kept room name tells a reconnection where to return. A lost connection must leave it alone,
// and only a deliberate end, ForgetCurrentRoom here or ExitRoom above, may clear it.
TEST_F(RoomControllerTest, TheMatchEndForgetsTheRoomAndADroppedConnectionKeepsIt) {
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(CreateHere(Settings(2, 4, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnJoinedRoom"); }));
    // Copied before the disconnect, as the client's current room cannot be relied on afterwards.
    const std::string name = me.client.CurrentRoom()->name;
    me.client.Disconnect();  // a drop is no leave: the reconnection goes back there
    ASSERT_TRUE(Run([&] { return !me.client.IsConnected(); }));
    EXPECT_EQ(RoomController::m_CurrentRoomId, name);
    RoomController::ForgetCurrentRoom();
    EXPECT_FALSE(RoomController::m_CurrentRoomId.has_value());
}

// The holder already owns the name "taken". CreateRoom still returns true because the request was
// sent; the refusal arrives later as a callback, which raises the bus event and posts a
// diagnostic.
TEST_F(RoomControllerTest, ACreationRefusedRaisesTheEventAndReportsTheCodeAndMessage) {
    roomtest::TestClient holder;
    ASSERT_TRUE(rooms->Create(holder, "u9", "taken"));
    ASSERT_TRUE(Connect(me, "u1"));
    ControllerScene(me);
    ASSERT_TRUE(RoomController::CreateRoom("taken", Settings(2, 4, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnCreateRoomFailed"); }));
    // The diagnostic travels to the backend by HTTP, apart from the bus event, so it needs a wait
    // of its own before front() may be called.
    ASSERT_TRUE(Run([&] { return !Diagnostics("on_create_room_failed").empty(); }));
    const std::string description = Diagnostics("on_create_room_failed").front().form.at("description");
    // Looks for the error code directly followed by " and message ", which pins the code's place
    // in the text without fixing the server's wording.
    EXPECT_NE(description.find(std::to_string(engine::rooms::RoomError::GameIdAlreadyExists) + " and message "),
              std::string::npos)
        << description;
}

TEST_F(RoomControllerTest, OnlyOneControllerForwardsAndTheNextTakesOverWhenItGoes) {
    ASSERT_TRUE(Connect(me, "u1"));
    auto& first = ControllerScene(me);
    auto& scene = *first.GetGameObject().GetScene();
    // Added to the same scene so that both controllers live at once; a second ControllerScene call
    // would load another scene instead.
    auto& second = scene.CreateGameObject("Room2").AddComponent<RoomController>();
    (void)second;
    ASSERT_TRUE(CreateHere(Settings(2, 4, false)));
    ASSERT_TRUE(Run([&] { return Saw("OnJoinedRoom"); }));
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "OnJoinedRoom"), 1);

    // Disabling the forwarding controller passes the job to the second one. The count of 1 below
    // rules out both faults: 0 would mean nobody took over, 2 that both forwarded.
    first.SetEnabled(false);
    RoomController::ExitRoom();
    ASSERT_TRUE(Run([&] { return Saw("OnLeftedRoom"); }));
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "OnLeftedRoom"), 1);
}

}  // namespace
