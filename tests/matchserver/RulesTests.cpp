// The rules table and its formulas: the damage of a hit, health and shield changed as the clients' records
// change them, the texts the clients show, and a table that covers what the game's catalogues hold.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/records/Character.hpp"
#include "content/GameModes.hpp"
#include "content/WeaponCatalogue.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/Hero.hpp"
#include "localbackend/rooms/match/MatchFighter.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "match/RoomEventPayloads.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace localbackend::rooms::match;
// Checks the rules table the room server plays by, and the arithmetic built on it, against worked
// numbers and against the clients' own types. The plain tests call the formulas directly or run
// server code and client code side by side on the same input, so a change to one without the other
// fails here. The record test builds a fighter, encodes it and decodes it again as a client would.
// The last test needs the engine, because the lobby's modes are read from a component on a game
// object. Everything reads the one default table through this function.
const MatchRules& Rules() { return MatchRules::Default(); }

TEST(MatchRules, AHitGrowsTowardsTheWeaponsCriticalFactorThenTakesItsReducersAndReductions) {
    const WeaponRules& crossbow = *Rules().Weapon("03");  // 45, critical 2.2
    struct Case {
        float multiplier, reducer, extra, reduction, expected;
    };
    // The base damage grows linearly with the multiplier until it reaches the critical factor at
    // 0.8, the last argument of the call. For 0.4, halfway there, the factor is 1 + (2.2 - 1) *
    // 0.5 = 1.6, and 45 * 1.6 = 72; at 0.8 it is 45 * 2.2 = 99. The reducer multiplies (99 * 0.5 =
    // 49.5), the extra adds (45 + 10 = 55), and the reduction is a percentage (70 leaves 45 * 0.3
    // = 13.5). A reduction above 100 must stop at 0, or a hit would heal.
    const Case cases[] = {
        {0.0f, 1, 0, 0, 45},    {0.4f, 1, 0, 0, 72},    {0.8f, 1, 0, 0, 99},      {0.8f, 0.5f, 0, 0, 49.5f},
        {0.0f, 1, 10, 0, 55},   {0.0f, 1, 0, 70, 13.5f}, {0.0f, 0, 0, 0, 0},       {0.0f, 1, 0, 150, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HitDamage(crossbow, c.multiplier, c.reducer, c.extra, c.reduction, 0.8f), c.expected)
            << c.multiplier << " " << c.reducer << " " << c.extra << " " << c.reduction;
}

// The server's health and shield follow the rule of the clients' own record, hit for hit.
TEST(MatchRules, VitalsChangeExactlyAsTheClientsCharacterRecordDoes) {
    struct Step {
        bool heal;
        float a, b;  // damage a; or heal a health, b shield
    };
    // A shield that still holds something takes the whole hit, even past zero, and nothing spills
    // over to health in that hit. In the last sequence the 200 goes entirely to a shield of 50,
    // the 1 then comes off health, the heal fills both up to their maximums, and the 49 leaves a
    // shield of 1.
    const std::vector<std::vector<Step>> sequences = {
        {{false, 30, 0}, {false, 5, 0}},                  // shield 10: -20, then health takes the next
        {{false, 25, 0}},                                 // shield 0, health 20: dead at 0
        {{true, 20, 20}},                                 // capped at the maximums
        {{false, 200, 0}, {false, 1, 0}, {true, 500, 500}, {false, 49, 0}},
    };
    // Health, maximum health, shield and maximum shield, paired by index with the sequences above:
    // a new sequence needs its start at the same position.
    const std::vector<std::array<float, 4>> starts = {{100, 100, 10, 50}, {20, 100, 0, 50}, {90, 100, 45, 50}, {100, 100, 50, 50}};
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE(i);
        auto [health, maxHealth, shield, maxShield] = starts[i];
        Vitals server{health, maxHealth, shield, maxShield};
        zk::Character client("u", "n", 1, 0, "00", "SX", health, maxHealth, shield, maxShield, 0.3f, {}, {}, {}, false,
                             false, zk::RankedCategory::DEFAULT, 1, "01", 1, "", "");
        for (const Step& s : sequences[i]) {
            if (s.heal) {
                server.Heal(s.a, s.b);
                client.Heal(s.a, s.b);
            } else {
                server.Damage(s.a);
                client.Damage(s.a);
            }
            // Compared exactly and after each step, so a difference in rounding or clamping shows
            // at the hit that causes it instead of being hidden by a later heal that caps both
            // sides.
            EXPECT_EQ(server.health, client.Health());
            EXPECT_EQ(server.shield, client.Shield());
            EXPECT_EQ(server.Alive(), client.IsAlive());
        }
    }
    Vitals v{90, 100, 45, 50};
    // The return value is the gain after capping, not the amount asked for: 90 + 20 stops at 100
    // and adds 10, 45 + 20 stops at 50 and adds 5.
    EXPECT_EQ(v.Heal(20, 20), (std::array<float, 2>{10, 5}));  // what was added
}

TEST(MatchRules, TheTextsTheClientsShow) {
    // A sliver of health must not read as zero while the character still stands, so 0.4 shows as
    // 1, where plain rounding would give 0. A shield driven below zero by a large hit shows as 0.
    EXPECT_EQ(FormatVital(0.4f), "1");
    EXPECT_EQ(FormatVital(100), "100");
    EXPECT_EQ(FormatVital(-20), "0");
    // Damage and counts go to the nearest whole number, unlike health; the flag adds the
    // exclamation mark.
    EXPECT_EQ(FormatDamage(71.6f, false), "72");
    EXPECT_EQ(FormatDamage(99, true), "99!");
    EXPECT_EQ(FormatCount(216.4f), "216");
    EXPECT_EQ(FormatClock(300), "05:00");
    EXPECT_EQ(FormatClock(59), "00:59");
    EXPECT_EQ(FormatClock(0), "00:00");
    EXPECT_EQ(FormatClock(-3), "00:00");
}

TEST(MatchRules, RarityBandsAreTheHeroesOwn) {
    // Neighbouring scores such as 4993 and 4994 sit on both sides of a step, so a limit that is
    // off by one in the server's bands gives a different rarity from the hero's. The lowest and
    // highest scores close the range.
    for (int score : {0, 4993, 4994, 8139, 8140, 9611, 9612, 9953, 9954, 9984, 9985, 9999, 10000}) {
        zk::Zentrik::HeroHttpResponse hero;
        // The score reaches the hero as text in the first genetic field, the form a response
        // carries it in; the other fields stay the same for each score, so that only the score
        // varies.
        hero.genetic = zk::Zentrik::GeneticHttpResponse{std::to_string(score), "50", "3", "0", "false"};
        hero.stats = zk::Zentrik::StatsHttpResponse{zk::Zentrik::StatHttpResponse1{"power", 50},
                                                    zk::Zentrik::StatHttpResponse2{"speed", 50},
                                                    zk::Zentrik::StatHttpResponse3{"range", 50},
                                                    zk::Zentrik::StatHttpResponse4{"health", 50}};
        EXPECT_EQ(RarityBand(score), zk::Zentrik::Hero::FromResponse(hero)->RarityId()) << score;
    }
}

TEST(MatchRules, HashedIdsArePositiveAndStable) {
    for (const char* user : {"", "a", "guest1234", "bot-room-1"}) {
        // Zero counts as a failure too, not just a negative hash.
        EXPECT_GT(HashUserId(user), 0) << user;
        EXPECT_EQ(HashUserId(user), HashUserId(user));
    }
    EXPECT_NE(HashUserId("a"), HashUserId("b"));
}

TEST(MatchRules, AnUnknownModePlaysTheFallback) {
    EXPECT_FALSE(Rules().HasMode(999));
    // A mode or character lookup by an unknown key still yields usable rules, so callers who must
    // tell the difference ask HasMode first. Weapons have no fallback: the lookup returns a null
    // pointer, which has to be checked before use.
    EXPECT_EQ(Rules().Mode(999).modeId, Rules().fallbackModeId);
    EXPECT_EQ(Rules().Mode(4).kind, MatchKind::Rounds);
    EXPECT_EQ(Rules().Character("99").health, Rules().defaultCharacter.health);
    EXPECT_EQ(Rules().Weapon("99"), nullptr);
}

// A character record the logic builds, decoded as a client decodes it.
TEST(MatchRules, APlayersRecordDecodesIntoItsLoadout) {
    MatchEntrant entrant;
    entrant.nickname = "Ann";
    entrant.level = 7;
    entrant.character = {"c1", "VOLTA", "06", "S3", 0};
    entrant.weapons = {EntrantHero{"w1", "NOVA", "19", "", 2}, EntrantHero{"w2", "RUSTY", "13", "S0", 0},
                       EntrantHero{"w3", "AEGIS", "07", "", 0}};
    // The fighter takes its loadout from the entrant and its figures from the rules. The hashed id
    // and the team are set afterwards, as separate steps, and must be in place before the record
    // is built from it.
    Fighter f = PlayerFighter("u1", entrant, Rules());
    f.hashedId = 42;
    f.team = 1;
    engine::rooms::RoomArray record = CharacterRecord(f, 3);
    // The layout is checked before decoding, so a wrong slot type or count is reported as such and
    // not as a strange value further down.
    EXPECT_EQ(zk::PayloadFault(zk::ServerToClientPayloads::InstantiatePlayerEvent, record), std::nullopt);
    zk::CharacterPtr c = zk::Character::fromObject(record);
    EXPECT_EQ(c->Nickname(), "Ann");
    EXPECT_EQ(c->Level(), 7);
    EXPECT_EQ(c->Team(), 1);
    EXPECT_EQ(c->CharacterSkin(), "S3");
    EXPECT_EQ(c->CharacterAssetObject(), zk::Character::BuildCharacterAssetObject("06"));
    EXPECT_EQ(c->MaxHealth(), Rules().Character("06").health);
    EXPECT_EQ(c->HashedUserId(), 42);
    EXPECT_EQ(c->PrimaryWeapon().WeaponId(), "w1");
    // The asset code "19" arrives as the number 19, while the same text is the key for the
    // weapon's rules below.
    EXPECT_EQ(c->PrimaryWeapon().DefinitionId(), 19);
    EXPECT_EQ(c->PrimaryWeapon().RarityId(), 2);
    EXPECT_EQ(c->PrimaryWeapon().ClipSize(), Rules().Weapon("19")->clipSize);
    EXPECT_EQ(c->PrimaryWeapon().Accuracy(), static_cast<float>(Rules().Weapon("19")->accuracy));
    EXPECT_EQ(c->SecondaryWeapon().SkinSerie(), "S0");
    EXPECT_TRUE(c->ComplementWeapon().IsComplement());
    EXPECT_EQ(record[zk::CharacterSlot::ActorNumber], engine::rooms::RoomValue{3});
    EXPECT_EQ(c->FormattedShield(), FormatVital(Rules().Character("06").shield));
}

class MatchRulesCatalogue : public testsupport::EngineFixture {};

// Every mode the lobby offers and every weapon the catalogue has are in the table.
TEST_F(MatchRulesCatalogue, TheTableCoversTheGamesModesWeaponsAndHeroes) {
    zk::GameModesDataContainer& modes = content::AddGameModes(EmptyScene().CreateGameObject("Modes"));
    std::set<int> ids;
    for (const auto& category : modes.m_CategoryModeData)
        for (const auto& mode : category->m_GameModeDatas) ids.insert(mode->m_ModeId);
    // Without this an empty container would let the loop below pass without checking a single
    // mode.
    ASSERT_FALSE(ids.empty());
    for (int id : ids) EXPECT_TRUE(Rules().HasMode(id)) << "mode " << id;
    for (const auto& series : content::NetworkWeaponSeries())
        for (const auto& weapon : series.m_Weapons) EXPECT_TRUE(Rules().Weapon(weapon.m_AssetIndex)) << weapon.m_AssetIndex;
    for (int asset = 0; asset <= 20; ++asset) {
        std::string code = (asset < 10 ? "0" : "") + std::to_string(asset);
        // Addresses are compared, not values: an unknown code returns a reference to the default
        // entry itself, so a character whose figures happen to equal the default still counts as
        // covered. Codes have two digits, so 7 is looked up as "07".
        EXPECT_NE(&Rules().Character(code), &Rules().defaultCharacter) << code;
    }
}

}  // namespace
