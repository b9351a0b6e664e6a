#pragma once
// Queries on the current engine's collision world. Layer masks are plain ints: bit i stands for layer i,
// -1 for every layer. Queries see the colliders where the world last placed them: after each fixed step,
// and again at the first query of each frame; call SyncTransforms() after moving objects when a query in
// the same frame must see the move. Main thread only.
#include <span>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports triggers: as the global setting, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit length, the surface's outward normal
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's rigidbody, or nullptr
    Transform* transform = nullptr;  // the rigidbody's transform, or else the collider's
};

namespace Physics {

inline constexpr int AllLayers = -1;

// The nearest hit along the ray within maxDistance (infinity: no limit). A ray starting inside a collider
// does not hit that collider. A zero or non-finite direction or origin is an error line and no hit.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             int layerMask = AllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity, int layerMask = AllLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every hit along the ray, nearest first (equal distances in the colliders' creation order).
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                   int layerMask = AllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The colliders that overlap or touch the sphere, nearest first (by the distance from the centre to their
// surface, 0 when the centre is inside; ties in creation order).
std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The nearest results.size() of them written into results; returns how many were written.
int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results, int layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The two colliders make no contacts with each other while ignore is set (touching ones get their exits at
// the next fixed step). It lasts until either collider is destroyed.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);

// Whether queries report triggers under QueryTriggerInteraction::UseGlobal (true at start).
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

// Places every collider where its transform is now.
void SyncTransforms();

}  // namespace Physics

}  // namespace engine
