#pragma once
// An item: the kit component on an item's object (a weapon under the character's weapon parent). At
// creation it registers with the nearest Inventory above it; the inventory equips it in its slot
// (m_SlotID) and holds the amounts of its definition. Weapons derive from UsableItem.
//
// Derived items that override Awake or OnDestroy call the base step (it registers and unregisters).
#include <memory>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"
#include "engine/kit/items/ItemDefinition.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class Inventory;

class Item : public Behaviour {
public:
    // --- Designer-set (the character hub configures some of them when it sets a weapon up).
    std::shared_ptr<ItemDefinition> m_ItemDefinition;  // the identifier
    int m_SlotID = 0;                                  // the equip slot
    int m_UIMonitorID = 0;                             // which HUD slot shows it
    int m_RarityID = 0;
    int m_AnimatorItemID = 0;  // the animator's "Slot<n>ItemID" while equipped
    bool m_UseDefaultTouchController = false;
    float m_QuadrantOffset = 0;  // the crosshair's quadrant offset
    Sprite m_Icon;
    // When the equip-unequip ability equips / unequips it (unless told to do it immediately).
    AnimationEventTrigger m_EquipEvent;
    AnimationEventTrigger m_UnequipEvent;

    // The inventory it is registered with, and that inventory's object (the character), or nullptr.
    [[nodiscard]] Inventory* GetInventory() const { return m_Inventory.Get(); }
    [[nodiscard]] GameObject* Character() const;
    [[nodiscard]] bool IsEquipped() const { return m_Equipped; }

    // Hooks: the inventory has just equipped / unequipped the item (before "OnInventoryEquipItem").
    virtual void Equip() {}
    virtual void Unequip() {}

protected:
    // Once, when the object first becomes active: registers with the inventory above.
    void Awake() override;
    // Once, when destroyed: unregisters (an equipped item leaves its slot).
    void OnDestroy() override;

private:
    friend class Inventory;
    Ref<Inventory> m_Inventory;
    bool m_Equipped = false;
};

}  // namespace engine::kit
