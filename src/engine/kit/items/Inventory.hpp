#pragma once
// The inventory: the kit component on a character's root that counts the amounts of item definitions the
// character holds, knows the item objects registered under it (Item::Awake) and which item is equipped in
// each slot.
//
// Item sets: each registered item is one item set (the item in its own slot), numbered in registration
// order, so the equip-unequip ability equips "item set 2" as the third item registered. A set is
// available while the inventory holds its item's definition. Set -1 is "nothing equipped".
//
// Equipping: EquipItem puts an item in its slot and raises "OnInventoryEquipItem"(Item*, int slot) on the
// character. Picking up with force-equip, or an item becoming available while its slot is empty, equips it
// through the character's equip-unequip ability (which raises "OnAbilityWillEquipItem" first) when there
// is one, else directly. See docs/kit/items.md.
//
// Bad input (an empty definition, one without an id, an unknown id or slot, a negative amount) is an error
// line naming the character and changes nothing.
#include <deque>
#include <memory>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/kit/items/ItemDefinition.hpp"

namespace engine::kit {

class Item;

class Inventory final : public Behaviour {
public:
    // --- Designer-set.
    int m_SlotCount = 2;
    // How far in front of the character a dropped item is put (metres).
    float m_DropDistance = 1;

    // --- Default loadout.
    void SetDefaultLoadout(std::vector<ItemDefinitionAmount> loadout);
    [[nodiscard]] const std::vector<ItemDefinitionAmount>& DefaultLoadout() const { return m_DefaultLoadout; }
    // Makes the inventory hold exactly the loadout: everything is removed (and unequipped), then every entry
    // is picked up immediately, in order.
    void LoadDefaultLoadout();

    // --- Amounts.
    // Adds the amount (up to the definition's capacity). With forceEquip, or when the item's slot is
    // empty, the definition's item (in `slot`, -1 any) is equipped, at once with `immediate`. False when
    // refused.
    bool PickupItem(const std::shared_ptr<ItemDefinition>& definition, int amount, int slot = -1,
                    bool immediate = false, bool forceEquip = false);
    bool PickupItem(const ItemDefinitionAmount& entry, int slot = -1, bool immediate = false, bool forceEquip = false) {
        return PickupItem(entry.m_ItemDefinition, entry.m_Amount, slot, immediate, forceEquip);
    }
    // Removes up to `amount`; an item whose amount reaches 0 is unequipped. With `drop`, what was removed is
    // left in the world: a copy of the definition's m_DropPrefab from the object pool, m_DropDistance in front
    // of the character, whose DroppedItem holds the definition and the amount removed (nothing is dropped when
    // nothing was removed or the definition has no drop template). Answers the amount removed.
    int RemoveItem(const ItemDefinition& definition, int slot, int amount, bool drop = false);
    // Removes everything and unequips every slot.
    void RemoveAllItems();
    [[nodiscard]] int GetItemIdentifierAmount(const ItemDefinition& definition) const;
    [[nodiscard]] int GetItemIdentifierAmount(int definitionId) const;
    // Adds delta (may be negative) to the amount, clamped to [0, capacity]; an item whose amount reaches 0
    // is unequipped. False when refused.
    bool AdjustItemIdentifierAmount(const std::shared_ptr<ItemDefinition>& definition, int delta);
    // A definition the inventory knows (held, in the default loadout, or of a registered item); nullptr
    // and an error line for an id it does not know.
    [[nodiscard]] std::shared_ptr<ItemDefinition> FindItemDefinition(int definitionId) const;

    // --- Items and slots.
    // The registered item of the definition (in the slot, -1 any), or nullptr.
    [[nodiscard]] Item* GetItem(const ItemDefinition& definition, int slot = -1) const;
    [[nodiscard]] std::vector<Item*> Items() const;
    // The item equipped in the slot, or nullptr (an error line for a slot outside [0, m_SlotCount)).
    [[nodiscard]] Item* GetActiveItem(int slot) const;
    // Puts a registered item in the slot (unequipping the one there) and raises "OnInventoryEquipItem".
    bool EquipItem(Item& item, int slot);
    void UnequipItem(int slot);

    // --- Item sets.
    [[nodiscard]] int ItemSetCount() const { return static_cast<int>(m_Items.size()); }
    // The set's item, or nullptr (a removed item's set stays, empty).
    [[nodiscard]] Item* ItemSetItem(int index) const;
    [[nodiscard]] bool IsItemSetAvailable(int index) const;
    [[nodiscard]] int ItemSetIndex(const Item& item) const;
    // The set of the item equipped in the lowest slot that holds one; -1 when nothing is equipped.
    [[nodiscard]] int ActiveItemSetIndex() const;

protected:
    // Once, when the object first becomes active: sizes the slots.
    void Awake() override;

private:
    friend class Item;
    // A copy of the definition's drop template in front of the character, holding the amount.
    void Drop(const std::shared_ptr<ItemDefinition>& definition, int amount);
    struct Held {
        std::shared_ptr<ItemDefinition> definition;
        int amount = 0;
    };

    void Register(Item& item);
    void Unregister(Item& item);
    Held* Find(int definitionId);
    [[nodiscard]] const Held* Find(int definitionId) const;
    bool Valid(const ItemDefinition* definition) const;
    bool ValidSlot(int slot) const;
    void SizeSlots();
    void SetAmount(Held& held, int amount);
    // An item that became available: equips it when forced or when its slot is empty.
    void OfferEquip(Item& item, bool immediate, bool force);

    std::vector<ItemDefinitionAmount> m_DefaultLoadout;
    // A deque: hooks run while a Held is in hand may add others.
    std::deque<Held> m_Held;
    std::vector<Ref<Item>> m_Items;
    std::vector<Ref<Item>> m_Active;
};

}  // namespace engine::kit
