// What the match logic no longer takes on a client's word, over real room clients: hits faster than the
// weapon fires, hits beyond its clip before a reload, a death zone's PlayerDeath from a client that does
// not run the character, and damage from the world in a mode whose map hurts nobody. Each is refused with
// one log line and changes nothing; what a real client sends at the weapon's pace still counts.
#include <gtest/gtest.h>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using zk::payload::StringAt;

constexpr int kDeathmatch = 7;

class HitCheckTest : public TwoPlayerFixture {
protected:
    void SetUp() override {
        TwoPlayerFixture::SetUp();
        match = Play(kDeathmatch, {a.get(), b.get()});
        aRecord = *Record(*b, a->userId);
        bots = Bots(*a);
    }
    std::string Refusal(const Player& p, const std::string& what) const {
        return "[match] room " + match + ": actor " + std::to_string(p.Actor()) + ": " + what;
    }
    // The damages b has taken so far.
    [[nodiscard]] std::size_t BHits() const {
        std::size_t n = 0;
        for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) n += StringAt(d, 3) == b->userId ? 1 : 0;
        return n;
    }
    // Sends `count` hits of a's weapon in this slot on b and waits until the server has handled them; gives how
    // many landed.
    std::size_t Fire(std::size_t slot, int count) {
        const std::size_t before = BHits();
        for (int i = 0; i < count; ++i)
            a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, slot), 0.0f, 1.0f));
        EXPECT_TRUE(Handled(*a, {b.get()}));
        return BHits() - before;
    }

    std::string match;
    RoomArray aRecord;
    std::vector<std::string> bots;
};

TEST_F(HitCheckTest, HitsComeNoFasterThanTheWeaponFires) {
    // The primary, the chemical gun: a shot every 0.08 s. The network may deliver a few shots at once.
    const auto* gun = rules->Weapon("02");
    const int burst = static_cast<int>(rules->fire.burstShots);
    EXPECT_EQ(Fire(0, burst + 2), static_cast<std::size_t>(burst));
    EXPECT_EQ(serverLog.Count(Refusal(*a, "PlayerHitted (151) refused: weapon " + WeaponId(aRecord, 0) +
                                              " (ChemicalGun) lands hits faster than one shot every 0.08 s")),
              2u);
    // At the fastest pace an ultimate gives, each interval brings one more.
    clock.Advance(gun->fireRate / rules->fire.rateAllowance + 0.002);  // the test clock counts whole ms
    EXPECT_EQ(Fire(0, 2), 1u);
    // A steady stream at the weapon's own rate always lands.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(gun->fireRate);
        EXPECT_EQ(Fire(0, 1), 1u) << i;
    }
}

TEST_F(HitCheckTest, AClipIsSpentUntilAReloadPause) {
    // The secondary, the crossbow: one bolt a clip, a bolt every 1.1 s; an ultimate may triple the clip.
    const auto* crossbow = rules->Weapon("03");
    const int clip = static_cast<int>(static_cast<float>(crossbow->clipSize) * rules->fire.clipAllowance);
    ASSERT_LE(clip, static_cast<int>(rules->fire.burstShots));
    EXPECT_EQ(Fire(1, clip), static_cast<std::size_t>(clip));
    // The fire rate has room again, the clip has none before a reload.
    clock.Advance(rules->fire.reloadSeconds * 0.9);
    EXPECT_EQ(Fire(1, 1), 0u);
    EXPECT_TRUE(serverLog.Has(Refusal(*a, "PlayerHitted (151) refused: weapon " + WeaponId(aRecord, 1) +
                                              " (CrossBow) has landed its clip of 1 without reloading")));
    // A pause as long as a reload refills it; a refused hit is no shot, so the pause counts from the last that landed.
    clock.Advance(rules->fire.reloadSeconds * 0.1);
    EXPECT_EQ(Fire(1, 1), 1u);
    // Another weapon has a clip of its own.
    EXPECT_EQ(Fire(0, 1), 1u);
}

TEST_F(HitCheckTest, ADeathZoneCountsOnlyFromTheClientThatRunsTheCharacter) {
    // Every copy reports it: b's for a and for a bot (both a's to run), then a's own for them.
    b->Send(zk::PlayerDeath(a->userId));
    b->Send(zk::PlayerDeath(bots[0]));
    Settle({a.get(), b.get()});
    EXPECT_EQ(a->Count(S2C::PlayerDied), 0u);
    EXPECT_TRUE(serverLog.Has(Refusal(*b, "PlayerDeath (156) refused: the sender does not speak for " + a->userId)));
    EXPECT_TRUE(serverLog.Has(Refusal(*b, "PlayerDeath (156) refused: the sender does not speak for " + bots[0])));
    a->Send(zk::PlayerDeath(bots[0]));
    a->Send(zk::PlayerDeath(a->userId));
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::PlayerDied, 2));
    EXPECT_EQ(StringAt(b->Of(S2C::PlayerDied)[0], 1), bots[0]);
    EXPECT_EQ(StringAt(b->Of(S2C::PlayerDied)[1], 1), a->userId);
    EXPECT_TRUE(StringAt(b->Of(S2C::PlayerDied)[1], 0).empty());
}

TEST_F(HitCheckTest, TheWorldHurtsNobodyInAModeWhoseMapHasNoHazard) {
    b->Send(zk::PlayerHitted("", a->userId, "", 0.0f, 1.0f));
    a->Send(zk::PlayerHitted("", a->userId, "", 0.0f, 1.0f));
    auto refusals = [&](const Player& p) {
        return serverLog.Count(Refusal(p,
                                       "PlayerHitted (151) refused: a report without an attacker in a mode whose map "
                                       "hurts nobody"));
    };
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return refusals(*a) == 1 && refusals(*b) == 1; }));
    EXPECT_EQ(Fire(0, 1), 1u);
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_NE(StringAt(d, 3), a->userId);
}

}  // namespace
