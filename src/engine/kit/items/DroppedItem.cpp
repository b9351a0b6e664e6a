/*
 * Moves a dropped amount into an inventory, then gives the object back to the pool.
 */
#include "engine/kit/items/DroppedItem.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/items/Inventory.hpp"

namespace engine::kit {

bool DroppedItem::PickUp(Inventory& inventory) {
    if (!m_ItemDefinition || m_Amount <= 0 || IsDestroying()) return false;
    if (!inventory.PickupItem(m_ItemDefinition, m_Amount)) return false;
    // Cleared so that another PickUp on this copy gives nothing.
    m_Amount = 0;
    ObjectPool::Destroy(&GetGameObject());
    return true;
}

}  // namespace engine::kit
