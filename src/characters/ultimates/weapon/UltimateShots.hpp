#pragma once
// What the weapon ultimates fire instead of the weapon's own shots, and the smoke grenade's cloud:
//
//   Ultimates/FireRocket   the bazooka's rocket: it bursts like the weapon's own, and its blast
//   Ultimates/FireBlast    leaves a fire area (Ultimates/FireArea) where it went off
//   Ultimates/GravityShot  the gravity gun's raycast projectile: where it lands a black hole opens
//   Ultimates/BlackHole    (Ultimates/BlackHole) that pulls in and hurts in the shooter's name
//   the venom cloud        a "VenomGas" child of the smoke grenade's ultimate, shown while it runs
#include "characters/projectiles/ProjectileMover.hpp"
#include "engine/Component.hpp"
#include "engine/Templates.hpp"

namespace engine {
class GameObject;
}

namespace zk {

inline constexpr const char* kFireRocketKey = "Ultimates/FireRocket";
inline constexpr const char* kFireBlastKey = "Ultimates/FireBlast";
inline constexpr const char* kGravityShotKey = "Ultimates/GravityShot";
inline constexpr const char* kBlackHoleKey = "Ultimates/BlackHole";

void RegisterUltimateShotTemplates(engine::Templates& templates);

// On a blast: each time it goes off (taken from the pool), a fire area where it is.
class FireAreaOnBlast : public engine::Behaviour {
public:
    engine::TemplateRef fireArea;

protected:
    void OnEnable() override;
};

// A raycast projectile that opens a black hole where it lands, given the shooter as its originator.
class GravityShot : public ProjectileMover {
public:
    engine::TemplateRef blackHole{kBlackHoleKey};

protected:
    void AfterSpawns(const engine::Collision& collision, engine::Vector3 at, engine::Quaternion rotation) override;
};

// The smoke grenade's cloud on `parent`: hidden, tagged "VenomGas", its explosion naming `thrower`.
engine::GameObject& MakeVenomGas(engine::GameObject& parent, engine::GameObject& thrower);

}  // namespace zk
