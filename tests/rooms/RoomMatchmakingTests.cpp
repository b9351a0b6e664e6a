/*
 * Checks how clients get into rooms and out of them: by name, at random, by join-or-create, by
 * leaving and by losing the connection. A test sends a request through a TestClient's RoomClient,
 * then pumps the clients involved until a condition on their log, state or room copy holds, since
 * the answer comes later. Logs are compared as whole lists where an extra or missing callback
 * should fail the test, so they are cleared before the request under test.
 */
#include <gtest/gtest.h>

#include "RoomTestSupport.hpp"

using namespace roomtest;

TEST(RoomMatchmaking, CreateThenJoinByName) {
    RoomFixture f;
    TestClient a, b;
    RoomOptions options;
    options.maxPlayers = 2;
    options.customProperties = {{"gm_id", RoomValue{3}}, {"first", RoomValue{false}}};
    // Both properties belong to the room, but just gm_id is named for the lobby, so the joiner
    // later finds propertiesListedInLobby holding gm_id alone.
    options.customRoomPropertiesForLobby = {"gm_id"};
    options.emptyRoomTtl = 60000;
    a.client.SetNickName("Ann");
    ASSERT_TRUE(f.Create(a, "ann", "arena", options));
    // The whole log is compared to pin the order as well: a creator hears "created" before
    // "joined". A joiner gets no "created", as checked for b below.
    EXPECT_EQ(a.log, (std::vector<std::string>{"connected", "created", "joined"}));
    EXPECT_TRUE(a.client.IsMasterClient());
    EXPECT_EQ(a.client.LocalActorNumber(), 1);

    b.client.SetNickName("Bob");
    ASSERT_TRUE(f.Join(b, "bob", "arena"));
    EXPECT_FALSE(b.Has("created"));
    const Room* room = b.client.CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, "arena");
    EXPECT_EQ(room->maxPlayers, 2);
    EXPECT_EQ(room->customProperties.at("gm_id"), RoomValue{3});
    EXPECT_EQ(room->propertiesListedInLobby, std::vector<std::string>{"gm_id"});
    EXPECT_EQ(room->emptyRoomTtl, 60000);
    EXPECT_EQ(room->masterClientId, 1);
    ASSERT_EQ(room->PlayerCount(), 2);
    EXPECT_EQ(room->GetPlayer(1)->nickName, "Ann");
    EXPECT_EQ(room->GetPlayer(1)->userId, "");  // user ids are not published in this room
    EXPECT_TRUE(b.client.LocalPlayer()->isLocal);
    EXPECT_EQ(b.client.LocalActorNumber(), 2);

    // Ann's own copy of the room gains actor 2 with this event, so wait for it before reading that
    // player; GetPlayer(2) is dereferenced next.
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("entered:2"); }));
    EXPECT_EQ(a.client.CurrentRoom()->GetPlayer(2)->nickName, "Bob");
}

TEST(RoomMatchmaking, FailuresCarryTheirCodes) {
    RoomFixture f;
    TestClient a, b, c, d;
    RoomOptions two;
    two.maxPlayers = 2;
    ASSERT_TRUE(f.Create(a, "ann", "full", two));
    ASSERT_TRUE(f.Join(b, "bob", "full"));

    // One request and the single log entry it must lead to, written as the callback's name and the
    // error code.
    struct Case {
        std::function<void(RoomClient&)> op;
        std::string expected;
    };
    // "full" has two seats, taken by ann and bob, so joining it gives 32765 and creating it again
    // 32766. No room has a gm_id of 9, so the random join finds nothing and gives 32760.
    const Case cases[] = {
        {[](RoomClient& rc) { rc.JoinRoom("missing"); }, "join-failed:32758"},
        {[](RoomClient& rc) { rc.JoinRoom("full"); }, "join-failed:32765"},
        {[](RoomClient& rc) { rc.CreateRoom("full", {}); }, "create-failed:32766"},
        {[](RoomClient& rc) { rc.JoinRandomRoom({{"gm_id", RoomValue{9}}}); }, "random-failed:32760"},
    };
    ASSERT_TRUE(f.Connect(c, "cid"));
    for (const Case& k : cases) {
        c.log.clear();
        k.op(c.client);
        ASSERT_TRUE(f.Pump({&c}, [&] { return !c.log.empty(); })) << k.expected;
        EXPECT_EQ(c.log, std::vector<std::string>{k.expected});
        // A refused request leaves the client connected to the master, which is what lets the same
        // client run the next case without reconnecting.
        EXPECT_EQ(c.client.State(), ClientState::ConnectedToMaster);
        EXPECT_FALSE(c.failures.back().second.empty());
    }

    // A closed room, and a user id that is still active in the room.
    a.client.SetRoomOpen(false);
    ASSERT_TRUE(f.Pump({&a}, [&] { return !a.client.CurrentRoom()->isOpen; }));
    // Bob frees one of the two seats, so the next refusal is due to the closed room (32764) and
    // not to a full one (32765).
    b.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&b}, [&] { return b.Has("left"); }));
    c.log.clear();
    c.client.JoinRoom("full");
    ASSERT_TRUE(f.Pump({&c}, [&] { return !c.log.empty(); }));
    EXPECT_EQ(c.log, std::vector<std::string>{"join-failed:32764"});
    a.client.SetRoomOpen(true);
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.CurrentRoom()->isOpen; }));
    // The room is open again with a seat free, so what is left to refuse is the user id. The
    // second connection as "ann" itself succeeds; it is the join that fails, because the first one
    // is still in the room.
    ASSERT_TRUE(f.Connect(d, "ann"));
    d.client.JoinRoom("full");
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.Has("join-failed:32746"); }));
}

TEST(RoomMatchmaking, JoinRandomMatchesExpectedPropertiesAndSize) {
    RoomFixture f;
    TestClient a, b, c, d;
    RoomOptions mode3, mode5, hidden;
    mode3.maxPlayers = 4;
    mode3.customProperties = {{"gm_id", RoomValue{3}}, {"pr", RoomValue{false}}};
    mode5.maxPlayers = 4;
    mode5.customProperties = {{"gm_id", RoomValue{5}}, {"pr", RoomValue{false}}};
    // A copy of mode5 that differs in visibility alone: it fits the same filter and size as
    // "five", so a match that ignored the flag could pick it.
    hidden = mode5;
    hidden.isVisible = false;
    ASSERT_TRUE(f.Create(c, "cid", "hidden5", hidden));  // invisible: never matched at random
    ASSERT_TRUE(f.Create(a, "ann", "three", mode3));
    ASSERT_TRUE(f.Create(b, "bob", "five", mode5));

    ASSERT_TRUE(f.Connect(d, "dan"));
    // "three" fails on gm_id and "hidden5" on visibility, which leaves "five" as the one possible
    // match.
    d.client.JoinRandomRoom({{"gm_id", RoomValue{5}}, {"pr", RoomValue{false}}}, 4);
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.client.InRoom(); }));
    EXPECT_EQ(d.client.CurrentRoom()->name, "five");

    d.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.Has("left"); }));
    d.log.clear();
    // Bob still holds "five" and gm_id 5 still fits it, so the failure comes from the size: 6
    // asked, 4 in the room.
    d.client.JoinRandomRoom({{"gm_id", RoomValue{5}}}, 6);  // no room of 6 players
    ASSERT_TRUE(f.Pump({&d}, [&] { return !d.log.empty(); }));
    EXPECT_EQ(d.log, std::vector<std::string>{"random-failed:32760"});

    // Join-or-create: creates when missing, joins when present.
    TestClient e;
    ASSERT_TRUE(f.Connect(e, "eve"));
    e.client.JoinOrCreateRoom("fresh", mode3);
    ASSERT_TRUE(f.Pump({&e}, [&] { return e.client.InRoom(); }));
    EXPECT_TRUE(e.Has("created"));
    // Cleared so that the comparison below also proves that no "created" came when the room
    // already existed.
    d.log.clear();
    d.client.JoinOrCreateRoom("fresh", mode3);
    ASSERT_TRUE(f.Pump({&d}, [&] { return d.client.InRoom(); }));
    EXPECT_EQ(d.log, std::vector<std::string>{"joined"});
}

TEST(RoomMatchmaking, MasterMovesToTheLowestActorWhenTheMasterLeaves) {
    RoomFixture f;
    TestClient a, b, c;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    ASSERT_TRUE(f.Join(c, "cid", "r"));
    // Both earlier members must know of actor 3 before the master leaves, or the player counts
    // checked below could be read too early.
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("entered:3") && b.Has("entered:3"); }));

    a.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&a, &b, &c}, [&] { return a.Has("left") && b.masterSwitchedTo && c.masterSwitchedTo; }));
    EXPECT_EQ(a.client.State(), ClientState::ConnectedToMaster);
    EXPECT_EQ(a.client.CurrentRoom(), nullptr);
    for (TestClient* t : {&b, &c}) {
        EXPECT_TRUE(t->Has("left:1"));
        // Actors 2 and 3 remain after 1 leaves, and the lower number takes over. Both clients must
        // agree on it, in the callback and in their room copy.
        EXPECT_EQ(t->masterSwitchedTo, 2);
        EXPECT_EQ(t->client.CurrentRoom()->masterClientId, 2);
        EXPECT_EQ(t->client.CurrentRoom()->PlayerCount(), 2);
    }
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_FALSE(c.client.IsMasterClient());

    // A dropped connection leaves the room the same way.
    b.client.Disconnect();
    // Waits for the value 3, not just for a switch: c still holds 2 from the first change, so a
    // test for nonzero would pass at once.
    ASSERT_TRUE(f.Pump({&b, &c}, [&] { return c.masterSwitchedTo == 3 && !b.disconnects.empty(); }));
    EXPECT_TRUE(c.client.IsMasterClient());
}
