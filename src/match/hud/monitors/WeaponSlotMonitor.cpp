/*
 * Shares one slider between two sources: heat events write it for a weapon that heats, the kit's
 * ammunition update for any other. ShowsHeat decides between them on each call from the item shown
 * at that moment.
 */
#include "match/hud/monitors/WeaponSlotMonitor.hpp"

#include <cmath>

#include "characters/weapons/WarmableWeapon.hpp"
#include "engine/EventBus.hpp"
#include "engine/kit/items/Item.hpp"

namespace zk {

engine::Color WeaponSlotMonitor::HeatColor(float percent) {
    // Highest limit first: 80 is red, 79 falls through to orange.
    if (percent >= kRedFrom) return kRed;
    if (percent >= kOrangeFrom) return kOrange;
    return kCold;
}

void WeaponSlotMonitor::Attach(engine::Ref<engine::GameObject> character) {
    // Must precede the kit's step; the token is zeroed so that attaching no character leaves no
    // stale one behind.
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
    SlotItemMonitor::Attach(std::move(character));
    if (engine::GameObject* now = Character().Get())
        m_Token =
            engine::EventBus::Register(now, WarmableWeapon::kHeatEvent, this, &WeaponSlotMonitor::OnHeatableWeaponUsed);
}

void WeaponSlotMonitor::OnDestroy() {
    SlotItemMonitor::OnDestroy();
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

bool WeaponSlotMonitor::ShowsHeat() const {
    const engine::kit::Item* item = ShownItem();
    return item && item->GetComponent<WarmableWeapon>() != nullptr;
}

void WeaponSlotMonitor::Paint(engine::Color color) {
    if (engine::Image* image = m_HeatImage.Get(); image && image->GetColor() != color) image->SetColor(color);
}

void WeaponSlotMonitor::OnHeatableWeaponUsed(float shots, float maxShots) {
    // Written as a negated comparison so that a NaN maximum is refused along with zero and
    // negatives, before the division. 30 of 60 gives 50, which is orange.
    if (!ShowsHeat() || !(maxShots > 0) || !std::isfinite(shots) || !std::isfinite(maxShots)) return;
    const float percent = shots / maxShots * 100;
    if (engine::Slider* slider = m_AmmoSlider.Get()) slider->SetValue(percent);
    Paint(HeatColor(percent));
}

void WeaponSlotMonitor::UpdateAmmoSlider(engine::Slider& slider, const engine::kit::ShootableWeapon& weapon) {
    if (ShowsHeat()) return;
    SlotItemMonitor::UpdateAmmoSlider(slider, weapon);
    // Clears the tint left by a heating weapon shown earlier.
    Paint(kCold);
}

}  // namespace zk
