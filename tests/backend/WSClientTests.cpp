// The WebSocket channel end to end against the local backend: the "/connect" frame with the session's
// WebSocket token and the backend's check of it, the time-out, error and close notices, the dispatch to the
// callback components and route handlers with malformed frames among good ones, the hold while a match runs,
// the single instance, a replaced connection, and the receiver lists of scene loads and unloads.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backend/WSClient.hpp"
#include "backend/WebsocketCallbacks.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "localbackend/ClosedPort.hpp"
#include "profile/Profile.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::WSClient;

// What every receiver heard, in order.
std::vector<std::string>& Heard() {
    // One list shared by the recorders of every kind, so that the order between callbacks and
    // callers can be compared too. It outlives a test, which is why SetUp() clears it.
    static std::vector<std::string> heard;
    return heard;
}

// Writes each team callback as one line headed by m_Name, which tells several recorders apart. The
// two switches let a test make a receiver fail or start a match in the middle of a drain.
class TeamRecorder : public zk::TeamCallbacks {
public:
    std::string m_Name = "team";
    std::string m_ThrowOn;    // a route whose call throws
    bool m_StartsMatch = false;  // "/enter-match" sets OnGame, as the match start does

    void OnEnterTeam(const std::string& user, const std::string& team) override { Hear("enter-team " + user + " " + team); }
    void OnExitTeam(const std::string& user) override {
        // Thrown before Hear(), so a failing receiver leaves no line of its own and any
        // "exit-team" line must come from another one.
        if (m_ThrowOn == "/exit-team") throw std::runtime_error("receiver failed");
        Hear("exit-team " + user);
    }
    void OnTeamRequest(const std::string& user, const std::string& nickname, const std::string& team) override {
        Hear("invite " + user + " " + nickname + " " + team);
    }
    void OnEnterMatch(const std::string& match) override {
        Hear("enter-match " + match);
        // Set while the frame is still being handled, so the frames behind it in the same drain
        // meet a match that is already running.
        if (m_StartsMatch) WSClient::OnGame = true;
    }
    void OnStartMatch(std::int32_t countdown, bool start) override {
        Hear("start-match " + std::to_string(countdown) + (start ? " go" : " wait"));
    }

private:
    void Hear(const std::string& what) { Heard().push_back(m_Name + ": " + what); }
};

class FriendRecorder : public zk::FriendCallbacks {
public:
    void OnFriendRequest(const std::string& relation, const std::string& requester, const std::string& nickname) override {
        Heard().push_back("friend: request " + relation + " " + requester + " " + nickname);
    }
    void OnMessage(const std::string& from) override { Heard().push_back("friend: message " + from); }
};

// The route is a plain field, so one class can stand for several routes; SetUp() sets it after
// adding the component.
class RouteRecorder : public zk::Caller {
public:
    std::string m_Route;
    [[nodiscard]] std::string Route() const override { return m_Route; }
    void OnResponse(const nlohmann::json& response) override {
        // dump() writes object keys in alphabetical order, so the frame's
        // {"userId":"u9","connected":true} is heard as {"connected":true,"userId":"u9"}.
        Heard().push_back("caller " + m_Route + ": " + response.dump());
    }
};

class WSClientTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        Heard().clear();
        // The account is made directly in the backend's state, without a request. The profile and
        // token have to be stored before a test calls InitWebSocket(), which reads them.
        signedIn = state->SignUpGuest().tokens;
        SignInAs(signedIn);
        LoadScene("Loading", [this](engine::Scene& loading) {
            client = &loading.CreateGameObject("WSClient").AddComponent<WSClient>();
            team = &loading.CreateGameObject("Team").AddComponent<TeamRecorder>();
            loading.CreateGameObject("Friends").AddComponent<FriendRecorder>();
            // "/start-match" also has a callback, which lets a test see which of the two is called
            // first. "/connect" is listed to prove that its answer is kept from callers, and
            // "/error" to hear refusals.
            for (const char* route : {"/start-match", "/online", "/connect", "/error"}) {
                auto& caller = loading.CreateGameObject(std::string("Caller ") + route).AddComponent<RouteRecorder>();
                caller.m_Route = route;
                if (caller.m_Route == "/online") online = &caller;
            }
        });
    }

    // What the channel reads at InitWebSocket: the stored profile and the stored "ws" token.
    void SignInAs(const localbackend::SessionTokens& tokens) {
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile,
                                                      zk::Profile::FromResponse(*state->Profile(tokens.userId)));
        engine::Preferences::SetString("ws", tokens.wsToken);
    }

    // Opens the channel and waits for the "/connect" answer; the server's id of the connection.
    localbackend::ConnectionId Connect() {
        Await(client->InitWebSocket());
        EXPECT_TRUE(WSClient::Connected);
        return backend.WebSocketConnections().back().id;
    }

    // Sends the frames, lets them all reach the client's queue without running a frame, then drains once:
    // they are handled in one drain.
    void PushInOneDrain(localbackend::ConnectionId id, const std::vector<std::string>& frames) {
        // Frames may already be waiting, so the count to reach is this one plus the number sent.
        const std::size_t queued = WSClient::m_Websocket->QueuedCount();
        for (const std::string& frame : frames) ASSERT_TRUE(backend.SendText(id, frame));
        // Waits up to 2000 times one millisecond, about two seconds, and runs no engine frame
        // meanwhile, since a frame would drain part of the queue early. An ASSERT in this helper
        // leaves the helper alone; the calling test goes on.
        for (int i = 0; i < 2000 && WSClient::m_Websocket->QueuedCount() < queued + frames.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(WSClient::m_Websocket->QueuedCount(), queued + frames.size());
        Engine().Step(kFrame);
    }

    // Returns as soon as at least count lines are there. Tests that must rule out extra lines run
    // more frames or compare the whole list afterwards.
    bool HeardCount(std::size_t count) {
        return UntilIo([count] { return Heard().size() >= count; });
    }

    localbackend::SessionTokens signedIn;
    WSClient* client = nullptr;
    TeamRecorder* team = nullptr;
    RouteRecorder* online = nullptr;
};

TEST_F(WSClientTest, ConnectCarriesTheUserAndItsTokenAndItsAnswerReachesNoReceiver) {
    const localbackend::ConnectionId id = Connect();
    const std::vector<localbackend::WebSocketFrame> frames = backend.WebSocketFrames(id);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].binary);
    // Compared as text, so the order of the keys and the absence of spaces are fixed as well:
    // route before body, userId before wsToken.
    EXPECT_EQ(frames[0].data, R"({"route":"/connect","body":{"userId":")" + signedIn.userId + R"(","wsToken":")" +
                                  signedIn.wsToken + R"("}})");
    Frames(5);
    EXPECT_TRUE(Heard().empty()) << Heard().front();  // not even the Caller of "/connect"
}

TEST_F(WSClientTest, TheBackendRefusesAnotherUsersTokenAndTheTaskFailsAfterTenSeconds) {
    // Keeps this user's id but takes the WebSocket token of a second, newly made guest, so the two
    // do not belong together.
    SignInAs(localbackend::SessionTokens{signedIn.userId, "", state->SignUpGuest().tokens.wsToken, ""});
    const double started = Engine().RealNow();
    engine::Task<void> connecting = client->InitWebSocket();
    ASSERT_TRUE(HeardCount(1));  // the refusal, to the Caller of "/error"
    EXPECT_EQ(Heard()[0].rfind("caller /error: ", 0), 0u);
    // The refusal itself does not end the task; the time-out does. The time already spent is taken
    // off so that the next check falls at 9 seconds: a refusal after 0.2 leaves 8.8 to run. The
    // later 1.5 seconds lead to 10.5, just past the limit. The assertion keeps the remainder
    // positive.
    const double waited = Engine().RealNow() - started;
    ASSERT_LT(waited, 9.0);
    Seconds(static_cast<float>(9.0 - waited));
    EXPECT_FALSE(connecting.IsCompleted());
    EXPECT_FALSE(WSClient::Connected);
    WSClient::Send(R"({"route":"/invite-team","body":{}})");  // not connected: dropped
    Seconds(1.5f);
    ASSERT_TRUE(connecting.IsCompleted());
    EXPECT_THROW(connecting.Result(), zk::WebsocketError);
    // The one frame is "/connect"; the invitation sent while not connected must not appear, not
    // even late.
    EXPECT_EQ(backend.WebSocketFrames().size(), 1u);
}

TEST_F(WSClientTest, AConnectionErrorOrAProfileMissingFailsTheTask) {
    localbackend::ClosedPort closed;
    // The HTTP address stays the same and the WebSocket address moves to a closed port, so that
    // opening the channel is what fails.
    zk::ZentrikEnvironment::Use({backend.BaseUrl(), "ws://127.0.0.1:" + std::to_string(closed.Port()) + "/", "", ""});
    EXPECT_THROW(Await(client->InitWebSocket()), zk::WebsocketError);
    EXPECT_FALSE(WSClient::Connected);
    zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
    engine::Task<void> nobody = client->InitWebSocket();
    // Without a profile there is nobody to connect as, and the task must already be failed when
    // the call returns, before any frame runs.
    ASSERT_TRUE(nobody.IsCompleted());
    EXPECT_THROW(nobody.Result(), zk::WebsocketError);
}

TEST_F(WSClientTest, TheServersCloseClearsConnectedAndLaterSendsAreDropped) {
    const localbackend::ConnectionId id = Connect();
    WSClient::Send(R"({"route":"/invite-team","body":{"userId":"f1"}})");
    // The "/connect" frame counts as the first, so the invitation for f1 is the second. The total
    // must still be 2 at the end, which shows that the one for f2 was dropped.
    ASSERT_TRUE(backend.WaitForWebSocketFrame(id, 2));
    ASSERT_TRUE(backend.CloseWebSocket(id));
    EXPECT_TRUE(UntilIo([] { return !WSClient::Connected; }));
    WSClient::Send(R"({"route":"/invite-team","body":{"userId":"f2"}})");
    Frames(10);
    EXPECT_EQ(backend.WebSocketFrames(id).size(), 2u);
}

TEST_F(WSClientTest, FramesReachCallbacksThenCallersAndABadFrameIsDroppedAlone) {
    auto& second = Scenes().GetActiveScene()->CreateGameObject("Team2").AddComponent<TeamRecorder>();
    second.m_Name = "team2";
    team->m_ThrowOn = "/exit-team";
    WSClient::Callbacks.emplace_back(&second);  // listed after the first, as a later scene load would
    const localbackend::ConnectionId id = Connect();
    // The frames 2 to 7 are the bad ones, and good ones stand before and after them. The two
    // "/start-match" frames differ in the type of countdown: the number 5 is refused before any
    // receiver hears it, while the text "5" is accepted and read as 5.
    PushInOneDrain(id, {
                           R"({"route":"/enter-team","response":{"userId":"u1","teamId":"t1"}})",
                           "not json",
                           R"({"route":"/start-match","response":{"countdown":5,"start":true}})",
                           R"({"route":"/friend-request","response":{"requesterUserId":"r","friendRelationId":"f"}})",
                           R"({"route":"/exit-team","response":{"userId":"u1"}})",
                           R"({"response":{}})",
                           R"({"route":"/enter-team"})",
                           R"({"route":"/start-match","response":{"countdown":"5","start":true}})",
                           R"({"route":"/online","response":{"userId":"u9","connected":true}})",
                           R"({"route":"/invite-team","response":{"userId":"u2","teamId":"t2","senderNickname":"Bo"}})",
                       });
    // Both recorders and the caller of "/start-match" hear the eighth frame, callbacks first. No
    // "exit-team" line appears, even from team2, because the exception of the first receiver ends
    // the handling of that frame.
    const std::vector<std::string> expected = {
        "team: enter-team u1 t1",
        "team2: enter-team u1 t1",
        "team: start-match 5 go",
        "team2: start-match 5 go",
        R"(caller /start-match: {"countdown":"5","start":true})",
        R"(caller /online: {"connected":true,"userId":"u9"})",
        "team: invite u2 Bo t2",
        "team2: invite u2 Bo t2",
    };
    ASSERT_TRUE(HeardCount(expected.size()));
    Frames(5);
    EXPECT_EQ(Heard(), expected);
    // One error line for each dropped frame: not JSON, a number for "countdown", a friend request without
    // "userId", a receiver that threw, no route, no response.
    std::size_t dropped = 0;
    for (const std::string& line : Errors()) dropped += line.find("[websocket] a frame") != std::string::npos ? 1 : 0;
    EXPECT_EQ(dropped, 6u);
}

TEST_F(WSClientTest, AFrameThatStartsAMatchHoldsTheOthersUntilItEnds) {
    team->m_StartsMatch = true;
    const localbackend::ConnectionId id = Connect();
    // All three frames are taken from the queue in the same drain. The first sets OnGame, so the
    // other two can no longer be delivered and are held: HeldFrameCount() is 2.
    PushInOneDrain(id, {R"({"route":"/enter-match","response":{"matchId":"m1"}})",
                        R"({"route":"/exit-team","response":{"userId":"u1"}})",
                        R"({"route":"/enter-team","response":{"userId":"u2","teamId":"t2"}})"});
    EXPECT_EQ(Heard(), std::vector<std::string>{"team: enter-match m1"});
    EXPECT_EQ(WSClient::HeldFrameCount(), 2u);
    // More frames during the match wait in the connection's queue, behind the held ones.
    ASSERT_TRUE(backend.SendText(id, R"({"route":"/exit-team","response":{"userId":"u3"}})"));
    Frames(30);
    EXPECT_EQ(Heard().size(), 1u);

    zk::WSClient::OnGame = false;  // the match ends
    // The held frames for u1 and u2 must come before the one for u3, which arrived later, so the
    // order of arrival survives the match.
    ASSERT_TRUE(HeardCount(4));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"team: enter-match m1", "team: exit-team u1",
                                                 "team: enter-team u2 t2", "team: exit-team u3"}));
}

TEST_F(WSClientTest, ADuplicateLeavesTheConnectionListsAndFlagsAlone) {
    const localbackend::ConnectionId id = Connect();
    const std::size_t listed = WSClient::Callbacks.size();
    // Set to true so that a duplicate which cleared the flag on creation or destruction would be
    // noticed.
    WSClient::OnGame = true;
    // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
    engine::Ref<WSClient> duplicate;
    LoadScene("Other", [&duplicate](engine::Scene& other) {
        duplicate = &other.CreateGameObject("WSClient2").AddComponent<WSClient>();
    }, engine::LoadSceneMode::Additive);
    Frames(3);
    EXPECT_FALSE(duplicate);  // it destroyed itself
    EXPECT_EQ(WSClient::instance.Get(), client);
    EXPECT_TRUE(WSClient::Connected);
    EXPECT_TRUE(WSClient::OnGame);
    EXPECT_EQ(WSClient::Callbacks.size(), listed);
    EXPECT_TRUE(backend.WebSocketConnection(id)->open);
    // Needed before the next frame is sent: while OnGame is true it would be held back, and no
    // receiver would hear it.
    WSClient::OnGame = false;
    ASSERT_TRUE(backend.SendText(id, R"({"route":"/exit-team","response":{"userId":"u1"}})"));
    EXPECT_TRUE(HeardCount(1));
}

TEST_F(WSClientTest, ASecondOpeningClosesTheFirstConnectionWhoseNoticesNoLongerCount) {
    engine::Task<void> first = client->InitWebSocket();
    engine::Task<void> second = client->InitWebSocket();
    // No frame has run between the two calls, so the second opening itself has to fail the first
    // task rather than leave it to the time-out.
    ASSERT_TRUE(first.IsCompleted());  // its connection was replaced
    EXPECT_THROW(first.Result(), zk::WebsocketError);
    Await(second);
    EXPECT_TRUE(WSClient::Connected);
    // The replaced connection was closed (or never opened); its close notice leaves the new one connected.
    const std::vector<localbackend::WebSocketConnectionInfo> connections = backend.WebSocketConnections();
    // The first connection may have been dropped before it reached the server, so one or two can
    // be listed. What counts is that exactly one is open in the end.
    ASSERT_GE(connections.size(), 1u);
    EXPECT_TRUE(UntilIo([&] { return backend.OpenWebSocketCount() == 1; }));
    Frames(20);
    EXPECT_TRUE(WSClient::Connected);

    // A third opening after the second connected: the second is closed cleanly on the server.
    const localbackend::ConnectionId secondId = backend.WebSocketConnections().back().id;
    Await(client->InitWebSocket());
    EXPECT_TRUE(backend.WaitForWebSocketClose(secondId));
    // 1000 is the WebSocket code for a normal closure; a connection that was simply cut would not
    // report it.
    EXPECT_TRUE(UntilIo([&] { return backend.WebSocketConnection(secondId)->closeCode == 1000; }));
    Frames(20);
    EXPECT_TRUE(WSClient::Connected);
}

TEST_F(WSClientTest, ReceiversAreListedAtEachLoadAndForgottenAtEachUnload) {
    const localbackend::ConnectionId id = Connect();
    engine::GameObject* late = nullptr;
    engine::Scene& popup = LoadScene("Popup", [&late](engine::Scene& scene) {
        scene.CreateGameObject("PopupTeam").AddComponent<TeamRecorder>().m_Name = "popup";
        late = &scene.CreateGameObject("Late");
        late->AddComponent<TeamRecorder>().m_Name = "late";
        // Inactive while the load completes, so the load does not list its recorder.
        late->SetActive(false);
    }, engine::LoadSceneMode::Additive);
    late->SetActive(true);  // active after the load: not listed until the next one
    ASSERT_TRUE(backend.SendText(id, R"({"route":"/exit-team","response":{"userId":"a"}})"));
    ASSERT_TRUE(HeardCount(2));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"team: exit-team a", "popup: exit-team a"}));

    Scenes().UnloadSceneAsync(popup);
    Frames(2);
    // An unload empties both lists, including the receivers of scenes that stay loaded; this keeps
    // no reference to an object that went away with its scene.
    EXPECT_TRUE(WSClient::Callbacks.empty());
    EXPECT_TRUE(WSClient::Callers.empty());
    PushInOneDrain(id, {R"({"route":"/exit-team","response":{"userId":"b"}})"});
    Frames(2);
    EXPECT_EQ(Heard().size(), 2u);  // nobody hears until the next load

    // The new scene is empty. Its load lists the receivers of the scenes still open again, so
    // "team" hears the next frame although its own scene was not reloaded.
    LoadScene("Next", [](engine::Scene&) {}, engine::LoadSceneMode::Additive);
    ASSERT_TRUE(backend.SendText(id, R"({"route":"/exit-team","response":{"userId":"c"}})"));
    ASSERT_TRUE(HeardCount(3));
    EXPECT_EQ(Heard().back(), "team: exit-team c");
}

TEST_F(WSClientTest, ACallerSendsItsRoutesFrameOnceConnected) {
    RouteRecorder* caller = online;
    const std::string body = caller->BuildBody(nlohmann::json{{"userId", "f1"}});
    EXPECT_EQ(body, R"({"route":"/online","body":{"userId":"f1"}})");
    // Dropped means not kept for later either: after connecting, the backend gets "/connect" and
    // one copy of the body, 2 frames and not 3.
    caller->Send(body);  // not connected yet: dropped
    const localbackend::ConnectionId id = Connect();
    caller->Send(body);
    const std::optional<localbackend::WebSocketFrame> sent = backend.WaitForWebSocketFrame(id, 2);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->data, body);
    EXPECT_EQ(backend.WebSocketFrames(id).size(), 2u);
    // Puts the caller at the end of the list at once, without waiting for a scene load.
    caller->ForzeAdd();
    EXPECT_EQ(WSClient::Callers.back().Get(), caller);
}

TEST_F(WSClientTest, TheEnablerClearsOnGameWhenMade) {
    // Starts from true, as after a match, so that the false below can come from the enabler alone.
    WSClient::OnGame = true;
    Scenes().GetActiveScene()->CreateGameObject("Enabler").AddComponent<zk::WSClientEnablerService>();
    Frames(1);
    EXPECT_FALSE(WSClient::OnGame);
}

}  // namespace
