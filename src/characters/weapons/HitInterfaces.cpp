/*
 * Finds the object that stands for a hit collider; an Impactable that answers null is treated like
 * a missing one, and the network view decides.
 */
#include "characters/weapons/HitInterfaces.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

engine::GameObject* ImpactObjectOf(engine::GameObject& hit) {
    if (auto* impactable = hit.GetComponentInParent<Impactable>())
        if (engine::GameObject* object = impactable->GetImpactObject()) return object;
    engine::rooms::NetworkView* view = engine::kit::FindNetworkView(hit);
    return view ? &view->GetGameObject() : nullptr;
}

}  // namespace zk
