/*
 * Runs a projectile from launch to a single destruction. Initialize resets the state and arms the
 * lifespan timer; the first collision swaps that timer for the destruction delay, and either way
 * the end is Destruct. Handlers run during a collision can destroy the projectile, so OnCollision
 * checks itself again after they return.
 */
#include "engine/kit/weapons/DestructibleProjectile.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/health/DamageData.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

void DestructibleProjectile::Initialize(Vector3 velocity, GameObject* originator) {
    // A copy reused from the pool would otherwise keep the last flight's flags, and a set
    // m_Destructed would make Destruct return at once.
    CancelInvoke();
    m_Target = nullptr;
    m_Collided = false;
    m_Destructed = false;
    TrajectoryObject::Initialize(velocity, originator);
    if (m_Lifespan > 0) Invoke([this] { Destruct(); }, m_Lifespan);
}

void DestructibleProjectile::OnCollision(const RaycastHit& hit) {
    // Read before the base step, so the hit direction is the one on arrival whatever that step
    // does to the velocity.
    const Vector3 velocity = Velocity();
    TrajectoryObject::OnCollision(hit);
    const Ref<DestructibleProjectile> self(this);
    GameObject& struck = hit.collider->GetGameObject();
    detail::Raise(struck, events::OnProjectileCollision);
    if (!self || m_Destructed) return;

    GameObject* originator = Originator();
    GameObject* hitObject = hit.transform ? &hit.transform->GetGameObject() : &struck;
    // A bit mask with one bit per layer: layer 3 tests the value 8, so a mask of 12 (8 + 4) hides
    // it.
    const bool hidden = (static_cast<unsigned>(m_HiddenLayers) & (1u << static_cast<unsigned>(struck.Layer()))) != 0;
    rooms::NetworkView* view = hidden ? nullptr : FindNetworkView(struck);
    rooms::NetworkView* attacker = view ? OwnedAttackerView(originator) : nullptr;
    const KitHit kitHit{m_DamageAmount, hit.point, DirectionTo(Vector3::Zero(), velocity), m_ImpactForce,
                        m_ImpactForceFrames, 0, hit.collider};
    if (view && attacker) {
        m_Target = view->GetGameObject();
        const bool selfHit = view->ViewId() == attacker->ViewId();
        if (!selfHit || m_SelfDamage) RaiseHitscanImpact(*view, *attacker, hit.point, kitHit.direction, selfHit);
    } else {
        const IDamageTarget* target = FindDamageTarget(*hitObject);
        const bool ownTarget = target && originator && target->Owner() == originator;
        if (!ownTarget || m_SelfDamage)
            ApplyKitDamage(*hitObject, kitHit, DefaultDamageOriginator(originator, Ref<GameObject>(GetGameObject())));
    }
    if (!self || m_Destructed) return;
    const Ref<GameObject> hitRef(hitObject);
    if (hitRef) RaiseObjectImpact(*hitRef, kitHit, originator);
    // Later collisions still deliver their hit but stop here, so they cannot restart the delay.
    if (!self || m_Destructed || m_Collided) return;
    m_Collided = true;
    // Drops the lifespan timer: a hit at 9 s with a delay of 2 s ends at 11 s, even with a
    // lifespan of 10.
    CancelInvoke();
    if (m_DestructionDelay > 0)
        Invoke([this] { Destruct(); }, m_DestructionDelay);
    else
        Destruct();
}

void DestructibleProjectile::Destruct() {
    if (m_Destructed) return;
    // Set before the explosion, whose hit handlers could call Destruct again.
    m_Destructed = true;
    CancelInvoke();
    Stop();
    GameObject& self = GetGameObject();
    if (m_Explosion.IsSet()) {
        const Transform& t = self.GetTransform();
        if (GameObject* copy = SpawnCopy(self, m_Explosion, "the explosion", t.Position(), t.Rotation()))
            if (auto* explosion = copy->GetComponent<Explosion>())
                explosion->Explode(m_DamageAmount, m_ImpactForce, m_ImpactForceFrames, Originator());
    }
    // Comes last because the explosion still needs this object's position and originator.
    ObjectPool::Destroy(&self);
}

}  // namespace engine::kit
