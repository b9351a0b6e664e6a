// What one hostile client may cost the room server: queues, caches, lists, decoded sizes, rates, rooms,
// properties and times to live are bounded, and one room never stalls another.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "RoomServerTestSupport.hpp"

using namespace roomtest;

namespace {

using std::chrono::milliseconds;

}  // namespace

TEST(RoomLimits, AMemberThatNeverReadsIsDisconnectedNotBuffered) {
    ServerLog log;
    ServerFixture::Options options;
    options.limits.sendQueueBytes = 1024 * 1024;
    options.limits.eventBytesPerSecond = 1e9;  // the sender is within its rates: the reader is the slow one
    options.limits.eventByteBurst = 1024 * 1024;
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    TestClient a;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    StalledClient stalled(f.Server().Port(), "sam", "r");
    ASSERT_TRUE(stalled.Joined());
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("entered:2"); }));

    // Far more than the socket buffers and the queue hold, to a member that takes none of it.
    const std::string chunk(512 * 1024, 'x');
    for (int i = 0; i < 24; ++i) ASSERT_TRUE(a.client.RaiseEvent(1, RoomValue{chunk}));
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("left:2"); }));
    EXPECT_TRUE(log.Has("bytes not read, over the limit of 1048576; disconnected"));
    EXPECT_TRUE(a.client.InRoom());
    // The server lets the dropped connection go on its own thread, after the others hear of the leave.
    EXPECT_TRUE(f.Pump({&a}, [&] { return f.Server().ConnectionCount() == 1u; }));
}

TEST(RoomLimits, TheEventCacheHasARoomCapAndASenderShare) {
    ServerFixture::Options options;
    options.limits.cacheEvents = 6;
    options.limits.senderCacheEvents = 4;
    options.limits.masterCacheEvents = 0;  // the master's part has a test of its own
    ServerFixture f(std::move(options));
    RawClient a(f.Server().Url()), b(f.Server().Url()), late(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    for (int i = 0; i < 5; ++i)
        a.Send(OperationCode::RaiseEvent, RaiseParams(10, RoomValue{i}, EventCaching::AddToRoomCache));
    ASSERT_TRUE(f.Pump({}, [&] { return a.RaiseAnswers().size() == 1; }, {&a}));
    EXPECT_EQ(a.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});  // the fifth: over its share
    // The other sender still has room, up to the room's cap.
    for (int i = 0; i < 3; ++i)
        b.Send(OperationCode::RaiseEvent, RaiseParams(20, RoomValue{i}, EventCaching::AddToRoomCacheGlobal));
    ASSERT_TRUE(f.Pump({}, [&] { return b.RaiseAnswers().size() == 1; }, {&a, &b}));
    EXPECT_EQ(b.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});
    // A refused raise reaches nobody.
    ASSERT_TRUE(f.Settle({&a, &b}));
    f.PumpFor({}, milliseconds(30), {&a, &b});
    EXPECT_EQ(b.CountOf(RoomMessageKind::Event, 10), 4u);
    EXPECT_EQ(a.CountOf(RoomMessageKind::Event, 20), 2u);

    ASSERT_TRUE(f.JoinRaw(late, "lee", "r"));
    ASSERT_TRUE(f.Pump({}, [&] { return late.EventCodes().size() >= 6; }, {&late}));
    f.PumpFor({}, milliseconds(30), {&late});
    EXPECT_EQ(late.EventCodes(), (std::vector<int>{10, 10, 10, 10, 20, 20}));

    // Bytes count too: one event over the room's byte cap is refused.
    ServerFixture::Options small;
    small.limits.cacheBytes = 4096;
    ServerFixture g(std::move(small));
    RawClient c(g.Server().Url());
    ASSERT_TRUE(g.JoinRaw(c, "cid", "r"));
    c.Send(OperationCode::RaiseEvent, RaiseParams(10, RoomValue{std::string(5000, 'x')}, EventCaching::AddToRoomCache));
    ASSERT_TRUE(g.Pump({}, [&] { return c.RaiseAnswers().size() == 1; }, {&c}));
    EXPECT_EQ(c.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});
}

TEST(RoomLimits, TargetListsAreDeduplicatedAndNoLongerThanTheRoom) {
    std::atomic<int> logicCalls{0};
    ServerFixture f([&logicCalls](const std::string&) {
        return std::make_unique<localbackend::rooms::ScriptedRoomLogic>(
            [&logicCalls](localbackend::rooms::RoomLogicContext&, int, std::uint8_t, const RoomValue&) {
                ++logicCalls;
            });
    });
    RawClient a(f.Server().Url()), b(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));

    RoomMap twice = RaiseParams(5, RoomValue{"once"});
    twice[RoomParam::Targets] = RoomValue{RoomArray{RoomValue{2}, RoomValue{2}, RoomValue{kServerLogicActor}}};
    a.Send(OperationCode::RaiseEvent, twice);
    // Far longer than a room of two: refused whole, the logic is not called once for it.
    RoomMap flood = RaiseParams(6, RoomValue{"flood"});
    flood[RoomParam::Targets] = RoomValue{RoomArray(10000, RoomValue{kServerLogicActor})};
    a.Send(OperationCode::RaiseEvent, flood);
    ASSERT_TRUE(f.Pump({}, [&] { return a.RaiseAnswers().size() == 1 && !b.EventCodes().empty(); }, {&a, &b}));
    EXPECT_EQ(a.RaiseAnswers(), std::vector<std::int16_t>{RoomError::LimitExceeded});
    f.PumpFor({}, milliseconds(30), {&a, &b});
    EXPECT_EQ(b.EventCodes(), std::vector<int>{5});
    EXPECT_EQ(logicCalls.load(), 1);
}

TEST(RoomLimits, ADecodedSizeLimitCountsWhatValuesExpandTo) {
    ServerLog log;
    ServerFixture::Options options;
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    RawClient a(f.Server().Url()), b(f.Server().Url()), late(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    // Under 1 MiB on the wire: a cached event of 900000 empty arrays (one byte each), tens of MB decoded.
    RoomMessage m;
    m.parameters = RaiseParams(7, RoomValue{"@data@"}, EventCaching::AddToRoomCacheGlobal);
    std::string bytes = EncodeRoomMessage(m);
    const std::string marker = "\xA6@data@";
    std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, marker.size(), std::string("\xDD\x00\x0D\xBB\xA0", 5) + std::string(900000, '\x90'));
    ASSERT_LT(bytes.size(), kMaxRoomMessageBytes);
    a.socket.SendBinary(bytes);
    a.Send(OperationCode::RaiseEvent, RaiseParams(8, RoomValue{"after"}));
    ASSERT_TRUE(f.Pump({}, [&] { return b.CountOf(RoomMessageKind::Event, 8) == 1; }, {&a, &b}));
    EXPECT_EQ(b.CountOf(RoomMessageKind::Event, 7), 0u);
    EXPECT_TRUE(log.Has("decoded size over the limit"));
    ASSERT_TRUE(f.JoinRaw(late, "lee", "r"));
    f.PumpFor({}, milliseconds(30), {&late});
    EXPECT_TRUE(late.EventCodes().empty());
}

TEST(RoomLimits, EventsOverTheRateAreDroppedWithOneLogLineASecond) {
    ServerLog log;
    ServerFixture::Options options;
    options.limits.eventsPerSecond = 20;
    options.limits.eventBurst = 10;
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    RawClient a(f.Server().Url()), b(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) a.Send(OperationCode::RaiseEvent, RaiseParams(9, RoomValue{i}));
    a.Send(OperationCode::LeaveRoom, {});  // answered after every event before it was handled
    ASSERT_TRUE(
        f.Pump({}, [&] { return a.CountOf(RoomMessageKind::Response, OperationCode::LeaveRoom) == 1; }, {&a, &b}));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.PumpFor({}, milliseconds(30), {&a, &b});
    std::size_t got = b.CountOf(RoomMessageKind::Event, 9);
    EXPECT_GE(got, 10u);
    EXPECT_LE(static_cast<double>(got), 10 + 20 * seconds + 1);
    std::size_t lines = log.Count("events over the rate of 20 a second dropped");
    EXPECT_GE(lines, 1u);
    EXPECT_LE(static_cast<double>(lines), seconds + 1);
}

TEST(RoomLimits, AUserHasAFewRoomsAtOnce) {
    ServerFixture::Options options;
    options.limits.roomsPerUser = 2;
    ServerFixture f(std::move(options));
    TestClient a, b;
    RoomOptions kept;
    kept.emptyRoomTtl = 60000;
    ASSERT_TRUE(f.Create(a, "ann", "one", kept));
    for (const char* next : {"two", "three"}) {
        a.client.LeaveRoom();
        ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.State() == ClientState::ConnectedToMaster; }));
        a.client.CreateRoom(next, kept);
        ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.InRoom() || !a.failures.empty(); })) << next;
    }
    EXPECT_EQ(a.failures,
              (std::vector<std::pair<int, std::string>>{{RoomError::LimitExceeded, "user ann has 2 rooms already"}}));
    EXPECT_FALSE(f.HasRoom("three"));
    // Another user is not counted with it.
    ASSERT_TRUE(f.Create(b, "bob", "three", kept));
}

TEST(RoomLimits, PropertiesOfARoomStayUnderTheirSize) {
    ServerFixture::Options options;
    options.limits.roomPropertyBytes = 4096;
    ServerFixture f(std::move(options));
    TestClient a, b;
    RoomOptions fat;
    fat.customProperties = {{"big", RoomValue{std::string(5000, 'x')}}};
    ASSERT_TRUE(f.Connect(a, "ann"));
    a.client.CreateRoom("fat", fat);
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("create-failed:" + std::to_string(RoomError::LimitExceeded)); }));
    EXPECT_FALSE(f.HasRoom("fat"));

    ASSERT_TRUE(f.Create(b, "bob", "lean"));
    ASSERT_TRUE(f.Join(a, "ann", "lean"));
    // Each under the cap, together over it: the room's and the players' properties count as one.
    b.client.SetRoomProperties({{"map", RoomValue{std::string(3000, 'm')}}});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("room-props"); }));
    a.client.SetPlayerProperties(2, {{"bio", RoomValue{std::string(3000, 'y')}}});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("set-failed:" + std::to_string(RoomError::LimitExceeded)); }));
    f.PumpFor({&a, &b}, milliseconds(30));
    EXPECT_EQ(b.client.CurrentRoom()->GetPlayer(2)->customProperties.count("bio"), 0u);
    // Smaller values still fit.
    a.client.SetPlayerProperties(2, {{"bio", RoomValue{"short"}}});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return b.Has("player-props:2"); }));
}

TEST(RoomLimits, TimesToLiveHaveALargest) {
    ServerFixture::Options options;
    options.limits.maxPlayerTtl = 1000;
    options.limits.maxEmptyRoomTtl = 500;
    ServerFixture f(std::move(options));
    TestClient a;
    RoomOptions forever;
    forever.playerTtl = -1;
    forever.emptyRoomTtl = 3600000;
    ASSERT_TRUE(f.Create(a, "ann", "r", forever));
    EXPECT_EQ(a.client.CurrentRoom()->playerTtl, 1000);
    EXPECT_EQ(a.client.CurrentRoom()->emptyRoomTtl, 500);
    a.client.SetEmptyRoomTtl(3600000);
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("room-props"); }));
    EXPECT_EQ(a.client.CurrentRoom()->emptyRoomTtl, 500);

    // Asked to keep the player for ever, the room lets it go after the largest time, and then goes itself.
    a.client.Disconnect();
    ASSERT_TRUE(f.Pump({&a}, [&] { return !a.disconnects.empty(); }));
    ASSERT_TRUE(f.Pump({}, [&] { return f.Server().InactiveActors("r").empty(); }));
    ASSERT_TRUE(f.Pump({}, [&] { return !f.HasRoom("r"); }));
}

TEST(RoomLimits, ARoomWhoseLogicIsStuckDoesNotStallAnother) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> stuck{false};
    ServerFixture::Options options;
    options.threads = 4;
    options.logicFactory = [&](const std::string& room) -> std::unique_ptr<localbackend::rooms::RoomServerLogic> {
        if (room != "slow") return nullptr;
        return std::make_unique<localbackend::rooms::ScriptedRoomLogic>(
            [&, released](localbackend::rooms::RoomLogicContext&, int, std::uint8_t, const RoomValue&) {
                stuck = true;
                released.wait_for(std::chrono::seconds(5));
            });
    };
    ServerFixture f(std::move(options));
    TestClient slow, a, b, c;
    ASSERT_TRUE(f.Create(slow, "sam", "slow"));
    ASSERT_TRUE(f.Create(a, "ann", "fast"));
    ASSERT_TRUE(f.Join(b, "bob", "fast"));
    ASSERT_TRUE(f.Connect(c, "cid"));
    slow.client.RaiseEvent(1, RoomValue{}, {ReceiverGroup::Others, {kServerLogicActor}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&slow}, [&] { return stuck.load(); }));

    // While that room's lock is held, the other room goes on: events, joins and properties.
    a.client.RaiseEvent(2, RoomValue{"still here"});
    a.client.SetRoomProperties({{"phase", RoomValue{"go"}}});
    c.client.JoinRoom("fast");
    bool others = f.Pump({&a, &b, &c}, [&] {
        return b.EventCodes() == std::vector<int>{2} && b.Has("room-props") && c.client.InRoom();
    });
    release.set_value();
    EXPECT_TRUE(others);
}
