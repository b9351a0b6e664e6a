/*
 * Fills a loadout card from a hero and keeps its background in step with the selected slot. A
 * press goes out through a static event that every started card listens to, so one card lights up
 * as the others dim.
 */
#include "heroes/HeroArmySlotController.hpp"

#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "framework/RoutineUtility.hpp"
#include "heroes/screen/HeroScreenServices.hpp"

namespace zk {

void HeroArmySlotController::Initialize(const ParamsPtr& params) {
    // A null or foreign record leaves the card showing its previous hero.
    auto hero = std::dynamic_pointer_cast<Zentrik::Hero>(params);
    if (!hero) return;
    m_Hero = std::move(hero);
    if (m_Name) m_Name->SetText(m_Hero->Name());
    if (m_Rarity) {
        std::string rarity;
        try {
            rarity = m_Hero->RarityNameNormalize();
        } catch (const std::exception& e) {
            engine::Log::Error("[heroes] the rarity of hero '" + m_Hero->Id() + "' does not read: " + e.what());
        }
        // Set even after a failed read, so a reused card does not keep the last hero's rarity.
        m_Rarity->SetText(rarity);
    }
    if (!m_HeroImage) return;
    if (m_SpritesContainer)
        RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetHeroDefaultSprite(m_HeroImage, m_Hero));
    m_HeroImage->SetEnabled(true);
}

void HeroArmySlotController::Awake() {
    // The card hears of later selections only, so its first colour comes from the slot already
    // selected.
    if (m_BackgroundImage)
        m_BackgroundImage->SetColor(m_HeroArmySlot == HeroService::SelectedArmySlot ? m_SelectedColor
                                                                                    : m_UnselectedColor);
}

void HeroArmySlotController::Start() { OnArmySlotSelected.Add(this, &HeroArmySlotController::ArmySlotSelected); }

// The static event outlives the card and would otherwise keep calling a destroyed one.
void HeroArmySlotController::OnDestroy() { OnArmySlotSelected.Remove(this, &HeroArmySlotController::ArmySlotSelected); }

void HeroArmySlotController::Select() { OnArmySlotSelected.Invoke(m_HeroArmySlot); }

void HeroArmySlotController::ArmySlotSelected(Zentrik::HeroArmySlot slot) {
    if (m_BackgroundImage) m_BackgroundImage->SetColor(slot == m_HeroArmySlot ? m_SelectedColor : m_UnselectedColor);
}

}  // namespace zk
