/*
 * Turns a catalogue asset index into settings and extra components on a gun, and supplies the
 * builders for the projectile objects those settings name. AttachWeaponBehaviours first makes sure
 * the templates are registered, then picks the fire mode and at most one special branch. Guns
 * refer to projectiles by template key, and so does the rocket to its blast, so each key set here
 * needs an entry in the registration table.
 */
#include "characters/weapons/WeaponBehaviours.hpp"

#include "characters/projectiles/BounceableProjectile.hpp"
#include "characters/projectiles/FixedProjectile.hpp"
#include "characters/projectiles/FreezerProjectile.hpp"
#include "characters/projectiles/LaserProjectile.hpp"
#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/records/WeaponData.hpp"
#include "characters/weapons/FlameThrowerGlow.hpp"
#include "characters/weapons/WarmableWeapon.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/weapons/DestructibleProjectile.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

constexpr float kFlameReach = 2.5f;  // metres ahead of the fire point, the flame's centre
constexpr float kFlameRadius = 1.5f;
constexpr float kBeamLength = 40;
constexpr float kRocketSpeed = 40;
constexpr float kBlastRadius = 3;

// A body that only carries its colliders' contacts: it follows its parent and never moves by itself.
void StillBody(engine::GameObject& object) {
    object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

// The flame is a trigger sphere pushed forward along the local z axis. With its centre at 2.5 and
// a radius of 1.5 it covers 1 to 4 metres ahead of the fire point.
void BuildFlame(engine::GameObject& root) {
    root.AddComponent<FixedProjectile>();
    auto& zone = root.AddComponent<engine::SphereCollider>();
    zone.SetIsTrigger(true);
    zone.SetRadius(kFlameRadius);
    zone.SetCenter({0, 0, kFlameReach});
    StillBody(root);
}

void BuildBeam(engine::GameObject& root) {
    // The line starts disabled, so a new beam draws nothing until its renderer is switched on.
    root.AddComponent<engine::LineRenderer>().SetEnabled(false);
    auto& beam = root.AddComponent<LaserProjectile>();
    beam.MaxLength = kBeamLength;
    // A child of the beam, so it moves with the beam and is destroyed with it.
    engine::GameObject& hit = engine::GameObject::Create("HitEffect", &root);
    beam.HitEffect = &hit;
}

void BuildRocket(engine::GameObject& root) {
    auto& rocket = root.AddComponent<kit::DestructibleProjectile>();
    // Without gravity the rocket keeps a straight path at the speed the gun gives it.
    rocket.m_GravityMagnitude = 0;
    rocket.m_Explosion = {kBlastTemplate};
}

void BuildFreezer(engine::GameObject& root) { root.AddComponent<FreezerProjectile>().m_GravityMagnitude = 0; }

void BuildBlast(engine::GameObject& root) { root.AddComponent<kit::Explosion>().m_Radius = kBlastRadius; }

void BuildChain(engine::GameObject& root) {
    root.AddComponent<BounceableProjectile>();
    root.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    // Unlike the flame's body this one gets no constraints, so the chain is free to travel.
    root.AddComponent<engine::Rigidbody>();
}

}  // namespace

void RegisterProjectileTemplates(engine::Templates& templates) {
    const std::pair<const char*, void (*)(engine::GameObject&)> all[] = {
        {kFlameTemplate, BuildFlame}, {kBeamTemplate, BuildBeam},   {kRocketTemplate, BuildRocket},
        {kBlastTemplate, BuildBlast}, {kChainTemplate, BuildChain}, {kFreezerTemplate, BuildFreezer},
    };
    // This runs for each weapon made, so keys already present are skipped; a builder registered
    // earlier under the same key stays in place.
    for (const auto& [key, build] : all)
        if (!templates.IsRegistered(key)) templates.Register(key, build);
}

void AttachWeaponBehaviours(engine::GameObject& weapon, kit::ShootableWeapon& gun, const NetworkWeaponData& data) {
    RegisterProjectileTemplates(engine::Engine::Current().GetTemplates());
    // The index is compared as text, so the leading zero matters: "4" would match no branch.
    const std::string& index = data.m_AssetIndex;
    // Beams, flames and machine guns keep firing while the trigger is held.
    if (index == "04" || index == "05" || index == "08" || index == "12")
        gun.m_FireMode = kit::ShootableWeapon::FireMode::FullAuto;
    // An index outside these branches leaves the gun's projectile and heat settings as they came.
    if (index == "04") {
        // Beam and flame go into the fixed projectile slot and keep the gun's fire type, while
        // rocket and freezer switch the fire type to Projectile and need a launch speed.
        gun.m_FixedProjectile = {kBeamTemplate};
        gun.m_IsLaser = true;
    } else if (index == "05") {
        gun.m_FixedProjectile = {kFlameTemplate};
        weapon.AddComponent<FlameThrowerGlow>();
    } else if (index == "01") {
        gun.m_FireType = kit::ShootableWeapon::FireType::Projectile;
        gun.m_Projectile = {kRocketTemplate};
        gun.m_ProjectileFireVelocityMagnitude = kRocketSpeed;
    } else if (index == "10") {
        gun.m_FireType = kit::ShootableWeapon::FireType::Projectile;
        gun.m_Projectile = {kFreezerTemplate};
        gun.m_ProjectileFireVelocityMagnitude = kRocketSpeed;
    } else if (index == "08" || index == "12") {
        // Both halves are needed: WarmableWeapon sets the heated flag, and the gun heeds it only
        // when it is heatable.
        gun.m_IsHeatable = true;
        auto& heat = weapon.AddComponent<WarmableWeapon>();
        heat.shootableWeapon = &gun;
        // The weapon must already hang under its character, or the root would be the weapon itself
        // and no shot events would be heard. It must also be set before the component is enabled,
        // since OnEnable subscribes to nothing without a character.
        heat.character = &RootOf(weapon);
    }
}

}  // namespace zk
