// The room server's handling of the client layer's own events, its clock, and connections gone silent.
#include <gtest/gtest.h>

#include "RoomServerTestSupport.hpp"

using namespace roomtest;

namespace {

// An empty list yields an array with no elements, not an absent value, so Ints({}) can stand for a
// views list that is present but empty.
RoomValue Ints(std::initializer_list<int> values) {
    RoomArray out;
    for (int v : values) out.emplace_back(v);
    return RoomValue{std::move(out)};
}

// The raiser gets no copy, so in the first test the events reach just the spy. Nothing is cached,
// so no replay can mix with them.
const RaiseEventOptions kOthers{ReceiverGroup::Others, {}, EventCaching::DoNotCache};

}  // namespace

// A dropped event gives the spy no sign, so the test raises the whole table and then a marker
// event with code 99. One sender's events arrive in order: once 99 is in, whatever was routed
// before it is in too, and a bad payload let through would show as an extra code.
TEST(RoomServerInput, BadEngineEventPayloadsAreDroppedAndGoodOnesRouted) {
    ServerFixture f;
    TestClient a;
    RawClient spy(f.Server().Url());
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(spy, "spy", "r"));

    struct Case {
        std::uint8_t code;
        RoomValue data;
        bool good;
    };
    // An empty argument list is valid. The bad Rpc maps below therefore differ from the good one
    // in a single field each: view 0, view held as a byte, no method, or args that is no array.
    const RoomValue noArgs{RoomArray{}};
    // Each of the six event codes has one good case, so the spy should see six of these events and
    // then the marker. The bad ones cover a missing key, a wrong type (the string "1001" for a
    // number) and an empty views list.
    const Case cases[] = {
        {EventCode::Rpc, RoomValue{5}, false},  // not a map
        {EventCode::Rpc, RoomMap{{"view", RoomValue{0}}, {"method", RoomValue{"Fire"}}, {"args", noArgs}}, false},
        {EventCode::Rpc, RoomMap{{"view", RoomValue::Byte(3)}, {"method", RoomValue{"Fire"}}, {"args", noArgs}}, false},
        {EventCode::Rpc, RoomMap{{"view", RoomValue{1001}}, {"args", noArgs}}, false},
        {EventCode::Rpc, RoomMap{{"view", RoomValue{1001}}, {"method", RoomValue{"Fire"}}, {"args", RoomValue{1}}},
         false},
        {EventCode::Rpc, RoomMap{{"view", RoomValue{1001}}, {"method", RoomValue{"Fire"}}, {"args", noArgs}}, true},
        {EventCode::SerializeState, RoomMap{{"states", RoomValue{"x"}}}, false},
        {EventCode::SerializeState, RoomMap{{"states", RoomValue{RoomArray{Ints({1001, 1})}}}}, true},
        {EventCode::Instantiation, RoomMap{{"views", Ints({1001})}}, false},
        {EventCode::Instantiation, RoomMap{{"key", RoomValue{"hero"}}, {"views", Ints({})}}, false},
        {EventCode::Instantiation,
         RoomMap{{"key", RoomValue{"hero"}}, {"views", RoomValue{RoomArray{RoomValue{"1001"}}}}}, false},
        {EventCode::Instantiation, RoomMap{{"key", RoomValue{"hero"}}, {"views", Ints({1001, 1002})}}, true},
        {EventCode::AsyncInstantiation, RoomMap{{"key", RoomValue{"hero"}}}, false},
        {EventCode::AsyncInstantiation, RoomMap{{"key", RoomValue{"hero"}}, {"views", Ints({1003})}}, true},
        {EventCode::OwnershipTransfer, RoomMap{{"view", RoomValue{1001}}}, false},
        {EventCode::OwnershipTransfer, RoomMap{{"view", RoomValue{"1001"}}, {"owner", RoomValue{2}}}, false},
        {EventCode::OwnershipTransfer, RoomMap{{"view", RoomValue{1003}}, {"owner", RoomValue{2}}}, true},
        {EventCode::Destroy, RoomMap{{"views", Ints({})}}, false},
        {EventCode::Destroy, RoomMap{{"views", RoomValue{1001}}}, false},
        {EventCode::Destroy, RoomMap{{"views", Ints({1001})}}, true},
    };
    std::vector<int> expectedCodes;
    std::vector<RoomValue> expectedData;
    for (const Case& k : cases) {
        // The client must accept the malformed payloads too; otherwise they would never reach the
        // server's check.
        ASSERT_TRUE(RoomClientTestAccess::Raise(a.client, k.code, k.data, kOthers));
        if (!k.good) continue;
        expectedCodes.push_back(k.code);
        expectedData.push_back(k.data);
    }
    a.client.RaiseEvent(99, RoomValue{"last"}, kOthers);  // a plain game event after them all
    // The marker's code is expected but its data is not recorded, so expectedData is one shorter
    // than expectedCodes and the loop below ends before the marker.
    expectedCodes.push_back(99);
    // The spy has to be among the raw clients serviced here, since it records messages only while
    // its queue is dispatched.
    ASSERT_TRUE(f.Pump({&a}, [&] { return spy.CountOf(RoomMessageKind::Event, 99) == 1; }, {&spy}));

    // Nobody joined after the spy, so every event it has is a raised one.
    ASSERT_EQ(spy.EventCodes(), expectedCodes);
    std::vector<RoomMessage> got;
    for (const RoomMessage& m : spy.received)
        if (m.kind == RoomMessageKind::Event) got.push_back(m);
    // The codes compared equal above, so got has one entry more than expectedData and got[i] stays
    // in range.
    for (std::size_t i = 0; i < expectedData.size(); ++i) {
        EXPECT_EQ(got[i].Param(RoomParam::Data), expectedData[i]) << i;
        EXPECT_EQ(got[i].Param(RoomParam::Sender), RoomValue{1}) << i;
    }
    // Bad payloads cost the raiser neither its room nor its connection.
    EXPECT_TRUE(a.client.InRoom());
    EXPECT_EQ(spy.socket.State(), engine::WebSocketState::Open);
}

// The cache is looked at through a client that joins after the destroy: the events it receives are
// the replayed cache, in the order cached.
TEST(RoomServerInput, DestroyTakesItsViewsOutOfTheCacheAndIsNotCachedItself) {
    ServerFixture f;
    TestClient a;
    RawClient witness(f.Server().Url()), late(f.Server().Url());
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(witness, "wit", "r"));

    const RaiseEventOptions cached{ReceiverGroup::Others, {}, EventCaching::AddToRoomCache};
    const RaiseEventOptions global{ReceiverGroup::Others, {}, EventCaching::AddToRoomCacheGlobal};
    const RoomValue noArgs{RoomArray{}};
    auto rpc = [&](int view) { return RoomValue{RoomMap{{"view", RoomValue{view}}, {"method", RoomValue{"Hit"}}, {"args", noArgs}}}; };
    auto owner = [](int view) { return RoomValue{RoomMap{{"view", RoomValue{view}}, {"owner", RoomValue{1}}}}; };
    auto creation = [](const char* key, std::initializer_list<int> views) {
        return RoomValue{RoomMap{{"key", RoomValue{key}}, {"views", Ints(views)}}};
    };
    // survives tells whether the event should still be cached once views 1002 and 1003 are
    // destroyed.
    struct Raised {
        std::uint8_t code;
        RoomValue data;
        RaiseEventOptions options;
        bool survives;
    };
    // Creation "a" goes as a whole though just one of its two views is destroyed, while the Rpc on
    // its other view, 1001, stays. Globally cached entries are removed like the actor's own. Four
    // survive: creation "c", the Rpc on 1001, the transfer of 1004 and game event 5.
    const Raised raised[] = {
        {EventCode::Instantiation, creation("a", {1001, 1002}), cached, false},  // shares 1002
        {EventCode::AsyncInstantiation, creation("b", {1003}), global, false},
        {EventCode::Instantiation, creation("c", {1004}), cached, true},
        {EventCode::Rpc, rpc(1001), cached, true},  // 1001 itself is not destroyed
        {EventCode::Rpc, rpc(1003), global, false},
        {EventCode::OwnershipTransfer, owner(1002), cached, false},
        {EventCode::OwnershipTransfer, owner(1004), cached, true},
        {5, RoomValue{"game"}, cached, true},
    };
    std::vector<int> survivors;
    for (const Raised& r : raised) {
        ASSERT_TRUE(RoomClientTestAccess::Raise(a.client, r.code, r.data, r.options));
        if (r.survives) survivors.push_back(r.code);
    }
    // Asked to be cached, the destroy still is not.
    RoomValue destroy{RoomMap{{"views", Ints({1002, 1003})}}};
    ASSERT_TRUE(RoomClientTestAccess::Raise(a.client, EventCode::Destroy, destroy, global));
    // The witness having the destroy shows that the server has handled it. Without this wait the
    // late client could join first and be sent the cache as it was before.
    ASSERT_TRUE(f.Pump({&a}, [&] { return witness.CountOf(RoomMessageKind::Event, EventCode::Destroy) == 1; }, {&witness}));
    EXPECT_EQ(witness.Of(RoomMessageKind::Event, EventCode::Destroy)[0].Param(RoomParam::Data), destroy);

    ASSERT_TRUE(f.JoinRaw(late, "late", "r"));
    // The wait ends on at least the expected number, and the extra 30 ms let any surplus event
    // arrive, so that the comparison catches it.
    ASSERT_TRUE(f.Pump({}, [&] { return late.EventCodes().size() >= survivors.size(); }, {&late}));
    f.PumpFor({}, std::chrono::milliseconds(30), {&late});
    EXPECT_EQ(late.EventCodes(), survivors);
    std::vector<RoomMessage> creations = late.Of(RoomMessageKind::Event, EventCode::Instantiation);
    // Creations "a" and "c" share one event code, so the codes alone would not tell which
    // survived; the data does.
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0].Param(RoomParam::Data), creation("c", {1004}));
}

TEST(RoomServerInput, ServerTimeRegionAndEmptyTtlOverARawConnection) {
    ServerFixture f;
    RawClient raw(f.Server().Url());
    ASSERT_TRUE(f.Pump({}, [&] { return raw.open; }, {&raw}));
    // (Before authentication the clock is not told: the connection is closed, RoomHardeningTests.cpp.)
    raw.Authenticate("ann");
    // Sent without waiting for the authentication's answer: a connection's requests are handled in
    // order. The client time comes back unchanged, which ties an answer to its request (1234 here,
    // 1235 below).
    raw.Send(OperationCode::ServerTime, {{RoomParam::ClientTime, RoomValue{1234}}});
    ASSERT_TRUE(f.Pump({}, [&] { return raw.CountOf(RoomMessageKind::Response, OperationCode::ServerTime) == 1; }, {&raw}));
    RoomMessage auth = raw.Of(RoomMessageKind::Response, OperationCode::Authenticate).at(0);
    EXPECT_EQ(auth.Param(RoomParam::Region), RoomValue{"local"});
    const std::int32_t* authTime = auth.Param(RoomParam::ServerTime).Get<std::int32_t>();
    ASSERT_NE(authTime, nullptr);
    RoomMessage time = raw.Of(RoomMessageKind::Response, OperationCode::ServerTime).at(0);
    EXPECT_EQ(time.returnCode, RoomError::Ok);
    EXPECT_EQ(time.Param(RoomParam::ClientTime), RoomValue{1234});
    const std::int32_t* serverTime = time.Param(RoomParam::ServerTime).Get<std::int32_t>();
    ASSERT_NE(serverTime, nullptr);
    // Equal is allowed, as both times may be read within the same clock tick.
    EXPECT_GE(*serverTime, *authTime);

    // In a room too; a negative empty time to live is taken as 0, and with it the room goes with its player.
    raw.Send(OperationCode::CreateRoom, {{RoomParam::Name, RoomValue{"raw"}},
                                         {RoomParam::Options, RoomValue{RoomMap{{RoomParam::EmptyTtl, RoomValue{60000}}}}}});
    raw.Send(OperationCode::ServerTime, {{RoomParam::ClientTime, RoomValue{1235}}});
    // The room starts with 60000 ms, which would keep it for a minute after its player left. Its
    // being gone right after the leave below therefore shows that -5 took effect as 0.
    raw.Send(OperationCode::SetProperties, {{RoomParam::Actor, RoomValue{0}},
                                            {RoomParam::Props, RoomValue{RoomMap{}}},
                                            {RoomParam::EmptyTtl, RoomValue{-5}}});
    ASSERT_TRUE(f.Pump({}, [&] { return raw.CountOf(RoomMessageKind::Event, EventCode::PropertiesChanged) == 1; }, {&raw}));
    // The second time request was sent before the property change, so its answer is already in
    // when the change's event arrives.
    EXPECT_EQ(raw.Of(RoomMessageKind::Response, OperationCode::ServerTime).at(1).Param(RoomParam::ClientTime), RoomValue{1235});
    EXPECT_EQ(raw.Of(RoomMessageKind::Event, EventCode::PropertiesChanged)[0].Param(RoomParam::EmptyTtl), RoomValue{0});
    EXPECT_TRUE(f.HasRoom("raw"));
    raw.Send(OperationCode::LeaveRoom, {});
    ASSERT_TRUE(f.Pump({}, [&] { return raw.CountOf(RoomMessageKind::Response, OperationCode::LeaveRoom) == 1; }, {&raw}));
    // There is no wait here: the room must already be gone when the leave is answered.
    EXPECT_FALSE(f.HasRoom("raw"));
    EXPECT_EQ(raw.CountOf(RoomMessageKind::Response, OperationCode::ServerTime), 2u);
}

TEST(RoomServerInput, ASilentConnectionIsDroppedAsIfItsNetworkWentAway) {
    ServerFixture::Options options;
    options.idleTimeout = std::chrono::milliseconds(2000);
    ServerFixture f(std::move(options));
    TestClient a, b, back;
    RawClient silent(f.Server().Url());
    // One minute is far longer than the test runs, so actor 3 is still held as inactive when its
    // user rejoins at the end.
    RoomOptions ttl;
    ttl.playerTtl = 60000;
    ASSERT_TRUE(f.Create(a, "ann", "r", ttl));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    ASSERT_TRUE(f.JoinRaw(silent, "sil", "r"));  // actor 3, then not a byte more
    b.client.SetMessageQueueRunning(false);       // serviced but paused: its time requests keep it heard

    // Only a is asked: b's queue is paused, so b cannot report the leave yet.
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("left:3"); }));
    EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{3});
    // The silent client is first serviced again here, so its close code stays 0 until now even if
    // the server closed it earlier.
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return silent.closeCode != 0; }, {&silent}));
    EXPECT_EQ(silent.closeCode, 4002);

    // The others are heard and stay, past another idle time-out.
    f.PumpFor({&a, &b}, std::chrono::milliseconds(2500));
    // The leave came while b was paused; it must have been kept and be delivered now.
    b.client.SetMessageQueueRunning(true);
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return b.Has("left:3"); }));
    EXPECT_TRUE(a.client.InRoom());
    EXPECT_TRUE(b.client.InRoom());
    EXPECT_TRUE(a.disconnects.empty());
    EXPECT_TRUE(b.disconnects.empty());
    // These are a and b. The count has to be taken before back connects below, which would make it
    // three.
    EXPECT_EQ(f.Server().ConnectionCount(), 2u);
    EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{3});

    // Its user comes back as the same actor.
    ASSERT_TRUE(f.Connect(back, "sil"));
    // The actor is found by the user id "sil", though this is a new connection and another kind of
    // client. A newcomer would have become actor 4.
    back.client.RejoinRoom("r");
    ASSERT_TRUE(f.Pump({&back}, [&] { return back.client.InRoom(); }));
    EXPECT_EQ(back.client.LocalActorNumber(), 3);
}
