// The payload table and the event classes: the shape check, every sender's payload against the table the
// room server checks with, and every reader's refusal of a payload that does not fit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/CharacterRecordSample.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/OlderRoomEvents.hpp"
#include "match/RoomEventPayloads.hpp"
#include "match/ServerToClientEvents.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using zk::PayloadFault;
using zk::PayloadShape;

// ---- the shape check ----

TEST(PayloadShape, FaultsNameTheFirstThingWrong) {
    // The hit shape has a fixed length of five: three strings, then two floats. Each bad payload
    // below departs from `good` in one respect, so its text can name only that fault.
    const PayloadShape& hit = zk::ClientToServerPayloads::PlayerHitted;
    const RoomArray good{RoomValue{"a"}, RoomValue{"v"}, RoomValue{"w"}, RoomValue{0.5f}, RoomValue{1.0f}};
    EXPECT_EQ(PayloadFault(hit, good), std::nullopt);

    struct Case {
        RoomArray payload;
        const char* fault;
    };
    // Elements are counted from 0, so "element 3" is the fourth. The types are strict: the int 1
    // does not pass for a float, and an empty value does not pass for a string.
    const std::vector<Case> cases = {
        {{}, "has 0 elements, needs 5"},
        {{RoomValue{"a"}, RoomValue{"v"}, RoomValue{"w"}, RoomValue{0.5f}}, "has 4 elements, needs 5"},
        {{RoomValue{"a"}, RoomValue{"v"}, RoomValue{"w"}, RoomValue{0.5f}, RoomValue{1.0f}, RoomValue{1}},
         "has 6 elements, takes at most 5"},
        {{RoomValue{"a"}, RoomValue{"v"}, RoomValue{"w"}, RoomValue{1}, RoomValue{1.0f}},
         "element 3 holds int, expected a float"},
        {{RoomValue{"a"}, RoomValue{}, RoomValue{"w"}, RoomValue{0.5f}, RoomValue{1.0f}},
         "element 1 holds empty, expected a string"},
    };
    // PayloadFault returns an optional, so a payload that wrongly passes gives nullopt and fails
    // the comparison with the expected text.
    for (const Case& c : cases) EXPECT_EQ(PayloadFault(hit, c.payload), c.fault);
}

TEST(PayloadShape, UnreadElementsTakeAnythingAndExtrasPassWhereTheLengthIsOpen) {
    // Six elements are the least this event takes. The vector added as a seventh has to pass
    // because the shape sets no upper length.
    RoomArray died{RoomValue{"a"}, RoomValue{"v"}, RoomValue{0}, RoomValue{1}, RoomValue{11}, RoomValue{12}};
    died.emplace_back(engine::Vector3{1, 2, 3});
    EXPECT_EQ(PayloadFault(zk::ServerToClientPayloads::PlayerDied, died), std::nullopt);
    // Nine ints to start with; after the two overwrites slot 0 is empty, slots 1 to 5 are still
    // ints and slots 6 to 8 hold the texts, which is the layout the score reader expects.
    RoomArray score(9, RoomValue{3});
    score[0] = RoomValue{};  // not read
    score[6] = score[7] = score[8] = RoomValue{"3"};
    EXPECT_EQ(PayloadFault(zk::ServerToClientPayloads::PlayerScoreChanged, score), std::nullopt);
    // The events nobody reads take any list.
    EXPECT_EQ(PayloadFault(zk::ServerToClientPayloads::StartMatch, {RoomValue{"x"}}), std::nullopt);
}

TEST(PayloadShape, TheTableHasOneShapePerServerCodeUnderItsOwnCode) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end. Every possible code is tried, so an entry outside 100 to 123 fails as surely as a
    // gap inside it.
    for (int code = 0; code < 256; ++code) {
        const PayloadShape* shape = zk::ServerToClientPayloads::Find(static_cast<std::uint8_t>(code));
        EXPECT_EQ(shape != nullptr, code >= 100 && code <= 123) << code;
        if (shape) {
            // Finding a shape is not enough: an entry filed under 101 but carrying 102 would be
            // found and would still be wrong.
            EXPECT_EQ(shape->code, code);
        }
    }
    // Only the range is checked here; the pairing of each client event with its own code is
    // checked by the sender test below.
    for (const PayloadShape& s : zk::ClientToServerPayloads::All) EXPECT_TRUE(s.code >= 151 && s.code <= 158);
}

// ---- what the clients send ----

struct Sent {
    const char* what;
    RoomArray payload;
    std::uint8_t code;
    // A reference to the table's entry, not a copy, so the shape given to SentBy must outlive the
    // record. The table entries do; a temporary shape would not.
    const PayloadShape& shape;
};

// Takes the payload and the static code while the event is alive and keeps no reference to the
// event, so callers can pass a temporary. E is deduced as the concrete class, which makes
// E::EvCode that class's own code.
template <typename E>
Sent SentBy(const char* what, const E& event, const PayloadShape& shape) {
    return {what, event.EventData(), E::EvCode, shape};
}

TEST(ClientEvents, EverySenderBuildsExactlyThePayloadTheServerChecks) {
    namespace P = zk::ClientToServerPayloads;
    // Named, unlike the other events, because its EventCode() is asked for again after the loop.
    zk::PlayerHitted hit("attacker", "victim", "weapon", 0.4f, 1.0f);
    // The storm hit has no attacker and no weapon. Both go out as empty strings, not empty values,
    // since the shape demands strings in those places.
    const std::vector<Sent> sent = {
        SentBy("hit", hit, P::PlayerHitted),
        SentBy("storm hit", zk::PlayerHitted("", "victim", "", 0.0f, 1.0f), P::PlayerHitted),
        SentBy("ready", zk::PlayerReady("u"), P::PlayerReady),
        SentBy("equip", zk::PlayerEquippedCTS("u", "07", "0420", 2), P::PlayerEquippedCTS),
        SentBy("heal", zk::HealPlayer("u"), P::HealPlayer),
        SentBy("respawn", zk::PlayerRespawn("u"), P::PlayerRespawn),
        SentBy("death", zk::PlayerDeath("u"), P::PlayerDeath),
        SentBy("operative", zk::PlayerOperative("u"), P::PlayerOperative),
        SentBy("load", zk::PlayerLoad("u"), P::PlayerLoad),
    };
    for (const Sent& s : sent) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.code, s.shape.code);
        EXPECT_EQ(PayloadFault(s.shape, s.payload), std::nullopt);
        // Stricter than PayloadFault, which accepts any length between a shape's bounds: a sender
        // has to fill the list to its full length, even where trailing elements carry nothing.
        EXPECT_EQ(s.payload.size(), s.shape.maxLength);
    }
    // EventCode() is asked on the object and has to agree with the static code that SentBy reads
    // from the class.
    EXPECT_EQ(hit.EventCode(), 151);
    // The base code 0 lies outside both 100 to 123 and 151 to 158, so it matches no entry of
    // either table.
    EXPECT_EQ(zk::NetworkEvent::EvCode, 0);
    // A death names only the player, yet four empty values follow, because the length counts even
    // for elements that hold nothing.
    EXPECT_EQ(zk::PlayerDeath("u").EventData(),
              (RoomArray{RoomValue{"u"}, RoomValue{}, RoomValue{}, RoomValue{}, RoomValue{}}));
}

TEST(ClientEvents, AHitReportIsRefilledInPlace) {
    // Starts from blanks and a reducer of 1.0, so any field Refill left alone would show up in the
    // payload compared below.
    zk::PlayerHitted hit("", "", "", 0.0f, 1.0f);
    zk::PlayerHitted& same = hit.Refill("a", "v", "w", 0.8f, 0.5f);
    // The addresses must match: Refill hands back the same object, so a caller can reuse one
    // report for many hits. Anything still holding that report sees the new values.
    EXPECT_EQ(&same, &hit);
    EXPECT_EQ(hit.Reducer(), 0.5f);
    EXPECT_EQ(hit.EventData(),
              (RoomArray{RoomValue{"a"}, RoomValue{"v"}, RoomValue{"w"}, RoomValue{0.8f}, RoomValue{0.5f}}));
}

TEST(ClientEvents, TheHitMultiplierFallsFromTheCriticalPointToZeroAtOneUnit) {
    // The three points up to one unit fit 0.8 * (1 - distance): at 0.5 that is 0.8 * 0.5 = 0.4. At
    // 3 units the same line would give -1.6, so the result has to be held at zero.
    EXPECT_EQ(zk::HitMultiplier(0.0f), 0.8f);
    EXPECT_FLOAT_EQ(zk::HitMultiplier(0.5f), 0.4f);
    EXPECT_EQ(zk::HitMultiplier(1.0f), 0.0f);
    EXPECT_EQ(zk::HitMultiplier(3.0f), 0.0f);
}

TEST(OlderEvents, EverySenderBuildsItsTabledPayload) {
    namespace P = zk::OlderClientToServerPayloads;
    namespace G = zk::OlderGroupPayloads;
    struct Case {
        const char* what;
        RoomArray payload;
        const PayloadShape& shape;
    };
    // The two bools differ, as do the numbers and the names, so two swapped elements can be told
    // apart in the spot checks after the loop.
    const zk::DamageEvent damage(1, 2, 1001, 2001, 0.5f, 1.5f, 2.5f, 0.3f, 40.0f, false, "a", "v", true, "w");
    const std::vector<Case> cases = {
        {"damage", damage.EventData(), P::DamageEvent},
        {"outside storm", zk::OutsideStormEvent("v", 1001).EventData(), P::OutsideStormEvent},
        {"inside storm", zk::InsideStormEvent("v").EventData(), P::InsideStormEvent},
        {"outside map", zk::OutsideMapEvent(1, 1001).EventData(), P::OutsideMapEvent},
        {"instantiate", zk::PlayerInstantiateEvent("u").EventData(), P::PlayerInstantiateEvent},
        {"config", zk::SynchPlayerConfigEvent("u").EventData(), P::SynchPlayerConfigEvent},
        {"heal", zk::HealPlayerEvent("u", 5.0f).EventData(), P::HealPlayerEvent},
        {"instant kill", zk::InstantKillEvent("a", "v").EventData(), P::InstantKillEvent},
        {"ultimate", zk::UltimatumPlayer("u", true).EventData(), P::UltimatumPlayer},
        {"reduction", zk::DamageReductionPlayer("u", 70.0f).EventData(), P::DamageReductionPlayer},
        {"debuff", zk::DebuffPlayerEvent("", 1001, 3).EventData(), P::DebuffPlayerEvent},
        {"extra damage", zk::ExtraDamageEvent("u", 0.0f).EventData(), P::ExtraDamageEvent},
        {"finish round", zk::FinishRoundEvent(0, 1, 3, 2).EventData(), G::FinishRoundEvent},
        {"killed", zk::PlayerKilledEvent(1, 2).EventData(), G::PlayerKilledEvent},
        {"time end", zk::TimeEndEvent(0).EventData(), G::TimeEndEvent},
        {"room uid", zk::SendStagedRoomUuidEvent("r").EventData(), G::SendStagedRoomUuidEvent},
    };
    for (const Case& c : cases) EXPECT_EQ(PayloadFault(c.shape, c.payload), std::nullopt) << c.what;
    // For these two the payload index is the constructor argument's position counted from 0: the
    // weapon is argument 13, and the first bool, false, is argument 9.
    EXPECT_EQ(damage.EventData()[13], RoomValue{"w"});
    EXPECT_EQ(damage.EventData()[9], RoomValue{false});
    // An absent attacker is sent as an empty string, which is a different value from the empty
    // RoomValue that PlayerDeath uses as filler.
    EXPECT_EQ(zk::DebuffPlayerEvent("", 1001, 3).EventData()[0], RoomValue{""});
}

TEST(OlderEvents, TimeEndWithoutAWinnerIsEmpty) {
    // -1 means no winner and gives an empty list, while 0 is a real winner and must be sent. A
    // plain test for zero would lose it.
    EXPECT_EQ(zk::TimeEndEvent(-1).EventData(), RoomArray{});
    EXPECT_EQ(zk::TimeEndEvent(0).EventData(), RoomArray{RoomValue{0}});
    EXPECT_EQ(zk::TimeEndEvent::TimeEndEventCode, 52);
    // Two events share this code, so the code alone cannot tell them apart. ReadPlayerEntered has
    // to do it by the payload, as the last test shows.
    EXPECT_EQ(zk::FinishRoundEvent::FinishRoundEventCode, zk::ClientToClientServerCodes::PlayerEntered);
}

TEST(ServerEvents, TheClassesCarryTheirCodes) {
    EXPECT_EQ(zk::InstantiatePlayerEvent::EvCode, 100);
    EXPECT_EQ(zk::PlayerDamaged("u").EventCode(), 101);
    // EventData() is not the list the reader takes: this one has a single element, while
    // PlayerDamaged::Read is given nine in the tests below.
    EXPECT_EQ(zk::PlayerDamaged("u").EventData(), RoomArray{RoomValue{"u"}});
    // The constructor argument does not reach the payload here, nor for RoundEnded below, whereas
    // MatchEnding does send its number.
    EXPECT_EQ(zk::CloseRoom("u").EventData(), RoomArray{});
    EXPECT_EQ(zk::MatchEnding(5).EventData(), RoomArray{RoomValue{5}});
    EXPECT_EQ(zk::RoundEnded(5).EventData(), RoomArray{});
    EXPECT_EQ(zk::PlayerReceived().EventCode(), 117);
    EXPECT_EQ(zk::StormStarted::EvCode, 123);
}

// ---- what the clients read ----

class ServerEventReadTest : public testsupport::EngineFixture {};

// A full equip payload of 17 elements in wire order. The accuracy sits at index 14 and is left to
// the caller because it is the one element that takes two types.
RoomArray Equipped(const RoomValue& accuracy) {
    return {RoomValue{"u"},       RoomValue{"07"}, RoomValue{"0420"}, RoomValue{"w7"}, RoomValue{30},
            RoomValue{2.5f},      RoomValue{0.1f}, RoomValue{0.2f},   RoomValue{0.3f}, RoomValue{1.1f},
            RoomValue{1.2f},      RoomValue{1.3f}, RoomValue{0.05f},  RoomValue{3},    accuracy,
            RoomValue{"Grenade"}, RoomValue{6}};
}

TEST_F(ServerEventReadTest, TheEquipAccuracyIsTakenAsAnIntOrAFloat) {
    // The int is converted without scaling: 80 becomes 80.0f, and the float 0.75 further down
    // stays 0.75.
    auto asInt = zk::PlayerEquipped::Read(Equipped(RoomValue{80}));
    ASSERT_TRUE(asInt);
    EXPECT_EQ(asInt->m_Accuracy, 80.0f);
    auto asFloat = zk::PlayerEquipped::Read(Equipped(RoomValue{0.75f}));
    ASSERT_TRUE(asFloat);
    EXPECT_EQ(asFloat->m_Accuracy, 0.75f);
    EXPECT_EQ(asFloat->m_UserId, "u");
    EXPECT_EQ(asFloat->m_WeaponAsset, "07");
    // Parsed from the text "07", which is also kept as it came in m_WeaponAsset, leading zero
    // included.
    EXPECT_EQ(asFloat->m_DefinitionId, 7);
    EXPECT_EQ(asFloat->m_WeaponId, "w7");
    EXPECT_EQ(asFloat->m_Ammo, 30);
    EXPECT_EQ(asFloat->m_FireRate, 2.5f);
    // Three consecutive floats make one vector: elements 6 to 8 give the minimum and 9 to 11 the
    // maximum.
    EXPECT_EQ(asFloat->m_RecoilMin, (engine::Vector3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(asFloat->m_RecoilMax, (engine::Vector3{1.1f, 1.2f, 1.3f}));
    EXPECT_EQ(asFloat->m_RecoilAccumulative, 0.05f);
    EXPECT_EQ(asFloat->m_RarityId, 3);
    EXPECT_EQ(asFloat->m_WeaponName, "Grenade");
    EXPECT_EQ(asFloat->m_ClipSize, 6);
    // Must come before the refusal below, which logs an error of its own.
    EXPECT_TRUE(Errors().empty());

    EXPECT_FALSE(zk::PlayerEquipped::Read(Equipped(RoomValue{"80"})));
    EXPECT_TRUE(Logged(
        "[match] PlayerEquipped (113) refused: the payload element 14 holds string, expected an int or a float"));
}

TEST_F(ServerEventReadTest, AnEquipWhoseAssetIsNotDecimalIsRefused) {
    RoomArray p = Equipped(RoomValue{80});
    // Still a string, so the shape check passes it; the refusal comes from the later step that
    // turns the text into a number.
    p[1] = RoomValue{"SX"};
    EXPECT_FALSE(zk::PlayerEquipped::Read(p));
    EXPECT_TRUE(Logged("the weapon asset \"SX\" is not a decimal integer"));
}

TEST_F(ServerEventReadTest, TheCharacterRecordIsTakenWhole) {
    RoomArray record = charactertest::SampleCharacterRecord();
    auto read = zk::PlayerReceived::Read(record);
    ASSERT_TRUE(read);
    // The whole record is kept beside the named fields, so slots without a field of their own
    // remain available.
    EXPECT_EQ(read->m_Data, record);
    EXPECT_EQ(read->m_UserId, "s0");
    EXPECT_EQ(read->m_CharacterSkin, "s2");
    EXPECT_EQ(read->m_Speed, 7.5f);
    EXPECT_FALSE(read->m_IsBot);
    EXPECT_EQ(read->m_Team, 1043);
    EXPECT_EQ(read->m_ActorNumber, 1061);
    EXPECT_EQ(read->m_CharacterAssetObject, "s65");
    EXPECT_EQ(read->m_HashedUserId, 1066);

    RoomArray longer = record;
    longer.emplace_back(1);
    // Both character events take the same 75-element record, so one sample serves for the two
    // readers. Here the length is closed, and a single extra element is refused.
    EXPECT_FALSE(zk::InstantiatePlayerEvent::Read(longer));
    EXPECT_TRUE(Logged("[match] InstantiatePlayerEvent (100) refused: the payload has 76 elements, takes at most 75"));
    RoomArray wrong = record;
    // A whole-numbered float is still not an int, so 66.0f is refused and not converted.
    wrong[zk::CharacterSlot::HashedUserId] = RoomValue{66.0f};
    EXPECT_FALSE(zk::PlayerReceived::Read(wrong));
    EXPECT_TRUE(Logged("[match] PlayerReceived (117) refused: the payload element 66 holds float, expected an int"));
}

// One reader per server event whose payload is read: a good payload reads, a short one and one with a
// mistyped element are refused with a line naming the event.
struct ReaderCase {
    // Has to be the event's name exactly as the refusal line prints it, since the log check is
    // built from it.
    const char* name;
    RoomArray good;
    std::function<bool(const RoomArray&)> reads;
    // Must index an element that the shape reads; an unread one, such as slot 0 of a score, would
    // accept the wrong type.
    std::size_t mistyped;  // an element to corrupt
};

// Each Read returns an optional of a different type. Reducing it to a bool lets all the readers
// share one table.
template <typename E>
std::function<bool(const RoomArray&)> Reader() {
    return [](const RoomArray& p) { return E::Read(p).has_value(); };
}

TEST_F(ServerEventReadTest, EveryReaderRefusesAShortOrMistypedPayload) {
    const RoomValue s{"text"};
    const RoomValue i{3};
    const RoomValue f{1.5f};
    // Each good list has the least length its event accepts, so dropping one element makes it too
    // short. Lists of one element become empty.
    const std::vector<ReaderCase> cases = {
        {"PlayerDamaged", {f, f, s, s, i, i, s, s, s}, Reader<zk::PlayerDamaged>(), 4},
        {"PlayerDied", {s, s, i, i, i, i}, Reader<zk::PlayerDied>(), 2},
        {"MatchTimeChanged", {i, s}, Reader<zk::MatchTimeChanged>(), 0},
        {"MatchEnded", {i}, Reader<zk::MatchEnded>(), 0},
        {"Feedback", {s}, Reader<zk::Feedback>(), 0},
        {"DestroyPlayer", {s}, Reader<zk::DestroyPlayer>(), 0},
        {"PlayerHealed", {s, f, f, i, s, s}, Reader<zk::PlayerHealed>(), 1},
        {"RespawnPlayer", {s, i}, Reader<zk::RespawnPlayer>(), 1},
        {"RespawnPlayerCountdown", {i}, Reader<zk::RespawnPlayerCountdown>(), 0},
        {"PlayerEquipped", Equipped(i), Reader<zk::PlayerEquipped>(), 4},
        {"BaseDamaged", {f, f, s, i, s}, Reader<zk::BaseDamaged>(), 3},
        {"MatchEnding", {i}, Reader<zk::MatchEnding>(), 0},
        {"RoundEnded", {i, i}, Reader<zk::RoundEnded>(), 1},
        {"PlayerScoreChanged", {s, i, i, i, i, i, s, s, s}, Reader<zk::PlayerScoreChanged>(), 5},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.reads(c.good));
        RoomArray shorter = c.good;
        shorter.pop_back();
        EXPECT_FALSE(c.reads(shorter));
        RoomArray mistyped = c.good;
        // The elements picked for corruption are ints, floats or strings, so a bool is the wrong
        // type for every one of them.
        mistyped[c.mistyped] = RoomValue{true};
        EXPECT_FALSE(c.reads(mistyped));
        // Matches only up to the bracket because the code and the reason differ from case to case.
        EXPECT_TRUE(Logged(std::string("[match] ") + c.name + " ("));
    }
}

TEST_F(ServerEventReadTest, ReadersGiveTheElementsTheyName) {
    // The two hashed ids differ (11 and 22), so reading attacker and victim the wrong way round
    // would show.
    auto damaged =
        zk::PlayerDamaged::Read({RoomValue{12.5f}, RoomValue{0.4f}, RoomValue{"a"}, RoomValue{"v"}, RoomValue{11},
                                 RoomValue{22}, RoomValue{"17"}, RoomValue{"80"}, RoomValue{"0"}});
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->m_AppliedDamage, 12.5f);
    EXPECT_EQ(damaged->m_Multiplier, 0.4f);
    EXPECT_EQ(damaged->m_AttackerHashedUserId, 11);
    EXPECT_EQ(damaged->m_VictimHashedUserId, 22);
    EXPECT_EQ(damaged->m_FinalDamageText, "17");
    EXPECT_EQ(damaged->m_FormattedHealth, "80");
    EXPECT_EQ(damaged->m_FormattedShield, "0");

    // Scores come twice, as numbers in elements 1 to 3 and as ready-made texts in 6 to 8. Damage
    // is therefore 3 from element 3 and "3" from element 8.
    auto score = zk::PlayerScoreChanged::Read({RoomValue{"u"}, RoomValue{1}, RoomValue{2}, RoomValue{3}, RoomValue{4},
                                               RoomValue{5}, RoomValue{"1"}, RoomValue{"2"}, RoomValue{"3"}});
    ASSERT_TRUE(score);
    EXPECT_EQ(score->m_Kills, 1);
    EXPECT_EQ(score->m_Deaths, 2);
    EXPECT_EQ(score->m_Damage, 3);
    EXPECT_EQ(score->m_Team, 4);
    EXPECT_EQ(score->m_HashedUserId, 5);
    EXPECT_EQ(score->m_DamageText, "3");

    // The argument is one value that wraps a list. The name is element 1, and element 0 may be
    // empty; a bare string is no list and gives nullopt.
    EXPECT_EQ(zk::ReadPlayerEntered(RoomValue{RoomArray{RoomValue{}, RoomValue{"bob"}}}), "bob");
    EXPECT_EQ(zk::ReadPlayerEntered(RoomValue{"bob"}), std::nullopt);
    // The older family's 50 (four ints) is not a PlayerEntered.
    EXPECT_EQ(zk::ReadPlayerEntered(RoomValue{zk::FinishRoundEvent(0, 1, 3, 2).EventData()}), std::nullopt);
    // The fault is reported at element 1, not 0, because element 0 takes any type and the first
    // int that matters stands where the name should be.
    EXPECT_TRUE(Logged("[match] PlayerEntered (50) refused: the payload element 1 holds int, expected a string"));
}

}  // namespace
