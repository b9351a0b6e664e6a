// A round mode on the room server: two players and eight bots in two teams of five; a round ends when its
// clock runs out (the team with more standing, then more health, wins) or when a team has nobody standing;
// RestartRound brings everyone back and a new countdown starts the next round; two rounds won end the match.
#include <gtest/gtest.h>

#include <set>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"

namespace {

using namespace matchtest;
using zk::payload::IntAt;
using zk::payload::StringAt;
namespace Slot = zk::CharacterSlot;

constexpr int kRounds = 4;

class RoundTest : public MatchServerFixture {
protected:
    // Every character of the team, as the records name them.
    std::vector<std::string> TeamOf(const Player& p, std::int32_t team) {
        std::set<std::string> users;
        for (const RoomArray& r : p.Of(S2C::PlayerReceived))
            if (IntAt(r, Slot::Team) == team) users.insert(RecordUser(r));
        return {users.begin(), users.end()};
    }
    // Reports a death zone for every character of the team (any client's copy may).
    // A death zone takes the team: each death reported by the client that runs the character (the master
    // client for the bots).
    void EliminateTeam(Player& master, Player& other, std::int32_t team) {
        for (const std::string& user : TeamOf(master, team))
            (user == other.userId ? other : master).Send(zk::PlayerDeath(user));
    }
};

TEST_F(RoundTest, TwoRoundsEndByTheClockAndByEliminationThenTheThirdDecides) {
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    Play(kRounds, {a.get(), b.get()});
    ASSERT_EQ(a->Count(S2C::PlayerReceived), 10u);
    const std::int32_t aTeam = IntAt(*Record(*b, a->userId), Slot::Team);
    const std::int32_t bTeam = IntAt(*Record(*a, b->userId), Slot::Team);
    ASSERT_EQ(aTeam, 0);
    ASSERT_EQ(bTeam, 1);
    ASSERT_EQ(TeamOf(*a, 0).size(), 5u);
    EXPECT_EQ(IntAt(a->Last(S2C::MatchTimeChanged), 0), 90);
    EXPECT_EQ(a->Count(S2C::DropsSpawned), 0u);  // no drops in the round mode

    // Round 1 by the clock: five standing on each side, team 1's characters have more health.
    clock.Advance(90);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RoundEnded));
    EXPECT_EQ(a->Last(S2C::RoundEnded), (RoomArray{RoomValue{1}, RoomValue{1}}));
    EXPECT_EQ(a->Count(S2C::MatchEnding), 0u);

    // RestartRound, then every character back (a shield refill where one is missing), then the countdown.
    clock.Advance(rules->timing.roundRestart);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RestartRound));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RespawnPlayer, 10));
    EXPECT_EQ(a->Count(S2C::AllPlayersOperative), 1u);
    clock.Advance(rules->timing.roundOperative);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::AllPlayersOperative, 2));
    clock.Advance(rules->timing.startCountdown);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return IntAt(a->Last(S2C::MatchTimeChanged), 0) == 90; }));
    EXPECT_LT(a->IndexOf(S2C::RestartRound), a->IndexOf(S2C::RespawnPlayer));

    // Round 2: team 1 falls; nobody respawns within a round.
    EliminateTeam(*a, *b, 1);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RoundEnded, 2));
    EXPECT_EQ(a->Last(S2C::RoundEnded), (RoomArray{RoomValue{0}, RoomValue{2}}));
    EXPECT_EQ(b->Count(S2C::RespawnPlayerCountdown), 0u);
    b->Send(zk::PlayerRespawn(b->userId));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] {
        return serverLog.Has("actor " + std::to_string(b->Actor()) + ": PlayerRespawn (155) refused");
    }));
    Settle({a.get(), b.get()});
    EXPECT_EQ(a->Count(S2C::MatchEnding), 0u);  // one round each

    // Round 3 decides: team 0 has two.
    clock.Advance(rules->timing.roundRestart + rules->timing.roundOperative);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::AllPlayersOperative, 3));
    EXPECT_EQ(a->Count(S2C::RespawnPlayer), 20u);
    EXPECT_EQ(a->Count(S2C::PlayerHealed), 5u);  // the five who fell get their shields back
    clock.Advance(rules->timing.startCountdown);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return IntAt(a->Last(S2C::MatchTimeChanged), 0) == 90; }));
    b->Send(zk::PlayerHitted(b->userId, a->userId, WeaponId(*Record(*a, b->userId), 0), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::PlayerDamaged));  // everyone plays again
    EliminateTeam(*a, *b, 1);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RoundEnded, 3));
    EXPECT_EQ(a->Last(S2C::RoundEnded), (RoomArray{RoomValue{0}, RoomValue{3}}));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnding));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnding), 0), rules->timing.decidedCountdown);
    clock.Advance(rules->timing.decidedCountdown);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnded));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnded), 0), 0);
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnded), 0), 1);

    std::optional<localbackend::rooms::match::MatchReport> report = store->Result(a->room.client.LastRoomName());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->winnerTeam, 0);
    EXPECT_EQ(report->lines.size(), 10u);
}

}  // namespace
