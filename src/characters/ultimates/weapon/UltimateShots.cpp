/*
 * Builds the objects that weapon ultimates put into the world and registers four of them as
 * templates. They link up by key: the rocket names the blast as its explosion, the blast's
 * FireAreaOnBlast spawns a fire area, and the gravity shot opens a black hole where it lands. The
 * venom cloud is no template: it is made as a hidden child of an ultimate, which shows and hides
 * it.
 */
#include "characters/ultimates/weapon/UltimateShots.hpp"

#include "characters/status/BlackHole.hpp"
#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "characters/ultimates/zones/ZoneTemplates.hpp"
#include "characters/weapons/WeaponBehaviours.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/DestructibleProjectile.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace zk {

using engine::GameObject;
namespace kit = engine::kit;

namespace {

constexpr float kRocketBlastRadius = 3;
constexpr float kShotRadius = 0.1f;
constexpr float kShotSpeed = 30;
constexpr float kBlackHoleRadius = 1.5f;
constexpr float kGasSide = 1;
// The cloud's own size while no run grows it (the run adds 6 to each axis).
constexpr float kGasScale = 0.1f;

void BuildFireRocket(GameObject& root) {
    root.SetName("FireRocket");
    auto& rocket = root.AddComponent<kit::DestructibleProjectile>();
    // With no gravity the rocket does not drop on its way.
    rocket.m_GravityMagnitude = 0;
    rocket.m_Explosion = {kFireBlastKey};
}

void BuildFireBlast(GameObject& root) {
    root.SetName("FireBlast");
    root.AddComponent<kit::Explosion>().m_Radius = kRocketBlastRadius;
    root.AddComponent<FireAreaOnBlast>().fireArea = {kFireAreaKey};
}

// The black hole's key is not set here because GravityShot's own member already defaults to it.
void BuildGravityShot(GameObject& root) {
    root.SetName("GravityShot");
    root.AddComponent<engine::SphereCollider>().SetRadius(kShotRadius);
    root.AddComponent<engine::Rigidbody>();
    // Slow enough to meet a wall or a floor on its way: the body moves by steps and does not sweep between them.
    auto& shot = root.AddComponent<GravityShot>();
    shot.immutableSpeed = true;
    shot.speed = kShotSpeed;
}

void BuildBlackHole(GameObject& root) {
    root.SetName("BlackHole");
    auto& zone = root.AddComponent<engine::SphereCollider>();
    zone.SetIsTrigger(true);
    zone.SetRadius(kBlackHoleRadius);
    EnsureContactBody(root);
    root.AddComponent<BlackHole>();
}

}  // namespace

void RegisterUltimateShotTemplates(engine::Templates& templates) {
    RegisterZoneTemplates(templates);
    const std::pair<const char*, void (*)(GameObject&)> all[] = {
        {kFireRocketKey, BuildFireRocket},
        {kFireBlastKey, BuildFireBlast},
        {kGravityShotKey, BuildGravityShot},
        {kBlackHoleKey, BuildBlackHole},
    };
    // Attaching the ultimates to another character calls this again, so a key that is already
    // there keeps its first builder.
    for (const auto& [key, build] : all)
        if (!templates.IsRegistered(key)) templates.Register(key, build);
}

void FireAreaOnBlast::OnEnable() {
    const engine::Transform& t = GetTransform();
    // The area gets no rotation, so it lies the same way however the blast is turned.
    kit::SpawnCopy(GetGameObject(), fireArea, "the fire area", t.Position(), engine::Quaternion::Identity());
}

void GravityShot::AfterSpawns(const engine::Collision& /*collision*/, engine::Vector3 at,
                              engine::Quaternion /*rotation*/) {
    GameObject* hole = kit::SpawnCopy(GetGameObject(), blackHole, "the black hole", at, engine::Quaternion::Identity());
    // Without a copy, or without a BlackHole on it, nothing more happens; otherwise the hole takes
    // over the shot's originator, in whose name it hurts.
    if (auto* pull = hole ? hole->GetComponent<BlackHole>() : nullptr) pull->SetOriginator(GetOriginator());
}

GameObject& MakeVenomGas(GameObject& parent, GameObject& thrower) {
    GameObject& gas = GameObject::Create("VenomGas", &parent);
    // Hidden before its parts are added, so the cloud stays out of play until the ultimate's
    // Execute shows it.
    gas.SetActive(false);
    gas.SetTag(kVenomGasTag);
    gas.GetTransform().SetLocalScale({kGasScale, kGasScale, kGasScale});
    auto& box = gas.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({kGasSide, kGasSide, kGasSide});
    EnsureContactBody(gas);
    auto& poison = gas.AddComponent<kit::Explosion>();
    poison.m_Lifespan = 0;
    poison.SetOriginator(&thrower);
    return gas;
}

}  // namespace zk
