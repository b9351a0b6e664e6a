#pragma once
// The match characters the spawner creates over the network: one template per character model of the hero
// catalogue (model codes "01" to "21", the hero asset + 1), for a player in each skin series (the default art
// "SX" and "S0") and for a bot in the default art:
//   "SmartCharacter/<skin>/<skin>_<model>"   a player's character, e.g. "SmartCharacter/SX/SX_01"
//   "BotCharacter/SX/SX_<model>"             a bot's (the bots' records carry an empty skin)
// Each is the kit character (KitCharacterTemplate) with the character hub, its networked character, the
// hit, damage, death and respawn components, and a critical point at head height; a bot adds the bot brain
// (behaviour tree and agent). The weapons are made when the record arrives, from the record's weapons and the
// weapon catalogue.
#include <string>
#include <vector>

#include "content/KitCharacterTemplate.hpp"

namespace engine {
class AssetCatalogue;
class GameObject;
class Templates;
}  // namespace engine

namespace content {

inline constexpr int kMatchCharacterModels = 21;
inline constexpr const char* kCriticalPointName = "CriticalPoint";
// The critical point's height above the character's feet (its head).
inline constexpr float kCriticalPointHeight = 1.6f;

// Every character template key, players' first.
std::vector<std::string> MatchCharacterKeys();
// Builds a player's (isBot false) or a bot's character on the root.
KitCharacterParts BuildMatchCharacter(engine::GameObject& root, bool isBot);
// Adds every character template to the addressable catalogue.
void AddMatchCharacters(engine::AssetCatalogue& catalogue);
// The same templates in the engine's template registry (the room service's default creation).
void RegisterMatchCharacterTemplates(engine::Templates& templates);

}  // namespace content
