// The client waits a bounded time for every answer: against a room server that answers some operations and
// not others, each unanswered one fails as a refusal would, and a late answer changes nothing.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "RoomServerTestSupport.hpp"
#include "localbackend/LocalBackend.hpp"

using namespace roomtest;

namespace {

using std::chrono::milliseconds;

// A room server of the test's own on the local backend: it answers every request ok (joins with a room of
// one), except the operations it is told to leave unanswered; it records what it got.
class MuteServer {
public:
    // Sets the handler before starting the backend, so that no frame can arrive without one. Only
    // the message handler is given; the other two slots stay null.
    explicit MuteServer(std::set<std::uint8_t> unanswered) : m_Unanswered(std::move(unanswered)) {
        m_Backend.AcceptWebSocketsOn({kRoomServicePath});
        m_Backend.SetWebSocketHandlers(kRoomServicePath,
                                       {nullptr,
                                        [this](localbackend::ConnectionId id, const localbackend::WebSocketFrame& f) {
                                            RoomMessage m = DecodeRoomMessage(f.data);
                                            {
                                                // The handler runs on a server thread while the test
                                                // reads the records from its own, so both go through
                                                // the mutex. The lock covers the recording and is
                                                // released before the answer is sent.
                                                std::lock_guard lock(m_Mutex);
                                                m_Got.push_back(m.code);
                                                // Kept so that AnswerLate can reply from outside the
                                                // handler; the most recent sender wins, and these
                                                // tests use one client per server.
                                                m_Connection = id;
                                            }
                                            // The clock requests go unanswered too: they wait for nothing.
                                            if (!m_Unanswered.count(m.code) && m.code != OperationCode::ServerTime)
                                                m_Backend.SendBinary(id, Answer(m.code));
                                        },
                                        nullptr});
        m_Backend.Start();
    }
    // Its threads stop before the records they write go.
    ~MuteServer() { m_Backend.Stop(); }
    // The handler holds this, so a copy would leave it pointing at the original.
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;
    [[nodiscard]] std::uint16_t Port() const { return m_Backend.Port(); }
    // Returns a copy made under the lock, which the caller can go through while the server thread
    // keeps adding.
    [[nodiscard]] std::vector<std::uint8_t> Got() const {
        std::lock_guard lock(m_Mutex);
        return m_Got;
    }
    // Answers now, late, an operation it left unanswered.
    void AnswerLate(std::uint8_t op) {
        // The connection id is written by the handler, hence the lock. A message must have arrived
        // first: until then the id is still 0.
        std::lock_guard lock(m_Mutex);
        m_Backend.SendBinary(m_Connection, Answer(op));
    }

    // Builds the answer from the operation code alone, whatever was asked for. Create and the two
    // joins get a full room, because the client needs one to enter: room "r" with actor 1 as both
    // its single member and its master.
    static std::string Answer(std::uint8_t op) {
        RoomMessage m;
        m.kind = RoomMessageKind::Response;
        m.code = op;
        if (op == OperationCode::CreateRoom || op == OperationCode::JoinRoom || op == OperationCode::JoinRandom)
            m.parameters = {
                {RoomParam::Actor, RoomValue{1}},
                {RoomParam::Room,
                 RoomValue{RoomMap{{RoomParam::Name, RoomValue{"r"}}, {RoomParam::Master, RoomValue{1}}}}},
                {RoomParam::Actors, RoomValue{RoomArray{RoomValue{RoomMap{{RoomParam::Actor, RoomValue{1}}}}}}}};
        return EncodeRoomMessage(m);
    }

private:
    // Const, so the handler can read it on the server thread without taking the lock.
    const std::set<std::uint8_t> m_Unanswered;
    // Declared before the mutex and the records, so it is destroyed after them. That is why the
    // destructor stops the backend by hand: otherwise a handler could still run on members that
    // are already gone.
    localbackend::LocalBackend m_Backend;
    mutable std::mutex m_Mutex;
    std::vector<std::uint8_t> m_Got;
    localbackend::ConnectionId m_Connection = 0;
};

// Short enough that the test can sit through a full timeout in every case.
constexpr milliseconds kTimeout{300};

// The timeout is set before connecting so that it already applies to the authentication, the first
// request to be answered.
void Connect(TestClient& c, const MuteServer& server) {
    c.client.SetOperationTimeout(kTimeout);
    c.client.ConnectToMaster("127.0.0.1", server.Port(), "2.4.3", TestAuth("ann"));
}

}  // namespace

TEST(RoomClientTimeout, AnUnansweredAuthenticationDisconnects) {
    MuteServer server({OperationCode::Authenticate});
    TestClient c;
    Connect(c, server);
    // Taken before the client is first serviced, so the measured time contains the whole wait for
    // the answer.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return !c.disconnects.empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kTimeout);
    // Without authentication there is no session to fall back to, so the timeout ends the
    // connection instead of reporting one failed operation.
    EXPECT_EQ(c.disconnects, std::vector<DisconnectCause>{DisconnectCause::ServerTimeout});
    EXPECT_FALSE(c.Has("connected"));
    EXPECT_EQ(c.client.State(), ClientState::Disconnected);
}

TEST(RoomClientTimeout, EveryRoomOperationFailsWithItsOwnCallback) {
    struct Case {
        const char* what;
        std::uint8_t op;
        bool inRoom;  // the operation needs a room first
        std::function<bool(RoomClient&)> send;
        std::string failure;  // the log entry of its failure callback; "" for none
        ClientState after;
    };
    const std::string timedOut = std::to_string(RoomError::OperationTimedOut);
    // Join or create is sent as a JoinRoom, so it mutes that operation and fails with the join
    // callback. The lobby case has no failure callback and is recognised by its state alone.
    const Case cases[] = {
        {"create", OperationCode::CreateRoom, false, [](RoomClient& c) { return c.CreateRoom("r", {}); },
         "create-failed:" + timedOut, ClientState::ConnectedToMaster},
        {"join", OperationCode::JoinRoom, false, [](RoomClient& c) { return c.JoinRoom("r"); },
         "join-failed:" + timedOut, ClientState::ConnectedToMaster},
        {"join or create", OperationCode::JoinRoom, false, [](RoomClient& c) { return c.JoinOrCreateRoom("r", {}); },
         "join-failed:" + timedOut, ClientState::ConnectedToMaster},
        {"random", OperationCode::JoinRandom, false, [](RoomClient& c) { return c.JoinRandomRoom(); },
         "random-failed:" + timedOut, ClientState::ConnectedToMaster},
        {"lobby", OperationCode::JoinLobby, false, [](RoomClient& c) { return c.JoinLobby(); }, "",
         ClientState::ConnectedToMaster},
        {"properties", OperationCode::SetProperties, true,
         [](RoomClient& c) {
             return c.SetPlayerProperties(1, {{"team", RoomValue{1}}});
         },
         "set-failed:" + timedOut, ClientState::InRoom},
    };
    for (const Case& k : cases) {
        // A new server and client for each case, with just the tested operation muted:
        // authentication and, where needed, entering a room still succeed.
        MuteServer server({k.op});
        TestClient c;
        Connect(c, server);
        ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.IsConnectedAndReady(); })) << k.what;
        if (k.inRoom) {
            c.client.CreateRoom("r", {});
            ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.InRoom(); })) << k.what;
        }
        ASSERT_TRUE(k.send(c.client)) << k.what;
        auto start = std::chrono::steady_clock::now();
        // With no callback to wait for, the wait runs until the timeout has passed and the state
        // is back to the expected one. Testing the state alone could end the wait before the
        // timeout had done anything.
        if (k.failure.empty()) {
            ASSERT_TRUE(PumpUntil(
                [&] { c.client.Service(); },
                [&] { return std::chrono::steady_clock::now() - start > kTimeout && c.client.State() == k.after; }))
                << k.what;
        } else {
            ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.Has(k.failure); })) << k.what;
            EXPECT_GE(std::chrono::steady_clock::now() - start, kTimeout) << k.what;
        }
        EXPECT_EQ(c.client.State(), k.after) << k.what;
        // A timeout of these operations costs the operation and not the connection, unlike one of
        // authentication or leaving.
        EXPECT_TRUE(c.disconnects.empty()) << k.what;
    }
}

TEST(RoomClientTimeout, AnUnansweredLeaveDisconnects) {
    MuteServer server({OperationCode::LeaveRoom});
    TestClient c;
    Connect(c, server);
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.IsConnectedAndReady(); }));
    c.client.CreateRoom("r", {});
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.InRoom(); }));
    ASSERT_TRUE(c.client.LeaveRoom());
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return !c.disconnects.empty(); }));
    // When a leave goes unanswered the client cannot tell whether it is still in the room, so it
    // drops the connection rather than return to the master server.
    EXPECT_EQ(c.disconnects, std::vector<DisconnectCause>{DisconnectCause::ServerTimeout});
}

TEST(RoomClientTimeout, ALateJoinAnswerIsLeftAgainUnseen) {
    MuteServer server({OperationCode::JoinRoom});
    TestClient c;
    Connect(c, server);
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.IsConnectedAndReady(); }));
    c.client.JoinRoom("r");
    // The recorded failure shows that the client has given up on the join; an answer sent before
    // that would simply be taken.
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return !c.failures.empty(); }));
    // The answer says that the join worked, so on the server's side the client is now in a room
    // that it has already reported as failed. It has to send a leave of its own accord.
    server.AnswerLate(OperationCode::JoinRoom);
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); },
                          [&] {
                              std::vector<std::uint8_t> got = server.Got();
                              return std::count(got.begin(), got.end(), OperationCode::LeaveRoom) == 1;
                          }));
    // The server does answer that leave. The extra time lets the answer come in, so a wrongly
    // raised "joined" or "left" would be in the log by now.
    PumpFor([&] { c.client.Service(); }, milliseconds(50));
    EXPECT_FALSE(c.Has("joined"));
    EXPECT_FALSE(c.Has("left"));
    EXPECT_EQ(c.client.State(), ClientState::ConnectedToMaster);
    // The client goes on: the next join is answered and taken.
    c.client.JoinRoom("r");
    // The server still leaves joins unanswered, so this one is answered by hand too, right away
    // and well inside the 300 ms timeout.
    server.AnswerLate(OperationCode::JoinRoom);
    ASSERT_TRUE(PumpUntil([&] { c.client.Service(); }, [&] { return c.client.InRoom(); }));
}
