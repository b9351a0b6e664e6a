// What a member may do to others: its own properties, the room only as the master client, its own cached
// events (the master also the room-wide ones), server-logic codes only to the server logic, and network
// objects only as their controller.
#include <gtest/gtest.h>

#include <atomic>

#include "RoomServerTestSupport.hpp"
#include "engine/rooms/LevelSync.hpp"

using namespace roomtest;

namespace {

using std::chrono::milliseconds;

// A removal travels as an ordinary RaiseEvent whose caching mode turns it into one. Code 0 stands
// for all codes, within what the sender may remove.
RoomMap RemoveCached(std::uint8_t code) {
    return RoomMap{{RoomParam::Ev, RoomValue::Byte(code)},
                   {RoomParam::Cache, RoomValue::Byte(static_cast<std::uint8_t>(EventCaching::RemoveFromRoomCache))}};
}

// Wraps plain ints as the array value in which the network events carry their view ids.
RoomValue Ints(std::initializer_list<int> values) {
    RoomArray out;
    for (int v : values) out.emplace_back(v);
    return RoomValue{std::move(out)};
}

}  // namespace

TEST(RoomAuthority, PlayersChangeTheirOwnPropertiesAndOnlyTheMasterTheRoom) {
    ServerLog log;
    ServerFixture::Options options;
    // The hook collects the server's log lines, so the test can count the refusals on the server's
    // side too.
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));

    struct Case {
        const char* what;
        std::function<bool()> attempt;
    };
    // The master's own properties, then the room's settings one by one, all tried by bob, who is
    // not the master.
    const Case refused[] = {
        {"another player's properties",
         [&] {
             return b.client.SetPlayerProperties(1, {{"team", RoomValue{2}}});
         }},
        {"room properties",
         [&] {
             return b.client.SetRoomProperties({{"map", RoomValue{"dunes"}}});
         }},
        {"the synced level",
         [&] {
             return b.client.SetRoomProperties({{kLevelProperty, RoomValue{"Arena"}}});
         }},
        {"open", [&] { return b.client.SetRoomOpen(false); }},
        {"visible", [&] { return b.client.SetRoomVisible(false); }},
        {"empty-room time to live", [&] { return b.client.SetEmptyRoomTtl(0); }},
    };
    for (const Case& k : refused) {
        // Taken before each attempt, so that the wait below matches this attempt's own refusal and
        // not one left from an earlier case.
        std::size_t before = b.failures.size();
        // True means that the request was sent: the client does not stop it, and the refusal comes
        // back from the server.
        ASSERT_TRUE(k.attempt()) << k.what;
        ASSERT_TRUE(f.Pump({&a, &b}, [&] { return b.failures.size() == before + 1; })) << k.what;
        EXPECT_EQ(b.failures.back().first, RoomError::OperationDenied) << k.what;
    }
    // One log line for each of the six refused attempts, and no more.
    EXPECT_EQ(log.Count("room r: actor 2 (connection"), std::size(refused));
    // Nothing changed anywhere; the allowed ones go through.
    b.client.SetPlayerProperties(2, {{"team", RoomValue{2}}});
    a.client.SetRoomOpen(false);
    ASSERT_TRUE(
        f.Pump({&a, &b}, [&] { return a.Has("player-props:2") && a.Has("room-props") && b.Has("room-props"); }));
    const Room* room = b.client.CurrentRoom();
    EXPECT_FALSE(room->isOpen);
    EXPECT_TRUE(room->isVisible);
    EXPECT_EQ(room->emptyRoomTtl, 0);
    EXPECT_TRUE(room->customProperties.empty());
    EXPECT_TRUE(room->GetPlayer(1)->customProperties.empty());
    // The master got a single room notice, the one for its own SetRoomOpen. Had one of bob's room
    // changes gone through, there would be more.
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "room-props"), 1);

    // The master's rights pass with the master.
    a.client.LeaveRoom();
    // Bob must know that he is the master before he tries; his change rests on ann's departure
    // having been handled.
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return b.client.IsMasterClient(); }));
    b.client.SetRoomVisible(false);
    ASSERT_TRUE(f.Pump({&b}, [&] { return !b.client.CurrentRoom()->isVisible; }));
}

TEST(RoomAuthority, CachedEventsGoWithTheirSenderAndRoomWideOnesWithTheMaster) {
    ServerFixture f;
    RawClient a(f.Server().Url()), b(f.Server().Url()), late(f.Server().Url()), later(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));  // the master
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    // The cache after these five sends: 5 is ann's own and 7 is bob's own; 6 from ann, and 8 and 9
    // from bob, are room-wide.
    a.Send(OperationCode::RaiseEvent, RaiseParams(5, RoomValue{}, EventCaching::AddToRoomCache));
    a.Send(OperationCode::RaiseEvent, RaiseParams(6, RoomValue{}, EventCaching::AddToRoomCacheGlobal));
    b.Send(OperationCode::RaiseEvent, RaiseParams(7, RoomValue{}, EventCaching::AddToRoomCache));
    b.Send(OperationCode::RaiseEvent, RaiseParams(8, RoomValue{}, EventCaching::AddToRoomCacheGlobal));
    b.Send(OperationCode::RaiseEvent, RaiseParams(9, RoomValue{}, EventCaching::AddToRoomCacheGlobal));
    // One connection's events keep their order, so when bob's last one, 9, has reached ann, his 7
    // and 8 have been handled too.
    ASSERT_TRUE(f.Pump({}, [&] { return a.CountOf(RoomMessageKind::Event, 9) == 1; }, {&a, &b}));
    // Everything, as bob sees it: his own.
    b.Send(OperationCode::RaiseEvent, RemoveCached(0));
    // Bob's removal has taken what he sent, 7, 8 and 9. This one takes 6, which leaves 5 for the
    // next joiner.
    a.Send(OperationCode::RaiseEvent, RemoveCached(6));
    // A join handled before the removals would be sent the events they are about to take, so they
    // have to be done first.
    ASSERT_TRUE(f.Settle({&a, &b}));
    ASSERT_TRUE(f.JoinRaw(late, "lee", "r"));
    ASSERT_TRUE(f.Pump({}, [&] { return !late.EventCodes().empty(); }, {&late}));
    // The wait above ends at the first replayed event. This extra time lets anything wrongly kept
    // arrive before the list is compared.
    f.PumpFor({}, milliseconds(30), {&late});
    EXPECT_EQ(late.EventCodes(), std::vector<int>{5});

    // The master's removal takes the room-wide events of others as well.
    b.Send(OperationCode::RaiseEvent, RaiseParams(8, RoomValue{}, EventCaching::AddToRoomCacheGlobal));
    b.Send(OperationCode::RaiseEvent, RaiseParams(7, RoomValue{}, EventCaching::AddToRoomCache));
    // The second 7 is the one waited for; the first came in the round above. It was sent after the
    // new 8, so both are cached by now.
    ASSERT_TRUE(f.Pump({}, [&] { return a.CountOf(RoomMessageKind::Event, 7) == 2; }, {&a, &b}));
    // Ann's code 0 takes her own 5 and bob's room-wide 8. Bob's own 7 stays, since even the master
    // does not remove another member's events.
    a.Send(OperationCode::RaiseEvent, RemoveCached(0));
    ASSERT_TRUE(f.Settle({&a}));
    ASSERT_TRUE(f.JoinRaw(later, "liz", "r"));
    ASSERT_TRUE(f.Pump({}, [&] { return !later.EventCodes().empty(); }, {&later}));
    f.PumpFor({}, milliseconds(30), {&later});
    EXPECT_EQ(later.EventCodes(), std::vector<int>{7});
}

TEST(RoomAuthority, ServerLogicCodesGoToTheServerLogicOnly) {
    // Atomic because the logic runs on a server thread while the test reads the value from its
    // own.
    std::atomic<int> logicGot{0};
    ServerFixture f([&logicGot](const std::string&) {
        return std::make_unique<localbackend::rooms::ScriptedRoomLogic>(
            [&logicGot](localbackend::rooms::RoomLogicContext&, int, std::uint8_t code, const RoomValue&) {
                logicGot = code;
            });
    });
    RawClient a(f.Server().Url()), b(f.Server().Url());
    ASSERT_TRUE(f.JoinRaw(a, "ann", "r"));
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));
    struct Case {
        std::uint8_t code;
        bool toLogic;
        bool allowed;
    };
    // Both ends of the reserved range, 100 and 123, are tried, along with the neighbour 124. Code
    // 101 lies inside the range and passes because it is addressed to the server logic.
    const Case cases[] = {
        {103, false, false},  // StartMatch, as if from the server
        {100, false, false}, {123, false, false},
        {101, true, true},   // the older family's damage report, to the server logic
        {124, false, true},  // outside the range
        {151, false, true},
    };
    std::vector<std::int16_t> answers;
    std::vector<int> delivered;
    for (const Case& k : cases) {
        RoomMap raise = RaiseParams(k.code, RoomValue{RoomArray{}});
        if (k.toLogic) raise[RoomParam::Targets] = RoomValue{RoomArray{RoomValue{kServerLogicActor}}};
        a.Send(OperationCode::RaiseEvent, raise);
        // Only refused events are expected to be answered; an allowed one is passed on without a
        // reply.
        if (!k.allowed) answers.push_back(RoomError::OperationDenied);
        if (k.allowed && !k.toLogic) delivered.push_back(k.code);
    }
    // A marker sent last on the same connection: once bob has it, whatever the earlier cases had
    // to deliver has arrived.
    a.Send(OperationCode::RaiseEvent, RaiseParams(50, RoomValue{}));
    delivered.push_back(50);
    ASSERT_TRUE(f.Pump(
        {}, [&] { return b.CountOf(RoomMessageKind::Event, 50) == 1 && a.RaiseAnswers().size() == answers.size(); },
        {&a, &b}));
    // Bob gets 124, 151 and then the marker 50. The 101 is missing because it went to the server
    // logic instead of the players.
    EXPECT_EQ(b.EventCodes(), delivered);
    EXPECT_EQ(a.RaiseAnswers(), answers);
    // The variable keeps the last code received, so 124 or 151 reaching the logic after 101 would
    // have replaced it.
    EXPECT_EQ(logicGot.load(), 101);
}

TEST(RoomAuthority, NetworkObjectsAnswerToTheirController) {
    ServerFixture f;
    TestClient a;
    RawClient b(f.Server().Url()), late(f.Server().Url()), later(f.Server().Url());
    ASSERT_TRUE(f.Create(a, "ann", "r"));   // actor 1, the master
    ASSERT_TRUE(f.JoinRaw(b, "bob", "r"));  // actor 2
    // The creation message of one object: its key, the ids of all its views, and whether it
    // belongs to the room instead of to its creator.
    auto creation = [](std::initializer_list<int> views, bool room = false) {
        return RoomValue{RoomMap{{NetParam::Key, RoomValue{"hero"}},
                                 {NetParam::Views, Ints(views)},
                                 {NetParam::RoomOwned, RoomValue{room}}}};
    };
    auto destroy = [](int view) { return RoomValue{RoomMap{{NetParam::Views, Ints({view})}}}; };
    auto transfer = [](int view, int owner) {
        return RoomValue{RoomMap{{NetParam::View, RoomValue{view}}, {NetParam::Owner, RoomValue{owner}}}};
    };
    // Cached under the sender, so that a later joiner is sent the creation. That makes the
    // joiners' event lists a picture of which objects the server still keeps.
    const RaiseEventOptions cached{ReceiverGroup::Others, {}, EventCaching::AddToRoomCache};
    ASSERT_TRUE(RoomClientTestAccess::Raise(a.client, EventCode::Instantiation, creation({1001, 1002}), cached));
    ASSERT_TRUE(RoomClientTestAccess::Raise(a.client, EventCode::Instantiation, creation({7}, true), cached));
    // The server must know both objects before bob tries anything on them; his having received the
    // two creations shows that it does.
    ASSERT_TRUE(f.Pump({&a}, [&] { return b.CountOf(RoomMessageKind::Event, EventCode::Instantiation) == 2; }, {&b}));

    // Bob's attempts on what ann controls, and on ids that are not his: each refused, none delivered.
    const RoomValue refused[] = {
        destroy(1001),    destroy(7),          transfer(1001, 2),      transfer(7, 2),
        creation({1003}), creation({8}, true), creation({2001, 3001}),
    };
    // Paired with the payloads above by index, so the two arrays must stay equally long and in the
    // same order. The last creation mixes bob's own 2001 with 3001 from another range, and the one
    // foreign id refuses it whole.
    const std::uint8_t codes[] = {
        EventCode::Destroy,       EventCode::Destroy,       EventCode::OwnershipTransfer, EventCode::OwnershipTransfer,
        EventCode::Instantiation, EventCode::Instantiation, EventCode::Instantiation,
    };
    // Each attempt asks for caching, so a wrongly accepted one would also show up in the next
    // joiner's replay.
    for (std::size_t i = 0; i < std::size(refused); ++i)
        b.Send(OperationCode::RaiseEvent, RaiseParams(codes[i], refused[i], EventCaching::AddToRoomCache));
    ASSERT_TRUE(f.Pump({&a}, [&] { return b.RaiseAnswers().size() == std::size(refused); }, {&b}));
    EXPECT_EQ(b.RaiseAnswers(), std::vector<std::int16_t>(std::size(refused), RoomError::OperationDenied));
    f.PumpFor({&a}, milliseconds(30), {&b});
    ASSERT_TRUE(f.JoinRaw(late, "lee", "r"));
    ASSERT_TRUE(f.Pump({&a}, [&] { return late.EventCodes().size() >= 2; }, {&late}));
    f.PumpFor({&a}, milliseconds(30), {&late});
    // Exactly ann's two creations: the refused destroys took neither of them out, and the refused
    // creations added nothing.
    EXPECT_EQ(late.EventCodes(), (std::vector<int>{EventCode::Instantiation, EventCode::Instantiation}));

    // Handed to bob, the object is his to destroy: its creation leaves the cache.
    ASSERT_TRUE(
        RoomClientTestAccess::Raise(a.client, EventCode::OwnershipTransfer, transfer(1001, 2), RaiseEventOptions{}));
    ASSERT_TRUE(
        f.Pump({&a}, [&] { return b.CountOf(RoomMessageKind::Event, EventCode::OwnershipTransfer) == 1; }, {&b}));
    // The transfer named view 1001 alone, yet bob may now destroy 1002 as well: the two were
    // created together as one object and change hands together.
    b.Send(OperationCode::RaiseEvent,
           RaiseParams(EventCode::Destroy, RoomValue{RoomMap{{NetParam::Views, Ints({1001, 1002})}}}));
    b.Send(OperationCode::RaiseEvent,
           RaiseParams(EventCode::Instantiation, creation({2001}), EventCaching::AddToRoomCache));
    ASSERT_TRUE(f.Settle({&b}));
    ASSERT_TRUE(f.JoinRaw(later, "liz", "r"));
    ASSERT_TRUE(f.Pump({&a}, [&] { return later.EventCodes().size() >= 2; }, {&later}));
    f.PumpFor({&a}, milliseconds(30), {&later});
    // The two creations are now the room's view 7 and bob's new 2001. Ann's object is no longer
    // among them; had it stayed cached, there would be three.
    EXPECT_EQ(later.EventCodes(), (std::vector<int>{EventCode::Instantiation, EventCode::Instantiation}));
    // Still the seven refusals from before, so neither the destroy nor the new creation was turned
    // down.
    EXPECT_EQ(b.RaiseAnswers().size(), std::size(refused));
}
