/*
 * Turns a collision with a character into a damage event for the room server, sent through the
 * victim's own room client. The collider is first resolved to its root object, so touching any
 * part of a character counts as touching the character. Roots without a hub, a character record or
 * a network view are ignored.
 */
#include "characters/weapons/NetworkDamageOnCollision.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "characters/projectiles/ProjectileHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

void NetworkDamageOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider) return;
    engine::GameObject& root = RootOf(collision.collider->GetGameObject());
    auto* hub = root.GetComponent<CharacterManager>();
    if (!hub || !hub->Character()) return;
    auto* victimView = root.GetComponent<engine::rooms::NetworkView>();
    if (!victimView) return;
    // One client speaks for the object: its view's controller, or the master client for a scene object.
    if (const engine::rooms::NetworkView* own = engine::kit::FindNetworkView(GetGameObject())) {
        if (!own->IsMine()) return;
    } else if (!victimView->Client().IsMasterClient()) {
        return;
    }
    // One event object is refilled for each hit; m_Reported counts only what this client sent.
    m_Event.Refill("", hub->Character()->UserId(), "", 0.0f, 1.0f).SendToServer(victimView->Client());
    ++m_Reported;
}

}  // namespace zk
