// The wire skin's display name follows the skin's type, as the hero skin's does.
#include <gtest/gtest.h>

#include "heroes/HeroTestSupport.hpp"
#include "heroes/HeroesResponse.hpp"

namespace {

class SkinRecordTest : public herotest::CatalogueFixture {};

// Index 4 has a name among both the character and the weapon skins, so the type alone decides
// which one comes out. The record holds the asset as text and has to turn "4" into the number 4
// for the lookup.
TEST_F(SkinRecordTest, AWeaponSkinIsNamedFromTheWeaponSkinsAndACharacterSkinFromTheCharacterSkins) {
    zk::Zentrik::SkinHttpResponse skin;
    skin.serie = "00";
    skin.asset = "4";
    skin.type = "50";
    EXPECT_EQ(skin.Name(), zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "50", 4).I18Label());
    EXPECT_EQ(skin.Name(), herotest::Skin("00", "50", "4")->Name());
    // Changing the type of the same record changes its name, so Name follows the fields as they
    // are when it is called.
    skin.type = "00";
    EXPECT_EQ(skin.Name(), zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "00", 4).I18Label());
    EXPECT_NE(zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "50", 4).I18Label(),
              zk::Zentrik::ItemNames::GetSkinNameFromSingleton("00", "00", 4).I18Label())
        << "the catalogue must tell the two apart for this test to mean anything";
}

// Unknown members such as extra are passed over, and a missing one leaves its field empty, as the
// second skin's serie shows.
TEST(HeroesAnswers, AnAnswerWithoutDataReadsAsEmptyAndTheSkinListOfAHeroReadsItsSkins) {
    auto heroes = engine::json::ReadRecord<zk::Zentrik::HeroesResponse>(R"({"statusCode":200,"extra":[1]})");
    EXPECT_EQ(heroes.statusCode, 200);
    EXPECT_TRUE(heroes.data.heroes.empty());
    auto skins = engine::json::ReadRecord<zk::Zentrik::SkinsOfHeroeResponse>(
        R"({"data":{"skins":[{"id":"s1","serie":"00","type":"50","asset":"2","userId":"u"},{"id":"s2"}]}})");
    ASSERT_EQ(skins.data.skins.size(), 2u);
    EXPECT_EQ(skins.data.skins[0].asset, std::optional<std::string>("2"));
    EXPECT_EQ(skins.data.skins[1].serie, std::nullopt);
}

}  // namespace
