/*
 * Turns a hit found by a weapon, projectile or zone into events, kit damage and spawned copies. A
 * networked hit starts from two lookups, the victim's view and the attacker's own view, and ends
 * in one raise of the event pair; a hit's damage and impact event are both read from one KitHit
 * the caller fills. The ray helpers build on each other: Aim uses NearestHit, which steps past a
 * character's own colliders with NextHit. No state is kept between calls, but listeners and
 * spawned copies can destroy objects, so references are taken before such calls and tested after
 * them.
 */
#include "engine/kit/weapons/HitEvents.hpp"

#include <string>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine::kit {

rooms::NetworkView* FindNetworkView(const GameObject& object) {
    return object.GetComponentInParent<rooms::NetworkView>(true);
}

// A null attacker is allowed and fails the test like one without a view, so callers need no check
// of their own.
rooms::NetworkView* OwnedAttackerView(const GameObject* attacker) {
    if (!attacker) return nullptr;
    rooms::NetworkView* view = FindNetworkView(*attacker);
    return view && view->IsMine() ? view : nullptr;
}

// Example: actor 3 controls views 31 and 32. A hit from 31 on 32 gives true; a hit from 31 on 31
// gives false, because the ids match.
bool SameControllerOtherView(const rooms::NetworkView& victim, const rooms::NetworkView& attacker) {
    const rooms::NetworkView* again = attacker.Client().Network().Find(attacker.ViewId());
    if (!again) return false;
    return victim.ControllerActorNr() == again->ControllerActorNr() && victim.ViewId() != again->ViewId();
}

void RaiseHitscanImpact(rooms::NetworkView& victim, const rooms::NetworkView& attacker, Vector3 hitPoint,
                        Vector3 forceDirection, bool selfHit) {
    // The flag and both ids are worked out before the first raise: a listener may destroy either
    // view, and the second event must still carry the same arguments.
    const bool isBot = !selfHit && SameControllerOtherView(victim, attacker);
    const int victimId = victim.ViewId();
    const int attackerId = attacker.ViewId();
    // The victim's listeners may destroy either object; the shooter hears of its hit only while it exists.
    const Ref<GameObject> shooter(attacker.GetGameObject());
    detail::Raise(victim.GetGameObject(), events::OnHitscanImpact, victimId, attackerId, hitPoint, isBot,
                  forceDirection);
    if (GameObject* s = shooter.Get(); s && !s->IsDestroying())
        detail::Raise(*s, events::OnHitscanImpactLanded, victimId, attackerId, hitPoint, isBot, forceDirection);
}

bool RaiseOwnedHitscanImpact(GameObject& hitObject, const GameObject* attacker, Vector3 hitPoint,
                             Vector3 forceDirection) {
    // The attacker's parents are searched only once the victim is known to have a view. The false
    // answer covers both a victim without a view and an attacker that fails the ownership test.
    rooms::NetworkView* victim = FindNetworkView(hitObject);
    rooms::NetworkView* owned = victim ? OwnedAttackerView(attacker) : nullptr;
    if (!owned) return false;
    RaiseHitscanImpact(*victim, *owned, hitPoint, forceDirection);
    return true;
}

// The object itself counts as inside its own hierarchy, and a null object is inside none.
bool InHierarchy(const GameObject* object, const GameObject& root) {
    for (const GameObject* g = object; g; g = g->Parent())
        if (g == &root) return true;
    return false;
}

// Callers such as ShootableWeapon::FireDirection compare the result with the zero vector to notice
// that the two points coincide, so the short case must give exactly zero and not a tiny vector.
Vector3 DirectionTo(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    const float length = d.Magnitude();
    return length > 1e-5f ? d / length : Vector3::Zero();
}

Quaternion LookAlong(Vector3 direction) {
    // The limit is on the squared length, so 1e-10 is the same 1e-5 length that DirectionTo uses.
    return direction.SqrMagnitude() > 1e-10f ? Quaternion::LookRotation(direction) : Quaternion::Identity();
}

bool NextHit(Vector3 origin, Vector3 unit, float distance, int layers, RaycastHit& hit) {
    // From just inside the collider hit: a ray does not hit the collider it starts in. A nearest-only cast stops
    // early where the full list of hits would walk the whole ray.
    constexpr float kPast = 1e-4f;
    // `hit` is both input and output. Example: with hit.distance 4 and distance 10 the new ray
    // starts at 4.0001 and is 5.9999 long; a collider 2 further on comes back as 2 and is stored
    // as 6.0001. An infinite distance stays infinite after the subtraction.
    const float start = hit.distance + kPast;
    if (start >= distance) return false;
    if (!Physics::Raycast(origin + unit * start, unit, hit, distance - start, layers, QueryTriggerInteraction::Ignore))
        return false;
    // Measured from the origin again, because the next call starts from this value; without it a
    // repeated call would begin too close and could meet the same collider again.
    hit.distance += start;
    return true;
}

bool NearestHit(Vector3 origin, Vector3 direction, float distance, int layers, const GameObject* skip,
                RaycastHit& hit) {
    if (!Physics::Raycast(origin, direction, hit, distance, layers, QueryTriggerInteraction::Ignore)) return false;
    // An aim from behind the character meets its own capsule first: cast on past skip's colliders.
    const Vector3 unit = direction.Normalized();
    // With a null skip the loop does not run and the first hit stands. Otherwise up to 32 own
    // colliders in a row are passed; a 33rd one is a miss, which bounds the work.
    for (int step = 0; skip && InHierarchy(&hit.collider->GetGameObject(), *skip); ++step)
        if (step == kMaxOwnColliders || !NextHit(origin, unit, distance, layers, hit)) return false;
    return true;
}

// Finds the look ray first, then what it meets. The character is passed to NearestHit as the
// hierarchy to skip, so it cannot aim at itself.
AimPoint Aim(const GameObject& character, int layers, float range) {
    AimPoint aim;
    const auto* locomotion = character.GetComponent<CharacterLocomotion>();
    if (const LookSource* look = locomotion ? locomotion->GetLookSource() : nullptr) {
        aim.origin = look->LookPosition();
        aim.direction = look->LookDirection().Normalized();
    } else {
        const Transform& t = character.GetTransform();
        aim.origin = t.Position() + t.Rotation() * Vector3{0, 1.6f, 0};
        aim.direction = t.Rotation() * Vector3::Forward();
    }
    // A normalised direction has a squared length of 1, so a value under 0.5 means the look
    // direction had no usable length. The replacement ray starts at the transform's position
    // itself, without the 1.6 m of height.
    if (!aim.origin.IsFinite() || !aim.direction.IsFinite() || aim.direction.SqrMagnitude() < 0.5f) {
        const Transform& t = character.GetTransform();
        aim.origin = t.Position();
        aim.direction = t.Rotation() * Vector3::Forward();
    }
    RaycastHit hit;
    if (NearestHit(aim.origin, aim.direction, range, layers, &character, hit)) {
        aim.point = hit.point;
        aim.collider = hit.collider;
    } else {
        // The cap keeps the point finite when the range is infinite: range 50 gives a point 50 m
        // ahead, the default range one 1000 m ahead. The collider stays null, which tells the
        // caller nothing was met.
        aim.point = aim.origin + aim.direction * std::min(range, kAimDistance);
    }
    return aim;
}

void ApplyKitDamage(GameObject& hitObject, const KitHit& hit, const IDamageOriginator& from) {
    // Negative amounts are dropped here as well, so this path cannot heal. An object without a
    // damage target takes nothing, and no error is reported.
    if (hit.amount <= 0) return;
    if (IDamageTarget* target = FindDamageTarget(hitObject))
        target->Damage(DamageData::Of(hit.amount, hit.point, hit.direction, hit.force, hit.forceFrames, hit.radius,
                                      &from, hit.collider));
}

void RaiseObjectImpact(GameObject& hitObject, const KitHit& hit, GameObject* attacker) {
    // The push is one vector: a unit direction with force 5 arrives with length 5. The event does
    // not depend on the amount, so a hit of 0 damage still raises it.
    detail::Raise(hitObject, events::OnObjectImpact, hit.amount, hit.point, hit.direction * hit.force, attacker,
                  hit.collider);
}

GameObject* SpawnCopy(const GameObject& owner, const TemplateRef& ref, const char* what, Vector3 position,
                      Quaternion rotation, GameObject* parent) {
    GameObject* copy = ObjectPool::Instantiate(ref, position, rotation, parent);
    if (!copy) detail::Error(&owner, std::string(what) + " '" + ref.key + "' could not be made; left out");
    return copy;
}

void SpawnOnHit(const std::vector<CollisionedSpawnableObjects>& entries, GameObject& hitObject, GameObject* attacker,
                const GameObject& owner) {
    // The hit object's pose, read once: a copy parented to it does not move it.
    const Vector3 position = hitObject.GetTransform().Position();
    const Quaternion rotation = hitObject.GetTransform().Rotation();
    // Held as a reference because creating a copy can run code that destroys the hit object.
    const Ref<GameObject> target(hitObject);
    for (const CollisionedSpawnableObjects& entry : entries) {
        if (!entry.m_SpawnOnDestruct.IsSet()) {
            detail::Error(&owner, "a spawnable entry has no template; skipped");
            continue;
        }
        if (!target) return;  // a spawned copy's creation destroyed the hit object
        // Sticky decides only the parent; the starting pose is the same for both kinds.
        GameObject* copy = SpawnCopy(owner, entry.m_SpawnOnDestruct, "the spawnable object", position, rotation,
                                     entry.m_Sticky ? target.Get() : nullptr);
        // A copy that could not be made costs only its own entry; the following ones are still
        // tried.
        if (!copy) continue;
        if (auto* originable = copy->GetComponent<Originable>())
            detail::GameCall(owner, "the originator of a spawned copy", [&] { originable->SetOriginator(attacker); });
        if (auto* targetable = copy->GetComponent<Targetable>())
            detail::GameCall(owner, "the target of a spawned copy", [&] { targetable->SetTarget(target.Get()); });
    }
}

}  // namespace engine::kit
