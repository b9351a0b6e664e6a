// Networked instantiation (event 202), network destroy, ownership transfer, leaving the room.
#include <gtest/gtest.h>

#include "NetworkTestSupport.hpp"

using namespace nettest;

namespace {

// Follows networked objects through creation, late joining, destroy, ownership transfer and
// leaving the room, seen from several clients at once. The clients share one engine, so RootsNamed
// counts the copies of all of them together, while CopyOf finds one client's copy by view id. The
// client that acts sees its own change at once, and the others see it after pumping. Player-owned
// ids start at the actor number times 1000 plus 1, and room objects count from 1. Messages that
// the normal calls would refuse to send are passed straight to HandleEvent with a chosen sender.
class NetworkInstantiation : public NetFixture {};

const Vector3 kPosition{1, 2, 3};
const Quaternion kRotation = Quaternion::Euler(0, 90, 0);

}  // namespace

TEST_F(NetworkInstantiation, ACreationAppearsOnEveryClientWithItsDataAndInfo) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    const RoomArray data{RoomValue{"red"}, RoomValue{3}};

    // The second client to join is actor 2, so the root view gets 2001 and the view on the Turret
    // child 2002.
    Ref<GameObject> bot = b.client.Network().Instantiate("Bot", kPosition, kRotation, 0, data);
    ASSERT_TRUE(bot);
    EXPECT_TRUE(bot->ActiveSelf());
    auto* root = bot->GetComponent<NetworkView>();
    auto* turret = bot->GetTransform().Find("Turret")->GetGameObject().GetComponent<NetworkView>();
    EXPECT_EQ(root->ViewId(), 2001);
    EXPECT_EQ(turret->ViewId(), 2002);
    EXPECT_TRUE(root->IsMine());
    EXPECT_TRUE(root->IsNetworkInstantiated());
    EXPECT_EQ(root->InstantiationData(), data);
    Spawned* spawned = bot->GetComponent<Spawned>();
    EXPECT_EQ(spawned->calls, 1);
    // The creation callback comes after the component has awoken, so it can rely on what was set
    // up there.
    EXPECT_TRUE(spawned->wasAwake);
    EXPECT_EQ(spawned->info.sender, 2);
    EXPECT_EQ(spawned->info.view, root);
    // The callback info names the view on the component's own object, so the child gets its own
    // view and not the root's.
    EXPECT_EQ(turret->GetComponent<Spawned>()->info.view, turret);

    // Waits for the child's id, so that both views of the template are registered before the
    // copies are examined.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return CopyOf(a, 2002) && CopyOf(c, 2002); }));
    for (TestClient* t : {&a, &c}) {
        GameObject* copy = CopyOf(*t, 2001);
        ASSERT_NE(copy, nullptr);
        // With one engine for all clients, a lookup could return the creator's object by mistake.
        // Each client must have a separate copy.
        EXPECT_NE(copy, bot.Get());
        EXPECT_TRUE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetTransform().Position(), kPosition);
        EXPECT_EQ(copy->GetTransform().Rotation(), kRotation);
        auto* view = copy->GetComponent<NetworkView>();
        EXPECT_FALSE(view->IsMine());
        EXPECT_EQ(view->OwnerActorNr(), 2);
        EXPECT_EQ(view->InstantiationData(), data);
        // The child's view must sit under this client's root, which shows that the ids were given
        // out within one copy.
        EXPECT_EQ(&CopyOf(*t, 2002)->GetTransform().Parent()->GetGameObject(), copy);
        Spawned* s = copy->GetComponent<Spawned>();
        EXPECT_EQ(s->calls, 1);
        EXPECT_EQ(s->info.sender, 2);
        EXPECT_EQ(s->info.view, view);
        EXPECT_EQ(s->data, data);
        // The object is counted once although it carries two views.
        EXPECT_EQ(t->client.Network().InstantiatedObjects().size(), 1u);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkInstantiation, RoomObjectsComeFromTheMasterOnly) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    // Taken before the refused call to show that it logs nothing at all.
    std::size_t lines = LogLines().size();
    EXPECT_FALSE(b.client.Network().InstantiateRoomObject("Crate", kPosition, kRotation));
    EXPECT_EQ(LogLines().size(), lines);  // refused without a word
    EXPECT_EQ(RootsNamed("Crate"), 0u);

    Ref<GameObject> crate = a.client.Network().InstantiateRoomObject("Crate", kPosition, kRotation);
    ASSERT_TRUE(crate);
    auto* view = crate->GetComponent<NetworkView>();
    EXPECT_EQ(view->ViewId(), 1);
    EXPECT_TRUE(view->IsRoomView());
    // The master controls room objects, so it counts them as its own. On the other client the same
    // view has actor 1 as its controller and is not its own.
    EXPECT_TRUE(view->IsMine());
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, 1); }));
    NetworkView* copy = b.client.Network().Find(1);
    EXPECT_TRUE(copy->IsRoomView());
    EXPECT_EQ(copy->ControllerActorNr(), 1);
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(copy->GetComponent<Spawned>()->info.sender, 1);
    // One on each of the two clients, both in the shared engine.
    EXPECT_EQ(RootsNamed("Crate"), 2u);
}

TEST_F(NetworkInstantiation, ALateJoinerReceivesTheCachedCreations) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(b.client.Network().Instantiate("Bot", kPosition, kRotation, 0, {RoomValue{"b"}}));
    ASSERT_TRUE(a.client.Network().InstantiateRoomObject("Crate", kPosition, kRotation));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(a, 2001) && CopyOf(b, 1); }));

    ASSERT_TRUE(Join(c, "cid"));
    // Only the newcomer is serviced here: the creations come from what the room has cached and
    // need nothing further from their creators.
    ASSERT_TRUE(Pump({&c}, [&] { return CopyOf(c, 2001) && CopyOf(c, 2002) && CopyOf(c, 1); }));
    // A cached creation keeps its original sender, so the newcomer sees who made the object.
    EXPECT_EQ(CopyOf(c, 2001)->GetComponent<Spawned>()->info.sender, 2);
    EXPECT_EQ(CopyOf(c, 2001)->GetComponent<Spawned>()->data, (RoomArray{RoomValue{"b"}}));
    EXPECT_EQ(CopyOf(c, 1)->GetComponent<Spawned>()->info.sender, 1);
    // Two views from the Bot and one from the Crate.
    EXPECT_EQ(c.client.Network().ViewCount(), 3u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkInstantiation, ATemplateWithoutAViewOrAnUnknownKeyIsRefusedAndNothingIsSent) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    EXPECT_FALSE(a.client.Network().Instantiate("Rock", kPosition, kRotation));
    EXPECT_TRUE(Logged("[rooms] cannot instantiate 'Rock' over the network: the template has no network view"));
    EXPECT_FALSE(a.client.Network().Instantiate("Nope", kPosition, kRotation));
    EXPECT_TRUE(Logged("'Nope'"));
    // Leaves time for a creation sent by mistake to arrive, and for the rejected Rock object to be
    // destroyed.
    PumpFor({&a, &b}, std::chrono::milliseconds(80));
    EXPECT_EQ(RootsNamed("Rock"), 0u);  // given back to the pool, destroyed at the frame's end
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);
    EXPECT_EQ(a.client.Network().ViewCount(), 0u);
    // One error for each of the two refusals.
    EXPECT_EQ(ErrorCount(), 2u);

    // Outside a room: nothing, with the state named.
    TestClient d;
    EXPECT_FALSE(d.client.Network().Instantiate("Bot", kPosition, kRotation));
    EXPECT_TRUE(Logged("[rooms] cannot instantiate 'Bot': the client is Disconnected"));
}

TEST_F(NetworkInstantiation, MalformedCreationsAreSkippedWithAReason) {
    InstantiationParameters p;
    p.key = "Bot";
    p.position = kPosition;
    p.rotation = kRotation;
    p.group = 3;
    p.data = {RoomValue{1.5f}};
    p.levelPrefix = 4;
    p.viewIds = {2001, 2002};
    p.timestamp = 77;
    p.roomOwned = false;
    RoomValue good = EncodeInstantiation(p);
    // A full round trip first, with values that differ from field to field, so that swapped or
    // dropped fields show up.
    std::optional<InstantiationParameters> back = DecodeInstantiation(good);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, "Bot");
    EXPECT_EQ(back->position, kPosition);
    EXPECT_EQ(back->rotation, kRotation);
    EXPECT_EQ(back->group, 3);
    EXPECT_EQ(back->data, p.data);
    EXPECT_EQ(back->levelPrefix, 4);
    EXPECT_EQ(back->viewIds, p.viewIds);
    EXPECT_EQ(back->timestamp, 77);
    EXPECT_EQ(back->creator, 0);  // the receiver takes the event's sender

    // Copies the good map and changes a single field, or removes it when the value is empty, so
    // that a payload built this way has one thing wrong with it.
    auto with = [&](const char* field, RoomValue value) {
        RoomMap m = *good.Get<RoomMap>();
        if (value.IsEmpty())
            m.erase(field);
        else
            m[field] = std::move(value);
        return RoomValue{std::move(m)};
    };
    // The order matters: the wire check below picks the entry with the bad 'pos' by its index, 3.
    // Several cases turn on the value's kind alone, such as a group of 3 sent as an int where a
    // byte is required.
    const std::vector<std::pair<RoomValue, std::string>> cases = {
        {RoomValue{RoomArray{}}, "not a map"},
        {with("key", RoomValue{}), "no template key"},
        {with("key", RoomValue{""}), "no template key"},
        {with("pos", RoomValue{1}), "'pos' is a int"},
        {with("rot", RoomValue{kPosition}), "not a quaternion"},
        {with("group", RoomValue{3}), "'group' is not a byte"},
        {with("data", RoomValue{"x"}), "'data' is not an array"},
        {with("views", RoomValue{}), "no view ids"},
        {with("views", RoomValue{RoomArray{RoomValue{2001}, RoomValue{"x"}}}), "a view id is \"x\""},
        {with("views", RoomValue{RoomArray{RoomValue{-4}}}), "a view id is -4"},
        {with("views", RoomValue{RoomArray{RoomValue{5}, RoomValue{5}}}), "listed twice"},
    };
    for (const auto& [payload, reason] : cases) {
        std::string error;
        // A refused payload gives an empty result and puts the reason in the string, if one was
        // passed.
        EXPECT_FALSE(DecodeInstantiation(payload, &error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }

    // On the wire: skipped with an error line; a good one after it still works.
    TestClient a;
    ASSERT_TRUE(Create(a, "ann"));
    a.client.Network().HandleEvent(EventCode::Instantiation, cases[3].first, 2);
    EXPECT_TRUE(Logged("[rooms] creation from actor 2 skipped: 'pos' is a int"));
    // This payload decodes correctly. It is refused later, when its single id is compared with the
    // two views in the template.
    a.client.Network().HandleEvent(EventCode::Instantiation, with("views", RoomValue{RoomArray{RoomValue{2001}}}), 2);
    EXPECT_TRUE(Logged("it names 1 view ids, the template has 2 network views"));
    // A prefix of 0 names no level, so the creation is not tied to level 4 as the encoded original
    // is.
    a.client.Network().HandleEvent(EventCode::Instantiation, with("prefix", RoomValue::Byte(0)), 2);
    ASSERT_NE(CopyOf(a, 2001), nullptr);
    EXPECT_EQ(CopyOf(a, 2001)->GetComponent<NetworkView>()->OwnerActorNr(), 2);
    // The same creation again: 2001 is already registered, so the repeat is refused and the view
    // count stays at 2.
    a.client.Network().HandleEvent(EventCode::Instantiation, with("prefix", RoomValue::Byte(0)), 2);
    EXPECT_TRUE(Logged("skipped: view id 2001 is in use here"));
    EXPECT_EQ(a.client.Network().ViewCount(), 2u);
    // One error for each of the three skipped creations. The good one between them added none.
    EXPECT_EQ(ErrorCount(), 3u);
}

TEST_F(NetworkInstantiation, TheControllerDestroysOnEveryClientOthersAreRefused) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    Ref<GameObject> bot = b.client.Network().Instantiate("Bot", kPosition, kRotation);
    Ref<GameObject> crate = a.client.Network().InstantiateRoomObject("Crate", kPosition, kRotation);
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return CopyOf(a, 2001) && CopyOf(c, 2001) && CopyOf(b, 1) && CopyOf(c, 1); }));
    // These references turn empty when the object itself is destroyed. A lookup by view id would
    // show only that the view had been forgotten.
    Ref<GameObject> botOnA(CopyOf(a, 2001));
    Ref<GameObject> botOnC(CopyOf(c, 2001));

    // Actor 1 is the master, yet that gives it no right to destroy an object that another player
    // controls.
    EXPECT_FALSE(a.client.Network().Destroy(botOnA));
    EXPECT_TRUE(Logged("[rooms] network destroy of 'Bot' refused: actor 2 controls view 2001, not this client (actor 1)"));
    EXPECT_FALSE(b.client.Network().Destroy(Ref<GameObject>(CopyOf(b, 1))));  // a room object: the master's
    // Gives a destroy sent by mistake the time to take effect before the objects are checked.
    PumpFor({&a, &b, &c}, std::chrono::milliseconds(40));
    EXPECT_TRUE(botOnA);
    EXPECT_TRUE(CopyOf(c, 1));

    EXPECT_TRUE(b.client.Network().Destroy(bot));
    EXPECT_EQ(CopyOf(b, 2001), nullptr);  // forgotten at once
    EXPECT_TRUE(a.client.Network().Destroy(crate));
    // Waits for the objects themselves on a and c, and for the room object's views on the other
    // two clients.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return !botOnA && !botOnC && !CopyOf(b, 1) && !CopyOf(c, 1); }));
    EXPECT_FALSE(bot);
    EXPECT_EQ(RootsNamed("Bot"), 0u);
    EXPECT_EQ(RootsNamed("Crate"), 0u);
    for (TestClient* t : {&a, &b, &c}) EXPECT_EQ(t->client.Network().ViewCount(), 0u);
    EXPECT_EQ(ErrorCount(), 2u);

    // Comes after the error count above, so the line it logs is not part of the 2 expected there.
    a.client.Network().HandleEvent(EventCode::Destroy, RoomValue{RoomMap{{"views", RoomValue{RoomArray{RoomValue{4242}}}}}}, 2);
    EXPECT_TRUE(Logged("[rooms] destroy from actor 2 skipped: unknown view 4242"));
}

TEST_F(NetworkInstantiation, OwnershipTransferMovesControlOnEveryClient) {
    TestClient a, b, c, d;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    for (TestClient* t : {&a, &b, &c}) t->client.SetSerializationRate(50);
    Ref<GameObject> bot = b.client.Network().Instantiate("Bot", kPosition, kRotation);
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return CopyOf(a, 2001) && CopyOf(c, 2001); }));
    NetworkView* onA = a.client.Network().Find(2001);
    NetworkView* onB = b.client.Network().Find(2001);
    NetworkView* onC = c.client.Network().Find(2001);

    // Again the master, which may not take over a view that actor 2 controls.
    EXPECT_FALSE(onA->TransferOwnership(1));
    EXPECT_TRUE(Logged("[rooms] view 2001: only its controller (actor 2) may transfer its ownership"));

    // The owner hands the view to actor 3 directly, and c makes no call of its own to receive it.
    ASSERT_TRUE(onB->TransferOwnership(3));
    EXPECT_EQ(onB->OwnerActorNr(), 3);  // applied here at once
    EXPECT_FALSE(onB->IsMine());
    // The former owner is left out of the condition because it applied the change when it made the
    // call.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return onA->OwnerActorNr() == 3 && onC->OwnerActorNr() == 3; }));
    EXPECT_TRUE(onC->IsMine());
    EXPECT_FALSE(onA->IsMine());

    // The new controller's state reaches the others, the old owner included.
    onC->GetComponent<Mover>()->score = 4;
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] {
        return onA->GetComponent<Mover>()->score == 4 && onB->GetComponent<Mover>()->score == 4;
    }));
    // Shows that the state came from actor 3 and that the former owner accepts it.
    EXPECT_EQ(onB->GetComponent<Mover>()->lastSender, 3);

    // A later joiner gets the creation, then the transfer.
    ASSERT_TRUE(Join(d, "dan"));
    // The creation alone would give owner 2, so the condition waits until the later transfer has
    // been applied too.
    ASSERT_TRUE(Pump({&d}, [&] { return CopyOf(d, 2001) && d.client.Network().Find(2001)->OwnerActorNr() == 3; }));
    // The single error is the transfer refused at the start.
    EXPECT_EQ(ErrorCount(), 1u);
}

TEST_F(NetworkInstantiation, LeavingDestroysNetworkedObjectsAndKeepsSceneViews) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    Ref<GameObject> bot = a.client.Network().Instantiate("Bot", kPosition, kRotation);
    // A view that belongs to b's scene and was not created over the network, so leaving the room
    // must not remove it.
    NetworkView& sceneViewB = SceneView<Handlers>(b, 7);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, 1002) != nullptr; }));
    // Held so that the test can see the object go, and not just its view.
    Ref<GameObject> copy(CopyOf(b, 1001));

    b.client.LeaveRoom();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.Has("left") && !copy; }));
    EXPECT_EQ(b.client.Network().Find(1001), nullptr);
    EXPECT_EQ(b.client.Network().Find(7), &sceneViewB);
    EXPECT_TRUE(b.client.Network().InstantiatedObjects().empty());
    EXPECT_TRUE(bot);  // the creator's own stays while it is in the room

    a.client.LeaveRoom();
    ASSERT_TRUE(Pump({&a}, [&] { return a.Has("left") && !bot; }));
    // Unlike b, this client had no scene view, so nothing is left.
    EXPECT_EQ(a.client.Network().ViewCount(), 0u);
    EXPECT_EQ(RootsNamed("Bot"), 0u);
}

TEST_F(NetworkInstantiation, CreationsOfAnotherLevelAreDropped) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    // The receiver is at level 2, while the sender changes its prefix before each creation to
    // cover another level, the same level and none.
    b.client.Network().SetLevelPrefix(2);
    a.client.Network().SetLevelPrefix(1);
    ASSERT_TRUE(a.client.Network().Instantiate("Crate", kPosition, kRotation));  // 1001, level 1
    a.client.Network().SetLevelPrefix(2);
    ASSERT_TRUE(a.client.Network().Instantiate("Bot", kPosition, kRotation));  // 1002 and 1003, level 2
    a.client.Network().SetLevelPrefix(0);
    ASSERT_TRUE(a.client.Network().Instantiate("Crate", kPosition, kRotation));  // 1004, no level
    // The last creation is the one to wait for. Messages arrive in order, so 1001 has been dealt
    // with by then and its absence is not just a delay.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, 1004) != nullptr; }));
    EXPECT_EQ(CopyOf(b, 1001), nullptr);
    EXPECT_NE(CopyOf(b, 1003), nullptr);
    // The Bot's two views, 1002 and 1003, and the Crate without a level, 1004.
    EXPECT_EQ(b.client.Network().ViewCount(), 3u);
    // Dropping a creation from another level is normal and logs no error.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkInstantiation, OnlyTheControllerSpeaksForAView) {
    TestClient a, b, c;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    ASSERT_TRUE(Join(c, "cid"));
    ASSERT_TRUE(Together({&a, &b, &c}));
    b.client.Network().Instantiate("Bot", kPosition, kRotation);
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return CopyOf(a, 2001) && CopyOf(c, 2001); }));
    Mover* onA = CopyOf(a, 2001)->GetComponent<Mover>();
    // Real updates from actor 2 may already have been read, so the check compares with this count
    // and not with zero.
    int readsBefore = onA->reads;
    NetworkObjects& net = a.client.Network();

    // As the server would hand them over from actor 3, who does not control view 2001 (actor 2 does).
    RoomArray state{RoomValue{2001}, RoomValue{RoomArray{RoomValue{Vector3{9, 9, 9}}, RoomValue{99}}}};
    // The entry holds the view id followed by the values to apply. The unchanged read count shows
    // that the refusal comes before the component sees them.
    net.HandleEvent(EventCode::SerializeState, RoomValue{RoomMap{{"states", RoomValue{RoomArray{RoomValue{state}}}}}}, 3);
    EXPECT_TRUE(Logged("[rooms] state of view 2001 from actor 3 skipped: actor 2 controls it"));
    EXPECT_EQ(onA->reads, readsBefore);
    EXPECT_NE(onA->score, 99);

    net.HandleEvent(EventCode::Destroy, RoomValue{RoomMap{{"views", RoomValue{RoomArray{RoomValue{2001}}}}}}, 3);
    EXPECT_TRUE(Logged("[rooms] destroy of view 2001 from actor 3 skipped: actor 2 controls it"));
    // Actor 3 tries to make itself the owner. The right to transfer is checked against the current
    // controller, so naming oneself does not help.
    net.HandleEvent(EventCode::OwnershipTransfer, RoomValue{RoomMap{{"view", RoomValue{2001}}, {"owner", RoomValue{3}}}}, 3);
    EXPECT_TRUE(Logged("[rooms] ownership transfer of view 2001 from actor 3 skipped: actor 2 controls it"));
    EXPECT_EQ(net.Find(2001)->OwnerActorNr(), 2);

    // A creation in another player's id range.
    InstantiationParameters p = net.MakeParameters("Crate", kPosition, kRotation, 0, {}, false);
    // Actor 3 may use 3001 to 3999, and 2005 falls in the range of actor 2. The rest of the
    // creation is well formed, so the id is what gets it refused.
    p.viewIds = {2005};
    net.HandleEvent(EventCode::Instantiation, EncodeInstantiation(p), 3);
    EXPECT_TRUE(Logged("[rooms] creation of 'Crate' from actor 3 skipped: view id 2005 is outside 3001..3999"));
    EXPECT_EQ(net.Find(2005), nullptr);

    // Destruction could show later than the message, so frames pass before the Bot is checked to
    // be still there.
    PumpFor({&a, &b, &c}, std::chrono::milliseconds(40));
    EXPECT_NE(CopyOf(a, 2001), nullptr);
    // One error for each of the four refused messages.
    EXPECT_EQ(ErrorCount(), 4u);
}
