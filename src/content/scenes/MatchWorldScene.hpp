#pragma once
// The match world on the maps: the drop points and their spawner, the drop templates, the storm in the
// modes that have one, the interaction prompt under the HUD.
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace engine {
class AssetCatalogue;
class GameObject;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kAmmoDropKey = "Drops/Ammo";
inline constexpr const char* kHealthDropKey = "Drops/Health";
inline constexpr const char* kWeaponDropKey = "Drops/Weapon";
// The storm's scene view id (the room's range; the map's spawner and points use 950 to 960).
inline constexpr int kStormView = 980;

// The modes whose room server sends DropsSpawned and StormStarted (docs/match-rules.md).
bool ModeHasDrops(int modeId);
bool ModeHasStorm(int modeId);

// The networked drop templates.
void AddDropTemplates(engine::AssetCatalogue& catalogue);
std::vector<std::string> DropTemplateKeys();
// The display model a weapon drop holds for a two-digit asset.
std::string DropWeaponModelKey(const std::string& asset);

// The drop points of a floor of this size: `count` of them on two rings round the middle.
std::vector<engine::Vector3> DropPoints(float width, float depth, int count);

// The map's world objects for the mode; call after the match's pool exists (the drop rule stands before it).
void AddMatchWorld(engine::Scene& scene, float width, float depth, int modeId);

// The pick-up prompt under the HUD.
void AddInteractionPrompt(engine::GameObject& hud);

}  // namespace content
