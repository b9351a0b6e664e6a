#pragma once
// Reload: reloads the usable item equipped in its slot (every slot with m_SlotID -1) that can reload.
// Starts on "Reload" (ButtonDown) by default and stops itself when done: StartItemReload, after the item's
// m_ReloadEvent ReloadItem, after its m_ReloadCompleteEvent ItemReloadComplete. While it runs it blocks the
// use ability from starting.
#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"

namespace engine::kit {

class UsableItem;

class Reload : public ItemAbility {
public:
    Reload();

    // The item being reloaded while the ability runs, else nullptr.
    [[nodiscard]] UsableItem* ReloadingItem() const { return IsActive() ? m_Item.Get() : nullptr; }

    bool CanStartAbility() override;
    bool ShouldBlockAbilityStart(Ability& startingAbility) override;
    void AbilityStarted() override;
    void Update() override;
    void AbilityStopped(bool force) override;

private:
    UsableItem* Reloadable() const;

    Ref<UsableItem> m_Item;
    TriggerWait m_Reload;
    TriggerWait m_Complete;
};

}  // namespace engine::kit
