/*
 * Takes one item through a reload in three hooks: start, reload and completion, with an animation
 * event wait before each of the last two. The item is chosen when the ability starts and held by a
 * reference that is checked again after item code has run. Stopping cancels both waits and drops
 * the reference.
 */
#include "engine/kit/abilities/Reload.hpp"

#include <string>
#include <typeinfo>

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/ItemHook.hpp"
#include "engine/kit/items/UsableItem.hpp"

namespace engine::kit {

Reload::Reload() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::Manual;
    m_InputNames = {"Reload"};
}

UsableItem* Reload::Reloadable() const {
    const Inventory* inventory = GetInventory();
    if (!inventory) return nullptr;
    // The lowest matching slot wins. An item whose test throws is passed over like one that
    // refuses.
    for (int slot = 0; slot < inventory->m_SlotCount; ++slot) {
        if (m_SlotID != -1 && slot != m_SlotID) continue;
        auto* item = dynamic_cast<UsableItem*>(inventory->GetActiveItem(slot));
        bool can = false;
        if (item && detail::ItemHook(GetGameObject(), *item, "reload test", [&] { can = item->CanReloadItem(); }) &&
            can)
            return item;
    }
    return nullptr;
}

bool Reload::CanStartAbility() { return Ability::CanStartAbility() && Reloadable() != nullptr; }

bool Reload::ShouldBlockAbilityStart(Ability& startingAbility) {
    return dynamic_cast<Use*>(&startingAbility) != nullptr;
}

void Reload::AbilityStarted() {
    UsableItem* item = Reloadable();
    m_Item = item;
    if (!item) {
        StopAbility(true);
        return;
    }
    detail::ItemHook(GetGameObject(), *item, "start of reload", [&] { item->StartItemReload(); });
    // The hook may have destroyed the item or stopped this ability, which clears m_Item, so it is
    // tested before the item is touched again.
    if (!m_Item) return;
    m_Reload.Arm(item->m_ReloadEvent, GetGameObject(), events::OnAnimatorItemReload);
    // Polls at once, so a wait that is already over does not cost a frame.
    Update();
}

void Reload::Update() {
    UsableItem* item = m_Item.Get();
    if (!item) {
        StopAbility(true);
        return;
    }
    // The completion wait is armed only after ReloadItem, which keeps the order. If it is already
    // over, the same call goes on to finish the reload.
    if (m_Reload.Armed()) {
        if (!m_Reload.Poll()) return;
        detail::ItemHook(GetGameObject(), *item, "reload", [&] { item->ReloadItem(); });
        if (!m_Item) return;
        m_Complete.Arm(item->m_ReloadCompleteEvent, GetGameObject(), events::OnAnimatorItemReloadComplete);
    }
    if (!m_Complete.Armed() || !m_Complete.Poll()) return;
    detail::ItemHook(GetGameObject(), *item, "reload completion", [&] { item->ItemReloadComplete(); });
    StopAbility(true);
}

void Reload::AbilityStopped(bool /*force*/) {
    // Without this, a reload that was cut short would leave its waits armed.
    m_Reload.Cancel();
    m_Complete.Cancel();
    m_Item = nullptr;
}

}  // namespace engine::kit
