// What the match logic refuses, over real room clients: payloads it cannot read (missing, extra or wrongly
// typed elements, data that is not a list), codes no client sends, events that name a character the sender
// does not speak for or one that is not in the match, values outside the rules, and a flood of hits. Each is
// refused with a server log line naming the sender's actor and changes nothing: the next legitimate event
// finds the match as it was, and the match goes on for everyone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using zk::payload::IntAt;
using zk::payload::StringAt;

constexpr int kDeathmatch = 7;
constexpr int kBaseDefense = 3;
constexpr int kRoyale = 6;

class FaultTest : public TwoPlayerFixture {
protected:
    // The room server's own limits: a flood runs into them.
    void Limits(localbackend::rooms::RoomLimits&) const override {}

    // Plays a match and keeps what the tests name.
    void Start(int mode = kDeathmatch) {
        match = Play(mode, {a.get(), b.get()});
        aRecord = *Record(*b, a->userId);
        bRecord = *Record(*a, b->userId);
        bots = Bots(*a);
    }
    // The server has handled what the players sent so far: a hit of a's on b (a bot's reported by a, in team
    // modes) goes out after it, in each connection's order.
    void Sync() {
        const std::size_t before = a->Count(S2C::PlayerDamaged);
        a->Send(zk::PlayerHitted(a->userId, bots.empty() ? b->userId : bots[0], WeaponId(aRecord, 0), 0.0f, 1.0f));
        b->Send(zk::PlayerHitted(b->userId, bots.empty() ? a->userId : bots[0], WeaponId(bRecord, 0), 0.0f, 1.0f));
        ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, before + 2));
    }
    std::string RefusedBy(const Player& p, const std::string& what) const {
        return "[match] room " + match + ": actor " + std::to_string(p.Actor()) + ": " + what;
    }

    std::string match;
    RoomArray aRecord;
    RoomArray bRecord;
    std::vector<std::string> bots;
};

struct BadInput {
    const char* name;
    std::uint8_t code;
    RoomValue data;
    const char* refusal;  // the log line after "actor N: "
};

RoomValue List(RoomArray values) { return RoomValue{std::move(values)}; }

TEST_F(FaultTest, WhatTheLogicCannotReadOrMustNotTakeIsRefusedAndChangesNothing) {
    Start();
    const std::string aId = a->userId;
    const std::string aWeapon = WeaponId(aRecord, 0);
    const std::string bWeapon = WeaponId(bRecord, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto hit = [](std::string att, std::string vic, std::string w, RoomValue m, RoomValue r) {
        return List({RoomValue{std::move(att)}, RoomValue{std::move(vic)}, RoomValue{std::move(w)}, std::move(m),
                     std::move(r)});
    };
    // Everything here is sent by b, a player (not the master client), during play.
    const std::vector<BadInput> cases = {
        {"a short hit", C2S::PlayerHitted,
         List({RoomValue{b->userId}, RoomValue{aId}, RoomValue{bWeapon}, RoomValue{0.0f}}),
         "PlayerHitted (151) refused: the payload has 4 elements, needs 5"},
        {"a long hit", C2S::PlayerHitted,
         [&] {
             RoomArray p = *hit(b->userId, aId, bWeapon, RoomValue{0.0f}, RoomValue{1.0f}).Get<RoomArray>();
             p.emplace_back(7);
             return List(p);
         }(),
         "PlayerHitted (151) refused: the payload has 6 elements, takes at most 5"},
        {"an int multiplier", C2S::PlayerHitted, hit(b->userId, aId, bWeapon, RoomValue{0}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the payload element 3 holds int, expected a float"},
        {"data that is not a list", C2S::PlayerHitted, RoomValue{engine::rooms::RoomMap{}},
         "PlayerHitted (151) refused: the data is not a list"},
        {"a code nobody sends", 99, List({}), "event (99) refused: no client sends this code"},
        {"a server code", S2C::MatchTimeChanged, List({RoomValue{1}, RoomValue{"x"}}),
         "event (105) refused: no client sends this code"},
        {"another player's hit", C2S::PlayerHitted, hit(aId, aId + "x", aWeapon, RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the sender does not speak for "},
        {"a bot's hit from a player", C2S::PlayerHitted,
         hit(bots[0], aId, WeaponId(*Record(*a, bots[0]), 0), RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the sender does not speak for bot-"},
        {"a weapon it does not hold", C2S::PlayerHitted, hit(b->userId, aId, aWeapon, RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the attacker does not hold weapon "},
        {"a multiplier past 0.8", C2S::PlayerHitted, hit(b->userId, aId, bWeapon, RoomValue{0.81f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the multiplier 0.810000 is outside 0 to 0.8"},
        {"a NaN multiplier", C2S::PlayerHitted, hit(b->userId, aId, bWeapon, RoomValue{nan}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: the multiplier"},
        {"a reducer past 1", C2S::PlayerHitted, hit(b->userId, aId, bWeapon, RoomValue{0.0f}, RoomValue{1.5f}),
         "PlayerHitted (151) refused: the reducer 1.500000 is outside 0 to 1"},
        {"a world hit with a weapon", C2S::PlayerHitted, hit("", aId, "w", RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: a report without an attacker carries no weapon and multiplier 0"},
        {"a world hit with a multiplier", C2S::PlayerHitted, hit("", aId, "", RoomValue{0.4f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: a report without an attacker carries no weapon and multiplier 0"},
        {"a victim not in the match", C2S::PlayerHitted,
         hit(b->userId, "nobody", bWeapon, RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: user nobody has no character in the match"},
        {"a base hit without bases", C2S::PlayerHitted, hit(b->userId, "", bWeapon, RoomValue{0.0f}, RoomValue{1.0f}),
         "PlayerHitted (151) refused: a base hit in a mode without bases"},
        {"a load naming another", C2S::PlayerLoad, List({RoomValue{aId}}), "PlayerLoad (158) refused: it names "},
        {"a ready naming another", C2S::PlayerReady, List({RoomValue{aId}}), "PlayerReady (152) refused: it names "},
        {"a heal of another", C2S::HealPlayer, List({RoomValue{aId}}),
         "HealPlayer (154) refused: the sender does not speak for "},
        {"a respawn while alive", C2S::PlayerRespawn, List({RoomValue{b->userId}}), "PlayerRespawn (155) refused: "},
        {"a pick-up of an unknown weapon", C2S::PlayerEquippedCTS,
         List({RoomValue{b->userId}, RoomValue{"99"}, RoomValue{"0420"}, RoomValue{0}}),
         "PlayerEquippedCTS (153) refused: weapon asset \"99\" is not one of the table"},
        {"a pick-up with a short rarity", C2S::PlayerEquippedCTS,
         List({RoomValue{b->userId}, RoomValue{"19"}, RoomValue{"42"}, RoomValue{0}}),
         "PlayerEquippedCTS (153) refused: the rarity \"42\" is not four digits"},
        {"a pick-up into slot 3", C2S::PlayerEquippedCTS,
         List({RoomValue{b->userId}, RoomValue{"19"}, RoomValue{"0420"}, RoomValue{3}}),
         "PlayerEquippedCTS (153) refused: slot 3 is not 0, 1 or 2"},
        {"a death with something in its empty slots", C2S::PlayerDeath,
         List({RoomValue{aId}, RoomValue{"x"}, RoomValue{}, RoomValue{}, RoomValue{}}),
         "PlayerDeath (156) refused: the payload element 1 holds string, expected nothing"},
        {"an older heal of too much", zk::ServerEventCodes::OnHealPlayer, List({RoomValue{aId}, RoomValue{1000.0f}}),
         "HealPlayerEvent (123) refused: the amount 1000.000000 is outside 0 to 50"},
        {"an instant kill", zk::ServerEventCodes::OnInstantKill, List({RoomValue{b->userId}, RoomValue{aId}}),
         "InstantKillEvent (124) refused: no client sends it"},
        {"a damage reduction past the most an ultimate gives", zk::ServerEventCodes::OnSetPlayerDamageReduction,
         List({RoomValue{b->userId}, RoomValue{80.0f}}),
         "DamageReductionPlayer (126) refused: the value 80.000000 is outside 0 to 70"},
        {"an extra damage for another", zk::ServerEventCodes::OnExtraDamage, List({RoomValue{aId}, RoomValue{10.0f}}),
         "ExtraDamageEvent (128) refused: the sender does not speak for "},
        {"an ultimate's damage past the most", zk::ServerEventCodes::OnDamageEventCode,
         List({RoomValue{1}, RoomValue{2}, RoomValue{1001}, RoomValue{2001}, RoomValue{0.0f}, RoomValue{0.0f},
               RoomValue{0.0f}, RoomValue{0.3f}, RoomValue{5000.0f}, RoomValue{false}, RoomValue{b->userId},
               RoomValue{aId}, RoomValue{false}, RoomValue{""}}),
         "DamageEvent (101) refused: the strength 5000.000000 is outside 0 to 300"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        b->Raise(c.code, c.data);
    }
    ASSERT_NO_FATAL_FAILURE(Sync());
    for (const BadInput& c : cases) EXPECT_TRUE(serverLog.Has(RefusedBy(*b, c.refusal))) << c.name << ": " << c.refusal;

    // Nothing changed: a's first damage comes from full health and shield.
    b->Send(zk::PlayerHitted(b->userId, a->userId, bWeapon, 0.0f, 1.0f));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] {
        for (const RoomArray& d : a->Of(S2C::PlayerDamaged))
            if (StringAt(d, 3) == a->userId) return true;
        return false;
    }));
    EXPECT_EQ(a->Count(S2C::PlayerDied), 0u);
    EXPECT_EQ(a->Count(S2C::PlayerHealed), 0u);
    EXPECT_EQ(a->Count(S2C::PlayerEquipped), 0u);
    EXPECT_EQ(a->Count(S2C::RespawnPlayer), 0u);
    RoomArray damaged;
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged))
        if (StringAt(d, 3) == a->userId) damaged = d;
    ASSERT_FALSE(damaged.empty());
    EXPECT_EQ(StringAt(damaged, 8), localbackend::rooms::match::FormatVital(50 - rules->Weapon("02")->damage));
    EXPECT_EQ(StringAt(damaged, 7), "100");
}

TEST_F(FaultTest, TheDeadNeitherHitNorHealAndARespawnWaitsForItsCountdown) {
    Start();
    for (int i = 0; i < 3; ++i) a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDied));
    b->Send(zk::PlayerHitted(b->userId, a->userId, WeaponId(bRecord, 0), 0.0f, 1.0f));
    b->Send(zk::HealPlayer(b->userId));
    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 0), 0.0f, 1.0f));
    b->Send(zk::PlayerRespawn(b->userId));
    clock.Advance(rules->timing.respawnCountdown - 1);
    ASSERT_TRUE(
        AwaitEvents({b.get()}, S2C::RespawnPlayerCountdown, static_cast<std::size_t>(rules->timing.respawnCountdown)));
    b->Send(zk::PlayerRespawn(b->userId));  // one second early
    // A refusal answers nothing but its log line: wait for the lines, then for nothing more.
    const std::string early =
        RefusedBy(*b, "PlayerRespawn (155) refused: the respawn countdown of " + b->userId + " has not run out");
    const std::string victim = RefusedBy(*a, "PlayerHitted (151) refused: the victim " + b->userId + " is dead");
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return serverLog.Count(early) >= 2 && serverLog.Has(victim); }));
    Settle({a.get(), b.get()});
    EXPECT_TRUE(serverLog.Has(RefusedBy(*b, "PlayerHitted (151) refused: the attacker " + b->userId + " is dead")));
    EXPECT_TRUE(serverLog.Has(RefusedBy(*b, "HealPlayer (154) refused: " + b->userId + " is dead")));
    EXPECT_EQ(serverLog.Count(early), 2u);
    EXPECT_EQ(a->Count(S2C::PlayerDamaged), 3u);
    EXPECT_EQ(a->Count(S2C::RespawnPlayer), 0u);
    clock.Advance(1);
    ASSERT_TRUE(Pump({b.get()}, [&] {
        return b->Count(S2C::RespawnPlayerCountdown) > 0 && IntAt(b->Last(S2C::RespawnPlayerCountdown), 0) == 0;
    }));
    b->Send(zk::PlayerRespawn(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RespawnPlayer));
}

TEST_F(FaultTest, EventsAboutAPlayerWhoLeftAreRefused) {
    Start();
    const std::string gone = b->userId;
    b->room.client.LeaveRoom();
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::DestroyPlayer));
    a->Send(zk::PlayerHitted(a->userId, gone, WeaponId(aRecord, 0), 0.0f, 1.0f));
    a->Send(zk::PlayerDeath(gone));
    a->Send(zk::HealPlayerEvent(gone, 10.0f));
    a->Send(zk::PlayerHitted(a->userId, bots[0], WeaponId(aRecord, 0), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::PlayerDamaged));  // the match goes on
    for (const char* what : {"PlayerHitted (151)", "PlayerDeath (156)", "HealPlayerEvent (123)"})
        EXPECT_TRUE(serverLog.Has(
            RefusedBy(*a, std::string(what) + " refused: user " + gone + " has no character in the match")))
            << what;
}

TEST_F(FaultTest, AFloodOfForgedHitsIsRefusedAndTheMatchGoesOn) {
    Start();
    constexpr int kFlood = 1000;
    for (int i = 0; i < kFlood; ++i) b->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), 0.8f, 1.0f));
    // The answer to a request sent after the flood comes once the server has handled all of it; then the
    // connection's rate fills up again with time.
    ASSERT_TRUE(Handled(*b, {a.get()}));
    EXPECT_TRUE(serverLog.Has("events over the rate of 200 a second dropped"));
    clock.Advance(3);
    ASSERT_NO_FATAL_FAILURE(Sync());
    // What the room's rate left through reached the logic and was refused; the rest never got there.
    std::size_t refused = serverLog.Count(RefusedBy(*b, "PlayerHitted (151) refused: the sender does not speak for"));
    EXPECT_GT(refused, 0u);
    EXPECT_LE(refused, static_cast<std::size_t>(kFlood));
    EXPECT_EQ(b->Count(S2C::PlayerDied), 0u);
    RoomArray bLast;
    for (const RoomArray& d : b->Of(S2C::PlayerDamaged))
        if (StringAt(d, 3) == b->userId) bLast = d;
    EXPECT_TRUE(bLast.empty());  // not one forged hit landed
    // Both still play: a bot's hit reported by the master, and the clock.
    a->Send(zk::PlayerHitted(bots[1], b->userId, WeaponId(*Record(*a, bots[1]), 0), 0.0f, 1.0f));
    clock.Advance(1);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] {
        return IntAt(b->Last(S2C::MatchTimeChanged), 0) == 300 - 4 && b->Count(S2C::PlayerDamaged) >= 3;
    }));
}

TEST_F(FaultTest, AReportWithoutAnAttackerCountsFromAnyClientOncePerVictimInItsInterval) {
    Start(kRoyale);  // the storm's
    auto worldDamages = [&] {
        std::vector<zk::PlayerDamaged::Payload> out;
        for (const RoomArray& d : a->Of(S2C::PlayerDamaged))
            if (StringAt(d, 2).empty() && StringAt(d, 3) == a->userId) out.push_back(*zk::PlayerDamaged::Read(d));
        return out;
    };
    // The storm reaches a: b's copy reports it (b is not the master client), and a's own copy too.
    b->Send(zk::PlayerHitted("", a->userId, "", 0.0f, 0.5f));
    a->Send(zk::PlayerHitted("", a->userId, "", 0.0f, 0.5f));
    ASSERT_NO_FATAL_FAILURE(Sync());
    ASSERT_EQ(worldDamages().size(), 1u);
    const float once = rules->amounts.environmentDamage * 0.5f;
    EXPECT_EQ(worldDamages()[0].m_AppliedDamage, once);
    EXPECT_EQ(worldDamages()[0].m_FormattedShield, localbackend::rooms::match::FormatVital(50 - once));
    // Past the interval the next report counts again.
    clock.Advance(rules->timing.environmentHitInterval);
    a->Send(zk::PlayerHitted("", a->userId, "", 0.0f, 0.5f));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return worldDamages().size() == 2; }));
    EXPECT_EQ(worldDamages()[1].m_FormattedShield, localbackend::rooms::match::FormatVital(50 - 2 * once));
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(FaultTest, ABaseHitDamagesTheOtherTeamsBaseAndATeamMateIsNoTarget) {
    Start(kBaseDefense);
    const std::int32_t aTeam = IntAt(aRecord, zk::CharacterSlot::Team);
    ASSERT_NE(aTeam, IntAt(bRecord, zk::CharacterSlot::Team));
    a->Send(zk::PlayerHitted(a->userId, "", WeaponId(aRecord, 1), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::BaseDamaged));
    zk::BaseDamaged::Payload base = *zk::BaseDamaged::Read(b->Last(S2C::BaseDamaged));
    EXPECT_EQ(base.m_Team, 1 - aTeam);
    EXPECT_EQ(base.m_AppliedDamage, rules->Weapon("03")->damage);
    EXPECT_EQ(base.m_AttackerUserId, a->userId);
    // A team mate (a bot of a's team) takes nothing, and nothing is refused.
    std::string mate;
    for (const RoomArray& r : a->Of(S2C::PlayerReceived))
        if (RecordIsBot(r) && IntAt(r, zk::CharacterSlot::Team) == aTeam) mate = RecordUser(r);
    ASSERT_FALSE(mate.empty());
    a->Send(zk::PlayerHitted(a->userId, mate, WeaponId(aRecord, 1), 0.0f, 1.0f));
    bots.clear();  // Sync hits a and b at each other
    ASSERT_NO_FATAL_FAILURE(Sync());
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_NE(StringAt(d, 3), mate);
    EXPECT_FALSE(serverLog.Has("refused"));
}

}  // namespace
