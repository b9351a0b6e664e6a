/*
 * Boosts a character's jump and shows its jump effects in answer to events on that character's
 * bus. The handler runs a cycle: a respawn stores the normal values, a pad launch overwrites them,
 * and landing puts them back. Launch and landing do nothing until a respawn has found the jump
 * ability. JumpEffect hears the same launch and landing events but shares no state with the
 * handler.
 */
#include "match/world/pads/LaunchpadCharacterHandler.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "match/world/pads/JumpPlatform.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
void Forget(std::vector<engine::EventToken>& tokens) {
    for (const engine::EventToken token : tokens) engine::EventBus::Unregister(token);
    tokens.clear();
}
}  // namespace

void LaunchpadCharacterHandler::Awake() {
    if (!m_Character) return;
    const engine::GameObject* character = m_Character.Get();
    m_Tokens.push_back(kit::Listen(character, kit::events::OnRespawn, [this] { OnRespawn(); }));
    m_Tokens.push_back(kit::Listen(character, kit::events::OnCharacterGrounded, [this](bool g) { OnGrounded(g); }));
    m_Tokens.push_back(engine::EventBus::Register<bool>(character, kOnLaunchpadJump,
                                                        [this](bool automatic) { OnLaunchpadJump(automatic); }));
}

// The callbacks capture this, so they must be unregistered before the component is gone.
void LaunchpadCharacterHandler::OnDestroy() { Forget(m_Tokens); }

void LaunchpadCharacterHandler::OnRespawn() {
    // Stored only once, because a later respawn could come while the boost is on and would save
    // the boosted values as the normal ones. If no jump ability is found the flag stays false, so
    // the next respawn tries again.
    if (m_OldSetted || !m_UltimateCharacterLocomotion) return;
    m_JumpAbility = m_UltimateCharacterLocomotion->GetAbility<kit::Jump>();
    if (!m_JumpAbility) return;
    m_OldAirboneAcceleration = m_UltimateCharacterLocomotion->MotorAirborneAcceleration();
    m_OldForce = m_JumpAbility->m_Force;
    m_OldSetted = true;
}

void LaunchpadCharacterHandler::OnLaunchpadJump(bool automatic) {
    if (!m_JumpAbility || !m_UltimateCharacterLocomotion) return;
    m_UltimateCharacterLocomotion->SetMotorAirborneAcceleration(m_AirboneAcceleration);
    // Set before the ability starts, so an automatic jump begins with the new force in place.
    m_JumpAbility->m_Force = m_NewForce;
    if (automatic) m_UltimateCharacterLocomotion->TryStartAbility(*m_JumpAbility);
}

void LaunchpadCharacterHandler::OnGrounded(bool grounded) {
    if (!grounded || !m_JumpAbility || !m_UltimateCharacterLocomotion) return;
    m_JumpAbility->m_Force = m_OldForce;
    m_UltimateCharacterLocomotion->SetMotorAirborneAcceleration(m_OldAirboneAcceleration);
}

void JumpEffect::Start() {
    if (!m_Character) return;
    const engine::GameObject* character = m_Character.Get();
    m_Tokens.push_back(
        engine::EventBus::Register<bool>(character, kOnLaunchpadJump, [this](bool /*automatic*/) { Show(true); }));
    m_Tokens.push_back(kit::Listen(character, kit::events::OnCharacterGrounded, [this](bool grounded) {
        if (grounded) Show(false);
    }));
    m_Tokens.push_back(kit::Listen(character, kit::events::OnCharacterAbilityActive,
                                   [this](kit::Ability* ability, bool active) { OnAbilityActive(ability, active); }));
}

void JumpEffect::OnDestroy() { Forget(m_Tokens); }

void JumpEffect::Show(bool shown) const {
    for (const engine::Ref<engine::GameObject>& effect : m_JumpEffects)
        if (effect) effect->SetActive(shown);
}

void JumpEffect::OnAbilityActive(kit::Ability* ability, bool active) const {
    // The end of a high fall hides the effects even without a landing notice. For another ability,
    // or null, the cast gives null and nothing changes.
    if (dynamic_cast<kit::HighFall*>(ability)) Show(active);
}

}  // namespace zk
