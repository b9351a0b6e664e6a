/*
 * Removes a thrown object after a set time and, when its flight meets something, lets the base
 * class handle the collision before reporting a hit on an enemy's networked object.
 */
#include "characters/projectiles/MeleeThrowableObject.hpp"

#include "characters/projectiles/ProjectileHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

void MeleeThrowableObject::OnEnable() {
    Invoke([this] { kit::ObjectPool::Destroy(&GetGameObject()); }, m_DestroyOn);
}

// Drops the pending removal, so that a timer from one use cannot end the next.
void MeleeThrowableObject::OnDisable() { CancelInvoke(); }

void MeleeThrowableObject::OnCollision(const engine::RaycastHit& hit) {
    const engine::Ref<MeleeThrowableObject> self(this);
    TrajectoryObject::OnCollision(hit);
    if (!self || !hit.collider) return;
    engine::rooms::NetworkView* view = kit::FindNetworkView(hit.collider->GetGameObject());
    engine::GameObject* thrower = Originator();
    if (!view || !thrower || !OriginatorLocomotion()) return;
    // The layer tested is that of the object holding the view, which may differ from the struck
    // collider's.
    if (view->GetGameObject().Layer() != kit::CharacterLayerManager::EnemyLayer) return;
    RaiseOwnedImpact(view->GetGameObject(), thrower, hit.point);
}

}  // namespace zk
