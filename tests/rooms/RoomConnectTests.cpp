/*
 * Takes a client to the master server and through the ways of not getting there. ConnectToMaster
 * only starts an attempt; its outcome arrives through callbacks while the fixture pumps, so each
 * test pumps until the expected one is recorded. A working session ends in the connected state, a
 * refused one reports an authentication failure and then disconnects, and an unreachable server
 * gives a disconnect with its own cause. After a failed attempt the same client can be used again.
 */
#include <gtest/gtest.h>

#include "RoomTestSupport.hpp"
#include "localbackend/ClosedPort.hpp"

using namespace roomtest;

TEST(RoomConnect, LiveSessionReachesTheMasterServer) {
    RoomFixture f;
    TestClient a;
    ASSERT_TRUE(f.Connect(a, "ann"));
    EXPECT_EQ(a.client.State(), ClientState::ConnectedToMaster);
    EXPECT_EQ(a.client.UserId(), "ann");
    EXPECT_EQ(a.log, std::vector<std::string>{"connected"});
    // The server's count is waited for, not read once, because the server keeps it on its own side
    // of the connection.
    EXPECT_TRUE(f.Pump({&a}, [&] { return f.Server().ConnectionCount() == 1; }));

    a.client.JoinLobby();
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.InLobby(); }));

    a.client.Disconnect();
    ASSERT_TRUE(f.Pump({&a}, [&] { return !a.disconnects.empty(); }));
    EXPECT_EQ(a.disconnects, std::vector<DisconnectCause>{DisconnectCause::DisconnectByClientLogic});
    EXPECT_EQ(a.client.State(), ClientState::Disconnected);
    EXPECT_STREQ(DisconnectCauseName(a.client.LastDisconnectCause()), "DisconnectByClientLogic");
}

TEST(RoomConnect, RefusedSessionFailsAuthenticationAndCloses) {
    RoomFixture f;
    for (const char* token : {"stale-token", ""}) {
        TestClient a;
        a.client.ConnectToMaster("127.0.0.1", f.Server().Port(), "2.4.3", f.Auth("ann", token));
        ASSERT_TRUE(f.Pump({&a}, [&] { return !a.disconnects.empty(); })) << token;
        EXPECT_FALSE(a.authFailure.empty()) << token;
        EXPECT_EQ(a.disconnects, std::vector<DisconnectCause>{DisconnectCause::CustomAuthenticationFailed});
        EXPECT_FALSE(a.Has("connected"));
        EXPECT_EQ(a.client.State(), ClientState::Disconnected);
    }
    // The refused connections are closed on the server's side as well, not just reported to the
    // clients.
    EXPECT_EQ(f.Server().ConnectionCount(), 0u);
}

TEST(RoomConnect, UnreachableServerIsAnExceptionOnConnect) {
    localbackend::ClosedPort closed;
    RoomFixture f;
    TestClient a;
    // True although nothing can answer: the attempt has started, and its failure shows up later as
    // a disconnect.
    ASSERT_TRUE(a.client.ConnectToMaster("127.0.0.1", closed.Port(), "2.4.3", f.Auth("ann")));
    EXPECT_FALSE(a.client.ConnectToMaster("127.0.0.1", closed.Port(), "2.4.3", f.Auth("ann")));  // already connecting
    ASSERT_TRUE(f.Pump({&a}, [&] { return !a.disconnects.empty(); }));
    EXPECT_EQ(a.disconnects, std::vector<DisconnectCause>{DisconnectCause::ExceptionOnConnect});
    // The client can connect again afterwards.
    ASSERT_TRUE(f.Connect(a, "ann"));
}
