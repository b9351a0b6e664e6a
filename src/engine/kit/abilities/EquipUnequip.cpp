/*
 * Exchanges the held items for those of a requested set, over as many updates as the items' events
 * need. A request stores its target, then starts the ability or restarts the running one. Advance
 * goes through unequipping, announcing and equipping until it has to wait, and Update calls it
 * again to resume; reaching Idle ends the ability. m_Serial lets an Advance that has called out to
 * listeners notice that a newer request has taken over.
 */
#include "engine/kit/abilities/EquipUnequip.hpp"

#include <string>

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"

namespace engine::kit {

bool EquipUnequip::StartEquipUnequip(int itemSetIndex, bool forceEquipUnequip, bool immediateEquipUnequip) {
    Inventory* inventory = GetInventory();
    if (!inventory) {
        detail::Error(&GetGameObject(), "no inventory: item set " + std::to_string(itemSetIndex) + " not equipped");
        return false;
    }
    // -1 is valid and means no target, that is, take everything off; with three sets the range is
    // -1 to 2.
    if (itemSetIndex < -1 || itemSetIndex >= inventory->ItemSetCount()) {
        detail::Error(&GetGameObject(), "no item set " + std::to_string(itemSetIndex) + " (the inventory has " +
                                            std::to_string(inventory->ItemSetCount()) + ")");
        return false;
    }
    if (itemSetIndex >= 0 && !inventory->IsItemSetAvailable(itemSetIndex)) return false;
    // Set before starting, because both CanStartAbility and Begin read the target.
    m_TargetSet = itemSetIndex;
    m_Immediate = immediateEquipUnequip;
    // Already under way: the sequence restarts with the new target, without passing through
    // CanStartAbility.
    if (IsActive()) {
        Begin();
        return true;
    }
    return StartAbility(forceEquipUnequip);
}

bool EquipUnequip::CanStartAbility() {
    const Inventory* inventory = GetInventory();
    if (!Ability::CanStartAbility() || !inventory) return false;
    // With no target there is only something to do while a set is active.
    if (m_TargetSet < 0) return inventory->ActiveItemSetIndex() != -1;
    const Item* target = inventory->ItemSetItem(m_TargetSet);
    return target && inventory->IsItemSetAvailable(m_TargetSet) && !target->IsEquipped();
}

void EquipUnequip::AbilityStarted() { Begin(); }

void EquipUnequip::Update() { Advance(); }

void EquipUnequip::AbilityStopped(bool /*force*/) {
    m_Wait.Cancel();
    m_Phase = Phase::Idle;
}

void EquipUnequip::Begin() {
    m_Wait.Cancel();
    m_Phase = Phase::Unequipping;
    // Makes an Advance further up the call stack see that its request is out of date.
    ++m_Serial;
    Advance();
}

namespace {
// The item to take off first: the one in the target's slot (when it is not the target), or with no target
// the one in the lowest slot that holds one.
Item* InTheWay(const Inventory& inventory, const Item* target, int& slot) {
    if (target) {
        slot = target->m_SlotID;
        Item* current = inventory.GetActiveItem(slot);
        return current != target ? current : nullptr;
    }
    for (int s = 0; s < inventory.m_SlotCount; ++s)
        if (Item* current = inventory.GetActiveItem(s)) {
            slot = s;
            return current;
        }
    return nullptr;
}
}  // namespace

// Each pass of the loop does one step and reads the inventory and target afresh, since the calls
// made in between can change them. It returns only to wait, when replaced, or after stopping the
// ability.
void EquipUnequip::Advance() {
    const unsigned serial = m_Serial;
    for (;;) {
        Inventory* inventory = GetInventory();
        Item* target = inventory && m_TargetSet >= 0 ? inventory->ItemSetItem(m_TargetSet) : nullptr;
        if (!inventory || m_Phase == Phase::Idle) {
            m_Phase = Phase::Idle;
            StopAbility(true);
            return;
        }
        if (m_Phase == Phase::Unequipping) {
            int slot = -1;
            Item* current = InTheWay(*inventory, target, slot);
            if (!current) {
                // The way is clear. Without a target, or with one already equipped, the work is
                // done; with items in slots 0 and 2 and target -1, two passes empty slot 0, then
                // slot 2, and the third arrives here.
                m_Phase = target && !target->IsEquipped() ? Phase::Announcing : Phase::Idle;
                continue;
            }
            if (!m_Wait.Armed()) {
                if (m_Immediate || TriggerWait::Immediate(current->m_UnequipEvent)) {
                    inventory->UnequipItem(slot);
                    continue;
                }
                // Armed once, then polled by later updates until the item's unequip event is due;
                // the item stays in its slot until then.
                m_Wait.Arm(current->m_UnequipEvent, GetGameObject(), events::OnAnimatorItemUnequip);
                return;
            }
            if (!m_Wait.Poll()) return;
            inventory->UnequipItem(slot);
            continue;
        }
        if (!target) {
            m_Phase = Phase::Idle;
            continue;
        }
        if (m_Phase == Phase::Announcing) {
            // Moved on before raising the event: a listener's new request sets its own phase,
            // which a later assignment would overwrite.
            m_Phase = Phase::Equipping;
            detail::Raise(GetGameObject(), events::OnAbilityWillEquipItem, target, target->m_SlotID);
            // A listener may have asked for another set (or stopped the ability): that request carries on.
            if (serial != m_Serial || !IsActive()) return;
            continue;
        }
        // Equipping.
        if (!m_Wait.Armed()) {
            if (m_Immediate || TriggerWait::Immediate(target->m_EquipEvent)) {
                // Idle goes first for the same reason: a request made from within EquipItem must
                // keep the phase it sets. If none came, the next pass stops the ability.
                m_Phase = Phase::Idle;
                inventory->EquipItem(*target, target->m_SlotID);
                if (serial != m_Serial) return;
                continue;
            }
            m_Wait.Arm(target->m_EquipEvent, GetGameObject(), events::OnAnimatorItemEquip);
            return;
        }
        if (!m_Wait.Poll()) return;
        m_Phase = Phase::Idle;
        inventory->EquipItem(*target, target->m_SlotID);
        if (serial != m_Serial) return;
    }
}

}  // namespace engine::kit
