#pragma once
// The game-specific behaviour of the catalogue's weapons, given to each weapon object the character hub makes
// (before the object wakes):
//   04 ElectricGun  a beam held at the fire point while the trigger is (kBeamTemplate, a LaserProjectile)
//   05 FlameThrower a flame held at the fire point (kFlameTemplate, a FixedProjectile) and its glow
//   01 Bazookah     fires rockets (kRocketTemplate, the kit's destructible projectile) that burst
//                   (kBlastTemplate, the kit's explosion) and hit everything networked within its radius
//   10 IceGun       fires freezing shots (kFreezerTemplate, a FreezerProjectile) that start the freeze of the
//                   character they meet
//   08 HMG, 12 MiniGun  heat (WarmableWeapon): refuses to fire once heated, until it cooled below half
// The others stay hit-scan guns. Every hit goes through the kit's hit events and is reported only by the
// client that drives the shooter. The projectile templates are registered with the current engine at the first
// call (RegisterProjectileTemplates).
#include <string>

namespace engine {
class GameObject;
class Templates;
namespace kit {
class ShootableWeapon;
}
}  // namespace engine

namespace zk {

struct NetworkWeaponData;

inline constexpr const char* kBeamTemplate = "Projectiles/ElectricBeam";
inline constexpr const char* kFlameTemplate = "Projectiles/Flame";
inline constexpr const char* kRocketTemplate = "Projectiles/Rocket";
inline constexpr const char* kBlastTemplate = "Projectiles/RocketBlast";
inline constexpr const char* kChainTemplate = "Projectiles/ElectricChain";
inline constexpr const char* kFreezerTemplate = "Projectiles/Freezer";

// The weapon's behaviour by its catalogue entry's asset index; the weapon's character is the root of its
// hierarchy.
void AttachWeaponBehaviours(engine::GameObject& weapon, engine::kit::ShootableWeapon& gun,
                            const NetworkWeaponData& data);
// The projectile templates the weapons name; registering again changes nothing.
void RegisterProjectileTemplates(engine::Templates& templates);

}  // namespace zk
