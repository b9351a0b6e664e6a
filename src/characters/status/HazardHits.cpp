/*
 * Turns a hazard's touch into the kit's reduced hit event, identified by the view ids of victim
 * and originator.
 */
#include "characters/status/HazardHits.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

// A divisor of 50 gives 0.02 and 2 gives 0.5. Zero, negative, NaN and infinite values give 1, so
// the factor is never above 1 and nothing divides by zero.
float HitFactor(float divisor) { return std::isfinite(divisor) && divisor > 1 ? 1 / divisor : 1; }

bool RaiseHazardHit(engine::GameObject& victim, const engine::GameObject& originator, engine::Vector3 point,
                    float divisor) {
    engine::rooms::NetworkView* victimView = kit::FindNetworkView(victim);
    engine::rooms::NetworkView* originatorView = kit::FindNetworkView(originator);
    if (!victimView || !originatorView || victimView->ControllerActorNr() == 0) return false;
    // Raised on the object that holds the view, which may be a parent of the collider's object
    // passed in.
    kit::detail::Raise(victimView->GetGameObject(), kit::events::OnHitscanImpactReduced, victimView->ViewId(),
                       originatorView->ViewId(), point, kit::SameControllerOtherView(*victimView, *originatorView),
                       engine::Vector3::Zero(), HitFactor(divisor));
    return true;
}

}  // namespace zk
