#pragma once
// A loaded scene with a floor, the game's action map, frames of exactly one fixed step, a character
// builder (capsule, locomotion, player input, inventory, layer manager) and a recorder of the kit's events
// on a character's bus ("OnCharacterGrounded true", "OnInventoryEquipItem Rifle 0").
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/KitDeclarations.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/Effect.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "support/EngineFixture.hpp"

namespace kittest {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace kit = engine::kit;

// Action ids of the game's input map (content/KitDeclarations).
enum Action : int {
    kHorizontal = 0,
    kVertical = 2,
    kFire1 = 3,
    kJump = 4,
    kMouseX = 5,
    kMouseY = 6,
    kFire2 = 7,
    kReload = 8,
    kChangeSpeeds = 9,
    kCrouch = 11,
    kFullSpeed = 45
};

class KitTest : public testsupport::EngineFixture {
protected:
    static constexpr float kFixed = 0.02f;

    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        content::DeclareInputActions(engine::InputSystem::Get());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::EventBus::Clear();
    }

    // Frames of one fixed step each.
    void Step(int count = 1) { Frames(count, kFixed); }

    GameObject& Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
        auto& g = GameObject::Create(name);
        g.SetLayer(layer);
        g.GetTransform().SetPosition(position);
        g.AddComponent<engine::BoxCollider>().SetSize(size);
        return g;
    }
    // A 40 m x 40 m floor whose top is at y = 0.
    GameObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    struct Character {
        GameObject* object = nullptr;
        kit::CharacterLocomotion* locomotion = nullptr;
        kit::PlayerInput* input = nullptr;
        kit::Inventory* inventory = nullptr;
    };
    // A character standing with its feet at `feet`: a 0.4 m x 1.8 m capsule and the kit's parts. The
    // abilities and effects are added by `fill` before the object wakes.
    Character MakeCharacter(const std::string& name, Vector3 feet,
                            const std::function<void(kit::CharacterLocomotion&)>& fill = {}) {
        auto& g = GameObject::Create(name);
        g.SetActive(false);
        g.SetLayer(kit::CharacterLayerManager::CharacterLayer);
        g.GetTransform().SetPosition(feet);
        auto& capsule = g.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        g.AddComponent<kit::CharacterLayerManager>();
        Character c;
        c.object = &g;
        c.inventory = &g.AddComponent<kit::Inventory>();
        c.input = &g.AddComponent<kit::PlayerInput>();
        c.locomotion = &g.AddComponent<kit::CharacterLocomotion>();
        if (fill) fill(*c.locomotion);
        g.SetActive(true);
        return c;
    }

    // Records the kit's events on an object's bus into Events(), in the order they are raised.
    void Record(GameObject& object) {
        using namespace kit::events;
        auto add = [this](std::string line) { m_Events.push_back(std::move(line)); };
        engine::EventBus::Register(&object, OnCharacterGrounded, [add](bool grounded) {
            add(std::string("OnCharacterGrounded ") + (grounded ? "true" : "false"));
        });
        engine::EventBus::Register(&object, OnCharacterAbilityActive, [add](kit::Ability* a, bool active) {
            add("OnCharacterAbilityActive " + a->TypeName() + (active ? " true" : " false"));
        });
        engine::EventBus::Register(&object, OnCharacterItemAbilityActive, [add](kit::ItemAbility* a, bool active) {
            add("OnCharacterItemAbilityActive " + a->TypeName() + (active ? " true" : " false"));
        });
        engine::EventBus::Register(&object, OnEffectStarted,
                                   [add](kit::Effect* e) { add("OnEffectStarted " + e->TypeName()); });
        engine::EventBus::Register(&object, OnEffectStopped,
                                   [add](kit::Effect* e) { add("OnEffectStopped " + e->TypeName()); });
        engine::EventBus::Register(&object, OnAbilityWillEquipItem, [add](kit::Item* item, int slot) {
            add("OnAbilityWillEquipItem " + item->GetGameObject().Name() + " " + std::to_string(slot));
        });
        engine::EventBus::Register(&object, OnInventoryEquipItem, [add](kit::Item* item, int slot) {
            add("OnInventoryEquipItem " + item->GetGameObject().Name() + " " + std::to_string(slot));
        });
        engine::EventBus::Register(&object, OnUseAbilityStart, [add](bool start, kit::Use*) {
            add(std::string("OnUseAbilityStart ") + (start ? "true" : "false"));
        });
        engine::EventBus::Register(&object, OnItemStartUse, [add](kit::UsableItem* item, bool start) {
            add("OnItemStartUse " + item->GetGameObject().Name() + (start ? " true" : " false"));
        });
        engine::EventBus::Register(&object, OnUseAbilityUsedItem, [add](kit::UsableItem* item) {
            add("OnUseAbilityUsedItem " + item->GetGameObject().Name());
        });
    }
    // The events recorded since the last call.
    std::vector<std::string> TakeEvents() { return std::exchange(m_Events, {}); }
    // Appends a line to the same record (for steps of test abilities).
    void Note(std::string line) { m_Events.push_back(std::move(line)); }

    // The number of error lines that contain the fragment.
    int ErrorsWith(const std::string& fragment) const {
        int n = 0;
        for (const std::string& line : Errors())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

private:
    std::vector<std::string> m_Events;
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace kittest
