#pragma once
// The world objects every match map carries beside its ground and bases, under the root "World":
//   World/LaunchPads/PadWest, /PadEast   automatic launch pads (trigger, "Jump" animation, 0.6 s)
//   World/Zones/KillZone                 under the floor: a character that falls in is reported dead
//   World/Zones/Centre                   a character zone that lights World/Zones/Centre/Light while occupied
//   World/Waypoints                      waypoints scattered over the floor's area each time it is enabled
//   World/Audio                          the scene's audio manager (tag "Music"), its child "Music" the music
//   World/Music                          the map's ambience in place of that music
//   World/Spinners/Fan0..1, /Beacon0..1  turned by the rotation system and by the pivot pool
//   World/Deco/Banner                    hidden while the local player spectates; /Flag turns slowly
// and the HUD lines Hud/World/Pads ("Launch pads: 2, launches N") and Hud/World/Zone
// ("Centre zone: N entered").
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

struct MatchMapLayout;

void AddMatchWorldObjects(engine::Scene& scene, const MatchMapLayout& layout, engine::GameObject& hud);

}  // namespace content
