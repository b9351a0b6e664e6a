// The hero stats panel: the four stats' labels, values and sliders (with their floor), the overall stat, the
// character or weapon labels and icons, and the rarity marker of the hero's band.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/ui/Widgets.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "heroes/display/HeroStats.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace herotest;

using engine::GameObject;
using zk::Zentrik::HeroStat;

// Builds a hero from just what the panel tests vary: the type, the rarity and the four stat
// values, kept in slot order. HeroGenetic takes the rarity first and the type second, the reverse
// of this helper's own order, so a swap here would compile without a warning.
HeroPtr WithStats(const std::string& type, const std::string& rarity, int s1, int s2, int s3, int s4) {
    auto stat = [](int value) { return std::make_shared<HeroStat>("", value); };
    return std::make_shared<Hero>("h", "VOLT", "", "", 0, false, nullptr,
                                  std::make_shared<zk::Zentrik::HeroGenetic>(rarity, type, "3", "", ""), nullptr,
                                  std::make_shared<zk::Zentrik::HeroStats>(stat(s1), stat(s2), stat(s3), stat(s4)));
}

// The panel's widgets are wired by hand under one object, and the tests then drive everything
// through SetHero and read the widgets back.
class HeroStatsPanelTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        GameObject& object = GameObject::Create("Stats panel");
        panel = &object.AddComponent<zk::HeroStats>();
        for (int i = 0; i < 4; ++i) {
            zk::HeroStats::StatWidgets& stat = panel->m_StatWidgets[static_cast<std::size_t>(i)];
            const std::string n = std::to_string(i + 1);
            stat.m_Text = &GameObject::Create("Label" + n, &object).AddComponent<engine::Text>("");
            stat.m_Value = &GameObject::Create("Value" + n, &object).AddComponent<engine::Text>("");
            stat.m_Slider = &GameObject::Create("Slider" + n, &object).AddComponent<engine::Slider>();
            stat.m_IconCharacter = &GameObject::Create("CharacterIcon" + n, &object);
            stat.m_IconWeapon = &GameObject::Create("WeaponIcon" + n, &object);
            // The keys differ by slot and by kind, and the expected label text is the key itself.
            // A wrong slot or a weapon key on a character therefore shows up: slot index 3 must
            // give stat_character_4 or stat_weapon_4.
            stat.m_CharacterKey = "stat_character_" + n;
            stat.m_WeaponKey = "stat_weapon_" + n;
        }
        panel->m_StatGobalSlider = &GameObject::Create("Global", &object).AddComponent<engine::Slider>();
        panel->m_StatGlobalValue = &GameObject::Create("GlobalValue", &object).AddComponent<engine::Text>("");
        panel->m_HeroName = &GameObject::Create("HeroName", &object).AddComponent<engine::Text>("");
        GameObject& ranks = GameObject::Create("Ranks", &object);
        // Six markers named "0" to "5" start inactive, so a marker found active later was switched
        // on by SetHero.
        for (int band = 0; band <= 5; ++band) GameObject::Create(std::to_string(band), &ranks).SetActive(false);
        panel->m_Ranks = &ranks.GetTransform();
        Frames(1);
    }

    // Takes the zero-based slot, while the widget objects are named from 1: Slider(0) reads
    // "Slider1".
    float Slider(int stat) const { return panel->m_StatWidgets[static_cast<std::size_t>(stat)].m_Slider->Value(); }
    // The band is looked up by child name and the result is used at once, so it must lie in 0 to
    // 5.
    bool Marker(int band) const { return panel->m_Ranks->Find(std::to_string(band))->GetGameObject().ActiveSelf(); }

    zk::HeroStats* panel = nullptr;
};

TEST_F(HeroStatsPanelTest, StatsFillTheSlidersWithTheirFloorAndTheOverallStat) {
    panel->SetHero(WithStats("60", "", 5, 9, 50, 100));
    // 5 of 100 would be 0.05, which the floor lifts to 0.08. The next stat, 9, gives 0.09 and lies
    // just above the floor, so it passes unchanged.
    EXPECT_FLOAT_EQ(Slider(0), 0.08f);
    EXPECT_FLOAT_EQ(Slider(1), 0.09f);
    EXPECT_FLOAT_EQ(Slider(2), 0.5f);
    EXPECT_FLOAT_EQ(Slider(3), 1.0f);
    EXPECT_EQ(panel->m_StatWidgets[2].m_Value->GetText(), "50");
    // The overall stat is the mean: (5 + 9 + 50 + 100) / 4 = 41. It divides evenly, so no rounding
    // rule is fixed here. The slider below shows it as 41 / 100.
    EXPECT_EQ(panel->m_StatGlobalValue->GetText(), "41");
    EXPECT_FLOAT_EQ(panel->m_StatGobalSlider->Value(), 0.41f);
    EXPECT_EQ(panel->m_HeroName->GetText(), "VOLT");
}

TEST_F(HeroStatsPanelTest, CharactersAndWeaponsShowTheirOwnLabelsAndIcons) {
    struct Case {
        const char* type;
        const char* label;
        bool character;
    };
    // One panel serves both cases in turn, so the weapon case also proves that the icons left on
    // by the character are switched off.
    for (const Case& c : {Case{"10", "stat_character_4", true}, Case{"60", "stat_weapon_4", false}}) {
        panel->SetHero(WithStats(c.type, "", 1, 2, 3, 4));
        EXPECT_EQ(panel->m_StatWidgets[3].m_Text->GetText(), c.label);
        for (const auto& stat : panel->m_StatWidgets) {
            EXPECT_EQ(stat.m_IconCharacter->ActiveSelf(), c.character) << c.type;
            EXPECT_EQ(stat.m_IconWeapon->ActiveSelf(), !c.character) << c.type;
        }
    }
}

TEST_F(HeroStatsPanelTest, TheMarkerOfTheHerosBandIsTheOnlyOneShown) {
    panel->SetHero(WithStats("60", "9700", 1, 1, 1, 1));  // band 3
    EXPECT_TRUE(Marker(3));
    // No reset comes between the two heroes: going from band 3 to band 4 must itself turn the old
    // marker off.
    panel->SetHero(WithStats("60", "9960", 1, 1, 1, 1));  // band 4
    EXPECT_TRUE(Marker(4));
    EXPECT_FALSE(Marker(3));
    EXPECT_EQ(panel->CurrentRank(), &panel->m_Ranks->Find("4")->GetGameObject());
    // A null hero is valid input: it clears the marker and the current rank.
    panel->SetHero(nullptr);
    for (int band = 0; band <= 5; ++band) EXPECT_FALSE(Marker(band)) << band;
    EXPECT_EQ(panel->CurrentRank(), nullptr);
}

}  // namespace
