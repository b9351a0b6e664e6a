#pragma once
// The hits of the hazard objects (poison, black hole, venom gas): a reduced hit event on the victim's
// character, which its impact handler reports to the room server when this client drives the originator.
// The hazards' designer values are divisors of a hit (a poison tick is half a hit, a black hole's one
// fiftieth); the event carries the factor the server takes, 1 / divisor, so the server bounds the hit by
// the originator's weapon and its fire rate like any other.
#include "engine/Math.hpp"

namespace engine {
class GameObject;
}

namespace zk {

// The factor of a hit whose designer value is this divisor; 1 for a divisor of 1 or less, or not finite.
[[nodiscard]] float HitFactor(float divisor);
// Raises "OnHitscanImpactReduced" on the victim's view object with the two views (on them or a parent), the
// point, the same-controller flag and the factor; false when a view is missing or the victim's has no
// controlling player.
bool RaiseHazardHit(engine::GameObject& victim, const engine::GameObject& originator, engine::Vector3 point,
                    float divisor);

}  // namespace zk
