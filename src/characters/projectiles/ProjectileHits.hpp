#pragma once
// What the game's projectiles share when they report a hit. A hit is reported only by the client that drives
// the attacker's view (the shooter's own client; the master client for a bot or a room object), so that the
// copies of a beam, a flame or a chain on the other clients, which play the same shot, report nothing.
#include "engine/Math.hpp"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace zk {

// The reduced hit: when the hit object has a network view (on it or a parent) and the attacker's view is this
// client's, "OnHitscanImpactReduced"(victim id, attacker id, point, isBot, zero force, reducer) on the view's
// object. True when it was raised. A non-finite point or reducer is an error line and nothing is raised.
bool RaiseOwnedReducedImpact(engine::GameObject& hitObject, const engine::GameObject* attacker, engine::Vector3 point,
                             float reducer);
// The plain hit, the same test ("OnHitscanImpact", then "OnHitscanImpactLanded" on the attacker). A non-finite
// point is an error line and nothing is raised.
bool RaiseOwnedImpact(engine::GameObject& hitObject, const engine::GameObject* attacker, engine::Vector3 point);

// Whether the layer is one of the mask's.
[[nodiscard]] inline bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
// The root object of the object's hierarchy.
[[nodiscard]] engine::GameObject& RootOf(engine::GameObject& object);
// The point of the collider's world bounds nearest to `from`.
[[nodiscard]] engine::Vector3 NearestBoundsPoint(const engine::Collider& collider, engine::Vector3 from);

}  // namespace zk
