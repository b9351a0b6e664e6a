#pragma once
// The match crosshair on the HUD and what the presenter reads of it.
//
//   Hud/Crosshairs            the kit's crosshair monitor (its image follows the character the HUD follows),
//                             coloured by the player's stored choice (CrossHairSelectorHandler)
//   Hud/Crosshairs/Readout    "colour 1-0.5-0, spread 12": the colour shown now ("target colour" while an
//                             enemy is under it) and the crosshair spread of the weapon in hand (halved while
//                             the local player aims, AimingCrosshair)
//   Hud/NicknameMarker/Nickname   the nickname of the enemy under the crosshair, empty with none
//
// AddAimingCrosshair puts the aim-dependent spread on a weapon item as the character builder makes it.
// Main thread only.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace engine::kit {
class CrosshairsMonitor;
class Item;
}  // namespace engine::kit

namespace zk {

// The crosshair's spread on a weapon whose item has none set: a quadrant offset of this many HUD units.
constexpr float kCrosshairQuadrantOffset = 12;

// Writes the crosshair's colour and the spread of the weapon in hand into a text when they change.
class CrosshairReadout final : public Core {
public:
    engine::Ref<engine::kit::CrosshairsMonitor> m_Monitor;
    engine::Ref<engine::Text> m_Text;

    // "colour R-G-B, spread S" (or "target colour, ...") for the monitor as it is now.
    [[nodiscard]] std::string Describe() const;

protected:
    void LateUpdate() override;
};

// Builds the crosshair and the nickname marker under the HUD canvas, following the relay's object.
engine::kit::CrosshairsMonitor& AddMatchCrosshair(engine::GameObject& hud, engine::GameObject& follow);

// The weapon's crosshair spread (kCrosshairQuadrantOffset when the item has none) and its AimingCrosshair.
void AddAimingCrosshair(engine::GameObject& weapon, engine::kit::Item& item);

}  // namespace zk
