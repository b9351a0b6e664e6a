#pragma once
// The names of the kit's events on the string-named bus (engine/EventBus.hpp), declared once, with the
// argument types each is raised with. A handler only hears an event registered with exactly these types
// (after decay), so listeners take the base pointer types listed here and cast down themselves:
//
//   EventBus::Register(character, kit::events::OnCharacterAbilityActive,
//                      [](kit::Ability* ability, bool active) { if (dynamic_cast<kit::FullSpeed*>(ability)) ... });
//
// "on the character" is the bus of the object that carries the CharacterLocomotion (the character's root).
#include <string_view>

namespace engine::kit::events {

// (Ability*, bool active) on the character: an ability that is not an item ability started or stopped.
inline constexpr std::string_view OnCharacterAbilityActive = "OnCharacterAbilityActive";
// (ItemAbility*, bool active) on the character: an item ability (use, aim, reload, equip-unequip) started or
// stopped.
inline constexpr std::string_view OnCharacterItemAbilityActive = "OnCharacterItemAbilityActive";
// (Effect*) on the character, after the effect's started step / after its stopped step.
inline constexpr std::string_view OnEffectStarted = "OnEffectStarted";
inline constexpr std::string_view OnEffectStopped = "OnEffectStopped";
// (bool grounded) on the character, each time the grounded test changes its answer.
inline constexpr std::string_view OnCharacterGrounded = "OnCharacterGrounded";

// (Item*, int slot) on the character: the equip-unequip ability is about to equip the item in the slot;
// then, when the inventory has equipped it, OnInventoryEquipItem with the same arguments.
inline constexpr std::string_view OnAbilityWillEquipItem = "OnAbilityWillEquipItem";
inline constexpr std::string_view OnInventoryEquipItem = "OnInventoryEquipItem";

// (bool start, Use*) on the character: the use ability started (true) or stopped (false).
inline constexpr std::string_view OnUseAbilityStart = "OnUseAbilityStart";
// (UsableItem*, bool start) on the character: the use ability began (true) or ended (false) using the item.
inline constexpr std::string_view OnItemStartUse = "OnItemStartUse";
// (UsableItem*) on the character: the item was used once (a shot, a swing, a throw).
inline constexpr std::string_view OnUseAbilityUsedItem = "OnUseAbilityUsedItem";

// (LookSource*) on the character: a look source attached itself to the character.
inline constexpr std::string_view OnCharacterAttachLookSource = "OnCharacterAttachLookSource";

// (bool connected) on the character, then the global form with the same value: the player input's
// periodic controller check saw the controller state change.
inline constexpr std::string_view OnInputControllerConnected = "OnInputControllerConnected";
inline constexpr std::string_view OnInputControllerConnectedGlobal = "OnInputControllerConnectedGlobal";

// (GameObject* agent, ai::BehaviorTree* tree), global: a bot's AI agent started.
inline constexpr std::string_view OnDeathmatchAgentStarted = "OnDeathmatchAgentStarted";

// No arguments, on the character: relayed from the character animator's animation events of these names,
// for the item and equip event triggers that wait for an animation event (AnimationEventTrigger).
inline constexpr std::string_view OnAnimatorItemUse = "OnAnimatorItemUse";
inline constexpr std::string_view OnAnimatorItemUseComplete = "OnAnimatorItemUseComplete";
inline constexpr std::string_view OnAnimatorItemEquip = "OnAnimatorItemEquip";
inline constexpr std::string_view OnAnimatorItemUnequip = "OnAnimatorItemUnequip";
inline constexpr std::string_view OnAnimatorItemReload = "OnAnimatorItemReload";
inline constexpr std::string_view OnAnimatorItemReloadComplete = "OnAnimatorItemReloadComplete";

}  // namespace engine::kit::events
