/*
 * Checks how lists of heroes and skins are filtered, grouped and searched, and what malformed
 * records do to them. The hero tests compare id lists, so both membership and order are pinned.
 * Slot filtering depends on a hero's type and asset, while grid grouping depends on rarity, so one
 * bad field can exclude a hero from one result and leave it in the other. The skin tests tell the
 * full collection from the list without duplicates, which is the one that positions refer to. The
 * last test covers two start-up exceptions.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "heroes/HeroSkinCollection.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "heroes/HeroesCollection.hpp"
#include "heroes/HeroesIsEmpty.hpp"

namespace {

using herotest::Character;
using herotest::ComplementHero;
using herotest::HeroRecipe;
using herotest::MakeHero;
using herotest::Skin;
using herotest::Weapon;
using zk::Zentrik::HeroArmySlot;
using zk::Zentrik::HeroesCollection;
using zk::Zentrik::HeroPtr;
using zk::Zentrik::HeroSkinCollection;

// Reduces heroes to their ids, keeping order and duplicates, so a failed comparison prints
// readable text. Each pointer is dereferenced, so the list must hold no null.
std::vector<std::string> Ids(const std::vector<HeroPtr>& heroes) {
    std::vector<std::string> ids;
    for (const auto& hero : heroes) ids.push_back(hero->Id());
    return ids;
}

TEST(HeroesCollectionTest, FilterByArmySlotKeepsTheFittingHeroesInOrder) {
    // A complement type below 50 is a character, never a complement.
    const HeroesCollection heroes({Character("c1"), Weapon("w1"), ComplementHero("x1"), Weapon("w2"),
                                   MakeHero(HeroRecipe().Id("cx").Type("10").Asset("18")), Character("c2")});
    struct Case {
        HeroArmySlot slot;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {HeroArmySlot::CHARACTER, {"c1", "cx", "c2"}},
        {HeroArmySlot::PRIMARY, {"w1", "w2"}},
        {HeroArmySlot::SECONDARY, {"w1", "w2"}},
        {HeroArmySlot::COMPLEMENT, {"x1"}},
        {static_cast<HeroArmySlot>(9), {}},
    };
    // Both weapon slots accept the same heroes, so w1 and w2 appear twice in the table. Slot 9
    // matches nothing and must still give an empty collection, since the result is dereferenced.
    for (const Case& c : cases) {
        EXPECT_EQ(Ids(heroes.FilterByArmySlot(c.slot)->Heroes()), c.ids) << static_cast<int>(c.slot);
    }
    EXPECT_EQ(heroes.Heroes().size(), 6u);  // the filter made a new collection
    // Filtering a null collection gives a null result, not an empty collection.
    EXPECT_FALSE(HeroesCollection::Filter(HeroArmySlot::PRIMARY, nullptr));
}

TEST(HeroesCollectionTest, GroupedKeepsBandsInOrderOfFirstOccurrence) {
    // Rarities 9700 and 9612 fall in band 3, 100 in band 0 and 9990 in band 5. Hero c joins the
    // group a opened although b stands between them, and the bands come out as 3, 0, 5, not
    // sorted.
    const HeroesCollection heroes(
        {Weapon("a", "3", "9700"), Weapon("b", "3", "100"), Weapon("c", "3", "9612"), Weapon("d", "3", "9990")});
    const auto groups = heroes.Grouped();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, 3);
    EXPECT_EQ(Ids(groups[0].second), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(groups[1].first, 0);
    EXPECT_EQ(groups[2].first, 5);
    EXPECT_EQ(Ids(groups[2].second), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(HeroesCollection({}).Grouped().empty());
}

TEST(HeroesCollectionTest, UnseenAndById) {
    const HeroesCollection heroes({MakeHero(HeroRecipe().Id("a").Unseen(true)), MakeHero(HeroRecipe().Id("b")),
                                   MakeHero(HeroRecipe().Id("a")), MakeHero(HeroRecipe().Id("c").Unseen(true))});
    EXPECT_EQ(Ids(heroes.UnseenHeroes()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(heroes.ById("a"), heroes.Heroes()[0]);  // the first of two
    // An id that is not found gives null, not an exception, so callers have to test the result.
    EXPECT_EQ(heroes.ById("zzz"), nullptr);
    EXPECT_EQ(heroes.ById(""), nullptr);
}

// Adds the engine fixture for the test that checks log lines; the other tests here use plain TEST.
class HeroesCollectionLogTest : public testsupport::EngineFixture {};

TEST_F(HeroesCollectionLogTest, AMalformedHeroFitsNoSlotAndLeavesTheGridWithAnErrorLine) {
    const HeroesCollection heroes({Weapon("w1"), MakeHero(HeroRecipe().Id("bad-type").Type("").Asset("3")),
                                   MakeHero(HeroRecipe().Id("bad-asset").Type("60").Asset("x")),
                                   Weapon("bad-rarity", "3", "epic"), ComplementHero("x1")});
    // The unreadable rarity "epic" does not matter to the slot filter, so that weapon still fits.
    // An empty type or the asset "x" leaves a hero without a slot.
    EXPECT_EQ(Ids(heroes.FilterByArmySlot(HeroArmySlot::PRIMARY)->Heroes()),
              (std::vector<std::string>{"w1", "bad-rarity"}));
    EXPECT_EQ(Ids(heroes.FilterByArmySlot(HeroArmySlot::CHARACTER)->Heroes()), std::vector<std::string>{});
    EXPECT_EQ(Ids(heroes.FilterByArmySlot(HeroArmySlot::COMPLEMENT)->Heroes()), std::vector<std::string>{"x1"});
    EXPECT_TRUE(Logged("\"bad-type\" fits no slot"));
    EXPECT_TRUE(Logged("\"bad-asset\" fits no slot"));

    const auto groups = heroes.Grouped();
    ASSERT_EQ(groups.size(), 1u);
    // Here the outcome turns round: bad-type and bad-asset have readable rarities and stay in the
    // grid, while bad-rarity is dropped.
    EXPECT_EQ(Ids(groups[0].second), (std::vector<std::string>{"w1", "bad-type", "bad-asset", "x1"}));
    EXPECT_TRUE(Logged("\"bad-rarity\" left out of the grid"));
}

TEST(HeroSkinCollectionTest, KeepsTheFirstSkinOfEachSeries) {
    const HeroSkinCollection skins(
        {Skin("00", "00", "3", "first"), Skin("01", "00", "3", "other"), Skin("00", "00", "4", "second")});
    ASSERT_EQ(skins.NoDuplicates().size(), 2u);
    EXPECT_EQ(skins.Get(0)->Id(), "first");
    // Positions count the list without duplicates. "second" repeats series "00" and is passed
    // over, so position 2 does not exist although Collection() still holds three skins.
    EXPECT_EQ(skins.Get(1)->Id(), "other");
    EXPECT_TRUE(skins.Has(0));
    EXPECT_TRUE(skins.Has(1));
    EXPECT_FALSE(skins.Has(2));
    EXPECT_FALSE(skins.Has(-1));
    EXPECT_FALSE(skins.IsEmpty());
    EXPECT_EQ(skins.Collection().size(), 3u);
    EXPECT_THROW((void)skins.Get(2), std::out_of_range);
    EXPECT_THROW((void)skins.Get(-1), std::out_of_range);
}

TEST(HeroSkinCollectionTest, SeriesAreComparedAsExactTexts) {
    const HeroSkinCollection skins({Skin("0"), Skin("00"), Skin(std::nullopt), Skin(std::nullopt)});
    // "0" and "00" are different series, while the two skins without a series count as one, which
    // leaves three of the four.
    EXPECT_EQ(skins.NoDuplicates().size(), 3u);
    const HeroSkinCollection none({});
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.Has(0));
}

TEST(HeroesFailures, StartUpFailuresCarryNoMessageOfTheirOwn) {
    try {
        throw zk::Zentrik::HeroesIsEmpty();
    } catch (const std::exception& failure) {
        // The base text differs between standard libraries, so it is compared with a fresh
        // std::exception instead of a literal.
        EXPECT_STREQ(failure.what(), std::exception().what());
    }
    EXPECT_THROW(throw zk::Zentrik::HeroesNotSelected(), std::exception);
}

}  // namespace
