// Two matches decided before their clock, end to end over real room clients: a royale whose storm takes a
// player (every client reports it, once per interval counts) and whose last one standing wins, and a base
// defense ended by a destroyed base. Each ends with each player's position and a result the claims pay.
#include <gtest/gtest.h>

#include <cmath>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using localbackend::rooms::match::HitDamage;
using zk::payload::FloatAt;
using zk::payload::IntAt;
using zk::payload::StringAt;

constexpr int kBaseDefense = 3;
constexpr int kRoyale = 6;

using DecidedTest = TwoPlayerFixture;

TEST_F(DecidedTest, TheRoyalesStormTakesAPlayerAndTheLastOneStandingWins) {
    const std::string match = Play(kRoyale, {a.get(), b.get()});
    const std::vector<std::string> bots = Bots(*a);
    ASSERT_EQ(bots.size(), 6u);

    // The storm starts on the master client at its time, and shrinks on its interval.
    clock.Advance(rules->timing.stormStart);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::StormStarted));
    clock.Advance(rules->timing.stormInterval);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::StormStarted, 2));
    EXPECT_EQ(b->Count(S2C::StormStarted), 0u);

    // b stands outside: both clients report it; one report an interval takes its shield, then its health.
    auto stormHits = [&] {
        std::size_t n = 0;
        for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) n += StringAt(d, 2).empty() && StringAt(d, 3) == b->userId;
        return n;
    };
    const RoomArray bRecord = *Record(*a, b->userId);
    const float toll = rules->amounts.environmentDamage;
    const auto reports = static_cast<std::size_t>(std::ceil(FloatAt(bRecord, zk::CharacterSlot::Shield) / toll) +
                                                  std::ceil(FloatAt(bRecord, zk::CharacterSlot::Health) / toll));
    for (std::size_t i = 1; i <= reports; ++i) {
        a->Send(zk::PlayerHitted("", b->userId, "", 0.0f, 1.0f));
        b->Send(zk::PlayerHitted("", b->userId, "", 0.0f, 1.0f));
        ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return stormHits() == i; })) << i;
        clock.Advance(rules->timing.environmentHitInterval);
    }
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDied));
    zk::PlayerDied::Payload died = *zk::PlayerDied::Read(b->Last(S2C::PlayerDied));
    EXPECT_TRUE(died.m_AttackerUserId.empty());
    EXPECT_EQ(died.m_VictimUserId, b->userId);
    EXPECT_EQ(died.m_AttackerHashedUserId, 0);
    EXPECT_EQ(stormHits(), reports);
    Settle({a.get(), b.get()});
    EXPECT_EQ(b->Count(S2C::RespawnPlayerCountdown), 0u);  // no respawn in a royale

    // The bots fall to a death zone (a runs them); a is the last one standing.
    for (const std::string& bot : bots) a->Send(zk::PlayerDeath(bot));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnding));
    EXPECT_EQ(IntAt(a->Of(S2C::MatchEnding).front(), 0), rules->timing.decidedCountdown);
    clock.Advance(rules->timing.decidedCountdown);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnded));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnded), 0), 0);
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnded), 0), 7);  // the first to fall
    EXPECT_FALSE(serverLog.Has("refused"));

    EXPECT_TRUE(store->Claim(match, a->userId).data.winner);
    EXPECT_EQ(store->Claim(match, b->userId).data.position, 7);
}

TEST_F(DecidedTest, ADestroyedBaseEndsTheMatchForItsTeam) {
    const std::string match = Play(kBaseDefense, {a.get(), b.get()});
    const RoomArray aRecord = *Record(*b, a->userId);
    ASSERT_EQ(IntAt(aRecord, zk::CharacterSlot::Team), 0);
    // a's ultimate adds the most extra damage; its crossbow lands a clip's worth, then reloads.
    a->Send(zk::ExtraDamageEvent(a->userId, rules->amounts.maxExtraDamage));
    const auto* crossbow = rules->Weapon("03");
    const float perHit = HitDamage(*crossbow, 0.8f, 1, rules->amounts.maxExtraDamage, 0, rules->amounts.maxMultiplier);
    const auto hits = static_cast<std::size_t>(std::ceil(rules->amounts.baseHealth / perHit));
    const auto volley = static_cast<std::size_t>(rules->fire.burstShots);
    for (std::size_t sent = 0; sent < hits;) {
        for (std::size_t i = 0; i < volley && sent < hits; ++i, ++sent)
            a->Send(zk::PlayerHitted(a->userId, "", WeaponId(aRecord, 1), 0.8f, 1.0f));
        ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::BaseDamaged, sent)) << sent;
        // As fast as the crossbow fires at its fastest, and a reload.
        clock.Advance(std::max<double>(rules->fire.reloadSeconds,
                                       static_cast<double>(volley) * crossbow->fireRate / rules->fire.rateAllowance) +
                      0.01);
    }
    float total = 0;
    for (const RoomArray& d : b->Of(S2C::BaseDamaged)) {
        zk::BaseDamaged::Payload base = *zk::BaseDamaged::Read(d);
        EXPECT_EQ(base.m_Team, 1);
        EXPECT_EQ(base.m_AppliedDamage, perHit);
        total += base.m_AppliedDamage;
    }
    EXPECT_GE(total, rules->amounts.baseHealth);
    EXPECT_LT(total - perHit, rules->amounts.baseHealth);  // the last hit took it down
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnding));
    EXPECT_EQ(IntAt(a->Of(S2C::MatchEnding).front(), 0), rules->timing.decidedCountdown);
    // A base that is down takes nothing more.
    a->Send(zk::PlayerHitted(a->userId, "", WeaponId(aRecord, 0), 0.0f, 1.0f));
    ASSERT_TRUE(Handled(*a, {b.get()}));
    clock.Advance(rules->timing.decidedCountdown);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnded));
    EXPECT_EQ(b->Count(S2C::BaseDamaged), hits);
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnded), 0), 0);
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnded), 0), 1);
    std::optional<localbackend::rooms::match::MatchReport> result = store->Result(match);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->winnerTeam, 0);
    EXPECT_FALSE(serverLog.Has("refused"));
}

}  // namespace
