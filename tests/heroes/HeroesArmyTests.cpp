/*
 * Checks the four-slot loadout by building one from test heroes and then changing or querying it.
 * The update tests drive each slot through guarded writes and confirm that a refused hero leaves
 * the old one in place. The query tests pin the emptiness check, the NFT check, the lookup of a
 * weapon by id and the comparison of asset codes, including which empty slots make a query throw.
 * Every test builds its own loadouts, so no state passes between them and their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "heroes/HeroTestSupport.hpp"
#include "heroes/HeroesArmy.hpp"

namespace {

using herotest::Character;
using herotest::ComplementHero;
using herotest::HeroRecipe;
using herotest::MakeHero;
using herotest::Weapon;
using zk::Zentrik::ArmySlotRefused;
using zk::Zentrik::HeroArmySlot;
using zk::Zentrik::HeroesArmy;
using zk::Zentrik::HeroPtr;
using zk::Zentrik::MalformedHeroRecord;
using zk::Zentrik::MissingHero;

// Maps a slot value to its getter so the table test can read whichever slot a row names. The
// switch has no default, and a value outside the four falls through to the null return.
HeroPtr SlotOf(const HeroesArmy& army, HeroArmySlot slot) {
    switch (slot) {
        case HeroArmySlot::CHARACTER:
            return army.Character();
        case HeroArmySlot::PRIMARY:
            return army.Primary();
        case HeroArmySlot::SECONDARY:
            return army.Secondary();
        case HeroArmySlot::COMPLEMENT:
            return army.Complement();
    }
    return nullptr;
}

TEST(HeroesArmyUpdate, GuardedWritesAcceptOnlyFittingHeroes) {
    enum Kind { kCharacter, kWeapon, kComplement };
    struct Case {
        HeroArmySlot slot;
        Kind kind;
        // Holds the exact text expected from what(). Complement refusals use the weapon wording,
        // so the rows cannot be told apart by message alone.
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {HeroArmySlot::CHARACTER, kCharacter, nullptr},
        {HeroArmySlot::CHARACTER, kWeapon, "Changed character are not character"},
        {HeroArmySlot::CHARACTER, kComplement, "Changed character are not character"},
        {HeroArmySlot::PRIMARY, kWeapon, nullptr},
        {HeroArmySlot::PRIMARY, kCharacter, "Changed weapon are not weapon"},
        {HeroArmySlot::PRIMARY, kComplement, "Changed weapon are not weapon"},
        {HeroArmySlot::SECONDARY, kWeapon, nullptr},
        {HeroArmySlot::SECONDARY, kCharacter, "Changed weapon are not weapon"},
        {HeroArmySlot::SECONDARY, kComplement, "Changed weapon are not weapon"},
        {HeroArmySlot::COMPLEMENT, kComplement, nullptr},
        {HeroArmySlot::COMPLEMENT, kWeapon, "Changed weapon are not weapon"},
        {HeroArmySlot::COMPLEMENT, kCharacter, "Changed weapon are not weapon"},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.slot)) + "/" + std::to_string(c.kind);
        HeroesArmy army(Character("c0"), Weapon("p0"), Weapon("s0"), ComplementHero("x0"));
        // Kept to prove after a refusal that the slot still holds the same object, not merely a
        // hero with an equal id.
        const HeroPtr before = SlotOf(army, c.slot);
        const HeroPtr hero = c.kind == kCharacter ? Character("new")
                             : c.kind == kWeapon  ? Weapon("new")
                                                  : ComplementHero("new");
        if (!c.refusal) {
            army.Update(c.slot, hero);
            EXPECT_EQ(SlotOf(army, c.slot), hero) << label;
            continue;
        }
        try {
            army.Update(c.slot, hero);
            // ADD_FAILURE records the error without leaving the test, so the slot check below and
            // the remaining rows still run. An exception of another type is not caught here and
            // ends the test.
            ADD_FAILURE() << label << " was accepted";
        } catch (const ArmySlotRefused& refused) {
            EXPECT_STREQ(refused.what(), c.refusal) << label;
        }
        EXPECT_EQ(SlotOf(army, c.slot), before) << label << ": the slot keeps its hero";
    }
}

TEST(HeroesArmyUpdate, ASlotValueOutsideTheFourChangesNothing) {
    HeroesArmy army(Character("c0"), Weapon("p0"), Weapon("s0"), ComplementHero("x0"));
    // The values lie on both sides of the valid range. Update must ignore them without throwing,
    // unlike a valid slot given a hero that does not fit.
    for (int value : {7, 4, -1}) {
        EXPECT_NO_THROW(army.Update(static_cast<HeroArmySlot>(value), Character("new")));
    }
    EXPECT_EQ(army.Character()->Id(), "c0");
    EXPECT_EQ(army.Primary()->Id(), "p0");
    EXPECT_EQ(army.Secondary()->Id(), "s0");
    EXPECT_EQ(army.Complement()->Id(), "x0");
}

TEST(HeroesArmyUpdate, NoneAndMalformedHeroesFailWithoutChangingTheSlot) {
    HeroesArmy army(Character("c0"), Weapon("p0"), Weapon("s0"), ComplementHero("x0"));
    EXPECT_THROW(army.ChangePrimary(nullptr), MissingHero);
    EXPECT_THROW(army.ChangeCharacter(MakeHero(HeroRecipe().Type("??"))), MalformedHeroRecord);
    // Type "60" is readable here, so the empty asset alone is enough to make the record malformed.
    EXPECT_THROW(army.ChangeComplement(MakeHero(HeroRecipe().Type("60").Asset(""))), MalformedHeroRecord);
    EXPECT_EQ(army.Primary()->Id(), "p0");
    EXPECT_EQ(army.Character()->Id(), "c0");
    EXPECT_EQ(army.Complement()->Id(), "x0");
}

TEST(HeroesArmyQueries, EmptyLoadout) {
    EXPECT_TRUE(HeroesArmy::Empty()->IsEmpty());
    // A single filled slot, here the last one, is enough to make the loadout count as not empty.
    EXPECT_FALSE(HeroesArmy(nullptr, nullptr, nullptr, ComplementHero("x")).IsEmpty());
    // The constructor trusts what it is given.
    HeroesArmy unchecked(Weapon("w"), Character("c"), nullptr, nullptr);
    EXPECT_EQ(unchecked.Character()->Id(), "w");
}

TEST(HeroesArmyQueries, AllNftsTestsTheSlotsInOrder) {
    struct Case {
        const char* ids[4];
        bool allNft;
    };
    // An id of digits counts as an NFT, while "a7" and the empty id do not. The failing id stands
    // in the first, second or last slot, so a check that skipped one of those would be noticed.
    const Case cases[] = {
        {{"12", "40", "7", "105"}, true},
        {{"12", "40", "7", "a7"}, false},
        {{"a7", "40", "7", "105"}, false},
        {{"12", "", "7", "105"}, false},
    };
    for (const Case& c : cases) {
        HeroesArmy army(Character(c.ids[0]), Weapon(c.ids[1]), Weapon(c.ids[2]), ComplementHero(c.ids[3]));
        EXPECT_EQ(army.AllNFTS(), c.allNft) << c.ids[0] << "," << c.ids[1] << "," << c.ids[2] << "," << c.ids[3];
    }
    // The first non-NFT hero ends the test before an empty slot is reached.
    EXPECT_FALSE(HeroesArmy(Character("12"), Weapon("w"), nullptr, nullptr).AllNFTS());
    // Both filled slots pass as NFTs, so the test goes on to the empty secondary and throws
    // instead of answering.
    EXPECT_THROW((void)HeroesArmy(Character("12"), Weapon("40"), nullptr, nullptr).AllNFTS(), MissingHero);
    EXPECT_THROW((void)HeroesArmy::Empty()->AllNFTS(), MissingHero);
}

TEST(HeroesArmyQueries, WeaponOfFindsTheLoadoutsOwnHero) {
    auto primary = Weapon("p");
    auto secondary = Weapon("s");
    auto complement = ComplementHero("x");
    HeroesArmy army(Character("c"), primary, secondary, complement);
    // The argument is a separate hero with the same id. The result must be the pointer stored in
    // the loadout, so callers reach the loadout's own object.
    EXPECT_EQ(army.WeaponOf(Weapon("p")), primary);
    EXPECT_EQ(army.WeaponOf(Weapon("s")), secondary);
    EXPECT_EQ(army.WeaponOf(Weapon("zzz")), complement);  // returned without comparing

    EXPECT_EQ(HeroesArmy(nullptr, primary, nullptr, nullptr).WeaponOf(Weapon("p")), primary);
    EXPECT_THROW((void)HeroesArmy(nullptr, primary, nullptr, nullptr).WeaponOf(Weapon("s")), MissingHero);
    // The secondary would match, but the empty primary is looked at first and throws. The empty
    // character in these three loadouts plays no part.
    EXPECT_THROW((void)HeroesArmy(nullptr, nullptr, secondary, nullptr).WeaponOf(Weapon("s")), MissingHero);
    EXPECT_THROW((void)army.WeaponOf(nullptr), MissingHero);
}

TEST(HeroesArmyQueries, ContainsSameWeaponComparesAssetCodes) {
    HeroesArmy army(Character("c"), Weapon("p", "3"), Weapon("s", "4"), ComplementHero("x"));
    // The flag picks the slot to compare: true takes the primary with asset "3", false the
    // secondary with asset "4". Ids are ignored, and "04" matches "4", so a leading zero makes no
    // difference.
    EXPECT_TRUE(army.ContainsSameWeapon(Weapon("other", "3"), true));
    EXPECT_FALSE(army.ContainsSameWeapon(Weapon("other", "3"), false));
    EXPECT_TRUE(army.ContainsSameWeapon(Weapon("other", "04"), false));
    HeroesArmy noSecondary(Character("c"), Weapon("p", "3"), nullptr, nullptr);
    EXPECT_TRUE(noSecondary.ContainsSameWeapon(Weapon("other", "3"), true));
    // An empty secondary matters when the flag selects it; the call above with true succeeds on
    // the same loadout.
    EXPECT_THROW((void)noSecondary.ContainsSameWeapon(Weapon("other", "3"), false), MissingHero);
    EXPECT_THROW((void)army.ContainsSameWeapon(nullptr, true), MissingHero);
}

}  // namespace
