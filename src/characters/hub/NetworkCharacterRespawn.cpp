/*
 * Polls the respawn input and sends the request to the room server. Update decides whose press
 * counts and Respawn whether the character is dead, so a direct call to Respawn skips the bot and
 * ownership tests but not the death test.
 */
#include "characters/hub/NetworkCharacterRespawn.hpp"

#include "characters/effects/CharacterEffectDrivers.hpp"
#include "characters/hub/CharacterDeathAnimation.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/ClientToServerEvents.hpp"

namespace zk {

void NetworkCharacterRespawn::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_DeathAnimation = GetComponent<CharacterDeathAnimation>();
}

void NetworkCharacterRespawn::Update() {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character() || hub->IsBot() || !hub->IsOwnedHere() || !hub->m_PlayerInput) return;
    if (hub->m_PlayerInput->GetButtonDown(m_InputName)) Respawn();
}

bool NetworkCharacterRespawn::Respawn() {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character() || !hub->IsDeath()) return false;
    if (auto* effect = GetComponent<CharacterDeathEffect>())
        effect->StopAnimation();  // its own, and the death animation with it
    else if (CharacterDeathAnimation* animation = m_DeathAnimation.Get())
        animation->StopAnimation();
    auto* view = GetComponent<engine::rooms::NetworkView>();
    const PlayerRespawn request(hub->Character()->UserId());
    // The view's room client is preferred so that the request goes to the room this character
    // belongs to. No pending request is remembered, so another press while still dead sends one
    // more.
    return view ? request.SendToServer(view->Client()) : request.SendToServer();
}

}  // namespace zk
