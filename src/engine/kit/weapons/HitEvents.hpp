#pragma once
// The rules every hit of the kit's weapons, projectiles and explosions follows.
//
// A hit on an object whose network view (on it or a parent) exists becomes the hit event "OnHitscanImpact"
// (events::OnHitscanImpact) on the view's object, and only on the client that controls the attacker's view (the
// ownership test: the attacker has a view and it is this client's). The room server decides what the hit does;
// the kit's own damage never reaches networked objects from the hit-scan and projectile paths. A hit on an object
// without a view gets the kit's own damage (through its damage target) instead. Either way "OnObjectImpact" is
// raised on the hit object afterwards.
//
// The shooter hears of its own landed hits: right after "OnHitscanImpact" on the victim, the same arguments go
// as "OnHitscanImpactLanded" to the attacker view's object (the shooter's character), on the same client.
#include <vector>

#include "engine/Math.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"
#include "engine/physics/Physics.hpp"

namespace engine {
class GameObject;
class Collider;
namespace rooms {
class NetworkView;
}
}  // namespace engine

namespace engine::kit {

class IDamageOriginator;

// Every layer but ignore-raycast (2) and UI (5): what weapons hit unless the designer says otherwise.
inline constexpr int kDefaultImpactLayers = ~((1 << 2) | (1 << 5));

// The network view on the object or its nearest parent that has one; nullptr when none does.
rooms::NetworkView* FindNetworkView(const GameObject& object);
// The ownership test: the attacker's view (on it or a parent) when this client controls it, else nullptr.
rooms::NetworkView* OwnedAttackerView(const GameObject* attacker);
// isBot of the hit event: both views have the same controlling player and are different views. The attacker's
// view is looked up again by its id on its client first (a view no longer known there gives false).
bool SameControllerOtherView(const rooms::NetworkView& victim, const rooms::NetworkView& attacker);
// Raises "OnHitscanImpact"(victim id, attacker id, hit point, isBot, force direction) on the victim view's object,
// then "OnHitscanImpactLanded" with the same on the attacker view's object. With selfHit the flag is false
// whatever the views.
void RaiseHitscanImpact(rooms::NetworkView& victim, const rooms::NetworkView& attacker, Vector3 hitPoint,
                        Vector3 forceDirection, bool selfHit = false);
// The whole rule for game projectiles and zones (beams, flames): when the hit object has a network view (on it
// or a parent) and the attacker passes the ownership test, the two events above; true when they were raised.
// So a copy of a projectile on a client that does not control its shooter raises nothing.
bool RaiseOwnedHitscanImpact(GameObject& hitObject, const GameObject* attacker, Vector3 hitPoint,
                             Vector3 forceDirection = Vector3::Zero());

// Whether the object is root or below it.
bool InHierarchy(const GameObject* object, const GameObject& root);
// The unit direction from one point to another; the zero vector when they are 1e-5 or less apart.
Vector3 DirectionTo(Vector3 from, Vector3 to);
// The rotation looking along a direction; none for the zero vector.
Quaternion LookAlong(Vector3 direction);

// The hit after `hit` along the same ray (origin, unit direction) within the distance, its distance from the
// origin; false when nothing more is hit.
bool NextHit(Vector3 origin, Vector3 unit, float distance, int layers, RaycastHit& hit);
// How many of a character's own colliders in a row a ray is followed past before it counts as a miss.
inline constexpr int kMaxOwnColliders = 32;
// The nearest hit of a ray on the layers (triggers ignored) that is not on `skip`'s hierarchy (nullptr: any).
bool NearestHit(Vector3 origin, Vector3 direction, float distance, int layers, const GameObject* skip, RaycastHit& hit);

// Where a character aims: its look source's ray (the character's own colliders skipped) meets the layers within
// range, or the point kAimDistance along it when it meets nothing (the look source of the character's
// locomotion; without one, from 1.6 m above its position along its forward).
struct AimPoint {
    Vector3 origin;     // the look position
    Vector3 direction;  // the look direction
    Vector3 point;      // what is aimed at
    Collider* collider = nullptr;
};
inline constexpr float kAimDistance = 1000;
AimPoint Aim(const GameObject& character, int layers, float range = Mathf::Infinity);

// The kit's own hit on an object without a network view: the damage target it has (on it or a parent) takes
// the damage, unless the amount is 0.
struct KitHit {
    float amount = 0;
    Vector3 point;
    Vector3 direction;  // unit; the push goes this way
    float force = 0;
    int forceFrames = 1;
    float radius = 0;
    Collider* collider = nullptr;
};
void ApplyKitDamage(GameObject& hitObject, const KitHit& hit, const IDamageOriginator& from);
// "OnObjectImpact"(amount, point, push, attacker, collider) on the hit object.
void RaiseObjectImpact(GameObject& hitObject, const KitHit& hit, GameObject* attacker);

// A copy of the template from the object pool. A template that cannot be made (none registered by that name) is
// an error line naming `owner` and what the copy was for, and nullptr.
GameObject* SpawnCopy(const GameObject& owner, const TemplateRef& ref, const char* what, Vector3 position,
                      Quaternion rotation, GameObject* parent = nullptr);

// For each entry a copy of its template from the object pool at the hit object's pose (parented to it when
// sticky), given the attacker (Originable) and the hit object (Targetable). An entry without a template is an
// error line naming `owner`.
void SpawnOnHit(const std::vector<CollisionedSpawnableObjects>& entries, GameObject& hitObject, GameObject* attacker,
                const GameObject& owner);

}  // namespace engine::kit
