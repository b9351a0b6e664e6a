/*
 * Answers who fired a projectile by asking its parts in a fixed order.
 */
#include "characters/weapons/OriginableObject.hpp"

#include "characters/projectiles/BounceableProjectile.hpp"
#include "characters/projectiles/ProjectileMover.hpp"
#include "engine/kit/weapons/TrajectoryObject.hpp"

namespace zk {

engine::GameObject* OriginableObject::GetOriginator() const {
    // The first set part decides: if it has no originator the result is null, and the later parts
    // are not asked.
    if (const ProjectileMover* mover = m_ProjectileMover.Get()) return mover->GetOriginator();
    if (const BounceableProjectile* chain = m_BounceableProjectile.Get()) return chain->GetOriginator();
    if (const engine::kit::TrajectoryObject* projectile = m_Projectile.Get()) return projectile->Originator();
    return nullptr;
}

}  // namespace zk
