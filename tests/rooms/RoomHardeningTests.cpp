// Hostile clients against the room server, over loopback from addresses of their own in 127.0.0.0/8: a member
// flooding its room with large events or property changes, connection hogs, work before authentication, cache
// and queue floods spread over rooms, and a sender that rejoins to get a fresh cache share.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>

#include "RoomServerTestSupport.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/LoopbackListener.hpp"
#include "support/LoopbackSocket.hpp"

using namespace roomtest;

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

using testsupport::RawSocket;

// A protocol client from a chosen loopback address, blocking, each read bounded by a socket time-out. With a
// small receive buffer and no reads, what the server sends it piles up on the server's side.
class AddressClient {
public:
    AddressClient(const char* from, std::uint16_t port, bool smallBuffer = false) : m_Ws(m_Io) {
        auto& socket = m_Ws.next_layer();
        error_code ec;
        socket.open(asio::ip::tcp::v4(), ec);
        if (smallBuffer) socket.set_option(asio::socket_base::receive_buffer_size(4096), ec);
        socket.bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4(from), 0), ec);
        SetTimeout(milliseconds(5000));
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), ec);
        if (!ec) m_Ws.handshake("127.0.0.1", kRoomServicePath, ec);
        m_Ws.binary(true);
        m_Ws.read_message_max(64 * 1024 * 1024);
        m_Open = !ec;
    }

    [[nodiscard]] bool Open() const { return m_Open; }

    bool Send(std::uint8_t op, RoomMap params) {
        RoomMessage m;
        m.code = op;
        m.parameters = std::move(params);
        return SendBytes(EncodeRoomMessage(m));
    }
    bool SendBytes(const std::string& bytes, bool binary = true) {
        error_code ec;
        m_Ws.binary(binary);
        m_Ws.write(asio::buffer(bytes), ec);
        m_Ws.binary(true);
        return !ec;
    }

    // The next message, or nullopt once the connection ended or nothing came within the time-out.
    std::optional<RoomMessage> Read() {
        beast::flat_buffer buffer;
        error_code ec;
        m_Ws.read(buffer, ec);
        if (ec) {
            m_Open = false;
            return std::nullopt;
        }
        return DecodeRoomMessage(beast::buffers_to_string(buffer.data()));
    }
    // Reads until the answer to this operation; false when the connection ends first.
    std::optional<RoomMessage> ReadAnswer(std::uint8_t op) {
        while (std::optional<RoomMessage> m = Read())
            if (m->kind == RoomMessageKind::Response && m->code == op) return m;
        return std::nullopt;
    }

    bool Authenticate(const std::string& userId) {
        Send(OperationCode::Authenticate,
             {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{SessionOf(userId)}}}}}});
        std::optional<RoomMessage> answer = ReadAnswer(OperationCode::Authenticate);
        return answer && answer->returnCode == RoomError::Ok;
    }
    bool Join(const std::string& userId, const std::string& room) {
        if (!Authenticate(userId)) return false;
        Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}}, {RoomParam::Create, RoomValue{true}}});
        std::optional<RoomMessage> answer = ReadAnswer(OperationCode::JoinRoom);
        return answer && answer->returnCode == RoomError::Ok;
    }
    // Whether the connection is still served: a ServerTime request is answered (reading past what is queued).
    bool StillServed() {
        if (!Send(OperationCode::ServerTime, {{RoomParam::ClientTime, RoomValue{0}}})) return false;
        return ReadAnswer(OperationCode::ServerTime).has_value();
    }
    // Whether the server ends the connection within the time (what arrives before is read and dropped).
    bool ClosedWithin(milliseconds wait) {
        auto deadline = Clock::now() + wait;
        while (Clock::now() < deadline) {
            SetTimeout(std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(deadline - Clock::now())));
            beast::flat_buffer buffer;
            error_code ec;
            m_Ws.read(buffer, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return false;  // timed out
            if (ec) return true;
        }
        return false;
    }

private:
    void SetTimeout(milliseconds wait) {
        timeval limit{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
        int fd = m_Ws.next_layer().native_handle();
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    }

    asio::io_context m_Io;
    beast::websocket::stream<asio::ip::tcp::socket> m_Ws;
    bool m_Open = false;
};

RoomMap BigEvent(std::size_t bytes, EventCaching cache = EventCaching::DoNotCache) {
    return RaiseParams(1, RoomValue{std::string(bytes, 'x')}, cache);
}

// ---- one member against its room

TEST(RoomHardening, AMemberSendingLargeEventsIsHeldToItsByteRateAndTheOthersStay) {
    ServerLog log;
    ServerFixture::Options options;
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    RawClient flooder(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(flooder, "ann", "r"));
    std::vector<std::unique_ptr<AddressClient>> members;
    for (const char* user : {"bob", "cid", "dan"}) {
        members.push_back(std::make_unique<AddressClient>("127.0.0.1", f.Server().Port(), true));
        ASSERT_TRUE(members.back()->Join(user, "r")) << user;
    }
    // 24 MB to members that read nothing meanwhile (a hiccup of their network): far over their queues unless
    // the server holds the sender to its rate.
    for (int i = 0; i < 60; ++i) flooder.Send(OperationCode::RaiseEvent, BigEvent(400 * 1024));
    // Over the largest event: refused with an answer, not dropped unseen.
    flooder.Send(OperationCode::RaiseEvent, BigEvent(600 * 1024));
    ASSERT_TRUE(f.Settle({&flooder}));
    EXPECT_EQ(flooder.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});
    EXPECT_TRUE(log.Has("events over the rate of 131072 bytes a second dropped"));
    for (auto& member : members) EXPECT_TRUE(member->StillServed());
    EXPECT_EQ(f.Server().ConnectionCount(), 4u);
}

TEST(RoomHardening, PropertyChangesHaveARateToo) {
    ServerFixture::Options options;
    options.limits.propertyChangesPerSecond = 10;
    options.limits.propertyChangeBurst = 5;
    ServerFixture f(std::move(options));
    RawClient a(f.Server().Url()), b(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    auto start = Clock::now();
    for (int i = 0; i < 100; ++i)
        a.Send(OperationCode::SetProperties, {{RoomParam::Props, RoomValue{RoomMap{{"n", RoomValue{i}}}}}});
    ASSERT_TRUE(f.Pump({}, [&] { return a.CountOf(RoomMessageKind::Response, OperationCode::SetProperties) == 100; },
                       {&a, &b}));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(f.Settle({&a, &b}));
    std::size_t refused = 0;
    for (const RoomMessage& m : a.Of(RoomMessageKind::Response, OperationCode::SetProperties))
        refused += m.returnCode == RoomError::LimitExceeded ? 1 : 0;
    std::size_t seen = b.CountOf(RoomMessageKind::Event, EventCode::PropertiesChanged);
    EXPECT_EQ(seen + refused, 100u);
    EXPECT_GE(seen, 5u);
    EXPECT_LE(static_cast<double>(seen), 5 + 10 * seconds + 1);
}

TEST(RoomHardening, TenHonestPlayersAtTheBurstLimitsLoseNothing) {
    ServerFixture f;
    constexpr int kPlayers = 10;
    constexpr int kEvents = 300;  // under the burst of 400 events and, at 1000 bytes, of 512 KiB
    std::vector<std::unique_ptr<RawClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<RawClient>(f.Server().Url()));
        ASSERT_TRUE(f.JoinRaw(*players.back(), "p" + std::to_string(i), "r"));
    }
    auto all = [&] {
        for (auto& p : players) p->socket.DispatchMessageQueue();
    };
    // Each joiner's arrival is seen by the earlier ones before the load starts.
    ASSERT_TRUE(PumpUntil(all, [&] { return players[0]->CountOf(RoomMessageKind::Event, EventCode::Join) == 9; }));
    for (auto& p : players)
        for (int e = 0; e < kEvents; ++e)
            p->Send(OperationCode::RaiseEvent, RaiseParams(2, RoomValue{std::string(1000, 'y')}));
    auto done = [&] {
        for (auto& p : players)
            if (p->CountOf(RoomMessageKind::Event, 2) < static_cast<std::size_t>((kPlayers - 1) * kEvents))
                return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(all, done));
    for (auto& p : players) {
        EXPECT_EQ(p->CountOf(RoomMessageKind::Event, 2), static_cast<std::size_t>((kPlayers - 1) * kEvents));
        EXPECT_TRUE(p->RaiseAnswers().empty());
    }
    EXPECT_EQ(f.Server().ConnectionCount(), static_cast<std::size_t>(kPlayers));
}

// ---- the room port's connections

TEST(RoomHardening, TheRoomPortCapsConnectionsPerAddressAndInAll) {
    ServerFixture::Options options;
    options.limits.connectionsPerAddress = 3;
    options.limits.connections = 5;
    ServerFixture f(std::move(options));
    std::vector<std::unique_ptr<RawSocket>> hogs;
    for (int i = 0; i < 3; ++i) {
        hogs.push_back(std::make_unique<RawSocket>("127.0.0.2", f.Server().Port()));
        ASSERT_TRUE(hogs.back()->Connected());
    }
    RawSocket onePast("127.0.0.2", f.Server().Port());
    EXPECT_TRUE(onePast.ClosedWithin(milliseconds(10000))) << "a fourth connection from one address is held";
    AddressClient other("127.0.0.3", f.Server().Port());
    ASSERT_TRUE(other.Open());
    EXPECT_TRUE(other.Join("ann", "r"));

    RawSocket fifth("127.0.0.4", f.Server().Port());
    ASSERT_TRUE(other.StillServed());  // the fifth was accepted before this answer was written
    RawSocket sixth("127.0.0.5", f.Server().Port());
    EXPECT_TRUE(sixth.ClosedWithin(milliseconds(10000))) << "a sixth connection in all is held";
    EXPECT_FALSE(fifth.ClosedWithin(milliseconds(50)));
}

TEST(RoomHardening, AConnectionThatDoesNotAuthenticateInTimeIsClosed) {
    ServerFixture::Options options;
    options.limits.authenticationTimeout = milliseconds(300);
    ServerFixture f(std::move(options));
    AddressClient idle("127.0.0.2", f.Server().Port());
    AddressClient player("127.0.0.3", f.Server().Port());
    ASSERT_TRUE(idle.Open());
    ASSERT_TRUE(player.Join("ann", "r"));
    EXPECT_TRUE(idle.ClosedWithin(milliseconds(10000)));
    EXPECT_TRUE(player.StillServed());
}

TEST(RoomHardening, BeforeAuthenticationOnlyASmallAuthenticateRequestIsTaken) {
    ServerFixture f;
    RoomMessage join;
    join.code = OperationCode::JoinRoom;
    join.parameters = {{RoomParam::Name, RoomValue{"r"}}};
    // A live session, but 85 KB of map with it.
    RoomMessage big;
    big.code = OperationCode::Authenticate;
    big.parameters = {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{SessionOf("ann")}}}}},
                      {"padding", RoomValue{std::string(85000, 'p')}}};
    struct Case {
        const char* what;
        std::string bytes;
        bool binary;
    };
    for (const Case& c : {Case{"an operation other than Authenticate", EncodeRoomMessage(join), true},
                          Case{"an Authenticate request of 85 KB", EncodeRoomMessage(big), true},
                          Case{"a text frame", "{\"op\":230}", false}, Case{"a malformed message", "\x01\x02", true}}) {
        AddressClient client("127.0.0.2", f.Server().Port());
        ASSERT_TRUE(client.Open()) << c.what;
        // The server may close while a large frame is still being written: a cut-short send is the close.
        const bool sent = client.SendBytes(c.bytes, c.binary);
        EXPECT_TRUE(!sent || client.ClosedWithin(milliseconds(10000))) << c.what;
    }
    AddressClient player("127.0.0.2", f.Server().Port());
    EXPECT_TRUE(player.Join("ann", "r"));
}

TEST(RoomHardening, TheRoomPortsDescriptorsComeOutOfTheBackendsShare) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 600);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::size_t backendCap = 0;
    std::size_t roomCap = 0;
    {
        localbackend::LocalServicesOptions options;
        options.rooms.port = 0;
        localbackend::LocalServices services(std::move(options));
        services.Start();
        backendCap = services.Backend().ConnectionCap();
        roomCap = services.Rooms().ConnectionCap();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_GT(backendCap, 0u);
    EXPECT_GT(roomCap, 0u);
    EXPECT_LE(backendCap + roomCap, static_cast<std::size_t>(lowered.rlim_cur) - localbackend::kReservedDescriptors);
}

// ---- memory per address and in all

TEST(RoomHardening, CachedBytesHaveABudgetPerAddress) {
    ServerFixture::Options options;
    options.limits.addressCacheBytes = 64 * 1024;
    ServerFixture f(std::move(options));
    // Two accounts of one address, in rooms of their own, share the budget.
    AddressClient ann("127.0.0.2", f.Server().Port()), amy("127.0.0.2", f.Server().Port());
    AddressClient cid("127.0.0.3", f.Server().Port());
    ASSERT_TRUE(ann.Join("ann", "r1"));
    ASSERT_TRUE(amy.Join("amy", "r2"));
    ASSERT_TRUE(cid.Join("cid", "r3"));
    for (int i = 0; i < 2; ++i) {
        ann.Send(OperationCode::RaiseEvent, BigEvent(20000, EventCaching::AddToRoomCacheGlobal));
        amy.Send(OperationCode::RaiseEvent, BigEvent(20000, EventCaching::AddToRoomCacheGlobal));
    }
    ASSERT_TRUE(ann.StillServed());
    ASSERT_TRUE(amy.StillServed());  // answered after the four raises: all were handled
    ann.Send(OperationCode::RaiseEvent, BigEvent(20000, EventCaching::AddToRoomCacheGlobal));
    std::optional<RoomMessage> refused = ann.ReadAnswer(OperationCode::RaiseEvent);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->returnCode, RoomError::LimitExceeded);
    // Another address has its own.
    for (int i = 0; i < 3; ++i)
        cid.Send(OperationCode::RaiseEvent, BigEvent(20000, EventCaching::AddToRoomCacheGlobal));
    cid.Send(OperationCode::ServerTime, {{RoomParam::ClientTime, RoomValue{0}}});
    std::optional<RoomMessage> next = cid.Read();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->code, OperationCode::ServerTime) << "a raise of the other address was refused";
}

TEST(RoomHardening, QueuedBytesHaveABudgetPerAddress) {
    ServerLog log;
    ServerFixture::Options options;
    options.log = log.Hook();
    options.limits.sendQueueBytes = 32 * 1024 * 1024;  // each connection alone would hold it all
    options.limits.addressQueueBytes = 2 * 1024 * 1024;
    options.limits.eventBytesPerSecond = 1e9;
    options.limits.eventByteBurst = 1024 * 1024;
    ServerFixture f(std::move(options));
    RawClient sender(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(sender, "ann", "r"));
    AddressClient quiet1("127.0.0.2", f.Server().Port(), true), quiet2("127.0.0.2", f.Server().Port(), true);
    ASSERT_TRUE(quiet1.Join("bob", "r"));
    ASSERT_TRUE(quiet2.Join("cid", "r"));
    ASSERT_TRUE(f.Pump({}, [&] { return sender.CountOf(RoomMessageKind::Event, EventCode::Join) == 2; }, {&sender}));
    for (int i = 0; i < 30; ++i) sender.Send(OperationCode::RaiseEvent, BigEvent(400 * 1024));
    ASSERT_TRUE(f.Settle({&sender}));
    ASSERT_TRUE(f.Pump({}, [&] { return f.Server().ConnectionCount() == 1; }, {&sender}));
    EXPECT_TRUE(log.Has("its address has"));
    EXPECT_TRUE(f.Settle({&sender}));
}

// ---- the cache shares

TEST(RoomHardening, ACacheShareIsThePlayersAcrossRejoinsAndTheMasterKeepsItsPart) {
    ServerFixture::Options options;
    options.limits.cacheEvents = 8;
    options.limits.senderCacheEvents = 3;
    options.limits.masterCacheEvents = 3;
    ServerFixture f(std::move(options));
    RawClient master(f.Server().Url()), bob(f.Server().Url()), cid(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(master, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(bob, "bob", "r"));
    for (int i = 0; i < 3; ++i)
        bob.Send(OperationCode::RaiseEvent, RaiseParams(10, RoomValue{i}, EventCaching::AddToRoomCacheGlobal));
    ASSERT_TRUE(f.Settle({&bob}));
    EXPECT_TRUE(bob.RaiseAnswers().empty());
    // A new actor of the same user: its global events stayed, and so does its share.
    bob.Send(OperationCode::LeaveRoom, {});
    ASSERT_TRUE(
        f.Pump({}, [&] { return bob.CountOf(RoomMessageKind::Response, OperationCode::LeaveRoom) == 1; }, {&bob}));
    bob.Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{"r"}}});
    ASSERT_TRUE(
        f.Pump({}, [&] { return bob.CountOf(RoomMessageKind::Response, OperationCode::JoinRoom) == 2; }, {&bob}));
    bob.Send(OperationCode::RaiseEvent, RaiseParams(10, RoomValue{9}, EventCaching::AddToRoomCacheGlobal));
    ASSERT_TRUE(f.Pump({}, [&] { return bob.RaiseAnswers().size() == 1; }, {&bob}));
    EXPECT_EQ(bob.RaiseAnswers()[0], RoomError::LimitExceeded);

    // Another player fills the room up to the master's part, which the master still has.
    ASSERT_TRUE(f.JoinRaw(cid, "cid", "r"));
    for (int i = 0; i < 3; ++i)
        cid.Send(OperationCode::RaiseEvent, RaiseParams(11, RoomValue{i}, EventCaching::AddToRoomCacheGlobal));
    ASSERT_TRUE(f.Settle({&cid}));
    EXPECT_EQ(cid.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});  // its third: 5 of 8 used
    for (int i = 0; i < 3; ++i)
        master.Send(OperationCode::RaiseEvent, RaiseParams(12, RoomValue{i}, EventCaching::AddToRoomCacheGlobal));
    ASSERT_TRUE(f.Settle({&master}));
    EXPECT_TRUE(master.RaiseAnswers().empty());
}

}  // namespace
