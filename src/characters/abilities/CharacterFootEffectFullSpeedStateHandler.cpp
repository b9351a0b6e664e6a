/*
 * Listens for ability changes on its own object while enabled and copies the sprint's active flag
 * into a kit state.
 */
#include "characters/abilities/CharacterFootEffectFullSpeedStateHandler.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"

namespace zk {

namespace kit = engine::kit;

void CharacterFootEffectFullSpeedStateHandler::OnEnable() {
    m_Token = kit::Listen(&GetGameObject(), kit::events::OnCharacterAbilityActive,
                          [this](kit::Ability* ability, bool active) {
                              // The event reports other abilities as well; the cast lets just the
                              // sprint change the state.
                              if (dynamic_cast<kit::FullSpeed*>(ability))
                                  kit::StateManager::SetState(&GetGameObject(), kFullSpeedCharacterFootState, active);
                          });
}

void CharacterFootEffectFullSpeedStateHandler::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    // Zero again, the value the token has before OnEnable.
    m_Token = 0;
}

}  // namespace zk
