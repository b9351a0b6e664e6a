// The weapons of a character are made when its record arrives (CharacterManager::m_WeaponBuilder): one object
// per weapon under the character's item parent, a container over a hit-scan shootable weapon of the catalogue
// entry's kit definition, loading the entry's ammunition (the knife none: unlimited, short reach). Every weapon
// equips in the inventory's slot 0, so the one selected is the one the use ability fires.
#include "content/MatchCharacters.hpp"

#include "characters/abilities/CharacterAbilities.hpp"
#include "characters/effects/CharacterEffects.hpp"
#include "characters/hub/CharacterDeathAnimation.hpp"
#include "characters/hub/CharacterDeployer.hpp"
#include "characters/hub/CharacterEquipmentHandler.hpp"
#include "characters/hub/CharacterHealthHandler.hpp"
#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/HubCompanions.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkCharacterRespawn.hpp"
#include "characters/ultimates/Ultimates.hpp"
#include "characters/ultimates/aimed/AimedUltimates.hpp"
#include "characters/ultimates/weapon/WeaponUltimates.hpp"
#include "characters/weapons/MeleeThrowable.hpp"
#include "characters/weapons/NetworkWeaponContainer.hpp"
#include "characters/weapons/WeaponBehaviours.hpp"
#include "content/Catalogue.hpp"
#include "content/WeaponCatalogue.hpp"
#include "content/scenes/MatchInputParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/kit/ai/bots/BotTrees.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "match/hud/HudCrosshair.hpp"
#include "match/hud/minimap/MinimapMarkers.hpp"
#include "match/world/InteractableHandler.hpp"

namespace content {

namespace {

constexpr std::int64_t kCharacterSize = 64 * 1024;
constexpr float kKnifeReach = 2;
constexpr float kGunReach = 120;
constexpr const char* kSkins[] = {"SX", "S0"};

std::string ModelCode(int model) { return (model < 10 ? "0" : "") + std::to_string(model); }

zk::NetworkWeaponContainer* BuildWeapon(const zk::NetworkWeaponData& data, engine::GameObject& parent) {
    const auto& definition = data.m_WeaponDefinition.m_ItemDefinition;
    if (!definition) return nullptr;
    engine::GameObject& object = engine::GameObject::Create(definition->m_Name, &parent);
    // Set up before it wakes: the item registers with the inventory then, by its definition.
    object.SetActive(false);
    auto& gun = object.AddComponent<engine::kit::ShootableWeapon>();
    gun.m_ItemDefinition = definition;
    gun.m_SlotID = 0;
    gun.m_ConsumableItemDefinition = data.m_AmmoDefinition.m_ItemDefinition;
    gun.m_HitscanFireRange = data.m_WithAmmo ? kGunReach : kKnifeReach;
    auto& container = object.AddComponent<zk::NetworkWeaponContainer>();
    container.m_Item = &gun;
    container.m_UsableItem = &gun;
    zk::AttachWeaponBehaviours(object, gun, data);
    zk::AddAimingCrosshair(object, gun);
    object.SetActive(true);
    return &container;
}

}  // namespace

std::vector<std::string> MatchCharacterKeys() {
    std::vector<std::string> keys;
    for (const char* skin : kSkins)
        for (int model = 1; model <= kMatchCharacterModels; ++model)
            keys.push_back(std::string("SmartCharacter/") + skin + "/" + skin + "_" + ModelCode(model));
    for (int model = 1; model <= kMatchCharacterModels; ++model)
        keys.push_back("BotCharacter/SX/SX_" + ModelCode(model));
    return keys;
}

KitCharacterParts BuildMatchCharacter(engine::GameObject& root, bool isBot) {
    KitCharacterParts parts = BuildKitCharacter(root, [](engine::GameObject& r) -> engine::kit::CharacterHealth& {
        return r.AddComponent<zk::FriendlyFireCharacterHealth>();
    });
    root.AddComponent<zk::Invincible>();
    root.AddComponent<zk::ExecuteOnCharacterStart>();
    engine::GameObject& critical = engine::GameObject::Create(kCriticalPointName, &root);
    critical.GetTransform().SetLocalPosition({0, kCriticalPointHeight, 0});

    // The bot brain first, so that the hub and the networked character find its tree when they wake.
    if (isBot) engine::kit::AddBotBrain(root);
    zk::CharacterManager& hub =
        isBot ? root.AddComponent<zk::BotCharacterManager>() : root.AddComponent<zk::CharacterManager>();
    hub.m_CriticalPoint = &critical.GetTransform();
    hub.m_WeaponParent = parts.items;
    hub.m_NetworkWeaponDataSerieCollections = NetworkWeaponSeries();
    hub.m_WeaponBuilder = BuildWeapon;
    root.AddComponent<zk::NetworkCharacterManager>();
    root.AddComponent<zk::CharacterDeployer>();
    root.AddComponent<zk::CharacterEquipmentHandler>();
    root.AddComponent<zk::CharacterImpactHandler>();
    root.AddComponent<zk::NetworkCharacterImpactHandler>();
    auto& health = root.AddComponent<zk::CharacterHealthHandler>();
    health.m_Colliders.emplace_back(parts.capsule);
    root.AddComponent<zk::NetworkCharacterHealthHandler>();
    root.AddComponent<zk::NetworkCharacterDamageHandler>();
    root.AddComponent<zk::NetworkCharacterDiedHandler>();
    root.AddComponent<zk::CharacterDeathAnimation>();
    root.AddComponent<zk::NetworkCharacterRespawn>();
    zk::AttachCharacterAbilities(root, isBot);
    zk::AttachMeleeThrowable(root);
    zk::AttachCharacterEffects(root, isBot);
    zk::AttachAimedUltimates(zk::AttachUltimates(root, isBot));
    zk::AttachWeaponUltimates(root, isBot);
    AttachCharacterInput(root, parts.input, isBot);
    zk::AttachMinimapMarkers(root);
    if (!isBot) root.AddComponent<zk::InteractableHandler>();  // the pick-up the player aims at
    return parts;
}

void AddMatchCharacters(engine::AssetCatalogue& catalogue) {
    for (const std::string& key : MatchCharacterKeys()) {
        const bool isBot = key.starts_with("BotCharacter/");
        catalogue.AddTemplate(key, [isBot](engine::GameObject& root) { BuildMatchCharacter(root, isBot); },
                              {.labels = {kDefaultLabel}, .size = kCharacterSize});
    }
    zk::AddUltimateTemplates(catalogue);
}

void RegisterMatchCharacterTemplates(engine::Templates& templates) {
    for (const std::string& key : MatchCharacterKeys()) {
        const bool isBot = key.starts_with("BotCharacter/");
        templates.Register(key, [isBot](engine::GameObject& root) { BuildMatchCharacter(root, isBot); });
    }
    zk::RegisterUltimateTemplates(templates);
}

}  // namespace content
