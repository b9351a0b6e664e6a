/*
 * Chases one object after another without hitting any twice. Update picks the nearest object not
 * yet touched when it has no target, then moves towards it; OnCollisionEnter lists the touched
 * target and clears it, which makes the next Update search again.
 */
#include "characters/projectiles/MoveTowardsTarget.hpp"

#include <algorithm>
#include <limits>

#include "engine/Time.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace zk {

void MoveTowardsTarget::Update() {
    engine::Transform& t = GetTransform();
    if (!target) {
        engine::GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (engine::Collider* c : engine::Physics::OverlapSphere(t.Position(), searchRadius, targetLayer,
                                                                  engine::QueryTriggerInteraction::Ignore)) {
            // The collider's own object is the candidate, so colliders on different objects of one
            // hierarchy count as separate targets.
            engine::GameObject* candidate = &c->GetGameObject();
            if (candidate == &GetGameObject() ||
                std::any_of(collidedTargets.begin(), collidedTargets.end(),
                            [&](const engine::Ref<engine::GameObject>& done) { return done.Get() == candidate; }))
                continue;
            const float d = (candidate->GetTransform().Position() - t.Position()).Magnitude();
            if (d < best) {
                best = d;
                nearest = candidate;
            }
        }
        target = nearest;
        if (!nearest) {
            engine::Destroy(&GetGameObject());
            // Leaves at once, because the movement below dereferences the target.
            return;
        }
    }
    const engine::Vector3 goal = target->GetTransform().Position();
    const engine::Vector3 to = goal - t.Position();
    const float step = moveSpeed * engine::Time::DeltaTime();
    const float distance = to.Magnitude();
    // A distance of zero takes the first branch, so the division never sees it.
    t.SetPosition(distance <= step ? goal : t.Position() + to / distance * step);
}

void MoveTowardsTarget::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider || &collision.collider->GetGameObject() != target.Get()) return;
    if (auto* own = GetComponent<engine::Collider>()) engine::Physics::IgnoreCollision(*collision.collider, *own);
    // Listed before the target is cleared, since the entry is read from it.
    collidedTargets.emplace_back(target.Get());
    target = nullptr;
}

}  // namespace zk
