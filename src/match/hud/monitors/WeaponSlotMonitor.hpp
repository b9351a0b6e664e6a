#pragma once
// A weapon slot of the HUD: the kit's slot-item monitor (icon, rounds in the clip, ammunition left, the clip's
// share on the slider) where a weapon that heats (WarmableWeapon: the heavy machine gun, the minigun) shows its
// heat on the slider instead: each "OnHeatableWeaponUsed"(heat, max) on the attached character sets it to
// heat / max x 100, and m_HeatImage (the slider's fill) turns white below 50, orange from 50 and red from 80.
// A slot showing a weapon that does not heat ignores the heat of the character's other weapons.
//
//   auto& slot = object.AddComponent<zk::WeaponSlotMonitor>();
//   slot.m_ID = 0;  // the primary weapon (the item's UI monitor id)
//
// Frame-order slot: Update (the kit's). Main thread only.
#include "engine/Event.hpp"
#include "engine/kit/hud/SlotItemMonitor.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

class WeaponSlotMonitor final : public engine::kit::SlotItemMonitor {
public:
    static constexpr float kOrangeFrom = 50;
    static constexpr float kRedFrom = 80;
    static constexpr engine::Color kCold{1, 1, 1, 1};
    static constexpr engine::Color kOrange{1, 146.0f / 255.0f, 0, 1};
    static constexpr engine::Color kRed{1, 10.0f / 255.0f, 0, 1};

    engine::Ref<engine::Image> m_HeatImage;

    // The colour of a heat in percent.
    [[nodiscard]] static engine::Color HeatColor(float percent);

    // Moves the heat subscription from the character before to the new one, around the kit's step.
    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    void OnDestroy() override;
    // A weapon that heats keeps its heat on the slider; another shows its clip (and the cold colour).
    void UpdateAmmoSlider(engine::Slider& slider, const engine::kit::ShootableWeapon& weapon) override;

private:
    void OnHeatableWeaponUsed(float shots, float maxShots);
    [[nodiscard]] bool ShowsHeat() const;
    void Paint(engine::Color color);

    engine::EventToken m_Token = 0;
};

}  // namespace zk
