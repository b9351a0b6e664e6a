/*
 * Runs one chain of hits from victim to victim. SetTarget lists the start as already hit; Update
 * searches whenever there is no target and moves towards the one it has. OnCollisionEnter, on
 * meeting that target, reports the reduced hit, lists the victim and clears the target, so the
 * next Update searches again. Enabling and disabling restore the state, because a pooled object
 * can be used again.
 */
#include "characters/projectiles/BounceableProjectile.hpp"

#include <limits>

#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/weapons/HitInterfaces.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace zk {

float BounceableProjectile::ChainHitFactor(int bouncesLeft) { return 1.0f / static_cast<float>(4 - bouncesLeft); }

// m_Bounces is counted down in play, so the designed count is kept here for OnEnable to restore.
void BounceableProjectile::Awake() { m_DesignedBounces = m_Bounces; }

void BounceableProjectile::OnEnable() {
    m_Bounces = m_DesignedBounces;
    m_Removing = false;
    Invoke([this] { Remove(); }, kLifetime);
}

void BounceableProjectile::OnDisable() {
    CancelInvoke();
    m_MainTarget = nullptr;
    target = nullptr;
    collidedTargets.clear();
}

void BounceableProjectile::Remove() {
    if (m_Removing) return;
    // Keeps a second call, from the timer or a later collision, from handing the object back
    // twice; OnEnable clears it.
    m_Removing = true;
    engine::kit::ObjectPool::Destroy(&GetGameObject());
}

bool BounceableProjectile::Collided(const engine::GameObject* object) const {
    for (const engine::Ref<engine::GameObject>& c : collidedTargets)
        if (c.Get() == object) return true;
    return false;
}

void BounceableProjectile::SetTarget(engine::GameObject* start) {
    if (!start) {
        Remove();
        return;
    }
    collidedTargets.clear();
    m_MainTarget = start;
    // The chain never comes back to its first victim.
    if (engine::GameObject* first = ImpactObjectOf(*start)) collidedTargets.emplace_back(first);
}

void BounceableProjectile::FindTarget() {
    const engine::Vector3 here = GetTransform().Position();
    engine::GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(here, searchRadius, targetLayer, engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject* candidate = ImpactObjectOf(c->GetGameObject());
        if (!candidate || Collided(candidate)) continue;
        const float d = (candidate->GetTransform().Position() - here).Magnitude();
        if (d < best) {
            best = d;
            nearest = candidate;
        }
    }
    target = nearest;
}

void BounceableProjectile::Update() {
    if (m_Removing) return;
    if (!m_MainTarget) {
        Remove();
        return;
    }
    if (!target) FindTarget();
    engine::GameObject* chased = target.Get();
    if (!chased) {
        Remove();
        return;
    }
    engine::Transform& t = GetTransform();
    const engine::Vector3 to = chased->GetTransform().Position() - t.Position();
    const float step = moveSpeed * engine::Time::DeltaTime();
    const float distance = to.Magnitude();
    // Within one step it lands exactly on the target, which avoids overshooting and dividing by a
    // zero distance. At speed 5 and a 0.02 s frame the step is 0.1.
    t.SetPosition(distance <= step ? chased->GetTransform().Position() : t.Position() + to / distance * step);
}

void BounceableProjectile::OnCollisionEnter(const engine::Collision& collision) {
    if (m_Removing || !collision.collider) return;
    // Counted before the factor is computed: from 3 bounces, the first hit sees 2 left and counts
    // 1 / (4 - 2) = 0.5.
    m_Bounces -= 1;
    engine::GameObject* struck = ImpactObjectOf(collision.collider->GetGameObject());
    if (struck && struck == target.Get()) {
        const engine::Ref<BounceableProjectile> self(this);
        if (engine::GameObject* originator = m_Character.Get())
            RaiseOwnedReducedImpact(*struck, originator,
                                    NearestBoundsPoint(*collision.collider, GetTransform().Position()),
                                    ChainHitFactor(m_Bounces));
        // A listener of the hit may have destroyed this object, so its members are used again only
        // if it still exists.
        if (!self) return;
        collidedTargets.emplace_back(struck);
        target = nullptr;
    }
    if (m_Bounces <= 0) Remove();
}

}  // namespace zk
