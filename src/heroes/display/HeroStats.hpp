#pragma once
// The hero stats panel beside a hero on the hero screen and in the showcase's hero reveal: name, picture, rarity
// marker, the four stat labels, values and sliders (character or weapon labels and icons) and the overall stat.
// The older global-namespace HeroStats of the system; the record of the same name is Zentrik::HeroStats.
#include <array>
#include <cstdint>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DynamicLocalizator.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/Hero.hpp"

namespace zk {

class HeroStats : public engine::Behaviour {
public:
    // One stat's widgets and label keys, designer-set (stats 1 to 4 in order).
    struct StatWidgets {
        engine::Ref<engine::Text> m_Text;
        engine::Ref<engine::Text> m_Value;
        engine::Ref<engine::Slider> m_Slider;
        engine::Ref<engine::GameObject> m_IconCharacter;
        engine::Ref<engine::GameObject> m_IconWeapon;
        std::string m_CharacterKey;
        std::string m_WeaponKey;
    };

    // Designer-set.
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_SkinForImage;
    std::array<StatWidgets, 4> m_StatWidgets;
    engine::Ref<engine::Slider> m_StatGobalSlider;
    engine::Ref<engine::Text> m_StatGlobalValue;
    engine::Ref<engine::Text> m_HeroName;
    engine::Ref<engine::GameObject> m_HeroNameContainer;
    engine::Ref<engine::Text> m_SkinName;
    engine::Ref<engine::GameObject> m_SkinNameContainer;
    engine::Ref<engine::GameObject> m_Stats;
    engine::Ref<engine::Transform> m_Ranks;  // children "0" to "5", one marker per rarity band
    engine::Ref<DynamicLocalizator> m_DynamicLocalizator;

    // Shows the hero (none: the panel with no marker) once the localisation table is ready; returns at once.
    void SetHero(Zentrik::HeroPtr hero);
    // The hero-name container, the stats block and the rarity markers shown; the skin name hidden.
    void HeroMode();
    // The reverse.
    void SkinMode();

    [[nodiscard]] const Zentrik::HeroPtr& SelectedHero() const { return m_SelectedHero; }
    [[nodiscard]] engine::GameObject* CurrentRank() const { return m_CurrentRank.Get(); }
    // A stat's slider position: value / 100, but 0.08 below 0.09.
    [[nodiscard]] static float SliderValue(float value);

protected:
    // Before the first update: the rarity marker of no hero (none shown) once the table is ready.
    void Start() override;

private:
    static engine::FireAndForget Show(engine::Ref<HeroStats> self, Zentrik::HeroPtr hero, std::uint64_t fill);
    static engine::FireAndForget ShowRankWhenReady(engine::Ref<HeroStats> self);
    void ShowRank();
    void ShowStats(const Zentrik::Hero& hero, const std::array<std::string, 4>& labels);

    Zentrik::HeroPtr m_SelectedHero;
    engine::Ref<engine::GameObject> m_CurrentRank;
    bool m_Setted = false;
    std::uint64_t m_Fill = 0;
};

}  // namespace zk
