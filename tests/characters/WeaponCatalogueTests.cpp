// The weapon catalogues: the lookup rule both share, and the designers' tables.
#include <gtest/gtest.h>

#include <string>

#include "characters/records/WeaponData.hpp"
#include "content/WeaponCatalogue.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::DumbWeaponData;
using zk::DumbWeaponDataSerieCollection;
using zk::FindWeaponData;
using zk::WeaponSeriesBySerie;

// A series list is first turned into a lookup by series name, then searched by a weapon's number.
// The first two tests feed small handmade tables through that path to pin how duplicates, bad
// indexes and misses are treated. The last runs the real networked and display tables through it
// and checks which weapons each series covers.
class WeaponCatalogueTest : public testsupport::EngineFixture {};

DumbWeaponData Entry(const std::string& index, const std::string& key) {
    DumbWeaponData d;
    d.m_AssetIndex = index;
    d.m_AddressableKey = key;
    return d;
}

// "7" and "07" both have the value 7, so the earlier entry wins. The "x" entry is logged and
// passed over without ending the search.
TEST_F(WeaponCatalogueTest, TheEntryIsTheFirstWhoseIndexHasTheWeaponsDecimalValue) {
    auto bySerie = WeaponSeriesBySerie<DumbWeaponDataSerieCollection>({
        {"SX", {Entry("x", "bad"), Entry("7", "seven"), Entry("07", "second seven"), Entry("12", "twelve")}},
        {"S0", {Entry("07", "s0 seven")}},
    });
    const DumbWeaponData* seven = FindWeaponData(bySerie, "SX", 7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->m_AddressableKey, "seven");
    EXPECT_TRUE(Logged("asset index \"x\", not a decimal integer"));
    EXPECT_EQ(FindWeaponData(bySerie, "", 12)->m_AddressableKey, "twelve");  // no skin: series "SX"
    EXPECT_EQ(FindWeaponData(bySerie, "S0", 7)->m_AddressableKey, "s0 seven");
    // A miss gives null and does not fall back to SX, which does have a 12.
    EXPECT_EQ(FindWeaponData(bySerie, "S0", 12), nullptr);
    EXPECT_EQ(FindWeaponData(bySerie, "S9", 7), nullptr);
}

// The second list is dropped whole with a log message, not merged into the first.
TEST_F(WeaponCatalogueTest, ASeriesListedTwiceKeepsTheFirst) {
    auto bySerie = WeaponSeriesBySerie<DumbWeaponDataSerieCollection>(
        {{"SX", {Entry("1", "first")}}, {"SX", {Entry("1", "second")}}});
    EXPECT_EQ(FindWeaponData(bySerie, "SX", 1)->m_AddressableKey, "first");
    EXPECT_TRUE(Logged("weapon series \"SX\" is listed twice"));
}

TEST_F(WeaponCatalogueTest, TheDesignersTablesCoverEveryWeaponOfTheirSeries) {
    auto networked = WeaponSeriesBySerie(content::NetworkWeaponSeries());
    auto display = WeaponSeriesBySerie(content::DumbWeaponSeries());
    for (int weapon = 0; weapon <= 22; ++weapon) {
        SCOPED_TRACE(weapon);
        const zk::NetworkWeaponData* n = FindWeaponData(networked, "SX", weapon);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->m_WithAmmo, weapon != 11);
        ASSERT_TRUE(FindWeaponData(display, "SX", weapon));
        // S0 lacks four of the 23 weapons, leaving 19, and both catalogues must have the same
        // gaps.
        const bool inS0 = weapon != 12 && weapon != 14 && weapon != 15 && weapon != 21;
        EXPECT_EQ(FindWeaponData(display, "S0", weapon) != nullptr, inS0);
        EXPECT_EQ(FindWeaponData(networked, "S0", weapon) != nullptr, inS0);
    }
    EXPECT_EQ(FindWeaponData(networked, "SX", 0)->m_AddressableKey, "Weapons/SX/SX_00_AssaultRifle");
    EXPECT_EQ(FindWeaponData(display, "S0", 3)->m_AddressableKey, "Dumb/S0/S0_03_Crossbow");
    EXPECT_EQ(FindWeaponData(display, "SX", 3)->m_AddressableKey, "Dumb/SX/SX_03_CrossBow");
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
