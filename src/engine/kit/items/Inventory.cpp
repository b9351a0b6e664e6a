/*
 * Keeps two linked records: the amount held per definition id, and the item active in each slot.
 * Amount changes go through SetAmount, which applies the capacity and unequips what has run out;
 * new stock is passed to OfferEquip, which uses the character's equip ability or, without one,
 * equips directly. Items join through Register, and their place in m_Items is their item set
 * number.
 */
#include "engine/kit/items/Inventory.hpp"

#include <algorithm>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/items/DroppedItem.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/media/Animator.hpp"

namespace engine::kit {

// --- Inventory.

void Inventory::Awake() { SizeSlots(); }

// Run again by Register and EquipItem, so m_Active matches m_SlotCount even if the count changed
// or Awake has not run yet.
void Inventory::SizeSlots() {
    if (m_SlotCount < 1) m_SlotCount = 1;
    m_Active.resize(static_cast<std::size_t>(m_SlotCount));
}

bool Inventory::Valid(const ItemDefinition* definition) const {
    if (!definition) {
        detail::Error(&GetGameObject(), "an empty item definition is refused");
        return false;
    }
    if (definition->m_ID < 0) {
        detail::Error(&GetGameObject(), "the item definition '" + definition->m_Name + "' has no id; refused");
        return false;
    }
    return true;
}

bool Inventory::ValidSlot(int slot) const {
    if (slot >= 0 && slot < m_SlotCount) return true;
    detail::Error(&GetGameObject(),
                  "no item slot " + std::to_string(slot) + " (the inventory has " + std::to_string(m_SlotCount) + ")");
    return false;
}

// Entries are matched by id, not by pointer, so two definition objects with the same id share one
// amount.
Inventory::Held* Inventory::Find(int definitionId) {
    for (Held& held : m_Held)
        if (held.definition->m_ID == definitionId) return &held;
    return nullptr;
}

const Inventory::Held* Inventory::Find(int definitionId) const {
    for (const Held& held : m_Held)
        if (held.definition->m_ID == definitionId) return &held;
    return nullptr;
}

void Inventory::SetDefaultLoadout(std::vector<ItemDefinitionAmount> loadout) { m_DefaultLoadout = std::move(loadout); }

void Inventory::LoadDefaultLoadout() {
    // The loadout replaces what is held instead of adding to it.
    RemoveAllItems();
    // A copy: picking up may run game code that sets another loadout.
    const std::vector<ItemDefinitionAmount> loadout = m_DefaultLoadout;
    // Any slot, immediate and not forced: an entry does not push out an item that an earlier entry
    // has equipped.
    for (const ItemDefinitionAmount& entry : loadout) PickupItem(entry, -1, true, false);
}

void Inventory::SetAmount(Held& held, int amount) {
    // A negative capacity is treated as 0, because std::clamp needs its lower bound not to exceed
    // the upper one.
    held.amount = std::clamp(amount, 0, std::max(held.definition->m_Capacity, 0));
    if (held.amount > 0) return;
    // Nothing is left, so the slots showing an item of this definition are emptied. This keeps an
    // equipped item from outlasting its amount.
    for (std::size_t slot = 0; slot < m_Active.size(); ++slot) {
        const Item* item = m_Active[slot].Get();
        if (item && item->m_ItemDefinition && item->m_ItemDefinition->m_ID == held.definition->m_ID)
            UnequipItem(static_cast<int>(slot));
    }
}

bool Inventory::PickupItem(const std::shared_ptr<ItemDefinition>& definition, int amount, int slot, bool immediate,
                           bool forceEquip) {
    if (!Valid(definition.get())) return false;
    if (amount < 0) {
        detail::Error(&GetGameObject(), "a negative amount of '" + definition->m_Name + "' cannot be picked up");
        return false;
    }
    // -1 means any slot. ValidSlot is called here just for its error line.
    if (slot < -1 || slot >= m_SlotCount) {
        ValidSlot(slot);
        return false;
    }
    Held* held = Find(definition->m_ID);
    if (!held) {
        m_Held.push_back({definition, 0});
        held = &m_Held.back();
    }
    // Added in 64 bits so that two large ints cannot overflow. Holding 20 and picking up 15 with a
    // capacity of 30 leaves 30; the other 5 are lost and the call still succeeds.
    const long long total = static_cast<long long>(held->amount) + amount;
    SetAmount(*held, static_cast<int>(std::min<long long>(total, held->definition->m_Capacity)));
    // Picking up 0 of something not held is a success too, but there is nothing to equip.
    if (held->amount <= 0) return true;
    // A definition can be held without a registered item; then only the amount changes.
    if (Item* item = GetItem(*definition, slot)) OfferEquip(*item, immediate, forceEquip);
    return true;
}

int Inventory::RemoveItem(const ItemDefinition& definition, int slot, int amount, bool drop) {
    if (!Valid(&definition)) return 0;
    if (slot < -1 || slot >= m_SlotCount) {
        ValidSlot(slot);
        return 0;
    }
    if (amount < 0) {
        detail::Error(&GetGameObject(), "a negative amount of '" + definition.m_Name + "' cannot be removed");
        return 0;
    }
    Held* held = Find(definition.m_ID);
    if (!held) return 0;
    // Asking for 10 while 4 are held removes 4, and 4 is what the caller gets back.
    const int removed = std::min(amount, held->amount);
    // Taken before SetAmount, whose unequip hooks run item code, so that the drop below does not
    // depend on the held entry.
    const std::shared_ptr<ItemDefinition> removedDefinition = held->definition;
    SetAmount(*held, held->amount - removed);
    if (drop && removed > 0) Drop(removedDefinition, removed);
    return removed;
}

void Inventory::Drop(const std::shared_ptr<ItemDefinition>& definition, int amount) {
    // Without a drop template the amount is still gone from the inventory; nothing appears in the
    // world.
    if (!definition->m_DropPrefab.IsSet()) return;
    const Transform& character = GetTransform();
    // Ahead of the character along its facing, m_DropDistance from its position.
    const Vector3 at = character.Position() + character.Rotation() * Vector3::Forward() * m_DropDistance;
    GameObject* copy = ObjectPool::Instantiate(definition->m_DropPrefab, at, character.Rotation());
    if (!copy) {
        detail::Error(&GetGameObject(), "the drop template '" + definition->m_DropPrefab.key + "' of '" +
                                            definition->m_Name + "' cannot be made; nothing dropped");
        return;
    }
    auto* dropped = copy->GetComponent<DroppedItem>();
    if (!dropped) dropped = &copy->AddComponent<DroppedItem>();
    // Both fields are written on each drop, since a copy that has been used before may still carry
    // old values.
    dropped->m_ItemDefinition = definition;
    dropped->m_Amount = amount;
}

void Inventory::RemoveAllItems() {
    // Slots are emptied first, so the unequip hooks still see the old amounts. The entries stay
    // with amount 0, which lets FindItemDefinition go on finding their definitions.
    for (std::size_t slot = 0; slot < m_Active.size(); ++slot) UnequipItem(static_cast<int>(slot));
    for (Held& held : m_Held) held.amount = 0;
}

int Inventory::GetItemIdentifierAmount(const ItemDefinition& definition) const {
    return GetItemIdentifierAmount(definition.m_ID);
}

int Inventory::GetItemIdentifierAmount(int definitionId) const {
    const Held* held = Find(definitionId);
    return held ? held->amount : 0;
}

bool Inventory::AdjustItemIdentifierAmount(const std::shared_ptr<ItemDefinition>& definition, int delta) {
    if (!Valid(definition.get())) return false;
    Held* held = Find(definition->m_ID);
    if (!held) {
        // Taking from a definition without an entry changes nothing and counts as success, without
        // creating an entry.
        if (delta <= 0) return true;
        m_Held.push_back({definition, 0});
        held = &m_Held.back();
    }
    const bool wasHeld = held->amount > 0;
    const long long total = static_cast<long long>(held->amount) + delta;
    SetAmount(*held, static_cast<int>(std::clamp<long long>(total, 0, held->definition->m_Capacity)));
    // The item is offered only when the amount rises from none to some. Going from 3 to 5 does not
    // offer it again, whereas PickupItem makes an offer on each successful pickup that leaves
    // stock.
    if (!wasHeld && held->amount > 0)
        if (Item* item = GetItem(*definition)) OfferEquip(*item, false, false);
    return true;
}

std::shared_ptr<ItemDefinition> Inventory::FindItemDefinition(int definitionId) const {
    // Looks in the held entries first, then the default loadout, then the registered items, so a
    // definition can be found before any of it was picked up.
    if (const Held* held = Find(definitionId)) return held->definition;
    for (const ItemDefinitionAmount& entry : m_DefaultLoadout)
        if (entry.m_ItemDefinition && entry.m_ItemDefinition->m_ID == definitionId) return entry.m_ItemDefinition;
    for (const Ref<Item>& ref : m_Items)
        if (const Item* item = ref.Get();
            item && item->m_ItemDefinition && item->m_ItemDefinition->m_ID == definitionId)
            return item->m_ItemDefinition;
    detail::Error(&GetGameObject(), "no item definition with id " + std::to_string(definitionId));
    return nullptr;
}

// --- Items and slots.

void Inventory::Register(Item& item) {
    if (!item.m_ItemDefinition || item.m_ItemDefinition->m_ID < 0) {
        detail::Error(&GetGameObject(), "the item '" + item.GetGameObject().Name() +
                                            "' has no item definition with an id; not registered");
        return;
    }
    for (const Ref<Item>& ref : m_Items)
        if (ref.Get() == &item) return;
    // Set before the offer below, because EquipItem refuses an item that is linked to another
    // inventory or to none.
    item.m_Inventory = this;
    m_Items.emplace_back(item);
    SizeSlots();
    // The amount may have been picked up before its item registered; the offer missed then is made
    // now.
    if (GetItemIdentifierAmount(*item.m_ItemDefinition) > 0) OfferEquip(item, false, false);
}

void Inventory::Unregister(Item& item) {
    // Unequipped while the item is still linked, so its hook can reach the inventory.
    for (std::size_t slot = 0; slot < m_Active.size(); ++slot)
        if (m_Active[slot].Get() == &item) UnequipItem(static_cast<int>(slot));
    // The set keeps its place (empty), so later sets keep their numbers.
    for (Ref<Item>& ref : m_Items)
        if (ref.Get() == &item) ref = nullptr;
    item.m_Inventory = nullptr;
}

Item* Inventory::GetItem(const ItemDefinition& definition, int slot) const {
    // The first match in registration order wins. Places emptied by Unregister give null and are
    // skipped.
    for (const Ref<Item>& ref : m_Items) {
        Item* item = ref.Get();
        if (item && item->m_ItemDefinition && item->m_ItemDefinition->m_ID == definition.m_ID &&
            (slot == -1 || item->m_SlotID == slot))
            return item;
    }
    return nullptr;
}

std::vector<Item*> Inventory::Items() const {
    // Empty places are left out, so a position in this list is not an item set number.
    std::vector<Item*> out;
    for (const Ref<Item>& ref : m_Items)
        if (Item* item = ref.Get()) out.push_back(item);
    return out;
}

Item* Inventory::GetActiveItem(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_Active.size())) {
        // A slot within m_SlotCount that m_Active has not grown to yet is simply empty; only a
        // number outside the count is an error.
        if (slot < 0 || slot >= m_SlotCount) ValidSlot(slot);
        return nullptr;
    }
    return m_Active[static_cast<std::size_t>(slot)].Get();
}

namespace {
void WriteSlotItemId(const GameObject& character, int slot, int itemId) {
    // A character without locomotion or animator is allowed; the parameter is then not written.
    const auto* locomotion = character.GetComponent<CharacterLocomotion>();
    if (Animator* animator = locomotion ? locomotion->GetAnimator() : nullptr)
        animator->SetInteger("Slot" + std::to_string(slot) + "ItemID", itemId);
}
}  // namespace

bool Inventory::EquipItem(Item& item, int slot) {
    if (!ValidSlot(slot)) return false;
    if (item.m_Inventory.Get() != this) {
        detail::Error(&GetGameObject(), "the item '" + item.GetGameObject().Name() +
                                            "' is not registered with this inventory; not equipped");
        return false;
    }
    SizeSlots();
    auto index = static_cast<std::size_t>(slot);
    // Already in place: success without running the hooks or raising the event again.
    if (m_Active[index].Get() == &item) return true;
    // The former item leaves first, which sets the animator parameter to 0 before the new id is
    // written below.
    UnequipItem(slot);
    // Slot and flag are set before the hook, so code in Equip already sees the item as active.
    m_Active[index] = item;
    item.m_Equipped = true;
    detail::Guarded(
        &GetGameObject(), false, [&] { item.Equip(); }, [] { return std::string("an item's equip hook"); });
    WriteSlotItemId(GetGameObject(), slot, item.m_AnimatorItemID);
    // Raised last, when slot, hook and animator parameter are done, so listeners see the finished
    // change.
    detail::Raise(GetGameObject(), events::OnInventoryEquipItem, &item, slot);
    return true;
}

void Inventory::UnequipItem(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_Active.size())) return;
    Item* item = m_Active[static_cast<std::size_t>(slot)].Get();
    // Emptied before the hook runs: a nested UnequipItem for this slot then finds nothing, and the
    // hook cannot run twice.
    m_Active[static_cast<std::size_t>(slot)] = nullptr;
    if (!item) return;
    item->m_Equipped = false;
    detail::Guarded(
        &GetGameObject(), false, [&] { item->Unequip(); }, [] { return std::string("an item's unequip hook"); });
    WriteSlotItemId(GetGameObject(), slot, 0);
}

// --- Item sets.

Item* Inventory::ItemSetItem(int index) const {
    if (index < 0 || index >= ItemSetCount()) return nullptr;
    return m_Items[static_cast<std::size_t>(index)].Get();
}

bool Inventory::IsItemSetAvailable(int index) const {
    const Item* item = ItemSetItem(index);
    // An emptied place gives null and is unavailable. Register admits only items with a
    // definition, on which the dereference relies.
    return item && GetItemIdentifierAmount(*item->m_ItemDefinition) > 0;
}

int Inventory::ItemSetIndex(const Item& item) const {
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].Get() == &item) return static_cast<int>(i);
    return -1;
}

int Inventory::ActiveItemSetIndex() const {
    // With several slots filled, the lowest one decides.
    for (const Ref<Item>& active : m_Active)
        if (const Item* item = active.Get()) return ItemSetIndex(*item);
    return -1;
}

void Inventory::OfferEquip(Item& item, bool immediate, bool force) {
    // An unforced offer never displaces anything: the item's own slot must exist and be empty.
    if (!force && (item.m_SlotID < 0 || item.m_SlotID >= m_SlotCount || GetActiveItem(item.m_SlotID))) return;
    auto* locomotion = GetComponent<CharacterLocomotion>();
    if (auto* equip = locomotion ? locomotion->GetAbility<EquipUnequip>() : nullptr) {
        // An unforced offer is also dropped when automatic equipping is off or the ability is
        // busy; it is not queued for later.
        if (!force && (!equip->m_AutoEquip || equip->IsActive())) return;
        // The ability takes the item set number, not the item, and carries out the change from
        // here.
        equip->StartEquipUnequip(ItemSetIndex(item), force, immediate);
        return;
    }
    // Without the ability the item goes straight into its own slot. A forced offer skips the slot
    // test above, so EquipItem does the range check.
    EquipItem(item, item.m_SlotID);
}

}  // namespace engine::kit
