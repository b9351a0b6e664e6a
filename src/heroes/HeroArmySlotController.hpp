#pragma once
// One slot of a loadout as a card: the hero's name, its rarity and its default picture. Other players'
// profile cards show their weapons with it; the hero screen's slot selection comes with that screen.
#include <memory>

#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/HeroesArmy.hpp"

namespace zk {

class HeroArmySlotController : public Controller {
public:
    engine::Ref<engine::Text> m_Name;
    engine::Ref<engine::Text> m_Rarity;
    Zentrik::HeroArmySlot m_HeroArmySlot = Zentrik::HeroArmySlot::CHARACTER;
    engine::Ref<engine::Image> m_HeroImage;
    engine::Ref<SpritesContainer> m_SpritesContainer;

    // The hero shown; none before the first Initialize.
    Zentrik::HeroPtr m_Hero;

    using Controller::Initialize;
    // A Hero: name, "Low Rare"-style rarity and the default picture (set by a routine of the routine holder),
    // and the picture enabled. Any other record is ignored; no loaded report. A hero whose rarity does not
    // read leaves the rarity empty, with one error line.
    void Initialize(const ParamsPtr& params) override;
};

}  // namespace zk
