// Network views: ids, registration, ownership and control, observed state.
#include <gtest/gtest.h>

#include "NetworkTestSupport.hpp"

using namespace nettest;

namespace {

class NetworkViewState : public NetFixture {};

// Every client gets the same rate, not just the first writer, because control can move: once bob
// leaves, ann's client is the one writing state.
void FastSerialization(std::initializer_list<TestClient*> clients) {
    for (TestClient* c : clients) c->client.SetSerializationRate(50);
}

}  // namespace

TEST_F(NetworkViewState, StateOfTheControllerReachesTheOtherClientsInComponentOrder) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    ASSERT_TRUE(Together({&a, &b, &c}));
    FastSerialization({&a, &b, &c});
    // A player view of actor 2 on every client; a manual one observing only its Tagger.
    NetworkView& va = SceneView<Mover, Tagger>(a, 2001);
    // Bob joined second and is actor 2, so id 2001 is his: ids run in blocks of 1000 per actor,
    // and 2001 / 1000 gives 2. The view exists on all three clients, but bob's copy alone is the
    // writing one.
    NetworkView& vb = SceneView<Mover, Tagger>(b, 2001);
    NetworkView& vc = SceneView<Mover, Tagger>(c, 2001);
    // Indexed in the order of the loop below: 0 is ann's copy, 1 bob's and 2 cid's.
    NetworkView* manual[3];
    int i = 0;
    for (TestClient* t : {&a, &b, &c}) {
        NetworkView& v = SceneView<Mover, Tagger>(*t, 2002);
        v.observedSearch = ObservedSearch::Manual;
        // The same one-entry list goes to all three copies, so that the writer and the readers
        // agree on which components the state holds.
        v.observedComponents = {Ref<Component>(v.GetComponent<Tagger>())};
        manual[i++] = &v;
    }

    EXPECT_TRUE(vb.IsMine());
    EXPECT_FALSE(va.IsMine());
    EXPECT_FALSE(vc.IsMine());
    EXPECT_EQ(va.OwnerActorNr(), 2);
    EXPECT_EQ(va.ControllerActorNr(), 2);
    EXPECT_FALSE(va.IsRoomView());

    Mover* mb = vb.GetComponent<Mover>();
    mb->position = {1.5f, 2.0f, -3.0f};
    mb->score = 7;
    vb.GetComponent<Tagger>()->tag = "red";
    // A decoy: the manual view does not observe its Mover, so this 99 must stay on bob's client.
    // The checks below expect ann's copy at 0 with no reads.
    manual[1]->GetComponent<Mover>()->score = 99;
    manual[1]->GetComponent<Tagger>()->tag = "blue";
    // Two views are in play, so the wait names values from both. For ann's copy of 2001 it names
    // the score alone; her position and tag are checked right after, which counts on one view's
    // components arriving together.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] {
        return va.GetComponent<Mover>()->score == 7 && vc.GetComponent<Mover>()->score == 7 &&
               vc.GetComponent<Tagger>()->tag == "red" && manual[0]->GetComponent<Tagger>()->tag == "blue";
    }));
    for (NetworkView* v : {&va, &vc}) {
        EXPECT_EQ(v->GetComponent<Mover>()->position, (Vector3{1.5f, 2.0f, -3.0f}));
        EXPECT_EQ(v->GetComponent<Tagger>()->tag, "red");
        EXPECT_EQ(v->GetComponent<Mover>()->lastSender, 2);
    }
    // The controller writes and never reads; the manual view leaves its Mover alone.
    EXPECT_EQ(mb->reads, 0);
    EXPECT_EQ(manual[0]->GetComponent<Mover>()->reads, 0);
    EXPECT_EQ(manual[0]->GetComponent<Mover>()->score, 0);
    EXPECT_EQ(manual[2]->GetComponent<Tagger>()->tag, "blue");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkViewState, OnChangeSendsOnlyChangesAndOffSendsNothing) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    // The sender must have seen the joiner first: its arrival makes OnChange views send their values again.
    ASSERT_TRUE(Together({&a, &b}));
    FastSerialization({&a, &b});
    // One view id as seen from both sides: ann's copy, which writes, and bob's, which reads.
    struct Pair {
        NetworkView* mine;
        NetworkView* theirs;
    };
    // The ids lie in ann's range, so she controls all three views. The score is set to the view's
    // own id, which makes each arrival recognisable, and the mode is set on both copies before the
    // pump that carries the first state.
    auto make = [&](int id, ViewSynchronization sync) {
        NetworkView& here = SceneView<Mover>(a, id);
        NetworkView& there = SceneView<Mover>(b, id);
        here.synchronization = sync;
        there.synchronization = sync;
        here.GetComponent<Mover>()->score = id;
        return Pair{&here, &there};
    };
    Pair onChange = make(1001, ViewSynchronization::OnChange);
    Pair off = make(1002, ViewSynchronization::Off);
    Pair continuous = make(1003, ViewSynchronization::Continuous);
    Mover* onChangeThere = onChange.theirs->GetComponent<Mover>();
    Mover* continuousThere = continuous.theirs->GetComponent<Mover>();

    ASSERT_TRUE(Pump({&a, &b}, [&] { return onChangeThere->score == 1001 && continuousThere->score == 1003; }));
    // Stored rather than taken to be 1, so the later checks are relative to whatever the first
    // delivery needed.
    const int onChangeReads = onChangeThere->reads;
    // The continuous view keeps arriving: once it has come three more times, an unchanged OnChange view has
    // had as many chances to send and sent nothing.
    auto threeMoreContinuous = [&] {
        // Read anew on each call, so the second use waits for three further reads as well:
        // starting at 4, it returns once the count is 7 or more.
        const int from = continuousThere->reads;
        return Pump({&a, &b}, [&] { return continuousThere->reads >= from + 3; });
    };
    ASSERT_TRUE(threeMoreContinuous());
    EXPECT_EQ(onChangeThere->reads, onChangeReads);
    // Ann's copy holds 1002, so a single stray send would show up here as a read and a changed
    // score.
    EXPECT_EQ(off.theirs->GetComponent<Mover>()->reads, 0);
    EXPECT_EQ(off.theirs->GetComponent<Mover>()->score, 0);

    onChange.mine->GetComponent<Mover>()->score = 5;
    ASSERT_TRUE(Pump({&a, &b}, [&] { return onChangeThere->score == 5; }));
    ASSERT_TRUE(threeMoreContinuous());
    // Exactly one more read: the change to 5 went out once, and the three continuous arrivals
    // after it brought no repeat.
    EXPECT_EQ(onChangeThere->reads, onChangeReads + 1);
}

TEST_F(NetworkViewState, ControlMovesToTheMasterWhenTheOwnerLeaves) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    ASSERT_TRUE(Together({&a, &b, &c}));
    FastSerialization({&a, &b, &c});
    NetworkView& va = SceneView<Mover>(a, 2001);
    NetworkView& vb = SceneView<Mover>(b, 2001);
    NetworkView& vc = SceneView<Mover>(c, 2001);
    // An id below 1000 belongs to the room and not to an actor, so its controller is the master:
    // ann while she is in the room.
    NetworkView& roomA = SceneView<Mover>(a, 5);
    NetworkView& roomC = SceneView<Mover>(c, 5);
    EXPECT_TRUE(vb.IsMine());
    EXPECT_TRUE(roomA.IsMine());
    EXPECT_TRUE(roomA.IsRoomView());
    EXPECT_FALSE(roomC.IsMine());

    b.client.LeaveRoom();
    // All three sides must have seen the departure. Bob's own "left" matters too, because the
    // checks below also look at his copy after he is outside the room.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return b.Has("left") && a.Has("left:2") && c.Has("left:2"); }));
    // Ownership and control part here: 2001 still names actor 2 as its owner, while control falls
    // to the master, actor 1.
    EXPECT_EQ(va.OwnerActorNr(), 2);
    EXPECT_EQ(va.ControllerActorNr(), 1);
    EXPECT_TRUE(va.IsMine());
    EXPECT_FALSE(vc.IsMine());
    EXPECT_FALSE(vb.IsMine());                      // outside a room nothing is anyone's
    EXPECT_EQ(b.client.Network().Find(2001), &vb);  // scene views stay registered

    // The master now writes the state.
    va.GetComponent<Mover>()->score = 9;
    // Bob is no longer pumped: he is outside the room and has no part in this exchange.
    ASSERT_TRUE(Pump({&a, &c}, [&] { return vc.GetComponent<Mover>()->score == 9; }));
    EXPECT_EQ(vc.GetComponent<Mover>()->lastSender, 1);

    // The master leaves: the next master (the lowest actor left) controls both views.
    a.client.LeaveRoom();
    // Cid is actor 3 and the last one left, so he is also the lowest.
    ASSERT_TRUE(Pump({&a, &c}, [&] { return c.masterSwitchedTo == 3; }));
    // The owner of 2001 left long ago, so control follows the master again, from actor 1 to actor
    // 3. View 5 moves with it by the room rule.
    EXPECT_TRUE(vc.IsMine());
    EXPECT_TRUE(roomC.IsMine());
    EXPECT_FALSE(roomA.IsMine());
}

TEST_F(NetworkViewState, ViewIdsAreAllocatedFromTheRightRangeSkippingIdsInUse) {
    TestClient a, b;
    NetworkObjects& na = a.client.Network();
    NetworkObjects& nb = b.client.Network();
    // 0 is the answer for "no id", never a usable one.
    EXPECT_EQ(na.AllocateViewId(false), 0);  // not in a room
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));

    // These two take the first ids of ann's range, so the next allocation has to step over them to
    // 1003.
    SceneView(a, 1001);
    SceneView(a, 1002);
    // A view made with id 0 has no identity yet and stays unregistered until it is given one.
    NetworkView& fresh = SceneView(a, 0, "Fresh");
    EXPECT_FALSE(fresh.IsRegistered());
    // Given a view, the call assigns the id and registers the view as well; given a bool, it
    // returns a number.
    ASSERT_TRUE(na.AllocateViewId(fresh));
    EXPECT_EQ(fresh.ViewId(), 1003);
    EXPECT_EQ(na.Find(1003), &fresh);
    NetworkView& roomView = SceneView(a, 0, "RoomView");
    ASSERT_TRUE(na.AllocateRoomViewId(roomView));
    EXPECT_EQ(roomView.ViewId(), 1);
    EXPECT_TRUE(roomView.IsRoomView());

    EXPECT_EQ(nb.AllocateViewId(true), 0);  // room ids: the master only
    NetworkView& bobs = SceneView(b, 0, "Bobs");
    // The refusal leaves the view without an id and still usable: the next call gives it 2001.
    EXPECT_FALSE(nb.AllocateRoomViewId(bobs));
    ASSERT_TRUE(nb.AllocateViewId(bobs));
    EXPECT_EQ(bobs.ViewId(), 2001);

    // Every id of the range in use: none is left.
    for (int id = 2002; id <= 2999; ++id) SceneView(b, id, "Filler");
    // The 998 fillers from 2002 to 2999 and the view at 2001 make 999, the whole of bob's range.
    // Allocation then answers 0 instead of running on into the ids of actor 3.
    EXPECT_EQ(nb.AllocateViewId(false), 0);
    EXPECT_EQ(nb.ViewCount(), 999u);
}

TEST_F(NetworkViewState, ASecondViewWithAnIdInUseIsNotRegisteredAndDestroyedViewsFreeTheirIds) {
    TestClient a;
    ASSERT_TRUE(Create(a, "ann"));
    NetworkView& first = SceneView(a, 1001, "First");
    // The first registration wins: the newcomer stays unregistered, and the lookup below still
    // finds the first view.
    NetworkView& second = SceneView(a, 1001, "Second");
    EXPECT_TRUE(first.IsRegistered());
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(a.client.Network().Find(1001), &first);
    EXPECT_TRUE(Logged("[rooms] view id 1001 of 'Second' is already used by 'First'"));

    // Changing the id moves the registration.
    first.SetViewId(1005);
    EXPECT_EQ(a.client.Network().Find(1001), nullptr);
    EXPECT_EQ(a.client.Network().Find(1005), &first);

    Destroy(&first.GetGameObject());
    // The frame gives the deferred destruction time to run; the id is looked up after it.
    Frames(1);
    EXPECT_EQ(a.client.Network().Find(1005), nullptr);
    // Reusing 1005 proves that the registry let go of the id itself, beyond the lookup finding
    // nothing.
    NetworkView& third = SceneView(a, 1005, "Third");
    EXPECT_TRUE(third.IsRegistered());
}

TEST_F(NetworkViewState, AViewOutlivingItsClientIsHarmless) {
    // Declared outside the block because the view belongs to the scene: the client dies at the
    // closing brace, and the view is still there to be asked.
    NetworkView* view = nullptr;
    {
        TestClient a;
        ASSERT_TRUE(Create(a, "ann"));
        view = &SceneView<Mover>(a, 1001);
        EXPECT_TRUE(view->IsMine());
    }
    EXPECT_FALSE(view->IsRegistered());
    EXPECT_FALSE(view->IsMine());
    // With its client gone, the call returns false and logs the reason, so a script that still
    // holds the view gets an answer rather than a crash.
    EXPECT_FALSE(view->RPC("Hit", RpcTarget::All));
    EXPECT_TRUE(Logged("the view's client is gone"));
    Destroy(&view->GetGameObject());
    Frames(1);
}
