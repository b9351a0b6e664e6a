/*
 * Gives the projectiles their shared hit reporting and two geometry and hierarchy helpers. Both
 * reporting functions refuse a point that is not finite, then raise the event only when the
 * attacker's view is one this client may report for; the result tells whether a hit was reported.
 */
#include "characters/projectiles/ProjectileHits.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
bool FinitePoint(const engine::GameObject& hitObject, engine::Vector3 point) {
    if (point.IsFinite()) return true;
    engine::Log::Error("[weapons] a hit on '" + hitObject.Name() + "' at a point that is not finite; not reported");
    return false;
}
}  // namespace

bool RaiseOwnedImpact(engine::GameObject& hitObject, const engine::GameObject* attacker, engine::Vector3 point) {
    if (!FinitePoint(hitObject, point)) return false;
    return kit::RaiseOwnedHitscanImpact(hitObject, attacker, point, engine::Vector3::Zero());
}

bool RaiseOwnedReducedImpact(engine::GameObject& hitObject, const engine::GameObject* attacker, engine::Vector3 point,
                             float reducer) {
    if (!FinitePoint(hitObject, point)) return false;
    if (!std::isfinite(reducer)) {
        engine::Log::Error("[weapons] a reduced hit on '" + hitObject.Name() +
                           "' with a reducer that is not finite; "
                           "not reported");
        return false;
    }
    engine::rooms::NetworkView* victim = kit::FindNetworkView(hitObject);
    // The attacker is looked up only when the victim has a view, so a null result covers both
    // failures.
    engine::rooms::NetworkView* owned = victim ? kit::OwnedAttackerView(attacker) : nullptr;
    if (!owned) return false;
    const bool isBot = kit::SameControllerOtherView(*victim, *owned);
    // Raised on the object that holds the victim's view, which may not be hitObject itself.
    kit::detail::Raise(victim->GetGameObject(), kit::events::OnHitscanImpactReduced, victim->ViewId(), owned->ViewId(),
                       point, isBot, engine::Vector3::Zero(), reducer);
    return true;
}

// An object without a parent is its own root.
engine::GameObject& RootOf(engine::GameObject& object) {
    engine::GameObject* g = &object;
    while (g->Parent()) g = g->Parent();
    return *g;
}

// Works on the bounds, not the collider's exact shape: for bounds from 0 to 2 on each axis, (5, 1,
// 1) gives (2, 1, 1).
engine::Vector3 NearestBoundsPoint(const engine::Collider& collider, engine::Vector3 from) {
    return collider.GetBounds().ClosestPoint(from);
}

}  // namespace zk
