/*
 * Adds the abilities, the freeze effect and three helper components to a character root and sets
 * how the abilities start and stop. The root needs its CharacterLocomotion and its
 * CharacterManager beforehand, as both are looked up here once.
 */
#include "characters/abilities/CharacterAbilities.hpp"

#include "characters/abilities/CharacterFootEffectFullSpeedStateHandler.hpp"
#include "characters/abilities/Dash.hpp"
#include "characters/abilities/FreeFall.hpp"
#include "characters/abilities/Ingravity.hpp"
#include "characters/abilities/Interaction.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/status/Freeze.hpp"
#include "characters/status/NetworkEffectHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Material.hpp"

namespace zk {

namespace kit = engine::kit;

void AttachCharacterAbilities(engine::GameObject& root, bool isBot) {
    auto* locomotion = root.GetComponent<kit::CharacterLocomotion>();
    // Without locomotion nothing is attached, not even the components at the end that are added to
    // the root itself.
    if (!locomotion) return;
    auto& dash = locomotion->AddAbility<Dash>();
    dash.m_StartType = kit::AbilityStartType::ButtonDown;
    // Releasing the button does not end a dash; Dash::Update stops it when its time is used up.
    dash.m_StopType = kit::AbilityStopType::Manual;
    dash.m_InputNames = {kDashInput};
    auto& freeFall = locomotion->AddAbility<FreeFall>();
    freeFall.m_IsBot = isBot;
    auto& interaction = locomotion->AddAbility<Interaction>();
    // No button is involved: Interaction::CanStartAbility holds the start back until an item has
    // been handed in.
    interaction.m_StartType = kit::AbilityStartType::Automatic;
    // Interaction::Update makes no progress while this is null, so the hub must already be on the
    // root.
    interaction.m_CharacterManager = root.GetComponent<CharacterManager>();
    locomotion->AddAbility<Ingravity>();
    auto& emote = locomotion->AddAbility<Emote>();
    emote.m_StartType = kit::AbilityStartType::ButtonDown;
    emote.m_StopType = kit::AbilityStopType::ButtonDown;
    emote.m_InputNames = {kEmoteInput};

    auto& freeze = locomotion->AddEffect<Freeze>();
    if (auto* animator = root.GetComponentInChildren<engine::Animator>(true))
        freeze.m_RenderersParent = &animator->GetGameObject();
    freeze.m_IcedMaterial = engine::Material::Create("Iced");
    engine::GameObject& ice = engine::GameObject::Create(kIceEffectName, &root);
    // Switched off at once so that the new child does not show before a freeze.
    ice.SetActive(false);
    freeze.m_Effect = &ice;

    root.AddComponent<NetworkEffectHandler>();
    root.AddComponent<CharacterStatusEffect>();
    root.AddComponent<CharacterFootEffectFullSpeedStateHandler>();
}

}  // namespace zk
