// Teams against the local backend with real clients: the team repository and use cases over REST, and every
// team push arriving on the push channel of the players it concerns, and of nobody else.
#include <gtest/gtest.h>

#include "TeamFixture.hpp"

namespace {

using socialtest::Player;

// Adds the two match use cases to the team fixture's four. They share its repository and session,
// so whoever ActAs named last is the player each request speaks for.
class TeamTest : public socialtest::TeamFixture {
protected:
    void SetUp() override {
        // The base has to run first because it creates the repository that the two use cases below
        // are given.
        TeamFixture::SetUp();
        starter = &services->AddComponent<zk::MatchTeamStarter>();
        starter->m_Repository = repository;
        broadcaster = &services->AddComponent<zk::MatchBroadcaster>();
        broadcaster->m_Repository = repository;
    }

    // The path must match exactly, so "/team/" counts teams being made and leaves out
    // "/team/invite" and the rest.
    std::size_t Posts(const std::string& path) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == "POST" && r.path == path ? 1 : 0;
        return n;
    }

    // Leaves the given player acting afterwards. A test that goes on as somebody else needs
    // another ActAs.
    zk::TeamPtr CurrentOf(const Player& player) {
        ActAs(player);
        return Await(finder->Execute());
    }

    zk::MatchTeamStarter* starter = nullptr;
    zk::MatchBroadcaster* broadcaster = nullptr;
};

TEST_F(TeamTest, TheTeamRoadPushesEachStepToThePlayersItConcerns) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& stranger = NewPlayer("Stranger");
    BefriendOver(lead, mate);

    ActAs(lead);
    EXPECT_FALSE(Await(finder->Execute())) << "no team before the first invitation";
    // One call covers both steps for a player in no team: the team is made, then the friend is
    // invited into it.
    Await(invitator->Execute(FriendOf(mate)));
    ASSERT_TRUE(Until([&] { return mate.Count("/invite-team") == 1; }));
    const nlohmann::json invitation = mate.Of("/invite-team")[0];
    EXPECT_EQ(invitation.at("userId"), lead.Id());
    EXPECT_EQ(invitation.at("senderNickname"), "Lead");
    const std::string teamId = invitation.at("teamId");

    zk::TeamPtr team = CurrentOf(lead);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamId(), teamId);
    EXPECT_TRUE(team->ImMaster(lead.Id()));
    // An invited player is listed as pending and becomes a member by accepting.
    ASSERT_EQ(team->Pendings().size(), 1u);
    EXPECT_EQ(team->Pendings()[0].Id(), mate.Id());
    ASSERT_TRUE(team->Creator().Character()) << "the creator's loadout comes with the team";

    ActAs(mate);
    // Pending invitations are read for the acting player, hence the switch to the mate just
    // before.
    zk::PendingTeamRequestsPtr pending = Await(repository->Pending());
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->Requests().size(), 1u);
    EXPECT_TRUE(pending->Requests()[0].ImMaster(lead.Id()));
    Await(accepter->Execute(teamId));
    // Accepting tells the two sides different things: the mate hears that it entered, the lead
    // that its invitation was accepted and that a player came in.
    ASSERT_TRUE(Until([&] { return mate.Count("/enter-team") == 1 && lead.Count("/accept-team") == 1; }));
    EXPECT_EQ(mate.Of("/enter-team")[0].at("teamId"), teamId);
    EXPECT_EQ(lead.Of("/player-enter-team").at(0).at("playerEnteredId"), mate.Id());
    EXPECT_EQ(lead.Of("/accept-team")[0].at("playerEnteredNickname"), "Mate");
    team = CurrentOf(mate);
    ASSERT_TRUE(team);
    EXPECT_TRUE(team->Inside(mate.Id()));
    EXPECT_FALSE(team->ImMaster(mate.Id()));

    // The start counts down on both, then the leader's room brings the mate after it.
    ActAs(lead);
    EXPECT_TRUE(Await(starter->Execute()));
    // Every countdown push uses this route, so its arrival alone does not mean the match has
    // begun; the one with start set to true does.
    auto started = [](const Player& p) {
        for (const nlohmann::json& push : p.Of("/start-match"))
            if (push.at("start") == true) return true;
        return false;
    };
    ASSERT_TRUE(Until([&] { return started(lead) && started(mate); }));
    const std::vector<nlohmann::json> countdown = mate.Of("/start-match");
    // Guards front and back below, which need a vector that is not empty. The countdown values are
    // strings, running from "3" to "0".
    ASSERT_GE(countdown.size(), 2u);
    EXPECT_EQ(countdown.front().at("countdown"), "3");
    EXPECT_EQ(countdown.front().at("start"), false);
    EXPECT_EQ(countdown.back().at("countdown"), "0");
    // Still acting as the lead, whose room id is passed on to the mate.
    Await(broadcaster->Execute("room-7"));
    ASSERT_TRUE(Until([&] { return mate.Count("/enter-match") == 1; }));
    EXPECT_EQ(mate.Of("/enter-match")[0].at("matchId"), "room-7");

    ActAs(mate);
    Await(exiter->Execute());
    // The one who leaves gets "/exit-team" and those who stay get "/player-exit-team", so each
    // side can be told apart by route.
    ASSERT_TRUE(Until([&] { return mate.Count("/exit-team") == 1 && lead.Count("/player-exit-team") == 1; }));
    EXPECT_EQ(lead.Of("/player-exit-team")[0].at("playerExitedId"), mate.Id());
    EXPECT_FALSE(CurrentOf(mate));
    // The absent pushes are checked at the end, after later ones have come through, so a wrong one
    // sent earlier has had time to arrive.
    EXPECT_EQ(lead.Count("/enter-match"), 0u) << "the leader is not sent after its own room";
    EXPECT_EQ(lead.Count("/exit-team"), 0u);
    EXPECT_TRUE(stranger.pushes.empty()) << "a player outside the team hears nothing of it";
}

TEST_F(TeamTest, TheCreatorLeavingEndsTheTeamForEveryPlayer) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    BefriendOver(lead, mate);
    ActAs(lead);
    Await(invitator->Execute(FriendOf(mate)));
    ASSERT_TRUE(Until([&] { return mate.Count("/invite-team") == 1; }));
    ActAs(mate);
    // The team id is taken from the push, as an invited client would learn it.
    Await(accepter->Execute(mate.Of("/invite-team")[0].at("teamId")));
    ActAs(lead);
    // The lead made the team, so its exit ends the team instead of shrinking it, and the mate is
    // put out without asking.
    Await(exiter->Execute());
    ASSERT_TRUE(Until([&] { return mate.Count("/exit-team") == 1; }));
    const nlohmann::json exited = mate.Of("/exit-team")[0];
    // In this push userId is the player being told and playerExitedUserId the one whose leaving
    // caused it.
    EXPECT_EQ(exited.at("userId"), mate.Id());
    EXPECT_EQ(exited.at("playerExitedUserId"), lead.Id());
    EXPECT_EQ(exited.at("playerExitedNickname"), "Lead");
    EXPECT_FALSE(CurrentOf(mate));
    EXPECT_FALSE(CurrentOf(lead));
    // Leaving again: no team, no request.
    backend.ClearRequests();
    // The lead is still acting after the last read and is in no team now. The recorded requests
    // were just cleared, so the count covers this second exit alone.
    Await(exiter->Execute());
    EXPECT_EQ(Posts("/team/exit"), 0u);
}

TEST_F(TeamTest, TwoInvitationsAtOnceFromAPlayerInNoTeamMakeOneTeam) {
    Player& lead = NewPlayer("Lead");
    Player& first = NewPlayer("First");
    Player& second = NewPlayer("Second");
    BefriendOver(lead, first);
    BefriendOver(lead, second);
    ActAs(lead);
    backend.ClearRequests();
    // Both tasks are started before either is awaited, so the second begins while the first may
    // still be making the team. Awaiting them one by one would not test this.
    engine::Task<void> one = invitator->Execute(FriendOf(first));
    engine::Task<void> two = invitator->Execute(FriendOf(second));
    Await(one);
    Await(two);
    // One post to make a team for two invitations; the equal team ids and the two pending players
    // below show that both ended up in it.
    EXPECT_EQ(Posts("/team/"), 1u);
    ASSERT_TRUE(Until([&] { return first.Count("/invite-team") == 1 && second.Count("/invite-team") == 1; }));
    EXPECT_EQ(first.Of("/invite-team")[0].at("teamId"), second.Of("/invite-team")[0].at("teamId"));
    zk::TeamPtr team = CurrentOf(lead);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->Pendings().size(), 2u);
}

// The acting player is the session's: a form cannot act for another, nor for a team it is not in.
TEST_F(TeamTest, ThePlayerActsOnlyOnItsOwnTeamAndFriends) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& stranger = NewPlayer("Stranger");
    BefriendOver(lead, mate);
    ActAs(lead);
    Await(invitator->Execute(FriendOf(mate)));
    ASSERT_TRUE(Until([&] { return mate.Count("/invite-team") == 1; }));
    const std::string teamId = mate.Of("/invite-team")[0].at("teamId");

    // The status is what tells the refusals apart: 400 for inviting oneself, 403 for a friend or
    // team that is not the player's to use, 404 where the player has no such team or invitation.
    struct Case {
        const char* what;
        const Player* as;
        std::string path;
        std::vector<std::pair<std::string, std::string>> form;
        int status;
    };
    // These run while the invitation is still open, and that matters: the mate is in no team yet,
    // so starting a match gives 404 here and 403 once it has joined. The case that accepts for the
    // mate is sent by the stranger, whose session has no invitation, so the userId in the form
    // does not help it.
    const std::vector<Case> cases = {
        {"inviting a player who is no friend",
         &lead,
         "/team/invite",
         {{"friendId", stranger.Id()}, {"teamId", teamId}},
         403},
        {"inviting into a team it is not in",
         &stranger,
         "/team/invite",
         {{"friendId", lead.Id()}, {"teamId", teamId}},
         403},
        {"accepting for another player", &stranger, "/team/accept", {{"teamId", teamId}, {"userId", mate.Id()}}, 404},
        {"starting a team it does not lead", &mate, "/team/start-match", {}, 404},
        {"broadcasting without leading", &stranger, "/team/broadcast-match", {{"matchId", "room"}}, 404},
        {"leaving a team it is not in", &stranger, "/team/exit", {{"teamId", teamId}}, 404},
        {"inviting itself", &lead, "/team/invite", {{"friendId", lead.Id()}, {"teamId", teamId}}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PostAs(*c.as, c.path, c.form), c.status);
    }
    // Also shows that the stranger's attempt did not use up the mate's invitation.
    ASSERT_EQ(PostAs(mate, "/team/accept", {{"teamId", teamId}}), 200);
    EXPECT_EQ(PostAs(mate, "/team/start-match", {}), 403) << "a member who does not lead";
    EXPECT_EQ(PostAs(mate, "/team/accept", {{"teamId", teamId}}), 404) << "an invitation is used once";
    EXPECT_TRUE(stranger.pushes.empty());
}

// What the backend answers for the current team, read by the repository: anything incomplete is no team.
TEST_F(TeamTest, AnIncompleteTeamAnswerIsNoTeam) {
    // One minimal loadout entry, reused for all four slots of a player.
    const std::string hero = R"({"id":"h","genetic":{},"stats":{},"skin":{}})";
    const std::string full = R"({"id":"p1","nickname":"P","character":)" + hero + R"(,"primary":)" + hero +
                             R"(,"secondary":)" + hero + R"(,"complement":)" + hero + "}";
    // Differs from the full player in lacking the complement, apart from its id and nickname.
    const std::string noComplement =
        R"({"id":"p2","nickname":"Q","character":)" + hero + R"(,"primary":)" + hero + R"(,"secondary":)" + hero + "}";
    struct Case {
        const char* what;
        std::string team;  // the "team" member; empty: none
        bool read;
    };
    // The last two cases differ just in the incomplete second player, so one such member is enough
    // to turn a whole team into none.
    const std::vector<Case> cases = {
        {"no team", "", false},
        {"an empty id", R"({"id":"","creator":)" + full + "}", false},
        {"a member without its complement",
         R"({"id":"t","creator":)" + full + R"(,"players":[)" + full + "," + noComplement + "]}", false},
        {"a whole team", R"({"id":"t","creator":)" + full + R"(,"players":[)" + full + "]}", true},
    };
    Player& player = NewPlayer("P", false);
    ActAs(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With an empty team text the data object is {}; otherwise it is {"team":...}, so the
        // first case leaves the key out altogether.
        const std::string body = R"({"statusCode":200,"success":true,"message":"","data":{)" +
                                 (c.team.empty() ? "" : R"("team":)" + c.team) + "}}";
        // Each round registers the route anew with its own answer. The handler takes the body by
        // value because it stays registered after the loop's string is gone.
        backend.AddRoute("GET", "/team/v2",
                         [body](const localbackend::Request&) { return localbackend::Response::Json(200, body); });
        zk::TeamPtr team = Await(finder->Execute());
        EXPECT_EQ(team != nullptr, c.read);
        if (team) {
            EXPECT_TRUE(team->Inside("p1"));
            // The creator's id is "p1", so "P1" must not pass for it.
            EXPECT_FALSE(team->ImMaster("P1")) << "the creator's id compares exactly";
        }
    }
}

}  // namespace

namespace {

// The channel's own invitation: the connection speaks for the user that connected it, never for a user it names.
TEST_F(TeamTest, AnInvitationOverTheChannelComesFromTheConnectedPlayer) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& stranger = NewPlayer("Stranger");
    BefriendOver(lead, mate);
    // Sent as raw text, past the client's use cases. Here userId names the friend to invite,
    // whereas in the push the mate receives it names the sender, so the ids swap from mate to
    // lead.
    lead.channel->SendText(R"({"route":"/invite-team","body":{"userId":")" + mate.Id() + R"("}})");
    ASSERT_TRUE(Until([&] { return mate.Count("/invite-team") == 1; }));
    EXPECT_EQ(mate.Of("/invite-team")[0].at("userId"), lead.Id());
    // The lead had no team and posted none: the invitation over the channel made it.
    ASSERT_TRUE(state->Social().TeamOf(lead.Id()));
    // A stranger is no friend of the mate: refused, and nothing reaches the mate.
    stranger.channel->SendText(R"({"route":"/invite-team","body":{"userId":")" + mate.Id() + R"("}})");
    // The stranger's error push marks the point where the refusal has been handled, so the mate's
    // unchanged count of 1 can be read after it.
    ASSERT_TRUE(Until([&] { return stranger.Count("/error") == 1; }));
    EXPECT_EQ(mate.Count("/invite-team"), 1u);
    // A refused invitation must not leave a newly made team behind.
    EXPECT_FALSE(state->Social().TeamOf(stranger.Id()));
}

}  // namespace
