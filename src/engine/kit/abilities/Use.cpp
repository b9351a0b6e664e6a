/*
 * Runs a small state machine for each equipped usable item: wait for the use event, use the item,
 * wait for the completion event, then try again. Starting gathers the willing items and steps them
 * once; each frame drops items no longer equipped and steps the rest. A stop request that comes
 * too early is remembered and repeated from the update when nothing is pending. Item code runs
 * through guarded hooks, and item references are checked again because that code may destroy an
 * item.
 */
#include "engine/kit/abilities/Use.hpp"

#include <algorithm>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/ItemHook.hpp"
#include "engine/kit/items/UsableItem.hpp"

namespace engine::kit {

Use::Use() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::ButtonUp;
    m_InputNames = {"Fire1"};
}

std::vector<UsableItem*> Use::UsableItems() const {
    std::vector<UsableItem*> out;
    const Inventory* inventory = GetInventory();
    if (!inventory) return out;
    for (int slot = 0; slot < inventory->m_SlotCount; ++slot) {
        if (m_SlotID != -1 && slot != m_SlotID) continue;
        if (auto* usable = dynamic_cast<UsableItem*>(inventory->GetActiveItem(slot))) out.push_back(usable);
    }
    return out;
}

bool Use::CanStartAbility() {
    if (!Ability::CanStartAbility()) return false;
    for (UsableItem* item : UsableItems()) {
        bool can = false;
        // One willing item is enough to start; a throwing test counts as a refusal.
        if (detail::ItemHook(GetGameObject(), *item, "start test", [&] { can = item->CanStartUseItem(*this); }) && can)
            return true;
    }
    return false;
}

void Use::AbilityStarted() {
    m_StopRequested = false;
    m_Uses.clear();
    GameObject* character = &GetGameObject();
    detail::Raise(*character, events::OnUseAbilityStart, true, this);
    for (UsableItem* item : UsableItems()) {
        bool can = false;
        // Each item is asked again, since the start test returns at the first that agrees and says
        // nothing about the others.
        if (!detail::ItemHook(*character, *item, "start test", [&] { can = item->CanStartUseItem(*this); }) || !can)
            continue;
        auto entry = std::make_unique<ItemUse>();
        entry->item = item;
        item->m_InUse = true;
        detail::ItemHook(*character, *item, "start of use", [&] { item->StartItemUse(*this); });
        detail::Raise(*character, events::OnItemStartUse, item, true);
        m_Uses.push_back(std::move(entry));
    }
    // The first use is asked for at once, so a tap (start, then a stop at once) still uses the item.
    for (std::size_t i = 0; i < m_Uses.size(); ++i) Step(*m_Uses[i]);
}

void Use::Update() {
    // An item that was unequipped (or destroyed) while in use is done with.
    for (std::size_t i = 0; i < m_Uses.size();) {
        UsableItem* item = m_Uses[i]->item.Get();
        if (item && item->IsEquipped()) {
            ++i;
            continue;
        }
        std::unique_ptr<ItemUse> entry = std::move(m_Uses[i]);
        // The index stays put, because erasing moves the next entry into this place. The entry is
        // out of the list before EndUse runs its hook and listeners.
        m_Uses.erase(m_Uses.begin() + static_cast<std::ptrdiff_t>(i));
        if (item) EndUse(*item);
    }
    if (m_Uses.empty()) {
        StopAbility(true);
        return;
    }
    for (std::size_t i = 0; i < m_Uses.size(); ++i) {
        ItemUse& entry = *m_Uses[i];
        UsableItem* item = entry.item.Get();
        if (!item) continue;
        detail::ItemHook(GetGameObject(), *item, "use update", [&] { item->UseItemUpdate(); });
        Step(entry);
    }
    // Repeats the stop that was refused earlier; the items' own stop tests are asked again by
    // CanStopAbility.
    if (m_StopRequested && !Busy()) StopAbility();
}

void Use::Step(ItemUse& entry) {
    UsableItem* item = entry.item.Get();
    if (!item) return;
    // Completion is looked at before a new use, so two uses of one item never overlap. When the
    // events are due at once, a single call can run through use and completion by calling itself
    // after each wait is armed.
    if (entry.complete.Armed()) {
        if (!entry.complete.Poll()) return;
        detail::ItemHook(GetGameObject(), *item, "use completion", [&] { item->ItemUseComplete(); });
        entry.completedAt = Time::GameTime();
    }
    if (entry.use.Armed()) {
        if (!entry.use.Poll()) return;
        detail::ItemHook(GetGameObject(), *item, "use", [&] { item->UseItem(); });
        item->m_LastUseTime = Time::GameTime();
        detail::Raise(GetGameObject(), events::OnUseAbilityUsedItem, item);
        // A listener may have destroyed the item, so the reference is asked again before the
        // completion wait reads from it.
        if (!entry.item) return;
        entry.complete.Arm(item->m_UseCompleteEvent, GetGameObject(), events::OnAnimatorItemUseComplete);
        Step(entry);
        return;
    }
    // A stop waits for the item; an item that holds it (a burst under way) keeps being used meanwhile.
    if (!m_StopRequested || !ItemMayStop(*item)) TryUse(entry);
}

bool Use::ItemMayStop(UsableItem& item) {
    bool can = true;
    return !detail::ItemHook(GetGameObject(), item, "stop test", [&] { can = item.CanStopItemUse(); }) || can;
}

void Use::TryUse(ItemUse& entry) {
    UsableItem* item = entry.item.Get();
    // With m_UseRate 0.5 and a last use at 10.0, nothing happens before 10.5. The time is kept on
    // the item, so stopping and restarting the ability does not shorten the wait.
    if (!item || Time::GameTime() - item->m_LastUseTime < static_cast<double>(item->m_UseRate)) return;
    bool can = false;
    if (!detail::ItemHook(GetGameObject(), *item, "can-use check", [&] { can = item->CanUseItem(*this); }) || !can)
        return;
    entry.use.Arm(item->m_UseEvent, GetGameObject(), events::OnAnimatorItemUse);
    Step(entry);
}

bool Use::Busy() const {
    const double now = Time::GameTime();
    for (const auto& entry : m_Uses) {
        const UsableItem* item = entry->item.Get();
        if (!item) continue;
        if (entry->use.Armed() || entry->complete.Armed()) return true;
        // Holds the stop for the item's delay after completion: done at 10.0 with a delay of 0.3,
        // it is busy until 10.3. An entry with no completed use starts at -1e300, so it adds no
        // delay.
        if (now - entry->completedAt < static_cast<double>(item->m_StopUseAbilityDelay)) return true;
    }
    return false;
}

bool Use::CanStopAbility() {
    // This test also has an effect: a refusal records the request, which the update later acts on.
    // On a quick tap the release finds the use still pending, is refused here, and the stop
    // follows once the item has finished.
    if (Busy()) {
        m_StopRequested = true;
        return false;
    }
    for (const auto& entry : m_Uses) {
        if (UsableItem* item = entry->item.Get(); item && !ItemMayStop(*item)) {
            m_StopRequested = true;
            return false;
        }
    }
    return true;
}

void Use::AbilityStopped(bool /*force*/) {
    GameObject* character = &GetGameObject();
    // Moved out first: a listener may start the ability again.
    std::vector<std::unique_ptr<ItemUse>> uses = std::move(m_Uses);
    m_Uses.clear();
    m_StopRequested = false;
    for (const auto& entry : uses) {
        // A forced stop can arrive with waits still armed; cancelling them first means a use that
        // has not happened yet is dropped.
        entry->use.Cancel();
        entry->complete.Cancel();
        if (UsableItem* item = entry->item.Get()) EndUse(*item);
    }
    detail::Raise(*character, events::OnUseAbilityStart, false, this);
}

void Use::EndUse(UsableItem& item) {
    // Cleared before the hook and the event, so both already see the item as not in use.
    item.m_InUse = false;
    detail::ItemHook(GetGameObject(), item, "end of use", [&] { item.StopItemUse(); });
    detail::Raise(GetGameObject(), events::OnItemStartUse, &item, false);
}

}  // namespace engine::kit
