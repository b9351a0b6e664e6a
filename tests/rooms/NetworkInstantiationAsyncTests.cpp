// Asynchronous networked instantiation (event 213) through a template pool's InstantiateAsync.
#include <gtest/gtest.h>

#include <stdexcept>

#include "NetworkTestSupport.hpp"

using namespace nettest;

namespace {

// Checks that an object created through an asynchronous pool holds back the receiver's later
// messages until its copy exists, and that a failure on either side leaves no networked object
// there. The tests hand clients a pool whose requests can be held, then released or failed, and
// pump the clients until a task completes or a request is pending. The creator gets its object
// first and the receiver then asks its own pool, so the two sides can be held or failed
// separately.
class NetworkInstantiationAsync : public NetFixture {
protected:
    // Completion covers faults as well as success, so callers still have to check which of the two
    // they got.
    bool Done(const Task<Ref<GameObject>>& task, std::initializer_list<TestClient*> clients) {
        return Pump(clients, [&] { return task.IsCompleted(); });
    }
};

const Vector3 kPosition{4, 5, 6};
const Quaternion kRotation = Quaternion::Euler(30, 0, 0);

}  // namespace

TEST_F(NetworkInstantiationAsync, TheReceiverHandlesNothingLaterUntilItsCopyExists) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    GatedPool poolA;
    // With the gate open this pool completes without a Release, so the receiver's pool is the one
    // being held in this test.
    poolA.gated = false;
    GatedPool poolB;
    a.client.Network().SetTemplatePool(&poolA);
    b.client.Network().SetTemplatePool(&poolB);
    std::vector<bool> copyExistedAtEvent;
    // Samples the view at the moment an event is handed over. Checking after the pump could not
    // tell whether the copy came before the event or after it.
    b.client.OnEvent.Add([&](std::uint8_t, const RoomValue&, int) {
        copyExistedAtEvent.push_back(b.client.Network().Find(1001) != nullptr);
    });

    Task<Ref<GameObject>> creating = a.client.Network().InstantiateAsync("Bot", kPosition, kRotation, 0, {RoomValue{"x"}});
    ASSERT_TRUE(Done(creating, {&a, &b}));
    ASSERT_TRUE(creating.IsCompletedSuccessfully());
    Ref<GameObject> bot = creating.Result();
    ASSERT_TRUE(bot);
    EXPECT_TRUE(bot->ActiveSelf());
    // Actor 1's ids start at 1001, and the second view in the template takes 1002.
    EXPECT_EQ(bot->GetComponent<NetworkView>()->ViewId(), 1001);
    EXPECT_EQ(bot->GetComponent<Spawned>()->calls, 1);
    // Sent behind the creation, so it must not overtake the copy that is still being made on the
    // receiver.
    ASSERT_TRUE(a.client.RaiseEvent(5, RoomValue{"after"}));

    // A pending request shows that the creation has reached b and that b is now waiting for its
    // pool.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return poolB.PendingCount() == 1; }));
    // Gives the event ample time to arrive, so its absence below comes from the paused queue and
    // not from a slow delivery.
    PumpFor({&a, &b}, std::chrono::milliseconds(150));
    EXPECT_FALSE(b.client.IsMessageQueueRunning());
    EXPECT_TRUE(b.events.empty());
    EXPECT_EQ(CopyOf(b, 1001), nullptr);

    poolB.Release();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.events.size() == 1; }));
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
    EXPECT_EQ(copyExistedAtEvent, (std::vector<bool>{true}));
    GameObject* copy = CopyOf(b, 1001);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Position(), kPosition);
    EXPECT_NE(CopyOf(b, 1002), nullptr);
    Spawned* s = copy->GetComponent<Spawned>();
    EXPECT_EQ(s->calls, 1);
    EXPECT_EQ(s->info.sender, 1);
    EXPECT_EQ(s->data, (RoomArray{RoomValue{"x"}}));
    EXPECT_TRUE(Errors().empty());
    // The pools are locals declared after the clients and so are destroyed before them. Clearing
    // the pointers keeps the clients from holding a pool that is gone.
    b.client.Network().SetTemplatePool(nullptr);
    a.client.Network().SetTemplatePool(nullptr);
}

TEST_F(NetworkInstantiationAsync, APoolFaultFaultsTheCreatorsTaskAndSendsNothing) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    GatedPool poolA;
    GatedPool poolB;
    a.client.Network().SetTemplatePool(&poolA);
    b.client.Network().SetTemplatePool(&poolB);

    Task<Ref<GameObject>> creating = a.client.Network().InstantiateAsync("Bot", kPosition, kRotation);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return poolA.PendingCount() == 1; }));
    EXPECT_FALSE(creating.IsCompleted());
    // The creator's task ends with this same exception, its text unchanged.
    poolA.Fail(std::make_exception_ptr(std::runtime_error("bundle 'Bot' is missing")));
    ASSERT_TRUE(Done(creating, {&a, &b}));
    ASSERT_TRUE(creating.IsFaulted());
    try {
        // An exception of another type would pass the handler below and fail the test.
        std::rethrow_exception(creating.Exception());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bundle 'Bot' is missing");
    }
    PumpFor({&a, &b}, std::chrono::milliseconds(100));
    // The receiver's pool was not even asked, so the failed creation did not reach it.
    EXPECT_EQ(poolB.asyncRequests, 0);
    EXPECT_EQ(a.client.Network().ViewCount(), 0u);
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);
    EXPECT_TRUE(b.client.IsMessageQueueRunning());

    // A fault on a receiver: an error line there, and its queue runs again.
    poolA.gated = false;
    // The creator's pool now completes at once while b's is still gated, which moves the fault to
    // the receiver.
    Task<Ref<GameObject>> second = a.client.Network().InstantiateAsync("Bot", kPosition, kRotation);
    ASSERT_TRUE(Done(second, {&a, &b}));
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    // A marker behind the creation: its arrival later on shows that b's queue resumed after the
    // fault.
    ASSERT_TRUE(a.client.RaiseEvent(6, RoomValue{}));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return poolB.PendingCount() == 1; }));
    poolB.Fail(std::make_exception_ptr(std::runtime_error("no memory for 'Bot'")));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.events.size() == 1; }));
    EXPECT_TRUE(Logged("[rooms] asynchronous creation of 'Bot' from actor 1 failed: no memory for 'Bot'"));
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);
    a.client.Network().SetTemplatePool(nullptr);
    b.client.Network().SetTemplatePool(nullptr);
}

TEST_F(NetworkInstantiationAsync, TheDefaultPoolHasNoAsynchronousCreation) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    // No pool was set, so this goes to the default one, which reports its lack of support through
    // a faulted task and not by throwing from the call.
    Task<Ref<GameObject>> creating = a.client.Network().InstantiateAsync("Bot", kPosition, kRotation);
    ASSERT_TRUE(Done(creating, {&a, &b}));
    ASSERT_TRUE(creating.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(creating.Exception()), NotImplementedError);
    PumpFor({&a, &b}, std::chrono::milliseconds(60));
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);
    EXPECT_EQ(RootsNamed("Bot"), 0u);
}

TEST_F(NetworkInstantiationAsync, OutsideARoomOrNotTheMasterTheResultIsEmpty) {
    TestClient a, b;
    GatedPool poolA;
    poolA.gated = false;
    a.client.Network().SetTemplatePool(&poolA);
    Task<Ref<GameObject>> early = a.client.Network().InstantiateAsync("Bot", kPosition, kRotation);
    // Checked without pumping: a refusal returns a task that is already complete, with an empty
    // reference and no fault.
    ASSERT_TRUE(early.IsCompletedSuccessfully());
    EXPECT_FALSE(early.Result());
    EXPECT_TRUE(Logged("[rooms] cannot instantiate 'Bot' asynchronously: the client is Disconnected"));
    ASSERT_TRUE(Rooms().Connect(a, "ann"));
    // Connected to the server but not yet in a room, which is refused in the same way with the
    // state named in the log.
    Task<Ref<GameObject>> lobby = a.client.Network().InstantiateRoomObjectAsync("Crate", kPosition, kRotation);
    ASSERT_TRUE(lobby.IsCompletedSuccessfully());
    EXPECT_TRUE(Logged("the client is ConnectedToMaster"));
    // Both refusals come before the pool is asked for anything.
    EXPECT_EQ(poolA.asyncRequests, 0);

    a.client.CreateRoom("r", {});
    ASSERT_TRUE(Pump({&a}, [&] { return a.client.InRoom(); }));
    ASSERT_TRUE(Join(b, "bob"));
    // The count is taken first to show that refusing a client that is not the master adds no log
    // line.
    std::size_t lines = LogLines().size();
    Task<Ref<GameObject>> notMaster = b.client.Network().InstantiateRoomObjectAsync("Crate", kPosition, kRotation);
    ASSERT_TRUE(notMaster.IsCompletedSuccessfully());
    EXPECT_FALSE(notMaster.Result());
    EXPECT_EQ(LogLines().size(), lines);

    Task<Ref<GameObject>> crate = a.client.Network().InstantiateRoomObjectAsync("Crate", kPosition, kRotation);
    ASSERT_TRUE(Done(crate, {&a, &b}));
    ASSERT_TRUE(crate.Result());
    // Room objects are numbered from 1, outside the ranges that belong to the players.
    EXPECT_EQ(crate.Result()->GetComponent<NetworkView>()->ViewId(), 1);
    // The receiver uses its own pool: the default one here, which cannot create asynchronously.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return Logged("[rooms] asynchronous creation of 'Crate' from actor 1 failed"); }));
    // The failed creation must not leave the receiver's queue paused.
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
    a.client.Network().SetTemplatePool(nullptr);
}

TEST_F(NetworkInstantiationAsync, AnObjectThatComesBackActiveIsWarnedAboutAndStillNetworked) {
    TestClient a, b;
    ASSERT_TRUE(Create(a, "ann"));
    ASSERT_TRUE(Join(b, "bob"));
    GatedPool poolA;
    poolA.gated = false;
    // Makes the pool hand its object back already active, which the network code warns about but
    // accepts.
    poolA.giveActive = true;
    GatedPool poolB;
    poolB.gated = false;
    a.client.Network().SetTemplatePool(&poolA);
    b.client.Network().SetTemplatePool(&poolB);
    Task<Ref<GameObject>> creating = a.client.Network().InstantiateAsync("Crate", kPosition, kRotation);
    ASSERT_TRUE(Done(creating, {&a, &b}));
    ASSERT_TRUE(creating.Result());
    EXPECT_TRUE(Logged("[rooms] the template pool gave 'Crate' back active"));
    EXPECT_EQ(creating.Result()->GetComponent<NetworkView>()->ViewId(), 1001);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, 1001) != nullptr; }));
    // The creation callback still runs exactly once on the receiver's copy.
    EXPECT_EQ(CopyOf(b, 1001)->GetComponent<Spawned>()->calls, 1);
    // The message about the active object is a warning and does not count as an error.
    EXPECT_TRUE(Errors().empty());
    a.client.Network().SetTemplatePool(nullptr);
    b.client.Network().SetTemplatePool(nullptr);
}
