// Inactive players and rejoin: a player who drops (or leaves asking to stay) keeps its actor for the room's
// player time to live and may come back as the same actor.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "RoomServerTestSupport.hpp"

using namespace roomtest;

namespace {

// Where an entry last is in the log; -1 when absent.
int LastIndexOf(const TestClient& t, const std::string& entry) {
    auto it = std::find(t.log.rbegin(), t.log.rend(), entry);
    return static_cast<int>(t.log.rend() - it) - 1;
}

RoomOptions WithPlayerTtl(int ms) {
    RoomOptions options;
    options.playerTtl = ms;
    return options;
}

// The server logic's view of joins and leaves ("joined:N", "left:N"); it runs on a server thread.
struct Presence {
    std::mutex mutex;
    std::vector<std::string> seen;
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

class PresenceLogic : public localbackend::rooms::RoomServerLogic {
public:
    explicit PresenceLogic(Presence& presence) : m_Presence(presence) {}
    void OnEvent(localbackend::rooms::RoomLogicContext&, int, std::uint8_t, const RoomValue&) override {}
    // After a join (a rejoin too) has been answered and announced.
    void OnPlayerJoined(localbackend::rooms::RoomLogicContext&, int actor) override { Note("joined:", actor); }
    // After a player has left or become inactive.
    void OnPlayerLeft(localbackend::rooms::RoomLogicContext&, int actor) override { Note("left:", actor); }

private:
    void Note(const char* what, int actor) {
        std::lock_guard lock(m_Presence.mutex);
        m_Presence.seen.push_back(what + std::to_string(actor));
    }
    Presence& m_Presence;
};

}  // namespace

TEST(RoomRejoin, DroppedPlayerComesBackAsTheSameActorWithItsPropertiesAndTheCache) {
    struct Case {
        const char* how;
        bool destroy;  // the player's client is destroyed (a new one rejoins); else Disconnect, then ReconnectAndRejoin
    };
    for (const Case& k : {Case{"destroyed", true}, Case{"disconnected", false}}) {
        SCOPED_TRACE(k.how);
        ServerFixture f;
        TestClient a;
        auto b = std::make_unique<TestClient>();
        ASSERT_TRUE(f.Create(a, "ann", "r", WithPlayerTtl(60000)));
        b->client.SetNickName("Bob");
        ASSERT_TRUE(f.Join(*b, "bob", "r"));
        b->client.SetPlayerProperties(2, {{"team", RoomValue{2}}});
        a.client.RaiseEvent(20, RoomValue{"ann's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
        ASSERT_TRUE(f.Pump({&a, b.get()}, [&] { return b->events.size() == 1 && a.Has("player-props:2"); }));
        b->client.RaiseEvent(21, RoomValue{"bob's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
        b->client.RaiseEvent(22, RoomValue{"room's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCacheGlobal});
        ASSERT_TRUE(f.Pump({&a}, [&] { return a.events.size() == 2; }));

        if (k.destroy) {
            b.reset();
        } else {
            b->client.Disconnect();
            ASSERT_TRUE(f.Pump({b.get()}, [&] { return !b->disconnects.empty(); }));
        }
        ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("left:2"); }));
        EXPECT_EQ(a.client.CurrentRoom()->GetPlayer(2), nullptr);
        EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{2});

        if (k.destroy) {
            b = std::make_unique<TestClient>();
            ASSERT_TRUE(f.Connect(*b, "bob"));
            EXPECT_TRUE(b->client.RejoinRoom("r"));
        } else {
            b->events.clear();
            b->log.clear();
            EXPECT_TRUE(b->client.ReconnectAndRejoin());
        }
        // "entered:2" stands in a's log from the first join already: wait for the one after the leave.
        ASSERT_TRUE(f.Pump({&a, b.get()}, [&] {
            return b->client.InRoom() && b->events.size() == 3 && LastIndexOf(a, "entered:2") > LastIndexOf(a, "left:2");
        }));
        EXPECT_EQ(b->client.LocalActorNumber(), 2);
        EXPECT_FALSE(b->Has("created"));
        EXPECT_EQ(b->client.LocalPlayer()->customProperties.at("team"), RoomValue{2});
        EXPECT_EQ(b->client.CurrentRoom()->masterClientId, 1);
        EXPECT_EQ(b->client.CurrentRoom()->PlayerCount(), 2);
        // The whole cache, its own events included, in the order cached.
        EXPECT_EQ(b->EventCodes(), (std::vector<int>{20, 21, 22}));
        EXPECT_EQ(b->events[1].sender, 2);
        EXPECT_EQ(b->events[1].data, RoomValue{"bob's"});
        // The others saw it leave, then come back as itself.
        EXPECT_LT(LastIndexOf(a, "left:2"), LastIndexOf(a, "entered:2"));
        const Player* back = a.client.CurrentRoom()->GetPlayer(2);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->nickName, "Bob");
        EXPECT_EQ(back->customProperties.at("team"), RoomValue{2});
        EXPECT_TRUE(f.Server().InactiveActors("r").empty());
    }
}

TEST(RoomRejoin, WithoutPlayerTtlADroppedPlayerIsGoneForGood) {
    ServerFixture f;
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    b.client.Disconnect();
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("left:2") && !b.disconnects.empty(); }));
    EXPECT_TRUE(f.Server().InactiveActors("r").empty());

    // The rejoin finds no actor; a plain join makes a new one.
    b.log.clear();
    ASSERT_TRUE(b.client.ReconnectAndRejoin());
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.Has("join-failed:32748"); }));
    EXPECT_EQ(b.log, (std::vector<std::string>{"connected", "join-failed:32748"}));
    EXPECT_EQ(b.failures.back().first, RoomError::JoinFailedWithRejoinerNotFound);
    EXPECT_EQ(b.client.State(), ClientState::ConnectedToMaster);
    b.client.JoinRoom("r");
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.client.InRoom(); }));
    EXPECT_EQ(b.client.LocalActorNumber(), 3);
}

TEST(RoomRejoin, LeavingAsInactiveKeepsTheActorAndLeavingForGoodDoesNot) {
    ServerFixture f;
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r", WithPlayerTtl(60000)));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    auto leave = [&](bool inactive, const std::string& seen) {
        b.log.clear();
        ASSERT_TRUE(b.client.LeaveRoom(inactive));
        ASSERT_TRUE(f.Pump({&a, &b}, [&] { return b.Has("left") && a.Has(seen); }));
        EXPECT_EQ(b.client.State(), ClientState::ConnectedToMaster);
        a.log.clear();
    };
    auto comeBack = [&](bool rejoin) {
        b.log.clear();
        ASSERT_TRUE(rejoin ? b.client.RejoinRoom("r") : b.client.JoinRoom("r"));
        ASSERT_TRUE(f.Pump({&a, &b}, [&] { return !b.log.empty() && (!b.client.InRoom() || a.Has("entered:2")); }));
    };

    // A plain join by the inactive user takes its actor back, as a rejoin does.
    for (bool rejoin : {false, true}) {
        SCOPED_TRACE(rejoin ? "rejoin" : "join");
        leave(true, "left:2");
        EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{2});
        comeBack(rejoin);
        EXPECT_EQ(b.log, std::vector<std::string>{"joined"});
        EXPECT_EQ(b.client.LocalActorNumber(), 2);
    }

    leave(false, "left:2");
    EXPECT_TRUE(f.Server().InactiveActors("r").empty());
    comeBack(true);
    EXPECT_EQ(b.log, std::vector<std::string>{"join-failed:32748"});
    b.client.JoinRoom("r");
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.client.InRoom(); }));
    EXPECT_EQ(b.client.LocalActorNumber(), 3);
}

TEST(RoomRejoin, AnInactiveActorPastItsTtlIsGoneWithItsCachedEvents) {
    ServerFixture f;
    TestClient a, b, c;
    ASSERT_TRUE(f.Create(a, "ann", "r", WithPlayerTtl(150)));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    b.client.RaiseEvent(30, RoomValue{"bob's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.events.size() == 1; }));
    a.client.RaiseEvent(31, RoomValue{"ann's"}, {ReceiverGroup::Others, {}, EventCaching::AddToRoomCache});
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.events.size() == 1; }));
    b.client.LeaveRoom(true);
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("left:2") && b.Has("left"); }));

    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return f.Server().InactiveActors("r").empty(); }));
    b.client.RejoinRoom("r");
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.Has("join-failed:32748"); }));
    ASSERT_TRUE(f.Join(c, "cid", "r"));
    ASSERT_TRUE(f.Pump({&c}, [&] { return c.events.size() == 1; }));
    f.PumpFor({&c}, std::chrono::milliseconds(30));
    EXPECT_EQ(c.EventCodes(), std::vector<int>{31});

    // Alone in its room: the inactive actor holds the room, which closes once the actor's time is up.
    TestClient d;
    RoomOptions solo = WithPlayerTtl(300);
    ASSERT_TRUE(f.Create(d, "dan", "solo", solo));
    d.client.LeaveRoom(true);
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.Has("left"); }));
    EXPECT_TRUE(f.HasRoom("solo"));
    ASSERT_TRUE(f.Pump({&d}, [&] { return !f.HasRoom("solo"); }));
    d.client.RejoinRoom("solo");
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.Has("join-failed:32758"); }));
}

TEST(RoomRejoin, TheMasterMovesToTheLowestActiveActor) {
    Presence presence;
    ServerFixture::Options options;
    options.logicFactory = [&](const std::string&) { return std::make_unique<PresenceLogic>(presence); };
    ServerFixture f(std::move(options));
    TestClient a, b, c;
    RawClient spy(f.Server().Url());
    ASSERT_TRUE(f.Create(a, "ann", "r", WithPlayerTtl(60000)));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    ASSERT_TRUE(f.Join(c, "cid", "r"));
    ASSERT_TRUE(f.JoinRaw(spy, "spy", "r"));  // actor 4
    auto leaves = [&] { return spy.Of(RoomMessageKind::Event, EventCode::Leave); };

    // The master drops: it becomes inactive and the lowest active actor takes over.
    a.client.Disconnect();
    // Its own client has seen the disconnect too, so it may reconnect below.
    ASSERT_TRUE(f.Pump({&a, &b, &c}, [&] {
        return !a.disconnects.empty() && b.masterSwitchedTo == 2 && c.masterSwitchedTo == 2 && leaves().size() == 1 &&
               !spy.Of(RoomMessageKind::Event, EventCode::MasterClientSwitched).empty();
    }, {&spy}));
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_EQ(leaves()[0].Param(RoomParam::Actor), RoomValue{1});
    EXPECT_EQ(leaves()[0].Param(RoomParam::Inactive), RoomValue{true});
    EXPECT_EQ(spy.Of(RoomMessageKind::Event, EventCode::MasterClientSwitched).back().Param(RoomParam::Master), RoomValue{2});

    b.client.LeaveRoom(true);
    ASSERT_TRUE(f.Pump({&b, &c}, [&] { return c.client.IsMasterClient(); }));

    // Coming back does not make it the master again.
    ASSERT_TRUE(a.client.ReconnectAndRejoin());
    ASSERT_TRUE(f.Pump({&a, &c}, [&] { return a.client.InRoom() && c.Has("entered:1"); }));
    EXPECT_EQ(a.client.LocalActorNumber(), 1);
    EXPECT_EQ(a.client.CurrentRoom()->masterClientId, 3);
    EXPECT_FALSE(a.client.IsMasterClient());

    // The master leaves for good: actor 2 is lower but inactive, so actor 1 takes over.
    c.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&a, &c}, [&] { return a.client.IsMasterClient() && c.Has("left"); }, {&spy}));
    ASSERT_TRUE(f.Pump({}, [&] { return leaves().size() == 3; }, {&spy}));
    EXPECT_EQ(leaves()[2].Param(RoomParam::Actor), RoomValue{3});
    EXPECT_EQ(leaves()[2].Param(RoomParam::Inactive), RoomValue{false});
    EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{2});

    // The room's logic heard of every leave, inactive or not, and of the rejoin.
    ASSERT_TRUE(f.Pump({}, [&] { return presence.Seen().size() == 8; }));
    EXPECT_EQ(presence.Seen(), (std::vector<std::string>{"joined:1", "joined:2", "joined:3", "joined:4", "left:1",
                                                         "left:2", "joined:1", "left:3"}));
}

TEST(RoomRejoin, FailuresAndLimits) {
    ServerFixture f;
    TestClient a, b, bobAgain, dan, cid;
    RoomOptions three = WithPlayerTtl(60000);
    three.maxPlayers = 3;
    ASSERT_TRUE(f.Create(a, "ann", "three", three));
    ASSERT_TRUE(f.Join(b, "bob", "three"));
    ASSERT_TRUE(f.Connect(bobAgain, "bob"));
    ASSERT_TRUE(f.Connect(dan, "dan"));

    struct Case {
        TestClient* who;
        std::string room;
        std::string expected;
    };
    const Case cases[] = {
        {&dan, "missing", "join-failed:32758"},      // no such room
        {&bobAgain, "three", "join-failed:32746"},  // bob is still active there on another connection
        {&dan, "three", "join-failed:32748"},        // dan never was in it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        k.who->log.clear();
        ASSERT_TRUE(k.who->client.RejoinRoom(k.room));
        ASSERT_TRUE(f.Pump({k.who}, [&] { return !k.who->log.empty(); }));
        EXPECT_EQ(k.who->log, std::vector<std::string>{k.expected});
        EXPECT_FALSE(k.who->failures.back().second.empty());
        EXPECT_EQ(k.who->client.State(), ClientState::ConnectedToMaster);
    }

    // Inactive, bob's room is never picked for it at random, though a seat is free.
    b.client.LeaveRoom(true);
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("left:2") && b.Has("left"); }));
    b.log.clear();
    b.client.JoinRandomRoom();
    ASSERT_TRUE(f.Pump({&b}, [&] { return !b.log.empty(); }));
    EXPECT_EQ(b.log, std::vector<std::string>{"random-failed:32760"});
    ASSERT_TRUE(f.Connect(cid, "cid"));
    cid.client.JoinRandomRoom();
    ASSERT_TRUE(f.Pump({&cid}, [&] { return cid.client.InRoom(); }));
    EXPECT_EQ(cid.client.LocalActorNumber(), 3);

    // Max players counts the inactive actor: dan finds the room full, bob still comes back.
    dan.log.clear();
    dan.client.JoinRoom("three");
    ASSERT_TRUE(f.Pump({&dan}, [&] { return !dan.log.empty(); }));
    EXPECT_EQ(dan.log, std::vector<std::string>{"join-failed:32765"});
    b.client.RejoinRoom("three");
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.client.InRoom(); }));
    EXPECT_EQ(b.client.LocalActorNumber(), 2);
    EXPECT_EQ(b.client.CurrentRoom()->PlayerCount(), 3);
}
