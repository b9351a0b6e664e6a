#include "content/KitCharacterTemplate.hpp"

#include "engine/Templates.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/abilities/HeightChange.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/kit/health/NetworkHealthMonitor.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/NetworkItemMonitor.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace content {

namespace kit = engine::kit;

KitCharacterParts BuildKitCharacter(engine::GameObject& root, const HealthMaker& health) {
    KitCharacterParts parts;
    parts.root = &root;
    root.SetLayer(kit::CharacterLayerManager::CharacterLayer);
    parts.view = &root.AddComponent<engine::rooms::NetworkView>();
    parts.capsule = &root.AddComponent<engine::CapsuleCollider>();
    parts.capsule->SetRadius(0.4f);
    parts.capsule->SetHeight(1.8f);
    parts.capsule->SetCenter({0, 0.9f, 0});
    parts.layers = &root.AddComponent<kit::CharacterLayerManager>();
    parts.inventory = &root.AddComponent<kit::Inventory>();
    parts.input = &root.AddComponent<kit::PlayerInput>();
    parts.locomotion = &root.AddComponent<kit::CharacterLocomotion>();
    // The kit's abilities, in the order the locomotion runs them: movement first, the item abilities last.
    kit::CharacterLocomotion& locomotion = *parts.locomotion;
    locomotion.AddAbility<kit::Jump>();
    locomotion.AddAbility<kit::Fall>();
    locomotion.AddAbility<kit::HighFall>();
    locomotion.AddAbility<kit::MoveTowards>();
    locomotion.AddAbility<kit::HeightChange>();
    locomotion.AddAbility<kit::SpeedChange>();
    locomotion.AddAbility<kit::FullSpeed>();
    locomotion.AddAbility<kit::EquipUnequip>();
    locomotion.AddAbility<kit::Reload>();
    locomotion.AddAbility<kit::Aim>();
    locomotion.AddAbility<kit::Use>();
    // After the locomotion, so that the locomotion hears it attach.
    root.AddComponent<kit::LocalLookSource>();
    parts.health = health ? &health(root) : &root.AddComponent<kit::CharacterHealth>();
    root.AddComponent<kit::NetworkHealthMonitor>();
    parts.respawner = &root.AddComponent<kit::CharacterRespawner>();
    root.AddComponent<kit::NetworkItemMonitor>();

    engine::GameObject& model = engine::GameObject::Create(kKitCharacterModel, &root);
    parts.animator = &model.AddComponent<engine::Animator>();
    parts.items = &engine::GameObject::Create(kKitCharacterItems, &root);
    return parts;
}

void RegisterKitCharacterTemplate(engine::Templates& templates) {
    templates.Register(kKitCharacterTemplate, [](engine::GameObject& root) { BuildKitCharacter(root); });
}

}  // namespace content
