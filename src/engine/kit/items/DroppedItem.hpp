#pragma once
// What an inventory left in the world when it removed an item with its drop flag: the definition and the amount,
// on the drop template's copy (Inventory::RemoveItem adds the component when the template has none). PickUp hands
// the amount to another inventory and sends the copy back to the object pool.
#include <memory>

#include "engine/Component.hpp"
#include "engine/kit/items/ItemDefinition.hpp"

namespace engine::kit {

class Inventory;

class DroppedItem : public Behaviour {
public:
    std::shared_ptr<ItemDefinition> m_ItemDefinition;
    int m_Amount = 0;

    // Picks the amount up into the inventory (any slot, not forcing an equip) and returns the copy to the pool;
    // false (and the copy stays) when there is nothing to give or the inventory refuses it.
    bool PickUp(Inventory& inventory);
};

}  // namespace engine::kit
