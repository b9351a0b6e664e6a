#pragma once
// Every event of the kit on the string-named bus (engine/EventBus.hpp), declared once with the argument types
// it is raised with. A handler only hears an event registered with exactly these types (after decay), so each
// declaration is a KitEvent<types...> that converts to its name: the kit raises through it (detail::Raise), so
// a raiser cannot send other types, and listeners register through Listen, so a listener of other types does
// not compile:
//
//   kit::Listen(character, kit::events::OnCharacterAbilityActive,
//               [](kit::Ability* ability, bool active) { if (dynamic_cast<kit::FullSpeed*>(ability)) ... });
//   engine::EventBus::Register(character, "OnRespawn", [] { ... });   // game code may also name them
//
// The one rule for arguments: an object or a component is a raw pointer (nullptr for "none"). Delivery is
// synchronous, so the pointer is valid while the listener runs; a listener that keeps it stores a Ref.
// "On the character" is the bus of the object that carries the CharacterLocomotion (the character's root).
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/EventBus.hpp"
#include "engine/Math.hpp"

namespace engine {
class Object;
class GameObject;
class Collider;
namespace ai {
class BehaviorTree;
}
}  // namespace engine

namespace engine::kit {

class Ability;
class ItemAbility;
class Effect;
class Item;
class UsableItem;
class Use;
class LookSource;
class CameraController;

// The name of a kit event and its argument types.
template <typename... A>
struct KitEvent {
    std::string_view name;
    // NOLINTNEXTLINE(google-explicit-constructor): an event is used wherever the bus takes a name.
    constexpr operator std::string_view() const { return name; }
};

namespace events {

// --- Locomotion, abilities and effects.
// (Ability*, bool active) on the character: an ability that is not an item ability started or stopped.
inline constexpr KitEvent<Ability*, bool> OnCharacterAbilityActive{"OnCharacterAbilityActive"};
// (ItemAbility*, bool active) on the character: an item ability (use, aim, reload, equip-unequip) started or
// stopped.
inline constexpr KitEvent<ItemAbility*, bool> OnCharacterItemAbilityActive{"OnCharacterItemAbilityActive"};
// (Effect*) on the character, after the effect's started step / after its stopped step.
inline constexpr KitEvent<Effect*> OnEffectStarted{"OnEffectStarted"};
inline constexpr KitEvent<Effect*> OnEffectStopped{"OnEffectStopped"};
// (bool grounded) on the character, each time the grounded test changes its answer.
inline constexpr KitEvent<bool> OnCharacterGrounded{"OnCharacterGrounded"};

// --- Items.
// (Item*, int slot) on the character: the equip-unequip ability is about to equip the item in the slot;
// then, when the inventory has equipped it, OnInventoryEquipItem with the same arguments.
inline constexpr KitEvent<Item*, int> OnAbilityWillEquipItem{"OnAbilityWillEquipItem"};
inline constexpr KitEvent<Item*, int> OnInventoryEquipItem{"OnInventoryEquipItem"};
// (bool start, Use*) on the character: the use ability started (true) or stopped (false).
inline constexpr KitEvent<bool, Use*> OnUseAbilityStart{"OnUseAbilityStart"};
// (UsableItem*, bool start) on the character: the use ability began (true) or ended (false) using the item.
inline constexpr KitEvent<UsableItem*, bool> OnItemStartUse{"OnItemStartUse"};
// (UsableItem*) on the character: the item was used once (a shot, a swing, a throw).
inline constexpr KitEvent<UsableItem*> OnUseAbilityUsedItem{"OnUseAbilityUsedItem"};

// No arguments, on the character: relayed from the character animator's animation events of these names,
// for the item and equip event triggers that wait for an animation event (AnimationEventTrigger).
inline constexpr KitEvent<> OnAnimatorItemUse{"OnAnimatorItemUse"};
inline constexpr KitEvent<> OnAnimatorItemUseComplete{"OnAnimatorItemUseComplete"};
inline constexpr KitEvent<> OnAnimatorItemEquip{"OnAnimatorItemEquip"};
inline constexpr KitEvent<> OnAnimatorItemUnequip{"OnAnimatorItemUnequip"};
inline constexpr KitEvent<> OnAnimatorItemReload{"OnAnimatorItemReload"};
inline constexpr KitEvent<> OnAnimatorItemReloadComplete{"OnAnimatorItemReloadComplete"};
// The same for the throwable item's re-equip trigger.
inline constexpr KitEvent<> OnAnimatorItemReequip{"OnAnimatorItemReequip"};

// --- Hits of the kit's weapons, projectiles and explosions.
// (int victimViewId, int attackerViewId, Vector3 hitPoint, bool isBot, Vector3 forceDirection) on the object of
// the hit network view, raised only on the client that controls the attacker's view. isBot: the two views have
// the same controlling player and are different views.
inline constexpr KitEvent<int, int, Vector3, bool, Vector3> OnHitscanImpact{"OnHitscanImpact"};
// The same five on the attacker's object (the shooter's character), right after each OnHitscanImpact the kit
// raises: the shooter's own notice of the hits it landed, on its own client only.
inline constexpr KitEvent<int, int, Vector3, bool, Vector3> OnHitscanImpactLanded{"OnHitscanImpactLanded"};
// The same five, then float reducer; raised by game code (the kit hears and raises nothing of it).
inline constexpr KitEvent<int, int, Vector3, bool, Vector3, float> OnHitscanImpactReduced{"OnHitscanImpactReduced"};
// (float amount, Vector3 position, Vector3 force, GameObject* attacker, Collider* hitCollider) on every object a
// kit weapon, projectile or explosion hits, after the hit event.
inline constexpr KitEvent<float, Vector3, Vector3, GameObject*, Collider*> OnObjectImpact{"OnObjectImpact"};
// No arguments, on the object of a collider a kit projectile hit.
inline constexpr KitEvent<> OnProjectileCollision{"OnProjectileCollision"};
// (GameObject* blocker, Vector3 point) on the local character, each frame the crosshair monitor finds the line
// of fire to the aimed point blocked; then () once when it is clear again.
inline constexpr KitEvent<GameObject*, Vector3> OnInvalidHitscanCollision{"OnInvalidHitscanCollision"};
inline constexpr KitEvent<> OnValidHitscanCollision{"OnValidHitscanCollision"};

// --- Health and respawn.
// (float amount, Vector3 position, Vector3 force, GameObject* attacker, Collider* hitCollider) on the health
// trait's object, after its value dropped. The attacker is the originator's owner.
inline constexpr KitEvent<float, Vector3, Vector3, GameObject*, Collider*> OnHealthDamage{"OnHealthDamage"};
// No arguments, on the respawner's object: the first placement and every respawn.
inline constexpr KitEvent<> OnRespawn{"OnRespawn"};

// --- Camera and look.
// (GameObject* character, nullptr for none) on the camera controller's object: the camera was given a
// character. Every HUD monitor attaches here.
inline constexpr KitEvent<GameObject*> OnCameraAttachCharacter{"OnCameraAttachCharacter"};
// (CameraController*, nullptr when the camera leaves) on the character.
inline constexpr KitEvent<CameraController*> OnCharacterAttachCamera{"OnCharacterAttachCamera"};
// (bool zooming) on the camera controller's object, when a zoom starts and when it ends.
inline constexpr KitEvent<bool> OnStartCameraZoom{"OnStartCameraZoom"};
// (LookSource*) on the character: a look source attached itself to the character.
inline constexpr KitEvent<LookSource*> OnCharacterAttachLookSource{"OnCharacterAttachLookSource"};

// --- Input and AI.
// (bool connected) on the character, then the global form with the same value: the player input's
// periodic controller check saw the controller state change.
inline constexpr KitEvent<bool> OnInputControllerConnected{"OnInputControllerConnected"};
inline constexpr KitEvent<bool> OnInputControllerConnectedGlobal{"OnInputControllerConnectedGlobal"};
// (GameObject* agent, ai::BehaviorTree* tree), global: a bot's AI agent started.
inline constexpr KitEvent<GameObject*, ai::BehaviorTree*> OnDeathmatchAgentStarted{"OnDeathmatchAgentStarted"};

}  // namespace events

// Registers a handler for a kit event on the owner's bus (nullptr: the global bus). The handler takes the
// event's types (by value or const reference).
template <typename... A, typename F>
EventToken Listen(const Object* owner, const KitEvent<A...>& event, F&& handler) {
    std::function<void(A...)> fn(std::forward<F>(handler));
    if constexpr (sizeof...(A) == 0) {
        return owner ? EventBus::Register(owner, event.name, std::move(fn))
                     : EventBus::Register(event.name, std::move(fn));
    } else {
        return owner ? EventBus::Register<A...>(owner, event.name, std::move(fn))
                     : EventBus::Register<A...>(event.name, std::move(fn));
    }
}
// receiver->method(args...), removable with Unlisten or by token; the method's parameters must be the event's.
template <typename... A, typename R, typename C, typename Ret, typename... P>
EventToken Listen(const Object* owner, const KitEvent<A...>& event, R* receiver, Ret (C::*method)(P...)) {
    static_assert(std::is_same_v<std::tuple<EventBus::Arg<A>...>, std::tuple<EventBus::Arg<P>...>>,
                  "the handler's parameters are not the event's types");
    return owner ? EventBus::Register(owner, event.name, receiver, method)
                 : EventBus::Register(event.name, receiver, method);
}
template <typename... A, typename R, typename C, typename Ret, typename... P>
bool Unlisten(const Object* owner, const KitEvent<A...>& event, R* receiver, Ret (C::*method)(P...)) {
    return owner ? EventBus::Unregister(owner, event.name, receiver, method)
                 : EventBus::Unregister(event.name, receiver, method);
}

}  // namespace engine::kit
