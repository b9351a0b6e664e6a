/*
 * Applies one blast to the objects within a radius, each at most once per call however many
 * colliders it has. Explode gathers the colliders, maps each to the object that takes the hit with
 * HitObjectOf, can drop those InSight finds covered, and then delivers impacts and damage.
 * Handlers run inside that loop, so objects are held by Ref and checked again between steps.
 */
#include "engine/kit/weapons/Explosion.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/health/DamageData.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

// The first match wins, and it decides what counts as one target: five colliders under one network
// view give the same object and so one hit.
GameObject& Explosion::HitObjectOf(Collider& collider) {
    GameObject& struck = collider.GetGameObject();
    if (rooms::NetworkView* view = FindNetworkView(struck)) return view->GetGameObject();
    if (const IDamageTarget* target = FindDamageTarget(struck))
        if (GameObject* owner = target->Owner().Get()) return *owner;
    if (Rigidbody* body = collider.AttachedRigidbody()) return body->GetGameObject();
    return struck;
}

bool Explosion::InSight(Collider& collider, const GameObject& hitObject) const {
    const Vector3 centre = GetTransform().Position();
    const Vector3 closest = collider.ClosestPoint(centre);
    const Vector3 towards = DirectionTo(centre, closest);
    if (towards == Vector3::Zero()) return true;  // the centre is inside it
    RaycastHit hit;
    // The ray runs 0.01 past the closest point so that it reaches the surface: 3.01 for a point 3
    // away. Meeting nothing counts as a clear view.
    if (!NearestHit(centre, towards, Vector3::Distance(centre, closest) + 0.01f, m_ImpactLayers, &GetGameObject(), hit))
        return true;
    // Another collider of the same object in front does not cover it.
    return hit.collider == &collider || &HitObjectOf(*hit.collider) == &hitObject;
}

void Explosion::Explode(float damageAmount, float impactForce, int impactForceFrames, GameObject* originator) {
    m_Attacker = originator;
    m_DamageAmount = damageAmount;
    m_Hit.clear();
    // A timer left from an earlier call would send a reused copy back to the pool too early.
    CancelInvoke();
    const Ref<Explosion> self(this);
    const Vector3 centre = GetTransform().Position();
    const std::vector<Collider*> found =
        Physics::OverlapSphere(centre, m_Radius, m_ImpactLayers, QueryTriggerInteraction::Ignore);
    // Every collider's object first: a hit handler may destroy objects (destroyed ones are skipped below).
    std::vector<Ref<Collider>> colliders(found.begin(), found.end());
    rooms::NetworkView* attacker = OwnedAttackerView(m_Attacker.Get());
    const DefaultDamageOriginator from(m_Attacker, Ref<GameObject>(GetGameObject()));
    for (const Ref<Collider>& ref : colliders) {
        // A handler of the previous hit may have destroyed this explosion, and the rest of the
        // loop uses its members.
        if (!self) return;
        Collider* collider = ref.Get();
        if (!collider || collider->IsDestroying()) continue;
        GameObject& hitObject = HitObjectOf(*collider);
        const bool counted =
            std::any_of(m_Hit.begin(), m_Hit.end(), [&](const Ref<GameObject>& h) { return h.Get() == &hitObject; });
        // A covered collider is skipped without recording its object, so another collider of that
        // object can still bring the hit.
        if (counted || (m_LineOfSight && !InSight(*collider, hitObject))) continue;
        m_Hit.emplace_back(hitObject);
        const Ref<GameObject> target(hitObject);
        const Vector3 point = collider->ClosestPoint(centre);
        Vector3 away = DirectionTo(centre, point);
        // With the centre inside the collider the closest point gives no direction, so the
        // object's position is used instead.
        if (away == Vector3::Zero()) away = DirectionTo(centre, hitObject.GetTransform().Position());
        const KitHit hit{damageAmount, point, away, impactForce, impactForceFrames, m_Radius, collider};
        if (rooms::NetworkView* view = FindNetworkView(hitObject); view && attacker) {
            RaiseHitscanImpact(*view, *attacker, hitObject.GetTransform().Position(), Vector3::Zero());
            if (target) SpawnOnHit(m_CollisionedSpawnableObjects, *target, m_Attacker.Get(), GetGameObject());
        }
        if (target) ApplyKitDamage(*target, hit, from);
        if (target) RaiseObjectImpact(*target, hit, m_Attacker.Get());
    }
    // With a lifespan of 0 or less no timer is armed, and the object stays until something else
    // removes it.
    if (self && m_Lifespan > 0) Invoke([this] { ObjectPool::Destroy(&GetGameObject()); }, m_Lifespan);
}

}  // namespace engine::kit
