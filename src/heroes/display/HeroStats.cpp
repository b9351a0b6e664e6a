/*
 * Fills the stats panel for one hero and switches it between hero and skin layouts. SetHero
 * numbers the request and starts Show, which waits for the localisation table, picks the rarity
 * marker, then writes names, picture and stats. Both waiting routines hold the panel by a Ref, as
 * it may be destroyed before they resume. The request number in m_Fill decides which of several
 * overlapping calls may write to the panel.
 */
#include "heroes/display/HeroStats.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "framework/RoutineUtility.hpp"

namespace zk {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* found = object.Get()) found->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* found = text.Get()) found->SetText(std::move(value));
}

}  // namespace

float HeroStats::SliderValue(float value) {
    // Small values keep a visible stub: 0 and 8 both give 0.08, 9 gives 0.09 and 50 gives 0.5.
    // Nothing is capped here, so 150 gives 1.5.
    const float position = value / 100.0f;
    return position < 0.09f ? 0.08f : position;
}

void HeroStats::Start() { ShowRankWhenReady(engine::Ref<HeroStats>(this)); }

engine::FireAndForget HeroStats::ShowRankWhenReady(engine::Ref<HeroStats> self) {
    if (!self->m_DynamicLocalizator) co_return;
    auto table = self->m_DynamicLocalizator->Initialize();
    co_await table;
    if (self) self->ShowRank();
}

void HeroStats::ShowRank() {
    // The old marker goes off before anything can return or throw, so no hero is ever left with
    // the previous hero's rarity.
    if (engine::GameObject* shown = m_CurrentRank.Get()) shown->SetActive(false);
    m_CurrentRank = nullptr;
    if (!m_SelectedHero || !m_Ranks) return;
    const std::string band = std::to_string(m_SelectedHero->RarityId());
    engine::Transform* marker = m_Ranks->Find(band);
    // Designer data: a missing marker shows none.
    if (!marker) throw std::runtime_error("[heroes] the rarity markers have no child '" + band + "'");
    marker->GetGameObject().SetActive(true);
    m_CurrentRank = &marker->GetGameObject();
}

// If hero B is set while A still waits for the table, A resumes with 1 against an m_Fill of 2 and
// stops.
void HeroStats::SetHero(Zentrik::HeroPtr hero) { Show(engine::Ref<HeroStats>(this), std::move(hero), ++m_Fill); }

engine::FireAndForget HeroStats::Show(engine::Ref<HeroStats> self, Zentrik::HeroPtr hero, std::uint64_t fill) {
    if (self->m_DynamicLocalizator) {
        auto table = self->m_DynamicLocalizator->Initialize();
        co_await table;
    }
    // Gone, or handed another hero meanwhile: the later call shows its own.
    if (!self || self->m_Fill != fill) co_return;
    // Must be set before ShowRank, which takes the rarity from this field and not from an
    // argument.
    self->m_SelectedHero = hero;
    self->m_Setted = false;
    self->ShowRank();
    self->GetGameObject().SetActive(true);
    if (!hero) co_return;
    SetText(self->m_HeroName, hero->Name());
    SetText(self->m_SkinName, hero->Name());
    if (self->m_SpritesContainer && self->m_SkinForImage)
        RoutineUtility::ExecuteRoutine(self->m_SpritesContainer->SetHeroSkinSprite(self->m_SkinForImage, hero, true));
    const bool character = hero->IsCharacter();
    std::array<std::string, 4> labels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const StatWidgets& stat = self->m_StatWidgets[i];
        const std::string& key = character ? stat.m_CharacterKey : stat.m_WeaponKey;
        // Without a localizator the raw key is shown as the label.
        labels[i] = self->m_DynamicLocalizator ? self->m_DynamicLocalizator->GetText(key) : key;
    }
    self->ShowStats(*hero, labels);
}

void HeroStats::ShowStats(const Zentrik::Hero& hero, const std::array<std::string, 4>& labels) {
    const Zentrik::HeroStats& stats = *hero.Stats();
    const Zentrik::HeroStat* values[] = {stats.Stat1().get(), stats.Stat2().get(), stats.Stat3().get(),
                                         stats.Stat4().get()};
    const bool character = hero.IsCharacter();
    for (std::size_t i = 0; i < m_StatWidgets.size(); ++i) {
        const StatWidgets& stat = m_StatWidgets[i];
        // A missing stat reads as 0, which puts its slider at 0.08.
        const std::int32_t value = values[i] ? values[i]->Value() : 0;
        SetText(stat.m_Text, labels[i]);
        SetText(stat.m_Value, std::to_string(value));
        if (engine::Slider* slider = stat.m_Slider.Get()) slider->SetValue(SliderValue(static_cast<float>(value)));
        SetShown(stat.m_IconCharacter, character);
        SetShown(stat.m_IconWeapon, !character);
    }
    const std::string global = hero.Global();
    SetText(m_StatGlobalValue, global);
    // The overall stat arrives as text; std::stof throws unless it starts with a number, so Global
    // has to return numeric text.
    if (engine::Slider* slider = m_StatGobalSlider.Get()) slider->SetValue(SliderValue(std::stof(global)));
}

void HeroStats::HeroMode() {
    SetShown(m_HeroNameContainer, true);
    SetShown(m_Stats, true);
    if (m_Ranks) m_Ranks->GetGameObject().SetActive(true);
    SetShown(m_SkinNameContainer, false);
}

void HeroStats::SkinMode() {
    SetShown(m_SkinNameContainer, true);
    SetShown(m_HeroNameContainer, false);
    SetShown(m_Stats, false);
    if (m_Ranks) m_Ranks->GetGameObject().SetActive(false);
}

}  // namespace zk
