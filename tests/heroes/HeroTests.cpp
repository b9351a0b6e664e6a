/*
 * Checks how heroes are built, from a server record, from a skin or from a type and asset, and how
 * their text codes turn into rarity, kind, art names and NFT status. Rarity, type and asset stay
 * as text and are parsed when asked for, so a bad one fails only the queries that need it. The
 * serie is parsed when a skin is attached, so a bad one fails the construction or selection
 * itself. Names come from a live item-name catalogue, which is why those tests run on a fixture
 * that loads one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroTestSupport.hpp"

namespace {

using herotest::CatalogueFixture;
using herotest::HeroRecipe;
using herotest::MakeHero;
using herotest::Skin;
using zk::Zentrik::Hero;
using zk::Zentrik::HeroHttpResponse;
using zk::Zentrik::HeroSkin;
using zk::Zentrik::HeroStat;
using zk::Zentrik::HeroStats;
using zk::Zentrik::ItemNamesNotLive;
using zk::Zentrik::MalformedHeroRecord;

// The values are picked to give telling results: the numeric id makes an NFT, type 12 a character,
// rarity 9990 falls in the mythic band, and the stats add up to 47.
constexpr const char* kFullRecord = R"({
  "id": "58213", "name": "Volta", "version": "v7", "userId": "u42", "energy": 3, "trainingLevel": 9,
  "unseen": true, "maxEnergy": 10, "canCharge": true,
  "genetic": {"rarity": "9990", "type": "12", "asset": "0", "stat": "s", "transferible": "t"},
  "stats": {"stat1": {"name": "hp", "value": 10}, "stat2": {"name": "speed", "value": 11},
            "stat3": {"name": "power", "value": 12}, "stat4": {"name": "range", "value": 14}},
  "skin": {"id": "sk1", "serie": "03", "type": "00", "asset": "2", "userId": "u42"}
})";

// Parsing is kept apart from conversion, so a test can alter the record in between, for example to
// remove its serie.
HeroHttpResponse Read(const std::string& json) { return engine::json::ReadRecord<HeroHttpResponse>(json); }

TEST(HeroFromResponse, CopiesEveryFieldOfTheRecord) {
    auto hero = Hero::FromResponse(Read(kFullRecord));
    EXPECT_EQ(hero->Id(), "58213");
    EXPECT_EQ(hero->Name(), "Volta");
    EXPECT_EQ(hero->Version(), "v7");
    EXPECT_EQ(hero->UserId(), "u42");
    EXPECT_EQ(hero->TrainingLevel(), 9);
    EXPECT_TRUE(hero->Unseen());
    EXPECT_EQ(hero->Energy(), 3);
    EXPECT_EQ(hero->MaxEnergy(), 10);
    EXPECT_TRUE(hero->CanCharge());
    EXPECT_EQ(hero->Genetic()->Rarity(), "9990");
    EXPECT_EQ(hero->Genetic()->Stat(), "s");
    EXPECT_EQ(hero->Genetic()->Transferible(), "t");
    EXPECT_EQ(hero->Genetic()->ToString(), "rarity 9990 type 12 asset 0 stat s");
    ASSERT_TRUE(hero->Skin());
    EXPECT_EQ(hero->Skin()->Id(), "sk1");
    EXPECT_EQ(hero->Skin()->UserId(), "u42");
    EXPECT_EQ(hero->Serie(), "S3");
    EXPECT_TRUE(hero->HasSkin());
    EXPECT_EQ(hero->Stats()->Stat4()->Name(), "range");
    EXPECT_EQ(hero->Global(), "11");  // 47 / 4, truncated
    EXPECT_TRUE(hero->IsNFT());
    EXPECT_TRUE(hero->IsCharacter());
    EXPECT_EQ(hero->RarityName(), "mythic");
}

TEST(HeroFromResponse, APartTheRecordLacksReadsAsAnEmptyOne) {
    const std::string genetic = R"("genetic": {"rarity": "1", "type": "1", "asset": "1"})";
    const std::string stats =
        R"("stats": {"stat1": {"name": "hp", "value": 4}, "stat2": {}, "stat3": {}, "stat4": {}})";
    // This skin has no type, yet its asset is enough for the hero to count as having a skin. Its
    // serie "00" gives the code "S0", which tells it apart from the "SX" of a hero without one.
    const std::string skin = R"("skin": {"serie": "00", "asset": "1"})";
    struct Case {
        std::string json;
        std::string rarity;  // the genetic part
        std::string stat1;   // the first stat's name
        bool hasSkin;
    };
    const Case cases[] = {
        {"{" + stats + "," + skin + "}", "", "hp", true},                        // no genetic
        {"{" + genetic + "," + skin + "}", "1", "", true},                       // no stats
        {"{" + genetic + R"(, "stats": null,)" + skin + "}", "1", "", true},     // null stats
        {"{" + genetic + "," + stats + "}", "1", "hp", false},                   // no skin
        {"{" + genetic + "," + stats + R"(, "skin": null})", "1", "hp", false},  // null skin
        {"{" + genetic + "," + skin + R"(, "stats": {"stat2": {}, "stat3": {}, "stat4": {}}})", "1", "",
         true},  // no stat1
        {"{}", "", "", false},
    };
    for (const Case& c : cases) {
        zk::Zentrik::HeroPtr hero;
        // A fatal assertion, because the checks after it dereference the hero.
        ASSERT_NO_THROW(hero = Hero::FromResponse(Read(c.json))) << c.json;
        EXPECT_EQ(hero->Genetic()->Rarity(), c.rarity) << c.json;
        EXPECT_EQ(hero->Stats()->Stat1()->Name(), c.stat1) << c.json;
        EXPECT_EQ(hero->Stats()->Stat3()->Value(), 0) << c.json;
        EXPECT_EQ(hero->HasSkin(), c.hasSkin) << c.json;
        EXPECT_EQ(hero->Serie(), c.hasSkin ? "S0" : "SX") << c.json;
    }
}

TEST(HeroFromResponse, AnAbsentSerieIsTheDefaultArtAndAMalformedOneFails) {
    auto record = Read(kFullRecord);
    // The skin itself stays, with its asset; only the serie goes. "SX" therefore also stands for a
    // skin whose serie is unknown, not just for no skin.
    record.skin.serie.reset();
    EXPECT_EQ(Hero::FromResponse(record)->Serie(), "SX");
    // The leading 3 is not enough: the whole text has to be a number.
    record.skin.serie = "3a";
    EXPECT_THROW((void)Hero::FromResponse(record), MalformedHeroRecord);
}

TEST(HeroRarity, BandsAreInclusiveAsWritten) {
    struct Case {
        const char* rarity;
        int id;
        const char* name;
        const char* normalized;
    };
    // Both edges of each band are listed: 8139 is still low-rare and 8140 is already rare. Numbers
    // outside the bands fall back to common, so 10000 is common although 9999 is mythic, and so is
    // -5. An empty rarity also reads as common, while a leading space and plus sign are accepted.
    const Case cases[] = {
        {"", 0, "common", "Common"},           {"-5", 0, "common", "Common"},
        {"0", 0, "common", "Common"},          {"4993", 0, "common", "Common"},
        {"4994", 1, "low-rare", "Low Rare"},   {"8139", 1, "low-rare", "Low Rare"},
        {"8140", 2, "rare", "Rare"},           {"9611", 2, "rare", "Rare"},
        {"9612", 3, "epic", "Epic"},           {"9953", 3, "epic", "Epic"},
        {"9954", 4, "legendary", "Legendary"}, {"9984", 4, "legendary", "Legendary"},
        {"9985", 5, "mythic", "Mythic"},       {"9999", 5, "mythic", "Mythic"},
        {"10000", 0, "common", "Common"},      {"2147483647", 0, "common", "Common"},
        {" +9990", 5, "mythic", "Mythic"},
    };
    for (const Case& c : cases) {
        auto hero = MakeHero(HeroRecipe().Rarity(c.rarity));
        EXPECT_EQ(hero->RarityId(), c.id) << '"' << c.rarity << '"';
        EXPECT_EQ(hero->RarityName(), c.name) << c.rarity;
        EXPECT_EQ(hero->RarityNameNormalize(), c.normalized) << c.rarity;
    }
}

TEST(HeroRarity, AMalformedRarityFailsTheQuery) {
    // Space is tolerated in front of a number but not behind it, so "9990 " fails where " +9990"
    // passes. Blank text fails although empty text is common, and 2147483648 is one above the
    // largest 32-bit int.
    for (const char* rarity : {"abc", "12x", "  ", "-", "9990 ", "2147483648", "99999999999999999999"}) {
        // Building the hero must succeed even with a bad rarity; the failure belongs to the
        // queries below.
        auto hero = MakeHero(HeroRecipe().Rarity(rarity));
        EXPECT_THROW((void)hero->RarityId(), MalformedHeroRecord) << '"' << rarity << '"';
        EXPECT_THROW((void)hero->RarityName(), MalformedHeroRecord) << rarity;
    }
}

TEST(HeroCodes, AssetCodesArePaddedAndShifted) {
    struct Case {
        const char* asset;
        const char* chain;
        const char* code;
    };
    // The chain is the parsed number padded to two characters, and the code is the number plus
    // one, padded the same way: "7" gives "07" and "08", and "007" gives the same because it is
    // parsed first. -1 already fills two characters and shifts to "00". The last row needs the
    // addition done in a type wider than int, or it would overflow.
    const Case cases[] = {
        {"0", "00", "01"},
        {"7", "07", "08"},
        {"12", "12", "13"},
        {"20", "20", "21"},
        {"007", "07", "08"},
        {"-1", "-1", "00"},
        {"2147483647", "2147483647", "2147483648"},
    };
    for (const Case& c : cases) {
        auto hero = MakeHero(HeroRecipe().Asset(c.asset));
        EXPECT_EQ(hero->AssetChain(), c.chain) << c.asset;
        EXPECT_EQ(hero->Asset(), c.code) << c.asset;
        EXPECT_EQ(hero->Body(), std::string("Body") + c.code);
        EXPECT_EQ(hero->Head(), std::string("Head") + c.code);
    }
}

TEST(HeroCodes, KindFollowsTypeAndAssetChain) {
    struct Case {
        const char* type;
        const char* asset;
        const char* typeCode;
        bool character;
        bool complement;
    };
    // Types below 50 are characters, negative ones included, and 50 itself is not. The type code
    // is padded but not shifted, so "5" becomes "05". Among the type 60 rows, assets 7, 11, 13, 18
    // and 21 are complements and 19 is not.
    const Case cases[] = {
        {"49", "3", "49", true, false},   {"50", "3", "50", false, false}, {"5", "3", "05", true, false},
        {"-3", "3", "-3", true, false},   {"60", "7", "60", false, true},  {"60", "18", "60", false, true},
        {"60", "11", "60", false, true},  {"60", "13", "60", false, true}, {"60", "21", "60", false, true},
        {"60", "19", "60", false, false},
    };
    for (const Case& c : cases) {
        auto hero = MakeHero(HeroRecipe().Type(c.type).Asset(c.asset));
        EXPECT_EQ(hero->Type(), c.typeCode) << c.type;
        EXPECT_EQ(hero->IsCharacter(), c.character) << c.type;
        EXPECT_EQ(hero->IsComplement(), c.complement) << c.asset;
    }
}

TEST(HeroCodes, MalformedCodesFailTheirQueriesOnly) {
    // Empty text is malformed for a type or asset, unlike a rarity, where it means common.
    // "5000000000" is all digits but does not fit an int.
    for (const char* code : {"", "x", "1.5", "5000000000", " "}) {
        auto badType = MakeHero(HeroRecipe().Type(code).Asset("3"));
        EXPECT_THROW((void)badType->Type(), MalformedHeroRecord) << '"' << code << '"';
        EXPECT_THROW((void)badType->IsCharacter(), MalformedHeroRecord) << code;
        EXPECT_EQ(badType->Asset(), "04");  // the other codes still answer

        auto badAsset = MakeHero(HeroRecipe().Type("60").Asset(code));
        EXPECT_THROW((void)badAsset->Asset(), MalformedHeroRecord) << code;
        EXPECT_THROW((void)badAsset->AssetChain(), MalformedHeroRecord) << code;
        EXPECT_THROW((void)badAsset->Body(), MalformedHeroRecord) << code;
        EXPECT_THROW((void)badAsset->IsComplement(), MalformedHeroRecord) << code;
        // Being a character depends on the type alone, so the broken asset must not disturb the
        // answer.
        EXPECT_FALSE(badAsset->IsCharacter());
    }
}

TEST(HeroCodes, NftTestParsesTheIdAndNeverFails) {
    struct Case {
        const char* id;
        bool nft;
    };
    // An id is NFT when the whole text parses as a 32-bit int, under the same rules as the other
    // codes: " 7" and "+7" pass, "7 " does not. The lowest int passes, while 2147483648 is out of
    // range. A failed parse means false here, not an exception.
    const Case cases[] = {
        {"58213", true}, {"-2147483648", true}, {" 7", true},           {"+7", true},    {"a1b2", false}, {"", false},
        {"7 ", false},   {"2147483648", false}, {"99999999999", false}, {"12.0", false}, {"-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeHero(HeroRecipe().Id(c.id))->IsNFT(), c.nft) << '"' << c.id << '"';
}

TEST(HeroSkinState, HasSkinNeedsAPresentNonBlankAsset) {
    struct Case {
        std::optional<std::string> asset;
        bool hasSkin;
    };
    // Only blankness matters: "0" is a real asset, whereas spaces, empty text and an absent value
    // all mean no skin, even though a skin object is attached.
    const Case cases[] = {{"3", true}, {"0", true}, {"   ", false}, {"", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        auto hero = MakeHero(HeroRecipe());
        hero->SelectSkin(Skin("00", "00", c.asset));
        EXPECT_EQ(hero->HasSkin(), c.hasSkin) << c.asset.value_or("<absent>");
    }
    EXPECT_FALSE(MakeHero(HeroRecipe())->HasSkin());
}

TEST(HeroSkinState, SeriesCodeIsRebuiltBySelectingASkin) {
    auto hero = MakeHero(HeroRecipe().Serie("03"));
    EXPECT_EQ(hero->Serie(), "S3");
    // Each selection replaces the code built by the one before. The number is parsed, so "1" and
    // "01" would both give "S1", and "00" gives "S0".
    hero->SelectSkin(Skin("1"));
    EXPECT_EQ(hero->Serie(), "S1");
    hero->SelectSkin(Skin("00"));
    EXPECT_EQ(hero->Serie(), "S0");
    hero->SelectSkin(Skin(std::nullopt));
    EXPECT_EQ(hero->Serie(), "SX");
    // Passing null is allowed: it removes the skin and resets the code to "SX".
    hero->SelectSkin(nullptr);
    EXPECT_EQ(hero->Serie(), "SX");
    EXPECT_FALSE(hero->Skin());
}

TEST(HeroSkinState, AMalformedSerieChangesNothing) {
    EXPECT_THROW((void)MakeHero(HeroRecipe().Serie("x3")), MalformedHeroRecord);

    auto hero = MakeHero(HeroRecipe().Serie("03"));
    auto kept = hero->Skin();
    // Empty text is malformed, while an absent serie is accepted and gives "SX". The new serie has
    // to be parsed before anything is stored, so that a throw leaves both the old skin and the old
    // code in place, as checked below.
    EXPECT_THROW(hero->SelectSkin(Skin("")), MalformedHeroRecord);
    EXPECT_THROW(hero->SelectSkin(Skin("9999999999")), MalformedHeroRecord);
    EXPECT_EQ(hero->Skin(), kept);
    EXPECT_EQ(hero->Serie(), "S3");
}

TEST(HeroSkinState, UnselectingKeepsTheBuiltSeriesCode) {
    auto hero = MakeHero(HeroRecipe().Serie("03"));
    // Unlike selecting null, this drops the skin but leaves the code at "S3". Callers must ask
    // HasSkin, not Serie, to learn whether a skin is on.
    hero->UnselectSkin();
    EXPECT_FALSE(hero->Skin());
    EXPECT_FALSE(hero->HasSkin());
    EXPECT_EQ(hero->Serie(), "S3");
}

TEST(HeroSkinState, FormattedSerieNeedsANumericSerie) {
    EXPECT_EQ(Skin("03")->FormattedSerie(), "S3");
    EXPECT_EQ(Skin("00")->FormattedSerie(), "S0");
    // The skin's own formatter is stricter than the hero: an absent serie throws here, where the
    // hero falls back to "SX".
    EXPECT_THROW((void)Skin(std::nullopt)->FormattedSerie(), MalformedHeroRecord);
    EXPECT_THROW((void)Skin("a")->FormattedSerie(), MalformedHeroRecord);
}

TEST(HeroStatsTest, GlobalIsTheTruncatedMean) {
    auto stats = [](int a, int b, int c, int d) {
        return HeroStats(std::make_shared<HeroStat>("a", a), std::make_shared<HeroStat>("b", b),
                         std::make_shared<HeroStat>("c", c), std::make_shared<HeroStat>("d", d));
    };
    // The sum is 47, and 47 / 4 = 11.75 is cut to 11. The next line cuts 0.75 down to 0, so the
    // result is never rounded up.
    EXPECT_EQ(stats(10, 11, 12, 14).Global(), 11);
    EXPECT_EQ(stats(0, 0, 0, 3).Global(), 0);
    EXPECT_EQ(stats(INT_MAX, INT_MAX, INT_MAX, INT_MAX).Global(), INT_MAX);  // no overflow on the way
    EXPECT_EQ(HeroStats::Empty()->Global(), 0);
    EXPECT_EQ(HeroStats::Empty()->Stat2()->Name(), "");
}

TEST(HeroConstruction, MissingPartsReadAsEmptyParts) {
    // The four null pointers are the energy, genetic, skin and stats parts. The hero must stand in
    // empty ones, so that the queries below need no null checks.
    Hero hero("1", "n", "v", "u", 0, false, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(hero.Energy(), 0);
    EXPECT_FALSE(hero.CanCharge());
    EXPECT_EQ(hero.RarityId(), 0);
    EXPECT_EQ(hero.Global(), "0");
    EXPECT_EQ(hero.Serie(), "SX");
    // The empty genetic part has empty codes, and they differ in effect: an empty rarity is
    // common, but an empty type is malformed.
    EXPECT_THROW((void)hero.Type(), MalformedHeroRecord);
}

TEST(HeroEquip, SetEquipedIsAHarmlessNoOp) {
    auto character = herotest::Character("c1");
    auto weapon = herotest::Weapon("w1");
    EXPECT_NO_THROW(character->SetEquiped(weapon));
    EXPECT_NO_THROW(weapon->SetEquiped(character));
    EXPECT_NO_THROW(weapon->SetEquiped(nullptr));
    EXPECT_EQ(character->Id(), "c1");
    EXPECT_EQ(weapon->Serie(), "SX");
}

// The base fixture loads a scene with the catalogue before each test, so name lookups here can
// only miss, not fail for want of a catalogue.
class HeroCatalogueTest : public CatalogueFixture {};

TEST_F(HeroCatalogueTest, SkinNamesComeFromTheCatalogue) {
    const std::string named = Skin("00", "00", "3")->Name();
    EXPECT_NE(named, "????");
    EXPECT_EQ(named, zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "00", 3).I18Label());
    EXPECT_EQ(Skin("00", "50", "3")->Name(), "????");  // not a weapon skin of series "00"
    EXPECT_EQ(Skin("00", "00", "6")->Name(), "????");  // series known, index absent
    EXPECT_EQ(Skin("01", "00", "2")->Name(), "????");  // a series the catalogue lacks
    // An absent serie is an ordinary miss and gives the placeholder. The asset is different: it
    // must be a number, so a malformed or absent one throws in the lines below.
    EXPECT_EQ(Skin(std::nullopt, "00", "2")->Name(), "????");
    EXPECT_THROW((void)Skin("00", "00", "x")->Name(), MalformedHeroRecord);
    EXPECT_THROW((void)Skin("00", "00", std::nullopt)->Name(), MalformedHeroRecord);
}

TEST_F(HeroCatalogueTest, WireSkinNameUsesTheCharacterSkins) {
    auto record = Read(kFullRecord);
    // The record's skin has type "00", so with this serie and asset it must get the same name as
    // the skin built by hand.
    record.skin.serie = "00";
    record.skin.asset = "3";
    EXPECT_EQ(record.skin.Name(), Skin("00", "00", "3")->Name());
    record.skin.serie = "02";
    EXPECT_EQ(record.skin.Name(), "????");
}

TEST_F(HeroCatalogueTest, FromSkinBuildsADisplayHero) {
    // Type and asset of the skin become the hero's genetic codes. The skin's own id "sk9" and user
    // id are not carried over to the hero, whose identity fields stay empty.
    auto skin = Skin("02", "50", "4", "sk9");
    auto hero = Hero::FromSkin(skin);
    EXPECT_EQ(hero->Name(), "????");  // series "02" has no names
    EXPECT_EQ(hero->Id(), "");
    EXPECT_EQ(hero->Version(), "");
    EXPECT_EQ(hero->UserId(), "");
    EXPECT_EQ(hero->TrainingLevel(), 0);
    EXPECT_FALSE(hero->Unseen());
    EXPECT_EQ(hero->MaxEnergy(), 0);
    EXPECT_EQ(hero->Genetic()->Type(), "50");
    EXPECT_EQ(hero->Genetic()->Asset(), "4");
    EXPECT_EQ(hero->Genetic()->Rarity(), "");
    EXPECT_EQ(hero->Skin(), skin);
    EXPECT_EQ(hero->Serie(), "S2");
    EXPECT_EQ(hero->Stats()->Stat1()->Value(), 0);

    EXPECT_EQ(Hero::FromSkin(Skin("00", "50", "4"))->Name(),
              zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "50", 4).I18Label());
    // The asset is needed as a number for the name lookup, so a bad one fails at once here, not at
    // a later query as with a hero built directly.
    EXPECT_THROW((void)Hero::FromSkin(Skin("00", "50", "four")), MalformedHeroRecord);
}

TEST_F(HeroCatalogueTest, FromAttributesNamesTheHeroByItsAsset) {
    auto hero = Hero::FromAttributes("60", "5");
    // The name is looked up with the asset as given, 5, while the art code below is shifted by one
    // to "06". Mixing the two would name the wrong hero.
    EXPECT_EQ(hero->Name(), zk::Zentrik::ItemNames::GetHeroNameFromSingleton(5).I18Label());
    EXPECT_NE(hero->Name(), "????");
    EXPECT_FALSE(hero->Skin());
    EXPECT_FALSE(hero->HasSkin());
    EXPECT_EQ(hero->Serie(), "SX");
    EXPECT_EQ(hero->Genetic()->Type(), "60");
    EXPECT_EQ(hero->Asset(), "06");
    // An asset the catalogue has no name for still builds a hero, with the placeholder as its
    // name; an empty asset cannot be parsed and builds none.
    EXPECT_EQ(Hero::FromAttributes("60", "21")->Name(), "????");
    EXPECT_THROW((void)Hero::FromAttributes("60", ""), MalformedHeroRecord);
}

TEST(HeroWithoutCatalogue, NameLookupsFailWhileNoCatalogueIsLive) {
    EXPECT_THROW((void)Hero::FromAttributes("60", "5"), ItemNamesNotLive);
    EXPECT_THROW((void)Skin("00")->Name(), ItemNamesNotLive);
}

}  // namespace
