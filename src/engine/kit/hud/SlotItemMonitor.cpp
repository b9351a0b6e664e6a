/*
 * Mirrors one inventory item into an icon, two counts and a slider. Each Update resolves the item
 * through FindItem, which keeps the last match while it still qualifies, and passes it to Show.
 * Show gathers the values into a snapshot, compares it with the last one written and touches the
 * widgets only on a difference.
 */
#include "engine/kit/hud/SlotItemMonitor.hpp"

#include <limits>
#include <string>

#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/kit/weapons/ThrowableItem.hpp"

namespace engine::kit {

namespace {
// An item without a definition counts as not held, which also keeps the dereference valid.
bool Held(const Inventory& inventory, const Item& item) {
    return item.m_ItemDefinition && inventory.GetItemIdentifierAmount(*item.m_ItemDefinition) > 0;
}
}  // namespace

void SlotItemMonitor::Awake() {
    CharacterMonitor::Awake();
    if (Slider* slider = m_AmmoSlider.Get()) {
        slider->SetMinValue(0);
        slider->SetMaxValue(100);
    }
}

void SlotItemMonitor::Attach(Ref<GameObject> character) {
    CharacterMonitor::Attach(std::move(character));
    // The cached item belonged to the former character, so the next Update searches the new
    // inventory.
    m_Item = nullptr;
}

Item* SlotItemMonitor::FindItem() {
    Inventory* inventory = CharacterComponent<Inventory>();
    if (!inventory) return nullptr;
    Item* item = m_Item.Get();
    // The cached item is tested again because it can be destroyed, change inventory or id, or run
    // out. While it passes it stays shown, even if an earlier item in the list also qualifies by
    // now.
    if (item && !item->IsDestroying() && item->GetInventory() == inventory && item->m_UIMonitorID == m_ID &&
        Held(*inventory, *item))
        return item;
    m_Item = nullptr;
    for (Item* candidate : inventory->Items())
        if (candidate->m_UIMonitorID == m_ID && Held(*inventory, *candidate)) {
            m_Item = candidate;
            return candidate;
        }
    return nullptr;
}

// A null item is passed on too, so that the widgets are cleared when nothing is attached or found.
void SlotItemMonitor::Update() { Show(Character() ? FindItem() : nullptr); }

void SlotItemMonitor::Show(Item* item) {
    Shown now;
    const auto* weapon = dynamic_cast<const ShootableWeapon*>(item);
    if (item) {
        now.item = true;
        now.icon = item->m_Icon.id;
        const Inventory* inventory = item->GetInventory();
        if (weapon) {
            now.loaded = weapon->ClipRemaining();
            const int ammo = weapon->AmmoAvailable();
            // The largest int stands for unlimited ammunition; -1 makes the text empty below.
            now.unloaded = ammo == std::numeric_limits<int>::max() ? -1 : ammo;
        } else if (inventory) {
            const auto* throwable = dynamic_cast<const ThrowableItem*>(item);
            const ItemDefinition* counted = throwable && throwable->m_ConsumableItemDefinition
                                                ? throwable->m_ConsumableItemDefinition.get()
                                                : item->m_ItemDefinition.get();
            now.loaded = counted ? inventory->GetItemIdentifierAmount(*counted) : -1;
        }
    }
    // m_Written forces the first write: an empty slot equals the default snapshot, and without the
    // flag the widgets would keep their initial content.
    if (m_Written && now == m_Shown) return;
    const bool loadedChanged = !m_Written || now.loaded != m_Shown.loaded || now.item != m_Shown.item;
    m_Shown = now;
    m_Written = true;
    if (Image* icon = m_ItemIcon.Get()) {
        icon->SetEnabled(now.item);
        if (now.item) icon->SetSpriteId(now.icon);
    }
    if (Text* loaded = m_LoadedCount.Get()) loaded->SetText(now.loaded >= 0 ? std::to_string(now.loaded) : "");
    if (Text* unloaded = m_UnloadedCount.Get()) unloaded->SetText(now.unloaded >= 0 ? std::to_string(now.unloaded) : "");
    if (Slider* slider = m_AmmoSlider.Get(); slider && loadedChanged) {
        if (weapon)
            UpdateAmmoSlider(*slider, *weapon);
        else
            slider->SetValueWithoutNotify(0);
    }
}

void SlotItemMonitor::UpdateAmmoSlider(Slider& slider, const ShootableWeapon& weapon) {
    // 15 rounds in a clip of 30 give 0.5, shown as 50. A clip size of 0 or less gives 0 instead of
    // a division by zero.
    const float share = weapon.m_ClipSize > 0 ? static_cast<float>(weapon.ClipRemaining()) / static_cast<float>(weapon.m_ClipSize) : 0.0f;
    slider.SetValueWithoutNotify(share * 100.0f);
}

}  // namespace engine::kit
