// The ultimates' texts: 21 codes in every table, the knife without weapon texts, nothing outside the codes.
#include <gtest/gtest.h>

#include <string>

#include "characters/ultimates/UltimateStrings.hpp"

namespace {

using zk::UltimateStrings;

// Checks the four text tables, two for heroes and two for weapons, against one key scheme:
// two-digit codes from "00" to "20". A second test pins a few texts word for word, so any edit to
// them must be repeated here.
TEST(UltimateStrings, EveryTableHoldsExactlyTheCodesZeroToTwenty) {
    const std::map<std::string, std::string>* tables[] = {
        &UltimateStrings::ultimateHerosString(), &UltimateStrings::ultimateHeroDetailedString(),
        &UltimateStrings::ultimateWeaponsString(), &UltimateStrings::ultimateWeaponsDetailedString()};
    for (const auto* table : tables) {
        ASSERT_EQ(table->size(), 21u);
        // Code 11 is the knife, whose text is empty in the two weapon tables but present in the
        // hero ones.
        const bool weaponTable = table == tables[2] || table == tables[3];
        int code = 0;
        // A std::map iterates in key order, and zero padding makes that the numeric order, so a
        // simple counter can predict each key.
        for (const auto& [key, text] : *table) {
            EXPECT_EQ(key, (code < 10 ? "0" : "") + std::to_string(code));
            ++code;
            EXPECT_EQ(text.empty(), weaponTable && key == "11") << key;
        }
        EXPECT_EQ(table->count("21"), 0u);
        EXPECT_EQ(table->count("22"), 0u);
        // Codes are matched as text: five is "05", never "5".
        EXPECT_EQ(table->count("5"), 0u);
    }
}

TEST(UltimateStrings, TheTextsAreTheDesignersOwn) {
    EXPECT_EQ(UltimateStrings::ultimateHerosString().at("00"), "Super Velocity, be faster than light... for a moment.");
    EXPECT_EQ(UltimateStrings::ultimateHerosString().at("09"), "UAV, detect enemies on your radar! ");
    EXPECT_EQ(UltimateStrings::ultimateHeroDetailedString().at("13"),
              "Hook Stickybombs into the enemy for each bullet hit. (Enemy can only have one bomb attached)");
    EXPECT_EQ(UltimateStrings::ultimateWeaponsString().at("20"), "Overheating! It's getting out of control");
    EXPECT_EQ(UltimateStrings::ultimateWeaponsDetailedString().at("13"),
              "Converts the pistol into a three-shot burst.");
}

}  // namespace
