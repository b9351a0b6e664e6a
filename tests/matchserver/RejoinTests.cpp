// Leaving a running match: the others see the character go (DestroyPlayer); the match keeps its state for
// the time to live, and a player who comes back within it gets the same character as it was; after it, the
// player is out for good. A master client who leaves hands the bots to the next. A match left with fewer than
// two sides counts down to its end, and a return cancels that.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using zk::payload::FloatAt;
using zk::payload::IntAt;
using zk::payload::StringAt;
namespace Slot = zk::CharacterSlot;

constexpr int kDeathmatch = 7;
constexpr int kOneVersusOne = 1;

class RejoinTest : public MatchServerFixture {
protected:
    // Until the client is back on the master server, ready to join again.
    bool Leave(Player& p) {
        auto lefts = [&p] { return std::count(p.room.log.begin(), p.room.log.end(), std::string("left")); };
        const auto before = lefts();
        p.room.client.LeaveRoom();
        return Pump({&p}, [&] { return lefts() > before && p.room.client.IsConnectedAndReady(); });
    }
};

TEST_F(RejoinTest, APlayerWhoComesBackWithinItsTimeGetsItsCharacterAsItWas) {
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    const std::string match = Play(kDeathmatch, {a.get(), b.get()});
    const RoomArray aRecord = *Record(*b, a->userId);
    // b loses its shield and dies once (99 on the critical point, three times); a gets the kill.
    for (float m : {0.8f, 0.8f, 0.8f}) a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), m, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDied));
    clock.Advance(rules->timing.respawnCountdown);
    ASSERT_TRUE(Pump({b.get()}, [&] {
        return b->Count(S2C::RespawnPlayerCountdown) > 0 && IntAt(b->Last(S2C::RespawnPlayerCountdown), 0) == 0;
    }));
    b->Send(zk::PlayerRespawn(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RespawnPlayer));
    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 0), 0.0f, 1.0f));  // 8: health 92
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, 4));
    ASSERT_EQ(StringAt(b->Last(S2C::PlayerDamaged), 7), "92");

    ASSERT_TRUE(Leave(*b));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::DestroyPlayer));
    EXPECT_EQ(StringAt(a->Last(S2C::DestroyPlayer), 0), b->userId);
    // Away, it is out of play: hits on it are refused.
    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 0), 0.0f, 1.0f));
    EXPECT_TRUE(Pump({a.get()}, [&] {
        return serverLog.Has("PlayerHitted (151) refused: user " + b->userId + " has no character in the match");
    }));

    // Back within the time: its scores at once, then on its arrival the others' records, its own record
    // with the state it left with, and the running match.
    clock.Advance(rules->timing.keepLeftPlayer / 2);
    const std::size_t before = b->room.events.size();
    ASSERT_TRUE(Join(*b, match));
    ASSERT_TRUE(Pump({b.get()}, [&] { return b->room.events.size() >= before + 4; }));
    PlayerLoads(*b);
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::InstantiatePlayerEvent, 2));
    RoomArray again = b->Last(S2C::InstantiatePlayerEvent);
    EXPECT_EQ(RecordUser(again), b->userId);
    EXPECT_EQ(FloatAt(again, Slot::Health), 92.0f);
    EXPECT_EQ(FloatAt(again, Slot::Shield), 0.0f);
    EXPECT_EQ(StringAt(again, Slot::FormattedHealth), "92");
    EXPECT_EQ(IntAt(again, Slot::ActorNumber), b->Actor());  // its new actor creates it
    EXPECT_EQ(IntAt(again, Slot::HashedUserId), IntAt(*Record(*a, b->userId), Slot::HashedUserId));
    // Its team on its new actor, there before its character; the others hear it is back.
    const engine::rooms::RoomMap& bProps = b->room.client.LocalPlayer()->customProperties;
    ASSERT_TRUE(bProps.count("PlayerTeam"));
    EXPECT_EQ(bProps.at("PlayerTeam"), RoomValue{IntAt(again, Slot::Team)});
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::Feedback, 3));  // the kill, the departure, the return
    EXPECT_EQ(StringAt(a->Last(S2C::Feedback), 0), StringAt(again, Slot::Nickname) + " is back");
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::StartMatch, 2));
    b->Send(zk::PlayerReady(b->userId));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::AllPlayersReady, 2));
    b->Send(zk::PlayerOperative(b->userId));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::AllPlayersOperative, 2));
    EXPECT_EQ(a->Count(S2C::AllPlayersOperative), 1u);  // for the one who came back alone
    // Its character is on every client again: a's own character announces it once more.
    ASSERT_TRUE(AwaitEvents({a.get()}, zk::ClientToClientServerCodes::PlayerEntered, 2));
    EXPECT_EQ(StringAt(a->Last(zk::ClientToClientServerCodes::PlayerEntered), 1), b->userId);
    RoomArray deaths;
    for (const RoomArray& s : b->Of(S2C::PlayerScoreChanged))
        if (StringAt(s, 0) == b->userId) deaths = s;
    EXPECT_EQ(IntAt(deaths, 2), 1);  // its death still counts

    // The same character, hit where it was left.
    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 0), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::PlayerDamaged, 5));
    EXPECT_EQ(StringAt(a->Last(S2C::PlayerDamaged), 7), "84");
}

TEST_F(RejoinTest, PastItsTimeAPlayerIsOutForGoodAndItsScoreStays) {
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    const std::string match = Play(kDeathmatch, {a.get(), b.get()});
    b->Send(zk::PlayerHitted(b->userId, a->userId, WeaponId(*Record(*a, b->userId), 0), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::PlayerDamaged));
    ASSERT_TRUE(Leave(*b));
    clock.Advance(rules->timing.keepLeftPlayer + 1);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchTimeChanged, 2 + static_cast<std::size_t>(rules->timing.keepLeftPlayer)));
    ASSERT_TRUE(Join(*b, match));
    PlayerLoads(*b);
    ASSERT_TRUE(Pump({b.get()}, [&] { return serverLog.Has("left the match for good"); }));
    EXPECT_TRUE(serverLog.Has("actor " + std::to_string(b->Actor()) + ": PlayerLoad (158) refused: user " + b->userId +
                              " left the match for good"));
    EXPECT_EQ(b->Count(S2C::InstantiatePlayerEvent), 1u);  // only the first

    clock.Advance(300);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchEnded));
    std::optional<localbackend::rooms::match::MatchReport> report = store->Result(match);
    ASSERT_TRUE(report);
    bool found = false;
    for (const auto& line : report->lines)
        if (line.userId == b->userId) {
            found = true;
            EXPECT_EQ(line.damage, static_cast<std::int32_t>(rules->Weapon("02")->damage));
        }
    EXPECT_TRUE(found);
}

TEST_F(RejoinTest, WhenTheMasterClientLeavesTheNextRunsTheBots) {
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    Play(kDeathmatch, {a.get(), b.get()});
    const std::vector<std::string> bots = Bots(*a);
    ASSERT_EQ(bots.size(), 2u);
    const std::string botWeapon = WeaponId(*Record(*a, bots[0]), 0);
    // Only the master client reports its bots' hits.
    b->Send(zk::PlayerHitted(bots[0], a->userId, botWeapon, 0.0f, 1.0f));
    EXPECT_TRUE(Pump({a.get(), b.get()}, [&] {
        return serverLog.Has("actor " + std::to_string(b->Actor()) +
                             ": PlayerHitted (151) refused: the sender does not speak for " + bots[0]);
    }));

    ASSERT_TRUE(Leave(*a));
    ASSERT_TRUE(Pump({b.get()}, [&] { return b->room.masterSwitchedTo == b->Actor(); }));
    b->Send(zk::PlayerHitted(bots[0], bots[1], botWeapon, 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::PlayerDamaged));
    // A bot killed: its respawn countdown goes to the new master client, and it comes back by itself.
    b->Send(zk::PlayerDeath(bots[1]));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::RespawnPlayerCountdown));
    clock.Advance(rules->timing.respawnCountdown);
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::RespawnPlayer));
    EXPECT_EQ(StringAt(b->Last(S2C::RespawnPlayer), 0), bots[1]);
}

TEST_F(RejoinTest, AMatchLeftWithOneSideCountsDownAndAReturnCancelsIt) {
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    const std::string match = Play(kOneVersusOne, {a.get(), b.get()});
    EXPECT_TRUE(Bots(*a).empty());  // two places, two players
    ASSERT_TRUE(Leave(*b));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchEnding));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnding), 0), rules->timing.abandonCountdown);
    clock.Advance(3);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchEnding, 4));
    ASSERT_TRUE(Join(*b, match));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchEnding, 5));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::MatchEnding, 1));  // it left before the countdown began
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnding), 0), zk::MatchEnding::kCancel);
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnding), 0), zk::MatchEnding::kCancel);
    clock.Advance(rules->timing.abandonCountdown);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::MatchTimeChanged, 1 + 3 + static_cast<std::size_t>(rules->timing.abandonCountdown)));
    EXPECT_EQ(a->Count(S2C::MatchEnded), 0u);  // the match goes on
    EXPECT_EQ(a->Count(S2C::MatchEnding), 5u);
}

}  // namespace
