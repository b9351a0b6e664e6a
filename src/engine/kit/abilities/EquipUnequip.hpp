#pragma once
// Equip-unequip: equips an item set of the character's inventory (one item per set, see Inventory), or
// unequips everything (set -1). Started with StartEquipUnequip; it stops itself when done.
//
// Steps: the item in the target's slot (every slot for set -1) is unequipped, after that item's
// m_UnequipEvent; then "OnAbilityWillEquipItem"(Item*, slot) is raised, and after the target's
// m_EquipEvent the inventory equips it, raising "OnInventoryEquipItem"(Item*, slot). Immediate skips both
// waits, so the two events come within the call. A new request while it runs starts over from the current
// state.
#include "engine/kit/Ability.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"

namespace engine::kit {

class Item;

class EquipUnequip : public ItemAbility {
public:
    // Equip an item that becomes available while its slot is empty.
    bool m_AutoEquip = true;

    // Starts (or restarts) equipping the set; `force` skips the start test and the blocks, `immediate`
    // skips the event waits. An index outside [-1, set count) is an error line; false when not started.
    bool StartEquipUnequip(int itemSetIndex, bool forceEquipUnequip = false, bool immediateEquipUnequip = false);
    // The set being equipped (while active) or last equipped.
    [[nodiscard]] int TargetItemSetIndex() const { return m_TargetSet; }

    bool CanStartAbility() override;
    void AbilityStarted() override;
    void Update() override;
    void AbilityStopped(bool force) override;

private:
    enum class Phase { Idle, Unequipping, Announcing, Equipping };
    void Begin();
    // Goes through the phases as far as their waits allow; stops the ability when done.
    void Advance();

    int m_TargetSet = -1;
    bool m_Immediate = false;
    Phase m_Phase = Phase::Idle;
    TriggerWait m_Wait;
    // Bumped by each request, so a request made by a listener is not run over by the one it interrupted.
    unsigned m_Serial = 0;
};

}  // namespace engine::kit
