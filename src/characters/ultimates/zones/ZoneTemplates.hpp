#pragma once
// The objects the ultimates place, built on the zone classes: the smoke cloud, the venom cloud, the fire area,
// the healing circle and the radar, and the templates they and the weapon ultimates' shots are made from.
//
//   Ultimates/SmokeZone       a SmokeZone in an 8 m box, with its puff
//   Ultimates/SmokePuff       the puff a smoke cloud makes when its originator goes in or out
//   Ultimates/VenomSmokeZone  a VenomSmokeZone in a 6 m box tagged "VenomGas", its explosion naming the thrower
//   Ultimates/FireArea        a FireZone in a 6 m box (sunk 2.5 m, it still reaches above the ground)
//   Ultimates/RadarMarker     one marker of the radar
#include <string>
#include <utility>
#include <vector>

#include "engine/Templates.hpp"

namespace engine {
class GameObject;
}

namespace zk {

class HealZone;
class Invisible;
class UAV;

inline constexpr const char* kSmokePuffKey = "Ultimates/SmokePuff";
inline constexpr const char* kFireAreaKey = "Ultimates/FireArea";
inline constexpr const char* kRadarMarkerKey = "Ultimates/RadarMarker";

// The zone templates' keys and builders.
std::vector<std::pair<std::string, engine::TemplateBuilder>> ZoneTemplates();
void RegisterZoneTemplates(engine::Templates& templates);

void BuildSmokeZone(engine::GameObject& root);
void BuildVenomSmokeZone(engine::GameObject& root);
void BuildFireArea(engine::GameObject& root);

// The healing circle on `circle`: a trigger of `radius` around it and its "Particles" child.
HealZone& MakeHealingCircle(engine::GameObject& circle, float radius);
// The radar on `radar`, centred on `centre`; off until an ultimate turns it on.
UAV& MakeRadar(engine::GameObject& radar, engine::GameObject& centre);
// The parts a smoke cloud fades on the character: its "Model" child (made once, on the character's root).
Invisible& InvisiblePartsOf(engine::GameObject& root);

}  // namespace zk
