#include "characters/projectiles/FixedProjectile.hpp"

#include "characters/projectiles/ProjectileHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

void FixedProjectile::OnEnable() {
    engine::GameObject& root = RootOf(GetGameObject());
    m_Character = &root;
    m_AttackerView = root.GetComponent<engine::rooms::NetworkView>();
}

void FixedProjectile::OnTriggerStay(engine::Collider& other) {
    engine::GameObject* shooter = m_Character.Get();
    // Without a networked shooter there is nobody to report for.
    // Other zones (another flame) burn nobody by overlapping this one.
    if (!shooter || !m_AttackerView || other.IsTrigger() || !InMask(other.GetGameObject().Layer(), m_TargetLayerMask))
        return;
    engine::GameObject& victim = RootOf(other.GetGameObject());
    if (&victim == shooter || !victim.GetComponent<engine::rooms::NetworkView>()) return;
    // The first touch of the zone's life only starts the clock.
    if (!isExecuting) {
        isExecuting = true;
        return;
    }
    timer += engine::Time::DeltaTime();
    if (timer < executionRate) return;
    timer = 0;
    RaiseOwnedImpact(victim, shooter, NearestBoundsPoint(other, GetTransform().Position()));
}

}  // namespace zk
