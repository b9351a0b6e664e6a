// WebSocket in the scripted mode: echo through the auto-answer hook, pushes from the test thread,
// recorded frames and notices, closes, path rules, hooks, and the WebSocket faults.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/beast/websocket/error.hpp>

#include "BeastClient.hpp"
#include "localbackend/LocalBackend.hpp"

namespace backendtest {
namespace {

namespace websocket = boost::beast::websocket;
using localbackend::ConnectionId;
using localbackend::LocalBackend;
using localbackend::WebSocketFault;
using localbackend::WebSocketNotice;

// GoogleTest builds a new fixture for each test, so recorded frames, scripts and the connection
// count start empty every time. The backend is already running when a test body begins, so hooks
// and faults set there are applied to a live server.
class LocalBackendWebSocket : public ::testing::Test {
protected:
    void SetUp() override { m_Backend.Start(); }

    // Connects a client and returns the server's id for it.
    ConnectionId Connect(WebSocketClient& client, const std::string& path = "/ws") {
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns an id.
        EXPECT_FALSE(client.Connect(path));
        // Waits for the n-th connection of this backend: the first call waits for number 1, the
        // second for number 2. That pairs each client with its id only while clients connect one
        // after another and through this helper. A direct client.Connect() on m_Backend beforehand
        // would leave the count behind and return an earlier id.
        std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(++m_Connections);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }

    LocalBackend m_Backend;
    std::size_t m_Connections = 0;
};

TEST_F(LocalBackendWebSocket, TheAutoAnswerHookEchoesAndEveryFrameIsRecorded) {
    // Returning nullopt sends no answer. The explicit return type is needed because the two return
    // statements have different types.
    m_Backend.SetWebSocketAutoAnswer([](const std::string& frame) -> std::optional<std::string> {
        if (frame == "quiet") return std::nullopt;
        return "re:" + frame;
    });
    WebSocketClient client(m_Backend.Port());
    ConnectionId id = Connect(client, "/socket?token=abc");

    ASSERT_FALSE(client.SendText("ping-1"));
    WebSocketClient::Message first = client.Read();
    ASSERT_FALSE(first.error) << first.error.message();
    EXPECT_EQ(first.data, "re:ping-1");
    EXPECT_FALSE(first.binary);

    ASSERT_FALSE(client.SendText("quiet"));
    // The length is given because the data starts with a zero byte; without it the string would
    // end up empty.
    std::string bytes("\x00\x01\xfe", 3);
    ASSERT_FALSE(client.SendBinary(bytes));
    // No answer was read for "quiet". If one had been sent, it would arrive here in place of the
    // binary reply and fail the checks below.
    WebSocketClient::Message binary = client.Read();
    ASSERT_FALSE(binary.error);
    // The hook returns only text content, yet the answer to a binary frame comes back as binary.
    EXPECT_TRUE(binary.binary);
    EXPECT_EQ(binary.data, "re:" + bytes);

    std::vector<localbackend::WebSocketFrame> frames = m_Backend.WebSocketFrames(id);
    // The unanswered frame is recorded too, so recording does not depend on the hook's result. The
    // size is asserted first because the lines below index into the vector.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, "ping-1");
    EXPECT_EQ(frames[1].data, "quiet");
    EXPECT_TRUE(frames[2].binary);
    EXPECT_EQ(frames[2].data, bytes);

    std::optional<localbackend::WebSocketConnectionInfo> info = m_Backend.WebSocketConnection(id);
    ASSERT_TRUE(info);
    // The query is split off: "/socket?token=abc" gives the path "/socket" and the parameter token
    // with the value "abc".
    EXPECT_EQ(info->path, "/socket");
    EXPECT_EQ(info->request.queryParams.at("token"), "abc");
    EXPECT_TRUE(info->request.upgrade);
    // The upgrade request also appears in the ordinary request log.
    EXPECT_EQ(m_Backend.Requests().at(0).path, "/socket");
}

TEST_F(LocalBackendWebSocket, TheTestThreadPushesToOneOrAllConnections) {
    WebSocketClient a(m_Backend.Port());
    WebSocketClient b(m_Backend.Port());
    ConnectionId idA = Connect(a);
    ConnectionId idB = Connect(b);
    EXPECT_EQ(m_Backend.OpenWebSocketCount(), 2u);

    EXPECT_TRUE(m_Backend.SendText(idA, "only a"));
    // The explicit length keeps the trailing zero byte in the payload.
    EXPECT_TRUE(m_Backend.SendBinary(idB, std::string("\x7f\x00", 2)));
    // The result is the number of connections reached, here both a and b.
    EXPECT_EQ(m_Backend.BroadcastText("everyone"), 2u);
    EXPECT_FALSE(m_Backend.SendText(9999, "nobody"));

    // Each client gets its own message before the broadcast, so pushes to one connection keep the
    // order in which they were made.
    EXPECT_EQ(a.Read().data, "only a");
    EXPECT_EQ(a.Read().data, "everyone");
    WebSocketClient::Message fromB = b.Read();
    EXPECT_TRUE(fromB.binary);
    EXPECT_EQ(fromB.data, std::string("\x7f\x00", 2));
    EXPECT_EQ(b.Read().data, "everyone");
}

TEST_F(LocalBackendWebSocket, ClosesFromEitherSideAreRecordedWithTheirCodes) {
    WebSocketClient byServer(m_Backend.Port());
    WebSocketClient byClient(m_Backend.Port());
    ConnectionId serverClosed = Connect(byServer);
    ConnectionId clientClosed = Connect(byClient);

    EXPECT_TRUE(m_Backend.CloseWebSocket(serverClosed, 4001, "kicked"));
    // The client learns of the close by reading, so this read must come before the close code and
    // reason are checked.
    WebSocketClient::Message end = byServer.Read();
    EXPECT_EQ(end.error, websocket::error::closed);
    EXPECT_EQ(byServer.CloseCode(), 4001);
    EXPECT_EQ(byServer.CloseReasonText(), "kicked");
    // Waiting here makes the refused send below certain, and also fixes the order of the close
    // notices, because the second close starts only afterwards.
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(serverClosed));
    EXPECT_FALSE(m_Backend.SendText(serverClosed, "too late"));

    EXPECT_FALSE(byClient.Close(4100));
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(clientClosed));
    EXPECT_EQ(m_Backend.WebSocketConnection(clientClosed)->closeCode, 4100);
    EXPECT_EQ(m_Backend.OpenWebSocketCount(), 0u);

    std::vector<WebSocketNotice> notices = m_Backend.WebSocketNotices();
    // Two opens and two closes. Each connection's close is waited for, so all four notices exist
    // by now.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].kind, WebSocketNotice::Kind::Open);
    EXPECT_EQ(notices[1].kind, WebSocketNotice::Kind::Open);
    EXPECT_EQ(notices[2].kind, WebSocketNotice::Kind::Close);
    EXPECT_EQ(notices[2].connection, serverClosed);
    EXPECT_EQ(notices[2].closeCode, 4001);
    EXPECT_EQ(notices[3].connection, clientClosed);
}

TEST_F(LocalBackendWebSocket, AClientThatJustDropsIsRecordedAsAnAbnormalClose) {
    // Declared outside the block because the id is still needed after the client has been
    // destroyed.
    ConnectionId id = 0;
    {
        WebSocketClient client(m_Backend.Port());
        id = Connect(client);
    }  // the socket closes without a close frame
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(id));
    EXPECT_EQ(m_Backend.WebSocketConnection(id)->closeCode, localbackend::kAbnormalClose);
}

TEST_F(LocalBackendWebSocket, UpgradesAreRefusedOffTheAcceptedPathsAndOnScriptedOnes) {
    m_Backend.AcceptWebSocketsOn({"/ws", "/rooms/:room"});
    // This path also matches "/rooms/:room", so the case shows that a scripted response wins over
    // an accepted pattern.
    m_Backend.Script("GET", "/rooms/closed", {503, "maintenance"});
    struct Case {
        const char* path;
        int status;  // 101 for an accepted upgrade
    };
    for (Case c : {Case{"/ws", 101}, Case{"/rooms/7", 101}, Case{"/other", 404}, Case{"/rooms/closed", 503}}) {
        SCOPED_TRACE(c.path);
        WebSocketClient client(m_Backend.Port());
        error_code ec = client.Connect(c.path);
        EXPECT_EQ(client.HandshakeStatus(), c.status);
        if (c.status == 101) {
            EXPECT_FALSE(ec) << ec.message();
        } else {
            // Beast reports this error when the server answers the handshake with anything other
            // than a 101 upgrade.
            EXPECT_EQ(ec, websocket::error::upgrade_declined);
        }
    }
    // Only the two accepted upgrades become connections, while all four attempts count as
    // requests.
    EXPECT_EQ(m_Backend.WebSocketConnections().size(), 2u);
    EXPECT_EQ(m_Backend.RequestCount(), 4u);
}

TEST_F(LocalBackendWebSocket, PathHooksSeeOpenFrameAndCloseOnTheServerSide) {
    // The hooks run on the server side while the test thread reads these values, hence the
    // atomics. They are captured by reference, so the room connection has to be finished before
    // the test returns.
    std::atomic<int> opened{0};
    std::atomic<int> closedCode{0};
    m_Backend.SetWebSocketHandlers("/room", {[&](ConnectionId, const localbackend::Request&) { ++opened; },
                                             [this](ConnectionId id, const localbackend::WebSocketFrame& frame) {
                                                 m_Backend.SendText(
                                                     id, "room got " + std::to_string(frame.data.size()) + " bytes");
                                             },
                                             [&](ConnectionId, int code) { closedCode = code; }});
    // Set alongside the path hooks to show which one wins: "/room" is answered by its own hook,
    // "/elsewhere" by this one.
    m_Backend.SetWebSocketAutoAnswer([](const std::string&) { return std::string("auto"); });

    WebSocketClient room(m_Backend.Port());
    ConnectionId id = Connect(room, "/room");
    ASSERT_FALSE(room.SendBinary("abcd"));
    EXPECT_EQ(room.Read().data, "room got 4 bytes");  // the path hook, not the auto-answer
    EXPECT_EQ(opened.load(), 1);
    ASSERT_FALSE(room.Close(1000));
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(id));
    // Polls because a recorded close does not by itself prove that the close hook has already run.
    EXPECT_TRUE(m_Backend.WaitUntil([&] { return closedCode.load() == 1000; }));

    WebSocketClient other(m_Backend.Port());
    Connect(other, "/elsewhere");
    ASSERT_FALSE(other.SendText("x"));
    EXPECT_EQ(other.Read().data, "auto");
}

TEST_F(LocalBackendWebSocket, WaitingForTheNthFrameWorksAcrossThreads) {
    WebSocketClient client(m_Backend.Port());
    ConnectionId id = Connect(client);
    // Nothing has been sent yet, so this runs into its short time-out. With a duration as second
    // argument the 1 is a frame number; in the call below the first argument is a connection id
    // and the second the frame number.
    EXPECT_FALSE(m_Backend.WaitForWebSocketFrame(1, 10ms));
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(client.SendText("f" + std::to_string(i)));
    std::optional<localbackend::WebSocketFrame> third = m_Backend.WaitForWebSocketFrame(id, 3);
    ASSERT_TRUE(third);
    // Frame numbers start at 1 while the texts start at 0, so the third frame is "f2".
    EXPECT_EQ(third->data, "f2");
    // The second frame can still be fetched after the third, because waiting does not consume
    // recorded frames.
    EXPECT_EQ(m_Backend.WaitForWebSocketFrame(2)->data, "f1");
}

// ---- Faults

TEST_F(LocalBackendWebSocket, ASilentConnectionAnswersNothingAndNeverCloses) {
    m_Backend.ScriptWebSocketFault("/quiet", WebSocketFault::Silent);
    m_Backend.SetWebSocketAutoAnswer([](const std::string& frame) { return frame; });
    WebSocketClient client(m_Backend.Port());
    // The upgrade itself still succeeds on a silent path; the silence begins after it.
    ConnectionId id = Connect(client, "/quiet");
    ASSERT_FALSE(client.SendText("anyone?"));
    ASSERT_FALSE(client.Ping());
    // Only the client's own time-out ends the read: no echo, no pong, no close.
    WebSocketClient::Message nothing = client.Read(200ms);
    EXPECT_EQ(nothing.error, boost::asio::error::timed_out);
    EXPECT_EQ(client.PongCount(), 0);
    // The frame sent above is not even recorded, so a test cannot wait for frames on a silent
    // connection.
    EXPECT_TRUE(m_Backend.WebSocketFrames(id).empty());
    // The client's time-out closed the socket; the server never sent a close.
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(id));
    EXPECT_EQ(m_Backend.WebSocketConnection(id)->closeCode, localbackend::kAbnormalClose);
}

TEST_F(LocalBackendWebSocket, AConnectionCanGoSilentAfterWorking) {
    m_Backend.SetWebSocketAutoAnswer([](const std::string& frame) { return frame; });
    WebSocketClient client(m_Backend.Port());
    ConnectionId id = Connect(client);
    ASSERT_FALSE(client.SendText("one"));
    EXPECT_EQ(client.Read().data, "one");
    // The pong comes back before the echo of the frame sent after the ping.
    ASSERT_FALSE(client.Ping());
    ASSERT_FALSE(client.SendText("two"));
    // Beast handles control frames while a read is in progress, so this read also takes in the
    // pong. The count is checked only afterwards.
    EXPECT_EQ(client.Read().data, "two");
    EXPECT_EQ(client.PongCount(), 1);

    ASSERT_TRUE(m_Backend.SilenceWebSocket(id));
    ASSERT_FALSE(client.Ping());
    ASSERT_FALSE(client.SendText("three"));
    // The read gives the missing pong and echo 200 ms to show up; the pong count then stays at the
    // 1 reached before the silence.
    EXPECT_EQ(client.Read(200ms).error, boost::asio::error::timed_out);
    EXPECT_EQ(client.PongCount(), 1);
    // Only "one" and "two" are recorded. "three" was sent after the connection went silent and
    // leaves no trace.
    ASSERT_EQ(m_Backend.WebSocketFrames(id).size(), 2u);
    EXPECT_EQ(m_Backend.WebSocketFrames(id)[1].data, "two");
}

TEST_F(LocalBackendWebSocket, AnOversizedFrameIsRefusedByTheClientsLimit) {
    // A separate backend, because the frame size is an option passed at construction and the
    // fixture's backend already exists. The lambda lets the options be filled in within the
    // initializer.
    LocalBackend backend([] {
        localbackend::BackendOptions options;
        options.oversizedFrameBytes = 2 * 1024 * 1024;
        return options;
    }());
    // Set without a path, so "/big" needs no script of its own.
    backend.SetWebSocketFault(WebSocketFault::OversizedFrame);
    backend.Start();
    WebSocketClient client(backend.Port());
    // The limit of 1,048,576 bytes is half the 2,097,152 byte frame, and it must be in place
    // before the read.
    client.SetReadMessageMax(1024 * 1024);
    ASSERT_FALSE(client.Connect("/big"));
    // The client sends nothing first: the backend pushes the oversized frame on its own once the
    // connection is open.
    EXPECT_EQ(client.Read().error, websocket::error::message_too_big);

    // A client whose limit allows it reads the whole frame.
    WebSocketClient roomy(backend.Port());
    roomy.SetReadMessageMax(4 * 1024 * 1024);
    ASSERT_FALSE(roomy.Connect("/big"));
    WebSocketClient::Message all = roomy.Read();
    ASSERT_FALSE(all.error) << all.error.message();
    EXPECT_EQ(all.data.size(), 2u * 1024 * 1024);
}

TEST_F(LocalBackendWebSocket, ATruncatedFrameEndsInAnErrorThatIsNotAClose) {
    m_Backend.ScriptWebSocketFault("/broken", WebSocketFault::TruncatedFrame);
    WebSocketClient client(m_Backend.Port());
    ConnectionId id = Connect(client, "/broken");
    WebSocketClient::Message cut = client.Read();
    ASSERT_TRUE(cut.error);
    // The exact error is left open and only two are excluded: closed would mean a proper close
    // frame arrived, and timed_out that the server left the connection hanging.
    EXPECT_NE(cut.error, websocket::error::closed) << cut.error.message();
    EXPECT_NE(cut.error, boost::asio::error::timed_out);
    EXPECT_TRUE(m_Backend.WaitForWebSocketClose(id));
    // With no close frame exchanged there is no real code to record, so the backend stores its
    // abnormal-close value, as it does for a client that drops.
    EXPECT_EQ(m_Backend.WebSocketConnection(id)->closeCode, localbackend::kAbnormalClose);
}

}  // namespace
}  // namespace backendtest
