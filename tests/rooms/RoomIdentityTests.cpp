// Who a room connection is: the account of its session, never what the client claims; a session that ends
// takes its room connections with it.
#include <gtest/gtest.h>

#include "RoomServerTestSupport.hpp"
#include "localbackend/state/GameState.hpp"

using namespace roomtest;

TEST(RoomIdentity, TheUserIsTheSessionsAndAnotherClaimIsRefused) {
    ServerLog log;
    ServerFixture::Options options;
    options.log = log.Hook();
    ServerFixture f(std::move(options));
    TestClient ann, eve, quiet, back;
    RoomOptions keep;
    keep.playerTtl = 60000;
    ASSERT_TRUE(f.Create(ann, "ann", "r", keep));
    ann.client.SetPlayerProperties(1, {{"team", RoomValue{1}}});
    ASSERT_TRUE(f.Pump({&ann}, [&] { return ann.Has("player-props:1"); }));
    ann.client.Disconnect();  // dropped: actor 1 waits for ann
    ASSERT_TRUE(f.Pump({&ann}, [&] { return !ann.disconnects.empty(); }));
    ASSERT_TRUE(f.Pump({}, [&] { return f.Server().InactiveActors("r") == std::vector<int>{1}; }));

    // Eve's own session, claiming to be ann: refused before anything else.
    eve.client.ConnectToMaster("127.0.0.1", f.Server().Port(), "2.4.3", TestAuth("ann", SessionOf("eve")));
    ASSERT_TRUE(f.Pump({&eve}, [&] { return !eve.disconnects.empty(); }));
    EXPECT_EQ(eve.disconnects, std::vector<DisconnectCause>{DisconnectCause::CustomAuthenticationFailed});
    EXPECT_EQ(eve.authFailure, "Authentication failed: the user id is not the session's");
    EXPECT_TRUE(log.Has("authentication failed: it claims user ann with a session of eve"));
    EXPECT_EQ(f.Server().InactiveActors("r"), std::vector<int>{1});

    // Claiming nothing, a client is the session's user; in the room it is a new actor, not ann's.
    AuthValues unnamed = TestAuth("", SessionOf("eve"));
    quiet.client.ConnectToMaster("127.0.0.1", f.Server().Port(), "2.4.3", unnamed);
    ASSERT_TRUE(f.Pump({&quiet}, [&] { return quiet.client.IsConnectedAndReady(); }));
    EXPECT_EQ(quiet.client.UserId(), "eve");
    quiet.client.RejoinRoom("r");
    ASSERT_TRUE(f.Pump({&quiet}, [&] {
        return quiet.Has("join-failed:" + std::to_string(RoomError::JoinFailedWithRejoinerNotFound));
    }));
    quiet.client.JoinRoom("r");
    ASSERT_TRUE(f.Pump({&quiet}, [&] { return quiet.client.InRoom(); }));
    EXPECT_EQ(quiet.client.LocalActorNumber(), 2);

    // Ann herself comes back to her actor and its properties.
    ASSERT_TRUE(f.Connect(back, "ann"));
    back.client.RejoinRoom("r");
    ASSERT_TRUE(f.Pump({&back}, [&] { return back.client.InRoom(); }));
    EXPECT_EQ(back.client.LocalActorNumber(), 1);
    EXPECT_EQ(back.client.LocalPlayer()->customProperties.at("team"), RoomValue{1});
}

// The backend's sessions, wired to the room server as the localbackend executable wires them.
class SessionEnds : public ::testing::Test {
protected:
    SessionEnds() : m_Fixture(Options(m_State)) {
        m_Listener =
            m_State->AddSessionEndListener([this](const std::string& token) { m_Fixture.Server().EndSession(token); });
    }
    ~SessionEnds() override { m_State->RemoveSessionEndListener(m_Listener); }

    static ServerFixture::Options Options(const std::shared_ptr<localbackend::GameState>& state) {
        ServerFixture::Options options;
        options.sessionUser = [state](const std::string& token) { return state->SessionUser(token); };
        return options;
    }

    // A guest signed up, in room "r" through its session; the room's first member when it makes the room.
    localbackend::SessionTokens JoinAsGuest(TestClient& c) {
        localbackend::SessionTokens tokens = m_State->SignUpGuest().tokens;
        AuthValues auth;
        auth.AddAuthParameter("session_token", tokens.session);
        c.client.ConnectToMaster("127.0.0.1", m_Fixture.Server().Port(), "2.4.3", auth);
        EXPECT_TRUE(m_Fixture.Pump({&c}, [&] { return c.client.IsConnectedAndReady(); }));
        RoomOptions keep;
        keep.playerTtl = 60000;
        c.client.JoinOrCreateRoom("r", keep);
        EXPECT_TRUE(m_Fixture.Pump({&c}, [&] { return c.client.InRoom(); }));
        return tokens;
    }

    std::shared_ptr<localbackend::GameState> m_State = std::make_shared<localbackend::GameState>();
    ServerFixture m_Fixture;
    std::size_t m_Listener = 0;
};

TEST_F(SessionEnds, SignOutRenewalAndDeletionDropTheRoomConnections) {
    struct Case {
        const char* what;
        std::function<void(const localbackend::SessionTokens&)> end;
    };
    const Case cases[] = {
        {"signed out", [&](const localbackend::SessionTokens& t) { EXPECT_TRUE(m_State->SignOut(t.session)); }},
        {"renewed", [&](const localbackend::SessionTokens& t) { EXPECT_TRUE(m_State->Renew(t.refreshToken)); }},
        {"account deleted",
         [&](const localbackend::SessionTokens& t) { EXPECT_TRUE(m_State->DeleteAccount(t.userId)); }},
    };
    TestClient witness;
    JoinAsGuest(witness);
    for (const Case& k : cases) {
        TestClient victim;
        localbackend::SessionTokens tokens = JoinAsGuest(victim);
        int actor = victim.client.LocalActorNumber();
        k.end(tokens);
        ASSERT_TRUE(m_Fixture.Pump({&victim, &witness}, [&] { return !victim.disconnects.empty(); })) << k.what;
        EXPECT_EQ(victim.disconnects, std::vector<DisconnectCause>{DisconnectCause::DisconnectByServerLogic}) << k.what;
        ASSERT_TRUE(m_Fixture.Pump({&witness}, [&] { return witness.Has("left:" + std::to_string(actor)); })) << k.what;
        // The token does not get in again.
        TestClient again;
        AuthValues auth;
        auth.AddAuthParameter("session_token", tokens.session);
        again.client.ConnectToMaster("127.0.0.1", m_Fixture.Server().Port(), "2.4.3", auth);
        ASSERT_TRUE(m_Fixture.Pump({&again}, [&] { return !again.disconnects.empty(); })) << k.what;
        EXPECT_EQ(again.disconnects, std::vector<DisconnectCause>{DisconnectCause::CustomAuthenticationFailed})
            << k.what;
    }
    EXPECT_TRUE(witness.client.InRoom());
    EXPECT_EQ(m_Fixture.Server().ConnectionCount(), 1u);
}
