// Remote calls on network views: targets, buffering, typed handlers, bad calls.
#include <gtest/gtest.h>

#include <set>

#include "NetworkTestSupport.hpp"

using namespace nettest;

namespace {

// One record per execution of a "Hit" handler. Since the copies on every client append to the same
// list, on tells which client ran it, while sender comes from the message info.
struct RpcRun {
    int on;      // the actor whose copy ran it
    int sender;  // NetworkMessageInfo::sender
    RoomArray args;
};

// Holds several clients in one process, all reporting into runs, so a single list shows where a
// call was executed, how often and in what order. Tests clear it between steps to count only the
// calls that follow.
class NetworkViewRpc : public NetFixture {
protected:
    // A room view with id 7 on the client whose "Hit" handler writes to runs.
    NetworkView& HitView(TestClient& c, int viewId = 7) {
        NetworkView& view = SceneView<Handlers>(c, viewId);
        // The handler keeps this pointer and uses it on each later call, so the TestClient has to
        // outlive any call delivered to the view.
        RoomClient* client = &c.client;
        view.AddRpc("Hit", *view.GetComponent<Handlers>(),
                    [this, client](const RoomArray& args, const NetworkMessageInfo& info) {
                        // The actor number is read when the call runs, not when the handler is
                        // added. A view may be set up before its client joins, as the late
                        // joiner's is, and the number is known only after the join.
                        runs.push_back({client->LocalActorNumber(), info.sender, args});
                    });
        return view;
    }
    // The set folds repeated runs on one actor together, so a test that must rule out double
    // delivery also has to compare runs.size().
    std::set<int> RanOn() const {
        std::set<int> out;
        for (const RpcRun& r : runs) out.insert(r.on);
        return out;
    }

    std::vector<RpcRun> runs;
};

}  // namespace

// Every case is called from bob's view. The clients enter one after another, so ann is actor 1
// and, as the room's creator, the master, bob is 2 and cid is 3. "Others" from bob must therefore
// reach {1, 3}.
TEST_F(NetworkViewRpc, EachTargetRunsOnItsClientsWithTheTrueSender) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    HitView(a);
    NetworkView& vb = HitView(b);
    HitView(c);

    struct Case {
        const char* name;
        std::function<bool(NetworkView&, int)> call;
        // The exact set of actors expected to run the call, with one run each.
        std::set<int> ranOn;
        bool here;  // runs on the caller before anything is pumped
    };
    const std::vector<Case> cases = {
        {"All", [](NetworkView& v, int n) { return v.RPC("Hit", RpcTarget::All, n); }, {1, 2, 3}, true},
        {"Others", [](NetworkView& v, int n) { return v.RPC("Hit", RpcTarget::Others, n); }, {1, 3}, false},
        {"MasterClient", [](NetworkView& v, int n) { return v.RPC("Hit", RpcTarget::MasterClient, n); }, {1}, false},
        {"AllBuffered", [](NetworkView& v, int n) { return v.RPC("Hit", RpcTarget::AllBuffered, n); }, {1, 2, 3}, true},
        {"OthersBuffered", [](NetworkView& v, int n) { return v.RPC("Hit", RpcTarget::OthersBuffered, n); }, {1, 3}, false},
        {"one other actor", [](NetworkView& v, int n) { return v.RpcToActor("Hit", 3, n); }, {3}, false},
        {"the local actor", [](NetworkView& v, int n) { return v.RpcToActor("Hit", 2, n); }, {2}, true},
    };
    // Each case sends its own number, so a run left over from an earlier case would fail the
    // argument check.
    int arg = 0;
    for (const Case& k : cases) {
        // Must come before the call, because a target that includes the caller adds its run inside
        // the call itself.
        runs.clear();
        ++arg;
        ASSERT_TRUE(k.call(vb, arg)) << k.name;
        // No frame has been stepped yet, so a run on actor 2 at this point can only have happened
        // within the call.
        EXPECT_EQ(RanOn().count(2) == 1, k.here) << k.name;
        ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return RanOn() == k.ranOn; })) << k.name;
        // The awaited set may be complete while a surplus call is still on its way. Pumping a
        // little longer lets it arrive, and the size check then catches a second run on the same
        // actor.
        PumpFor({&a, &b, &c}, std::chrono::milliseconds(40));
        EXPECT_EQ(RanOn(), k.ranOn) << k.name;
        EXPECT_EQ(runs.size(), k.ranOn.size()) << k.name;
        for (const RpcRun& r : runs) {
            EXPECT_EQ(r.sender, 2) << k.name;
            EXPECT_EQ(r.args, (RoomArray{RoomValue{arg}})) << k.name;
        }
    }

    // The master's call to the master runs here at once and sends nothing.
    runs.clear();
    NetworkView* va = a.client.Network().Find(7);
    ASSERT_TRUE(va->RPC("Hit", RpcTarget::MasterClient, 8));
    EXPECT_EQ(RanOn(), (std::set<int>{1}));
    PumpFor({&a, &b, &c}, std::chrono::milliseconds(40));
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sender, 1);
    EXPECT_TRUE(Errors().empty());
}

// Of three calls, only the two buffered ones may reach the client that joins afterwards, in the
// order they were sent and still carrying actor 1 as sender.
TEST_F(NetworkViewRpc, BufferedCallsAreReplayedToALateJoiner) {
    TestClient a, b, d;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    NetworkView& va = HitView(a);
    HitView(b);
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::AllBuffered, "one"));
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::OthersBuffered, "two"));
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::Others, "three"));
    // "one" runs on a and on b, while "two" and "three" run on b only: 2 + 1 + 1 = 4. Waiting for
    // all of them keeps late runs from landing after the clear below.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return runs.size() == 4; }));  // one here, three on b

    // The joiner's scene has the view before the room's cache reaches it.
    ASSERT_TRUE(Rooms().Connect(d, "dan"));
    // Without the view in place before the join, the replayed calls would name an unknown view and
    // be skipped.
    HitView(d);
    runs.clear();
    d.client.JoinRoom("r");
    ASSERT_TRUE(Pump({&d}, [&] { return runs.size() == 2; }));
    PumpFor({&a, &b, &d}, std::chrono::milliseconds(40));
    // Two runs, not three: "three" was sent to Others without buffering, before dan was in the
    // room.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].on, 3);
    EXPECT_EQ(runs[0].sender, 1);
    EXPECT_EQ(runs[0].args, (RoomArray{RoomValue{"one"}}));
    EXPECT_EQ(runs[1].args, (RoomArray{RoomValue{"two"}}));
}

// Arguments must match the handler's parameters in number and kind, with no conversion from float
// to int. A mismatch logs an error and leaves the handler uncalled, and later calls still get
// through.
TEST_F(NetworkViewRpc, TypedHandlersSkipCallsOfTheWrongKindsAndHandleTheNext) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    NetworkView& va = SceneView<Handlers>(a, 7);
    NetworkView& vb = SceneView<Handlers>(b, 7);
    std::vector<std::pair<std::int32_t, std::string>> got;
    vb.AddTypedRpc<std::int32_t, std::string>(
        "Typed", *vb.GetComponent<Handlers>(),
        std::function<void(std::int32_t, std::string)>([&](std::int32_t n, std::string s) { got.emplace_back(n, s); }));
    std::vector<Vector3> points;
    vb.AddTypedRpc<Vector3, RoomValue>(
        "Point", *vb.GetComponent<Handlers>(),
        std::function<void(Vector3, RoomValue)>([&](Vector3 p, const RoomValue&) { points.push_back(p); }));

    ASSERT_TRUE(va.RPC("Typed", RpcTarget::Others, "x", 5));            // swapped kinds
    ASSERT_TRUE(va.RPC("Typed", RpcTarget::Others, 5));                 // too few
    ASSERT_TRUE(va.RPC("Typed", RpcTarget::Others, 5.0f, "x"));         // float for int
    ASSERT_TRUE(va.RPC("Typed", RpcTarget::Others, 5, "x"));
    ASSERT_TRUE(va.RPC("Point", RpcTarget::Others, Vector3{1, 2, 3}, RoomArray{}));  // anything for RoomValue
    // The "Point" call was sent last, so its arrival shows that the four "Typed" calls before it
    // have already been dealt with.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return !points.empty(); }));
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{{5, "x"}}));
    EXPECT_EQ(points, (std::vector<Vector3>{{1, 2, 3}}));
    // One error for each rejected call: the swapped kinds, the missing argument and the float.
    EXPECT_EQ(ErrorCount(), 3u);
    EXPECT_TRUE(Logged("[rooms] remote call Typed: an argument of the wrong kind; skipped"));
    EXPECT_TRUE(Logged("[rooms] remote call Typed: 1 arguments, expected 2; skipped"));
}

TEST_F(NetworkViewRpc, CallsToUnknownViewsOrWithoutHandlersAreLoggedAndSkipped) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    NetworkView& va = HitView(a);
    NetworkView& vb = HitView(b);
    NetworkView& onlyOnA = HitView(a, 8);
    // A handler that ends with its owner component.
    Handlers& owner = vb.GetGameObject().AddComponent<Handlers>();
    // If this handler still ran, its empty arguments would be recorded ahead of the valid "Hit"
    // call and break the check on runs[0].
    vb.AddRpc("Gone", owner, [this](const RoomArray&, const NetworkMessageInfo&) { runs.push_back({0, 0, {}}); });
    Destroy(&owner);
    // Destruction is carried out in a frame, so one has to pass before the owner is really gone.
    // The view's first Handlers component stays, which keeps "Hit" working.
    Frames(1);

    ASSERT_TRUE(onlyOnA.RPC("Hit", RpcTarget::Others, 1));
    ASSERT_TRUE(va.RPC("Nobody", RpcTarget::Others));
    ASSERT_TRUE(va.RPC("Gone", RpcTarget::Others));
    // A valid call sent after the three bad ones: once it has run, the others have been handled,
    // and it shows that they did not stop the view from receiving.
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::Others, 2));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return runs.size() == 1; }));
    EXPECT_EQ(runs[0].args, (RoomArray{RoomValue{2}}));
    EXPECT_TRUE(Logged("[rooms] remote call 'Hit' from actor 1 skipped: unknown view 8"));
    EXPECT_TRUE(Logged("[rooms] remote call 'Nobody' on view 7: no handler is registered under that name"));
    EXPECT_TRUE(Logged("[rooms] remote call 'Gone' on view 7: no handler"));
    EXPECT_EQ(ErrorCount(), 3u);

    // A malformed call from the wire and a call outside a room.
    b.client.Network().HandleEvent(EventCode::Rpc, RoomValue{RoomMap{{"view", RoomValue{"seven"}}}}, 1);
    // The payload was passed straight to the handler with a string as the view id, so the message
    // is there without pumping.
    EXPECT_TRUE(Logged("[rooms] remote call from actor 1 skipped: malformed payload"));
    b.client.LeaveRoom();
    ASSERT_TRUE(Pump({&b}, [&] { return b.Has("left"); }));
    // Outside a room the call reports failure through its return value, and the log names the
    // client's current state.
    EXPECT_FALSE(vb.RPC("Hit", RpcTarget::All));
    EXPECT_TRUE(Logged("[rooms] remote call 'Hit' not sent: the client is ConnectedToMaster"));
}

// b stays at prefix 2 while a sends under 1, 2 and 0. The call under 1 is dropped, the matching
// one runs, and so does the one under 0, which is accepted whatever the receiver's level.
TEST_F(NetworkViewRpc, MessagesOfAnotherLevelAreDropped) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    NetworkView& va = HitView(a);
    HitView(b);
    b.client.Network().SetLevelPrefix(2);
    a.client.Network().SetLevelPrefix(1);
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::Others, 1));
    // Nothing is pumped between the calls, yet they fare differently: a call carries the prefix
    // set at the moment it was made, and later changes don't affect it.
    a.client.Network().SetLevelPrefix(2);
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::Others, 2));
    a.client.Network().SetLevelPrefix(0);
    ASSERT_TRUE(va.RPC("Hit", RpcTarget::Others, 3));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return runs.size() == 2; }));
    PumpFor({&a, &b}, std::chrono::milliseconds(40));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].args, (RoomArray{RoomValue{2}}));
    EXPECT_EQ(runs[1].args, (RoomArray{RoomValue{3}}));
    // Dropping a call from another level is normal operation and logs no error, unlike a call to
    // an unknown view.
    EXPECT_TRUE(Errors().empty());
}
