#include <gtest/gtest.h>

#include <mutex>
#include <tuple>

#include "RoomTestSupport.hpp"
#include "engine/net/WebSocket.hpp"
#include "engine/rooms/RoomMessage.hpp"

using namespace roomtest;

TEST(RoomEvents, ReceiverGroupsAndTargetsWithTheTrueSender) {
    RoomFixture f;
    TestClient a, b, c;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    ASSERT_TRUE(f.Join(c, "cid", "r"));
    RoomValue payload{RoomArray{RoomValue{"u1"}, RoomValue{7}, RoomValue{1.5f}, RoomValue{true}, RoomValue{}}};

    b.client.RaiseEvent(10, payload, {ReceiverGroup::Others, {}, EventCaching::DoNotCache});
    b.client.RaiseEvent(11, RoomValue{}, {ReceiverGroup::All, {}, EventCaching::DoNotCache});
    b.client.RaiseEvent(12, RoomValue{}, {ReceiverGroup::MasterClient, {}, EventCaching::DoNotCache});
    b.client.RaiseEvent(13, RoomValue{}, {ReceiverGroup::All, {3}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&a, &b, &c}, [&] { return c.events.size() == 3; }));
    f.PumpFor({&a, &b, &c}, std::chrono::milliseconds(30));
    EXPECT_EQ(a.EventCodes(), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(b.EventCodes(), (std::vector<int>{11}));
    EXPECT_EQ(c.EventCodes(), (std::vector<int>{10, 11, 13}));
    EXPECT_EQ(a.events[0].data, payload);
    for (const TestClient* t : {&a, &b, &c})
        for (const ReceivedEvent& e : t->events) EXPECT_EQ(e.sender, 2);
}

TEST(RoomEvents, CachedEventsAreReplayedToLateJoiners) {
    RoomFixture f;
    TestClient a, b, c, d;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    a.client.RaiseEvent(20, RoomValue{"mine"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
    // Two connections have no order between them: B raises once it has seen A's event.
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.events.size() == 1; }));
    b.client.RaiseEvent(21, RoomValue{"room"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCacheGlobal});
    b.client.RaiseEvent(22, RoomValue{"gone"}, {ReceiverGroup::Others, {}, EventCaching::DoNotCache});
    b.client.RaiseEvent(23, RoomValue{"bob's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.events.size() == 3; }));

    ASSERT_TRUE(f.Join(c, "cid", "r"));
    ASSERT_TRUE(f.Pump({&c}, [&] { return c.events.size() == 3; }));
    EXPECT_EQ(c.EventCodes(), (std::vector<int>{20, 21, 23}));
    EXPECT_EQ(c.events[0].sender, 1);
    EXPECT_EQ(c.events[1].sender, 2);
    EXPECT_EQ(c.events[0].data, RoomValue{"mine"});

    // The per-sender cache goes with its sender; the room's own stays.
    b.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&b, &a}, [&] { return b.Has("left") && a.Has("left:2"); }));
    ASSERT_TRUE(f.Join(d, "dan", "r"));
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.events.size() == 2; }));
    EXPECT_EQ(d.EventCodes(), (std::vector<int>{20, 21}));

    // Removing the cache: later joiners get nothing. The server takes one sender's operations in order, so
    // once d has A's next event the removal is done; once the joiner has A's event after its join, whatever
    // the cache held would have come before it.
    a.client.RemoveCachedEvents(0);
    a.client.RaiseEvent(30, RoomValue{}, {ReceiverGroup::Others, {}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&a, &d}, [&] { return d.events.size() == 3; }));
    EXPECT_EQ(d.EventCodes(), (std::vector<int>{20, 21, 30}));
    TestClient e;
    ASSERT_TRUE(f.Join(e, "eve", "r"));
    a.client.RaiseEvent(31, RoomValue{}, {ReceiverGroup::Others, {}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&a, &e}, [&] { return !e.events.empty(); }));
    EXPECT_EQ(e.EventCodes(), std::vector<int>{31});
}

TEST(RoomEvents, ServerLogicReceivesTargetMinusOneAndAnswersChosenActors) {
    std::mutex seenMutex;                               // the logic runs on a server thread
    std::vector<std::tuple<int, int, RoomValue>> seen;  // sender, code, data
    RoomFixture f([&](const std::string&) {
        return std::make_unique<localbackend::rooms::ScriptedRoomLogic>(
            [&](localbackend::rooms::RoomLogicContext& room, int sender, std::uint8_t code, const RoomValue& data) {
                std::lock_guard lock(seenMutex);
                seen.emplace_back(sender, code, data);
                // Announce to everyone, then answer only the master client.
                room.SendEvent(117, RoomValue{RoomArray{RoomValue{room.UserId(sender)}}});
                room.SendEvent(100, RoomValue{sender}, {room.MasterClient()});
            });
    });
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    b.client.RaiseEvent(158, RoomValue{RoomArray{RoomValue{"bob"}}},
                        {ReceiverGroup::Others, {kServerLogicActor}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.events.size() == 2 && b.events.size() == 1; }));
    EXPECT_EQ(a.EventCodes(), (std::vector<int>{117, 100}));
    EXPECT_EQ(b.EventCodes(), (std::vector<int>{117}));
    EXPECT_EQ(a.events[0].sender, 0);
    EXPECT_EQ(a.events[0].data, RoomValue{RoomArray{RoomValue{"bob"}}});
    EXPECT_EQ(a.events[1].data, RoomValue{2});
    std::lock_guard lock(seenMutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<0>(seen[0]), 2);
    EXPECT_EQ(std::get<1>(seen[0]), 158);
}

TEST(RoomEvents, PausedQueueHoldsEverythingInOrderUntilResumed) {
    RoomFixture f;
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    b.client.SetMessageQueueRunning(false);
    EXPECT_FALSE(b.client.IsMessageQueueRunning());
    b.log.clear();
    for (int i = 1; i <= 3; ++i) a.client.RaiseEvent(static_cast<std::uint8_t>(i), RoomValue{i});
    a.client.SetRoomProperties({{"phase", RoomValue{"go"}}});
    for (int i = 4; i <= 5; ++i) a.client.RaiseEvent(static_cast<std::uint8_t>(i), RoomValue{i});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("room-props"); }));
    f.PumpFor({&a, &b}, std::chrono::milliseconds(60));
    EXPECT_TRUE(b.events.empty());
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(b.client.CurrentRoom()->customProperties.count("phase"), 0u);

    // Resumed: the events and the property notice arrive in the order sent.
    std::vector<std::string> order;
    b.client.OnEvent.Add([&](std::uint8_t code, const RoomValue&, int) { order.push_back(std::to_string(code)); });
    b.client.OnRoomPropertiesUpdate.Add([&](const RoomMap&) { order.push_back("props"); });
    b.client.SetMessageQueueRunning(true);
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.events.size() == 5; }));
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "props", "4", "5"}));
    EXPECT_EQ(b.client.CurrentRoom()->customProperties.at("phase"), RoomValue{"go"});
}

TEST(RoomEvents, BadInputIsDroppedAndTheServerKeepsWorking) {
    RoomFixture f;
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));

    // A raw connection, authenticated (before that anything else closes it): garbage, a text frame, then
    // outside any room an unknown operation and an event, and a message claiming a sender.
    engine::WebSocket raw(f.Server().Url());
    bool open = false;
    std::vector<RoomMessage> received;
    raw.OnOpen.Add([&] { open = true; });
    raw.OnMessage.Add([&](const engine::WebSocketMessage& m) { received.push_back(DecodeRoomMessage(m.data)); });
    raw.Connect();
    ASSERT_TRUE(f.Pump({&a}, [&] {
        raw.DispatchMessageQueue();
        return open;
    }));
    auto request = [](std::uint8_t code, RoomMap params) {
        RoomMessage m;
        m.code = code;
        m.parameters = std::move(params);
        return EncodeRoomMessage(m);
    };
    raw.SendBinary(request(OperationCode::Authenticate,
                           {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{SessionOf("eve")}}}}}}));
    raw.SendBinary(std::string("\xC1\xFF\x00garbage", 10));
    raw.SendText("hello");
    raw.SendBinary(request(99, {}));
    raw.SendBinary(request(OperationCode::RaiseEvent,
                           {{RoomParam::Ev, RoomValue::Byte(5)}, {RoomParam::Receivers, RoomValue::Byte(1)}}));
    raw.SendBinary(request(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{"r"}}}));
    raw.SendBinary(request(OperationCode::RaiseEvent, {{RoomParam::Ev, RoomValue::Byte(6)},
                                                       {RoomParam::Sender, RoomValue{1}},
                                                       {RoomParam::Data, RoomValue{"claim"}}}));
    raw.SendBinary(request(OperationCode::RaiseEvent, {{RoomParam::Ev, RoomValue::Byte(230)}}));  // reserved code
    // The raw client's own answers come on its connection, not necessarily before the event reaches a.
    ASSERT_TRUE(f.Pump({&a}, [&] {
        raw.DispatchMessageQueue();
        return !a.events.empty() && received.size() >= 2;
    }));
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].code, 6);
    EXPECT_EQ(a.events[0].sender, 2);  // the connection's own actor, not the claimed 1
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].returnCode, RoomError::Ok);  // authenticated
    EXPECT_EQ(received[1].returnCode, RoomError::Ok);  // joined: the bad messages before it changed nothing
    EXPECT_EQ(raw.State(), engine::WebSocketState::Open);

    // Everyone else goes on as before.
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    b.client.RaiseEvent(7, RoomValue{"ok"}, {ReceiverGroup::MasterClient, {}, EventCaching::DoNotCache});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.events.size() == 2; }));
    EXPECT_EQ(a.events[1].sender, 3);
}
