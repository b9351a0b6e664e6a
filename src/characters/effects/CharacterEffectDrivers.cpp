/*
 * Plays a character's death and respawn effects and hides the character between them. A death sets
 * the "Dying" flag and, after a delay, starts the death effect with the current head, body and
 * weapon; the end of that effect deactivates the character. A respawn message from the room makes
 * a hidden remote copy active again, while the kit's respawn event clears the flag and starts the
 * respawn effect. m_Pending tracks the delayed start and m_Hidden records that the character was
 * hidden here.
 */
#include "characters/effects/CharacterEffectDrivers.hpp"

#include "characters/effects/DeathAnimation.hpp"
#include "characters/hub/CharacterDeathAnimation.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/skins/CharacterSkinManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/media/Animator.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

namespace {

constexpr const char* kDying = "Dying";

// By name: an animator whose controller does not declare the flag gets it.
void SetDying(engine::Animator* animator, bool dying) {
    if (animator) animator->SetBool(kDying, dying);
}

}  // namespace

// --- CharacterDeathEffect

void CharacterDeathEffect::Awake() {
    // References that are already set are kept; the lookups fill in the empty ones.
    if (!m_CharacerManager) m_CharacerManager = GetComponent<CharacterManager>();
    if (!m_Character) m_Character = &GetGameObject();
    if (!m_Animator) m_Animator = GetComponentInChildren<engine::Animator>(true);
    m_DeathToken = engine::EventBus::Register(m_Character.Get(), "OnCharacterDeath",
                                              [this](engine::GameObject*, engine::GameObject*) { OnCharacterDeath(); });
    if (DeathAnimation* effect = m_DeathAnimation.Get()) effect->OnEndAnimation([this] { OnEffectEnd(); });
    // Registered for the life of the component: a hidden character must still hear its respawn.
    NetworkEventHandler::Register(ServerToClientCodes::RespawnPlayer,
                                  RoomEventCallback(this, &CharacterDeathEffect::OnRespawnPlayer));
}

void CharacterDeathEffect::OnDestroy() {
    engine::EventBus::Unregister(m_DeathToken);
    // Names the same object and method as the registration in Awake, so the two must be changed
    // together.
    NetworkEventHandler::Unregister(ServerToClientCodes::RespawnPlayer,
                                    RoomEventCallback(this, &CharacterDeathEffect::OnRespawnPlayer));
}

void CharacterDeathEffect::OnCharacterDeath() {
    SetDying(m_Animator.Get(), true);
    // A second death within the delay replaces the waiting start, so the effect is not begun
    // twice.
    if (m_Pending != 0) CancelInvoke(m_Pending);
    m_Pending = Invoke([this] { Begin(); }, kStartDelay);
}

void CharacterDeathEffect::Begin() {
    // The call has fired, so its handle is dropped and a later stop or death does not try to
    // cancel it.
    m_Pending = 0;
    DeathAnimation* effect = m_DeathAnimation.Get();
    CharacterManager* hub = m_CharacerManager.Get();
    // Without an effect object the "Dying" flag is all that shows the death, and OnEffectEnd is
    // not reached from here.
    if (!effect) return;
    const CharacterSkinManager* skin = hub ? hub->GetComponent<CharacterSkinManager>() : nullptr;
    engine::GameObject* weapon = nullptr;
    // The first weapon active in the scene goes to the effect; with none active, or no hub, it
    // receives null.
    if (hub)
        for (engine::GameObject* w : hub->CurrentWeapons())
            if (w && w->ActiveInHierarchy()) {
                weapon = w;
                break;
            }
    effect->StartAnimation(hub, skin ? skin->CurrentHead() : nullptr, skin ? skin->CurrentBody() : nullptr, weapon);
}

void CharacterDeathEffect::StopAnimation() {
    // The delayed start is cancelled first; otherwise Begin could still run after the effect has
    // been stopped.
    if (m_Pending != 0) CancelInvoke(m_Pending);
    m_Pending = 0;
    // The hub's own dying animation would set "Dying" again when its start is still pending.
    if (auto* dying = GetComponent<CharacterDeathAnimation>()) dying->StopAnimation();
    SetDying(m_Animator.Get(), false);
    if (DeathAnimation* effect = m_DeathAnimation.Get()) effect->StopAnimation();
}

void CharacterDeathEffect::OnEffectEnd() {
    const CharacterManager* hub = m_CharacerManager.Get();
    engine::GameObject* character = m_Character.Get();
    if (!hub || !character) return;
    // The effect may end after the character has come back to life, and then it must stay visible.
    // Either the death flag or a health of zero or less counts as dead.
    const bool dead = hub->IsDeath() || (hub->Character() && hub->Character()->Health() <= 0);
    if (!dead) return;
    // Set before the object is switched off, so the state is already right for code that reacts to
    // the deactivation.
    m_Hidden = true;
    character->SetActive(false);
    engine::EventBus::Execute(character, "OnDeathAnimationEnd");
}

void CharacterDeathEffect::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    const auto event = RespawnPlayer::Read(payload);
    const CharacterManager* hub = m_CharacerManager.Get();
    // The message names one player, so the hashed id picks out this character. One that was not
    // hidden here ignores the message, even when the id matches.
    if (!event || !m_Hidden || !hub || !hub->Character() || event->m_HashedUserId != hub->Character()->HashedUserId())
        return;
    // Cleared before the ownership test, so the owner's copy also leaves the hidden state although
    // it is not shown here.
    m_Hidden = false;
    // The copy that drives the character is shown by the spawner once it is placed.
    if (hub->IsOwnedHere()) return;
    if (engine::GameObject* character = m_Character.Get()) character->SetActive(true);
}

// --- CharacterRespawnAnimation

void CharacterRespawnAnimation::Awake() {
    if (!m_CharacerManager) m_CharacerManager = GetComponent<CharacterManager>();
    if (!m_Animator) m_Animator = GetComponentInChildren<engine::Animator>(true);
    m_RespawnToken = engine::kit::Listen(&GetGameObject(), engine::kit::events::OnRespawn, [this] {
        // The flag is cleared before the respawn effect starts, and also when no effect is set.
        SetDying(m_Animator.Get(), false);
        if (RespawnAnimation* effect = m_RespawnAnimation.Get()) effect->StartAnimation(m_CharacerManager.Get());
    });
    if (RespawnAnimation* effect = m_RespawnAnimation.Get()) {
        // Nothing has to follow the respawn effect, so its end callback is empty.
        effect->OnEndAnimation([] {});
        effect->Initialize(m_CharacerManager.Get());
    }
}

void CharacterRespawnAnimation::OnDestroy() { engine::EventBus::Unregister(m_RespawnToken); }

}  // namespace zk
