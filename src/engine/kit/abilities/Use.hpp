#pragma once
// Use: works the usable items equipped in its slot (every slot with m_SlotID -1): fires a weapon, swings
// a melee weapon, throws a grenade. Start and stop rules default to ButtonDown / ButtonUp on "Fire1".
//
// Started: "OnUseAbilityStart"(true, Use*), then for each item StartItemUse and "OnItemStartUse"(item,
// true), and the first use is asked for at once. While active, each item is used again m_UseRate seconds
// after its last use while its can-use check passes; each use raises "OnUseAbilityUsedItem"(item). A stop
// that is not forced waits for a pending use and its completion (and the item's stop-use delay) and then
// happens by itself, so a tap uses the item once; an item whose stop test refuses (a burst under way) goes on
// being used until it agrees. An item unequipped while in use is done with at once
// (StopItemUse, "OnItemStartUse"(item, false)); with none left the ability stops. Stopped: for each item StopItemUse
// and "OnItemStartUse"(item, false), then "OnUseAbilityStart"(false, Use*). See UsableItem for the hooks.
#include <memory>
#include <vector>

#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"

namespace engine::kit {

class UsableItem;

class Use : public ItemAbility {
public:
    Use();

    // The usable items it works now.
    [[nodiscard]] std::vector<UsableItem*> UsableItems() const;
    // A stop was asked for and waits for the item to finish.
    [[nodiscard]] bool StopPending() const { return m_StopRequested; }

    bool CanStartAbility() override;
    void AbilityStarted() override;
    void Update() override;
    bool CanStopAbility() override;
    void AbilityStopped(bool force) override;

private:
    struct ItemUse {
        Ref<UsableItem> item;
        TriggerWait use;
        TriggerWait complete;
        double completedAt = -1e300;
    };
    void TryUse(ItemUse& entry);
    void Step(ItemUse& entry);
    // The item's use is over: StopItemUse and "OnItemStartUse"(item, false).
    void EndUse(UsableItem& item);
    [[nodiscard]] bool Busy() const;
    // The item's stop test (a throw counts as "yes").
    bool ItemMayStop(UsableItem& item);

    std::vector<std::unique_ptr<ItemUse>> m_Uses;
    bool m_StopRequested = false;
};

}  // namespace engine::kit
