#pragma once
// The kit's crosshair monitor: the crosshair image of the attached character's aim, the target under it and the
// blocked-shot check.
//
// Each frame while a character is attached, the character's aim (its look source's ray, HitEvents.hpp) is cast
// against the impact layers of the shootable weapon it has equipped (all but ignore-raycast and UI without
// one). The current target is the owner of the damage target the ray meets when that owner is on one of the
// character's enemy layers (its layer manager's; layer 29 without one); the image shows m_TargetColor on a
// target and the default colour otherwise. With a shootable weapon equipped and something aimed at, the line
// of fire from the weapon's fire point to the aimed point is checked: while something else stands in it,
// "OnInvalidHitscanCollision"(that object, the point where the line meets it) is raised on the character every
// frame; when it is clear again, "OnValidHitscanCollision" once (also when the aim or the weapon goes, and to
// the character left behind by an attach).
//
// The image is shown while a character is attached, the monitor is visible (CharacterMonitor::IsVisible) and the
// crosshairs are shown: ShowCrosshairs(false, true) hides them until ShowCrosshairs(true, true); calls without
// force change nothing while they are hidden so.
//
// Frame-order slot: Update.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine::kit {

class ShootableWeapon;

class CrosshairsMonitor : public CharacterMonitor {
public:
    // --- Designer-set.
    Ref<Image> m_CrosshairsImage;
    Color m_TargetColor{1, 0, 0, 1};

    [[nodiscard]] Color DefaultColor() const { return m_DefaultColor; }
    // The colour without a target; the image takes it at once when no target is under the crosshairs.
    void SetDefaultColor(Color color);
    [[nodiscard]] GameObject* CurrentTarget() const { return m_Target.Get(); }
    void ShowCrosshairs(bool show, bool force = false);
    [[nodiscard]] bool CrosshairsShown() const;
    [[nodiscard]] bool LineOfFireBlocked() const { return m_Blocked; }

    // Ends a blocked state on the character left, runs the base step and forgets the target.
    void Attach(Ref<GameObject> character) override;

protected:
    // Creation: the base step, then the image takes the default colour.
    void Awake() override;
    // Every frame: the image, the target and the blocked-shot check.
    void Update() override;

private:
    [[nodiscard]] ShootableWeapon* EquippedWeapon();
    void SetClear(GameObject& character);
    void Paint(Color color);

    Color m_DefaultColor{1, 1, 1, 1};
    Ref<GameObject> m_Target;
    bool m_Blocked = false;
    bool m_ShowRequested = true;
    bool m_ForcedHidden = false;
    bool m_Painted = false;
    Color m_PaintedColor;
};

}  // namespace engine::kit
