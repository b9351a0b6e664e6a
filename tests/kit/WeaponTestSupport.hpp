#pragma once
// What the weapon tests share: kit characters made by the content template builder (looking from 1 m above
// their feet along +z, so their aim is a level ray at the height of their guns' fire point), guns, dummies
// with a health trait, and a recorder of the hit events an object hears.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/KitCharacterTemplate.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"

namespace weapontest {

using engine::GameObject;
using engine::Vector3;
namespace kit = engine::kit;

// The height of the aim and of the guns' fire point above a character's feet.
inline constexpr float kAimHeight = 1.0f;

inline std::shared_ptr<kit::ItemDefinition> Definition(int id, std::string name, int capacity = 1000) {
    auto d = std::make_shared<kit::ItemDefinition>();
    d->m_ID = id;
    d->m_Name = std::move(name);
    d->m_Capacity = capacity;
    return d;
}

struct KitHero {
    content::KitCharacterParts parts;
    GameObject* object = nullptr;
    kit::CharacterLocomotion* locomotion = nullptr;
    kit::Inventory* inventory = nullptr;
    [[nodiscard]] kit::Use& UseAbility() const { return *locomotion->GetAbility<kit::Use>(); }
    [[nodiscard]] kit::Reload& ReloadAbility() const { return *locomotion->GetAbility<kit::Reload>(); }
};

// A kit character with its feet at `feet`, facing +z. `before` runs on the built, still inactive object (to
// add items, bind the view); the character wakes afterwards.
inline KitHero MakeKitHero(const std::string& name, Vector3 feet,
                           const std::function<void(content::KitCharacterParts&)>& before = {}) {
    GameObject& root = GameObject::Create(name);
    root.SetActive(false);
    root.GetTransform().SetPosition(feet);
    KitHero hero;
    hero.parts = content::BuildKitCharacter(root);
    root.GetComponent<kit::LocalLookSource>()->m_LookOffset = {0, kAimHeight, 0};
    if (before) before(hero.parts);
    root.SetActive(true);
    hero.object = &root;
    hero.locomotion = hero.parts.locomotion;
    hero.inventory = hero.parts.inventory;
    return hero;
}

// A shootable weapon under the character's items, its fire point half a metre ahead at aim height, using the
// ammunition definition when given. Call before the character wakes, then Arm it.
inline kit::ShootableWeapon& AddGun(content::KitCharacterParts& parts, const std::string& name,
                                    std::shared_ptr<kit::ItemDefinition> definition,
                                    std::shared_ptr<kit::ItemDefinition> ammo = nullptr) {
    auto& gun = content::AddKitItem<kit::ShootableWeapon>(parts, name, std::move(definition));
    gun.GetGameObject().GetTransform().SetLocalPosition({0, kAimHeight, 0.5f});
    gun.m_ConsumableItemDefinition = std::move(ammo);
    gun.m_UseRate = 0.09f;  // a shot every fifth frame of 0.02 s
    return gun;
}

// Equips the weapon (picked up with force) and fills its clip.
inline void Arm(KitHero& hero, kit::ShootableWeapon& gun) {
    hero.inventory->PickupItem(gun.m_ItemDefinition, 1, -1, true, true);
    gun.SetClipRemaining(gun.m_ClipSize);
}

// A standing target: a 0.4 m x 1.8 m capsule with a health trait of 1000, on the layer.
inline GameObject& Dummy(const std::string& name, Vector3 feet, int layer = kit::CharacterLayerManager::EnemyLayer) {
    GameObject& g = GameObject::Create(name);
    g.SetActive(false);
    g.SetLayer(layer);
    g.GetTransform().SetPosition(feet);
    auto& capsule = g.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    g.AddComponent<kit::CharacterHealth>().SetMaxValue(1000);
    g.SetActive(true);
    return g;
}
inline float HealthOf(const GameObject& g) { return g.GetComponent<kit::CharacterHealth>()->Value(); }

// One hit event as heard.
struct Impact {
    std::string on;  // the object that heard it
    const GameObject* object = nullptr;
    int victim = 0;
    int attacker = 0;
    Vector3 point;
    bool isBot = false;
    Vector3 force;
};
// Records the hit events heard on the objects it listens to, and the landed-hit notices.
class ImpactLog {
public:
    void Listen(GameObject& object) {
        kit::Listen(&object, kit::events::OnHitscanImpact,
                    [this, name = object.Name(), at = &object](int victim, int attacker, Vector3 point, bool isBot,
                                                               Vector3 force) {
                        impacts.push_back({name, at, victim, attacker, point, isBot, force});
                    });
        kit::Listen(&object, kit::events::OnHitscanImpactLanded,
                    [this, name = object.Name(), at = &object](int victim, int attacker, Vector3 point, bool isBot,
                                                               Vector3 force) {
                        landed.push_back({name, at, victim, attacker, point, isBot, force});
                    });
    }
    std::vector<Impact> impacts;
    // The shooters' notices of their landed hits, heard on the shooters.
    std::vector<Impact> landed;
};

}  // namespace weapontest
