/*
 * Resolves a collider to its character's hub and view by searching upwards, and returns an empty
 * pair unless both are found.
 */
#include "match/world/zones/KillZoneCopies.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

KillZoneCopy KillZoneCopyOf(const engine::Collider& collider, const char* ignoredTag) {
    engine::GameObject& object = collider.GetGameObject();
    // Only the collider's own object is tested for the tag, not its parents.
    if (ignoredTag && object.CompareTag(ignoredTag)) return {};
    auto* view = object.GetComponentInParent<engine::rooms::NetworkView>(true);
    auto* hub = object.GetComponentInParent<CharacterManager>(true);
    if (!view || !hub) return {};
    return {hub, view};
}

}  // namespace zk
