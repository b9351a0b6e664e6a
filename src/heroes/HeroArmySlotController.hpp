#pragma once
// One slot of a loadout as a card: the hero's name, its rarity and its default picture. Other players'
// profile cards show their weapons with it; on the hero screen a press picks the slot the grid fills.
#include <memory>

#include "engine/Event.hpp"
#include "engine/Math.hpp"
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
    // Optional: coloured by whether its slot is the one the hero screen fills.
    engine::Ref<engine::Image> m_BackgroundImage;
    engine::Color m_UnselectedColor = engine::Color::White();
    engine::Color m_SelectedColor = engine::Color::White();

    // The hero shown; none before the first Initialize.
    Zentrik::HeroPtr m_Hero;

    // A slot widget pressed.
    static inline engine::Event<Zentrik::HeroArmySlot> OnArmySlotSelected;

    using Controller::Initialize;
    // A Hero: name, "Low Rare"-style rarity and the default picture (set by a routine of the routine holder),
    // and the picture enabled. Any other record is ignored; no loaded report. A hero whose rarity does not
    // read leaves the rarity empty, with one error line.
    void Initialize(const ParamsPtr& params) override;
    // Bound to the slot's press.
    void Select();
    // The background's colour for the slot now selected.
    void ArmySlotSelected(Zentrik::HeroArmySlot slot);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace zk
