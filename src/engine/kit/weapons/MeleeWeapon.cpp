/*
 * Carries out one blow: a sphere overlap placed in the character's frame, then the network event,
 * kit damage and impact event for each target found. Uses and replays both end in Hit, where the
 * ownership test decides whether this client raises the network event.
 */
#include "engine/kit/weapons/MeleeWeapon.hpp"

#include <algorithm>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/kit/health/DamageData.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

Vector3 MeleeWeapon::UseDirection() const {
    const GameObject* character = Character();
    return (character ? character->GetTransform() : GetTransform()).Rotation() * Vector3::Forward();
}

// Without a character the weapon's own transform places the sphere, and no collider is left out as
// the attacker's own.
int MeleeWeapon::Hit() {
    GameObject* attacker = Character();
    const Transform& frame = attacker ? attacker->GetTransform() : GetTransform();
    const Vector3 centre = frame.Position() + frame.Rotation() * m_HitboxOffset;
    const Vector3 along = frame.Rotation() * Vector3::Forward();
    const std::vector<Collider*> found =
        Physics::OverlapSphere(centre, m_HitboxRadius, m_ImpactLayers, QueryTriggerInteraction::Ignore);
    // Kept as references because hitting one target may destroy colliders later in the list.
    std::vector<Ref<Collider>> colliders(found.begin(), found.end());
    rooms::NetworkView* attackerView = OwnedAttackerView(attacker);
    const DefaultDamageOriginator from(attacker, attacker);
    std::vector<const IDamageTarget*> struck;
    for (const Ref<Collider>& ref : colliders) {
        Collider* collider = ref.Get();
        if (!collider || collider->IsDestroying() || (attacker && InHierarchy(&collider->GetGameObject(), *attacker)))
            continue;
        IDamageTarget* target = FindDamageTarget(collider->GetGameObject());
        // A target with three colliders in the sphere is hit once, through the first in the list.
        // The stored pointers are only compared, never followed, so a destroyed target does no
        // harm here.
        if (!target || std::find(struck.begin(), struck.end(), target) != struck.end()) continue;
        struck.push_back(target);
        const Ref<GameObject> hitObject = target->HitGameObject();
        if (!hitObject) continue;
        if (rooms::NetworkView* view = FindNetworkView(*hitObject); view && attackerView)
            RaiseHitscanImpact(*view, *attackerView, view->GetGameObject().GetTransform().Position(), Vector3::Zero());
        const KitHit hit{m_DamageAmount, collider->ClosestPoint(centre), along, m_ImpactForce, m_ImpactForceFrames, 0,
                         collider};
        // Tested again before each step, since the listeners of the step before may have destroyed
        // the object.
        if (hitObject) ApplyKitDamage(*hitObject, hit, from);
        if (hitObject) RaiseObjectImpact(*hitObject, hit, attacker);
    }
    return static_cast<int>(struck.size());
}

}  // namespace engine::kit
