/*
 * Assembles zone objects: each gets a name, a "Particles" child, a trigger collider and the
 * behaviour that reacts to it. The Build functions are template builders, which ZoneTemplates
 * lists with their keys and RegisterZoneTemplates hands to the engine. The Make functions and
 * InvisiblePartsOf instead equip an object that already exists and return the component, so the
 * caller can go on with it.
 */
#include "characters/ultimates/zones/ZoneTemplates.hpp"

#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/ultimates/zones/UAV.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/physics/Collider.hpp"

namespace zk {

using engine::GameObject;

namespace {

constexpr float kSmokeSide = 8;
constexpr float kVenomSide = 6;
constexpr float kFireSide = 6;

// Reuses an existing child, so particles already set up on the object are kept; otherwise it adds
// an empty one, and callers always get an object.
GameObject& Particles(GameObject& zone) {
    if (engine::Transform* found = zone.GetTransform().Find("Particles")) return found->GetGameObject();
    return GameObject::Create("Particles", &zone);
}

void TriggerBox(GameObject& root, engine::Vector3 size) {
    auto& box = root.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize(size);
}

void BuildSmokePuff(GameObject& root) { root.SetName("SmokePuff"); }
void BuildRadarMarker(GameObject& root) { root.SetName("RadarMarker"); }

}  // namespace

void BuildSmokeZone(GameObject& root) {
    root.SetName("SmokeZone");
    Particles(root);
    TriggerBox(root, {kSmokeSide, kSmokeSide, kSmokeSide});
    root.AddComponent<SmokeZone>().smokeExplosion = {kSmokePuffKey};
}

void BuildVenomSmokeZone(GameObject& root) {
    root.SetName("VenomSmokeZone");
    // The characters' status effect poisons whoever stands in a cloud of this tag, in the thrower's name.
    root.SetTag(kVenomGasTag);
    Particles(root);
    TriggerBox(root, {kVenomSide, kVenomSide, kVenomSide});
    root.AddComponent<VenomSmokeZone>();
    root.AddComponent<engine::kit::Explosion>().m_Lifespan = 0;
}

// The box is 2 * (2.5 + 1) = 7 m tall, so 3.5 m lies above its centre; less the 2.5 m it is sunk,
// 1 m stays above ground. A change to kSink carries through.
void BuildFireArea(GameObject& root) {
    root.SetName("FireArea");
    Particles(root);
    // Sunk by kSink at its creation: the box still reaches a metre above the ground it was placed on.
    TriggerBox(root, {kFireSide, 2 * (FireZone::kSink + 1), kFireSide});
    root.AddComponent<FireZone>();
}

std::vector<std::pair<std::string, engine::TemplateBuilder>> ZoneTemplates() {
    return {
        {"Ultimates/SmokeZone", BuildSmokeZone},
        {kSmokePuffKey, BuildSmokePuff},
        {"Ultimates/VenomSmokeZone", BuildVenomSmokeZone},
        {kFireAreaKey, BuildFireArea},
        {kRadarMarkerKey, BuildRadarMarker},
    };
}

// Keys already registered are left alone: a second call changes nothing, and a builder registered
// earlier under the same key wins.
void RegisterZoneTemplates(engine::Templates& templates) {
    for (const auto& [key, builder] : ZoneTemplates())
        if (!templates.IsRegistered(key)) templates.Register(key, builder);
}

HealZone& MakeHealingCircle(GameObject& circle, float radius) {
    auto& zone = circle.AddComponent<engine::SphereCollider>();
    zone.SetIsTrigger(true);
    zone.SetRadius(radius);
    auto& heal = circle.AddComponent<HealZone>();
    heal.particles = &Particles(circle);
    return heal;
}

UAV& MakeRadar(GameObject& radar, GameObject& centre) {
    auto& uav = radar.AddComponent<UAV>();
    uav.initialPoint = &centre.GetTransform();
    uav.marker = {kRadarMarkerKey};
    uav.SetEnabled(false);
    return uav;
}

// The part list is filled only when the component is added here. Without a "Model" child at that
// moment it starts empty, and later calls return it without looking again.
Invisible& InvisiblePartsOf(GameObject& root) {
    if (auto* found = root.GetComponent<Invisible>()) return *found;
    auto& parts = root.AddComponent<Invisible>();
    if (engine::Transform* model = root.GetTransform().Find("Model"))
        parts.m_ActiveObjects.emplace_back(&model->GetGameObject());
    return parts;
}

}  // namespace zk
