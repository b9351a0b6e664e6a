#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "heroes/HeroTestSupport.hpp"

namespace {

using herotest::CatalogueFixture;
using zk::Zentrik::ItemName;
using zk::Zentrik::ItemNames;
using zk::Zentrik::ItemNamesNotLive;

void ExpectPlaceholder(const ItemName& name, const std::string& what) {
    EXPECT_EQ(name.ItemId(), -1) << what;
    EXPECT_EQ(name.I18Label(), "????") << what;
}

bool IsUpperCaseName(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::islower(c); });
}

class ItemNamesTest : public CatalogueFixture {};

TEST_F(ItemNamesTest, EveryItemKeyOfTheCatalogue) {
    struct Case {
        int id;
        const char* key;
    };
    const Case cases[] = {
        {1, "gem"},
        {2, "kv"},
        {4, "trophies"},
        {5, "battle_pass_point"},
        {6, "experience"},
        {7, "box_hero"},
        {8, "box_super_hero"},
        {9, "box_ultra_hero"},
        {10, "lucky_box"},
        {18, "box_zeko"},
        {19, "box_kv"},
        {20, "box_gem"},
        {21, "ticket_nft_common"},
        {22, "ticket_nft_lowrare"},
        {23, "ticket_nft_rare"},
        {24, "ticket_nft_epic"},
        {25, "ticket_nft_legendary"},
        {26, "ticket_nft_mythic"},
        {28, "energy_ticket"},
        {29, "box_zeko_mini"},
        {30, "box_kv_mini"},
        {31, "box_gem_mini"},
        {34, "box_zeko_super"},
        {35, "box_gem_super"},
        {36, "box_character"},
        {37, "box_weapon"},
        {45, "box_dailly"},
        {52, "starter_box"},
        {54, "tester_box"},
        {57, "lucky_box"},
    };
    std::set<int> named;
    for (const Case& c : cases) {
        const ItemName name = ItemNames::GetFromSingleton(c.id);
        EXPECT_EQ(name.ItemId(), c.id);
        EXPECT_EQ(name.I18Label(), c.key) << c.id;
        named.insert(c.id);
    }
    // Every other id, among them the skin 12, the heroes 38-51, 3 and the boxes 32 and 33, has no name.
    for (int id = -2; id <= 70; ++id)
        if (!named.count(id)) ExpectPlaceholder(ItemNames::GetFromSingleton(id), "item " + std::to_string(id));
}

TEST_F(ItemNamesTest, HeroNamesCoverAssetIndexesZeroToTwenty) {
    for (int index = 0; index <= 20; ++index) {
        const ItemName name = ItemNames::GetHeroNameFromSingleton(index);
        EXPECT_EQ(name.ItemId(), index);
        EXPECT_TRUE(IsUpperCaseName(name.I18Label())) << index << ": " << name.I18Label();
    }
    ExpectPlaceholder(ItemNames::GetHeroNameFromSingleton(21), "hero 21");
    ExpectPlaceholder(ItemNames::GetHeroNameFromSingleton(-1), "hero -1");
}

TEST_F(ItemNamesTest, SkinNamesOfSeriesZeroByType) {
    const std::set<int> characterSkins{2, 3, 4, 5, 7, 12, 16, 20};
    const std::set<int> weaponSkins{0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 13, 16, 19, 20};
    // Runs from one below the sets to two above their highest index, 20, so ends and gaps are
    // covered. Index 2 has a name in both sets, 3 among the character skins only and 0 among the
    // weapon skins only.
    for (int index = -1; index <= 22; ++index) {
        const ItemName character = ItemNames::GetSkinNameFromSingleton("00", "00", index);
        const ItemName twoArgument = ItemNames::GetSkinNameFromSingleton("00", index);
        const ItemName weapon = ItemNames::GetSkinNameFromSingleton("00", "50", index);
        if (characterSkins.count(index)) {
            EXPECT_EQ(character.ItemId(), index);
            EXPECT_TRUE(IsUpperCaseName(character.I18Label())) << index;
        } else {
            ExpectPlaceholder(character, "character skin " + std::to_string(index));
        }
        // Leaving the type out means a character skin, the same as type "00".
        EXPECT_EQ(twoArgument.I18Label(), character.I18Label()) << index;
        if (weaponSkins.count(index)) {
            EXPECT_EQ(weapon.ItemId(), index);
            EXPECT_TRUE(IsUpperCaseName(weapon.I18Label())) << index;
        } else {
            ExpectPlaceholder(weapon, "weapon skin " + std::to_string(index));
        }
        // Any type but "00" searches the weapon skins.
        EXPECT_EQ(ItemNames::GetSkinNameFromSingleton("00", "77", index).I18Label(), weapon.I18Label());
    }
}

// The series has to match exactly, so "0" and "000" do not find "00". The indexes 2 and 0 used
// here have names in series "00", which leaves the series as the sole reason for the placeholder.
TEST_F(ItemNamesTest, ASeriesTheCatalogueLacksGivesThePlaceholder) {
    for (const char* serie : {"01", "0", "", "SX", "000"}) {
        ExpectPlaceholder(ItemNames::GetSkinNameFromSingleton(serie, "00", 2), std::string("serie ") + serie);
        ExpectPlaceholder(ItemNames::GetSkinNameFromSingleton(serie, "50", 0), std::string("serie ") + serie);
        ExpectPlaceholder(ItemNames::GetSkinNameFromSingleton(serie, 2), std::string("serie ") + serie);
    }
    ExpectPlaceholder(ItemNames::GetSkinNameFromSingleton(std::nullopt, "00", 2), "no serie");
    ExpectPlaceholder(ItemNames::GetSkinNameFromSingleton(std::nullopt, 2), "no serie");
}

// The catalogue's object outlives the scene it was made in, and a second catalogue gives way with
// its whole object, not just the component. Keeper shows that the new scene was loaded and that
// Find works, without which the missing Other would prove nothing.
TEST_F(ItemNamesTest, TheFirstCatalogueIsKeptAcrossScenesAndALaterCopyDestroysItself) {
    ItemNames* first = ItemNames::instance.Get();
    ASSERT_NE(first, nullptr);
    LoadScene("Lobby", [](engine::Scene& scene) {
        scene.CreateGameObject("Other").AddComponent<ItemNames>();
        scene.CreateGameObject("Keeper");
    });
    Frames(2);
    EXPECT_EQ(ItemNames::instance.Get(), first);
    EXPECT_EQ(engine::GameObject::Find("Other"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(engine::GameObject::Find("ItemNames"), nullptr);  // survived the single load
    EXPECT_EQ(ItemNames::GetFromSingleton(1).I18Label(), "gem");
}

// Runs without a fixture and needs that no earlier test left an instance behind.
TEST(ItemNamesWithoutInstance, LookupsFailWithAMissingObjectFailure) {
    EXPECT_THROW((void)ItemNames::GetFromSingleton(1), ItemNamesNotLive);
    EXPECT_THROW((void)ItemNames::GetHeroNameFromSingleton(1), ItemNamesNotLive);
    EXPECT_THROW((void)ItemNames::GetSkinNameFromSingleton("00", 2), ItemNamesNotLive);
    EXPECT_THROW((void)ItemNames::GetSkinNameFromSingleton("00", "00", 2), ItemNamesNotLive);
}

class ItemNamesLifetimeTest : public testsupport::EngineFixture {};

TEST_F(ItemNamesLifetimeTest, ADestroyedCatalogueLeavesNoInstanceUntilTheNextOne) {
    LoadScene("Boot", [](engine::Scene& scene) { scene.CreateGameObject("ItemNames").AddComponent<ItemNames>(); });
    ASSERT_TRUE(ItemNames::instance);
    engine::Destroy(engine::GameObject::Find("ItemNames"));
    // Lets a frame pass so that the destruction is carried out before the instance is looked at.
    Frames(1);
    EXPECT_FALSE(ItemNames::instance);
    EXPECT_THROW((void)ItemNames::GetFromSingleton(1), ItemNamesNotLive);
    LoadScene("Again", [](engine::Scene& scene) { scene.CreateGameObject("Names").AddComponent<ItemNames>(); });
    EXPECT_EQ(ItemNames::GetFromSingleton(1).I18Label(), "gem");
}

}  // namespace
