#pragma once
// The project's layer table: the layer numbers and names the game's code and scenes rely on. Registered with
// the engine at start-up (RegisterAll); code looks layers up by these names or uses the numbers below.
#include "engine/Layers.hpp"

namespace content {

// The character kit's character layer: the local player's character and its team mates.
inline constexpr int kCharacterLayer = 8;
// Objects that stop hit-scan shots: a hit on this layer ends the scan as a miss.
inline constexpr int kProtectionLayer = 25;
// Team colouring of a character's listed parts, and the invisible state.
inline constexpr int kGreenTeamLayer = 26;
inline constexpr int kRedTeamLayer = 27;
inline constexpr int kInvisibleLayer = 28;
// The character kit's enemy layer: every character of another team than the local player's.
inline constexpr int kEnemyLayer = 29;
// The lobby's showcase render layers (hero figures 21, shop previews 22) are used by number and stay unnamed.

// Names the layers above (safe to call again).
inline void RegisterLayers() {
    engine::LayerMask::SetLayerName(kCharacterLayer, "Character");
    engine::LayerMask::SetLayerName(kProtectionLayer, "Protection");
    engine::LayerMask::SetLayerName(kGreenTeamLayer, "GreenTeam");
    engine::LayerMask::SetLayerName(kRedTeamLayer, "RedTeam");
    engine::LayerMask::SetLayerName(kInvisibleLayer, "Invisible");
    engine::LayerMask::SetLayerName(kEnemyLayer, "Enemy");
}

}  // namespace content
