/*
 * Counts the colliders of each character copy inside the volume and sends PlayerDeath to the
 * server when the count goes from 0 to 1. The exit notice applies the same filter as the entry, so
 * both work on the same key.
 */
#include "match/world/zones/DeathOnTrigger.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/world/zones/KillZoneCopies.hpp"

namespace zk {

void DeathOnTrigger::OnTriggerEnter(engine::Collider& other) {
    const KillZoneCopy who = KillZoneCopyOf(other, kNetworkProjectileTag);
    if (!who.view) return;
    // The count rises before ownership is asked, so copies controlled by other clients are counted
    // too and their exits balance.
    if (++m_Inside[CopyKey{&who.view->Client(), who.view->ViewId()}] > 1 || !who.view->IsMine()) return;
    const CharacterPtr& record = who.hub->Character();
    if (!record) {
        engine::Log::Warning("[world] a character without its record entered the kill zone " + GetGameObject().Name());
        return;
    }
    PlayerDeath(record->UserId()).SendToServer(who.view->Client());
}

void DeathOnTrigger::OnTriggerExit(engine::Collider& other) {
    const KillZoneCopy who = KillZoneCopyOf(other, kNetworkProjectileTag);
    if (!who.view) return;
    auto at = m_Inside.find(CopyKey{&who.view->Client(), who.view->ViewId()});
    if (at != m_Inside.end() && --at->second <= 0) m_Inside.erase(at);
}

}  // namespace zk
