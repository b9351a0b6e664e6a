#pragma once
// The "kit character" template: the character kit on a character's root object, the way the match code looks
// for it. The root carries the network view, the body capsule, the layer manager, the inventory, the player
// input, the locomotion with the kit's ability list, a local look source, the health trait with its networked
// monitor, the respawner and the networked item monitor; the child "Model" carries the character animator and
// the child "Items" is the parent item objects go under. The character and weapon templates of the match build
// on BuildKitCharacter and add their own components to the parts it hands back.
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/kit/items/ItemDefinition.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
class Templates;
namespace rooms {
class NetworkView;
}
namespace kit {
class CharacterHealth;
class CharacterLayerManager;
class CharacterLocomotion;
class CharacterRespawner;
class Inventory;
class PlayerInput;
}  // namespace kit
}  // namespace engine

namespace content {

inline constexpr const char* kKitCharacterTemplate = "KitCharacter";
inline constexpr const char* kKitCharacterModel = "Model";
inline constexpr const char* kKitCharacterItems = "Items";

// What BuildKitCharacter put on the root.
struct KitCharacterParts {
    engine::GameObject* root = nullptr;
    engine::rooms::NetworkView* view = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::kit::CharacterLayerManager* layers = nullptr;
    engine::kit::Inventory* inventory = nullptr;
    engine::kit::PlayerInput* input = nullptr;
    engine::kit::CharacterLocomotion* locomotion = nullptr;
    engine::kit::CharacterHealth* health = nullptr;
    engine::kit::CharacterRespawner* respawner = nullptr;
    engine::Animator* animator = nullptr;
    engine::GameObject* items = nullptr;
};

// Puts the kit on the root (a template builder's root, or an inactive object that is activated afterwards).
// `health` adds the health trait (a derived one); unset: the kit's own.
using HealthMaker = std::function<engine::kit::CharacterHealth&(engine::GameObject&)>;
KitCharacterParts BuildKitCharacter(engine::GameObject& root, const HealthMaker& health = {});

// An item object named `name` under the character's item parent, carrying the item component T with the
// definition.
template <typename T>
T& AddKitItem(const KitCharacterParts& parts, const std::string& name,
              const std::shared_ptr<engine::kit::ItemDefinition>& definition) {
    engine::GameObject& object = engine::GameObject::Create(name, parts.items);
    T& item = object.AddComponent<T>();
    item.m_ItemDefinition = definition;
    return item;
}

// Registers the template "KitCharacter" (the kit character without items).
void RegisterKitCharacterTemplate(engine::Templates& templates);

}  // namespace content
