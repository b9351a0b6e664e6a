/*
 * Ties an item to the nearest inventory above it: waking registers it, destruction unregisters it,
 * and the character is read through the stored inventory reference.
 */
#include "engine/kit/items/Item.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"

namespace engine::kit {

GameObject* Item::Character() const {
    const Inventory* inventory = m_Inventory.Get();
    return inventory ? &inventory->GetGameObject() : nullptr;
}

void Item::Awake() {
    Inventory* inventory = GetComponentInParent<Inventory>();
    if (!inventory) {
        detail::Error(&GetGameObject(), "an item without an inventory above it is not registered");
        return;
    }
    inventory->Register(*this);
}

void Item::OnDestroy() {
    // Nothing to leave when no inventory was found or it is already gone.
    if (Inventory* inventory = m_Inventory.Get()) inventory->Unregister(*this);
}

}  // namespace engine::kit
