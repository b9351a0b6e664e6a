#pragma once
// The kit's slot-item monitor: a HUD slot that shows one item of the attached character, the item registered
// with its inventory whose UI monitor id is m_ID and whose definition the inventory holds (the first such one).
// It shows the item's icon; for a shootable weapon the rounds in its clip (m_LoadedCount), the ammunition left
// in the inventory (m_UnloadedCount, empty when unlimited) and the ammunition slider (0 to 100: the share of the
// clip loaded); for another item the amount the inventory holds of it (of its consumable, for a throwable that
// has one). Without such an item the icon is hidden and the counts are empty.
//
// The values are read each frame and the widgets written only when they change. Game monitors that show
// something else on the slider (a weapon's heat) override UpdateAmmoSlider.
//
// Frame-order slot: Update.
#include <string>

#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine::kit {

class Item;
class ShootableWeapon;

class SlotItemMonitor : public CharacterMonitor {
public:
    // --- Designer-set.
    int m_ID = 0;
    Ref<Image> m_ItemIcon;
    Ref<Text> m_LoadedCount;
    Ref<Text> m_UnloadedCount;
    Ref<Slider> m_AmmoSlider;

    // The item shown, or nullptr.
    [[nodiscard]] Item* ShownItem() const { return m_Item.Get(); }

    // The base step, then the item is looked for again.
    void Attach(Ref<GameObject> character) override;

protected:
    // Creation: the base step, then the slider's range is made 0 to 100.
    void Awake() override;
    // Every frame: finds the item when it has none, and shows what changed.
    void Update() override;
    // The slider of a shootable weapon whose clip changed: the share of the clip loaded, x 100.
    virtual void UpdateAmmoSlider(Slider& slider, const ShootableWeapon& weapon);

private:
    Item* FindItem();
    void Show(Item* item);

    Ref<Item> m_Item;
    // What the widgets show now, so that only changes are written.
    struct Shown {
        bool item = false;
        std::string icon;
        int loaded = -1;
        int unloaded = -1;
        bool operator==(const Shown&) const = default;
    };
    Shown m_Shown;
    bool m_Written = false;
};

}  // namespace engine::kit
