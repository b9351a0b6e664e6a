#pragma once
// The two ultimate rings of the HUD: the hero ultimate's and the weapon ultimate's charge, read each frame
// from the attached character's handlers (attach form K): its UltimateAttackHandler and its
// WeaponUltimateAttackHandler.
//
//   monitor.progressUltimateAttackImage = &charging;  monitor.progressUltimateAttackImageFull = &full;
//
// A ring is shown while its image is enabled; the fill of the charging ring is the charge (0 to 1). While
// an ultimate runs its handler reports the time left as its progress. Main thread only.
#include <functional>
#include <optional>

#include "engine/GameObject.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/monitors/HudMonitor.hpp"

namespace zk {

// What a ring reads of an ultimate handler.
struct UltimateCharge {
    float progress = 0;  // percent
    bool executed = false;
};

class UltimateAttackCharacterMonitor final : public HudMonitor {
public:
    engine::Ref<engine::Image> progressUltimateAttackImage;
    engine::Ref<engine::Image> progressUltimateAttackImageFull;
    engine::Ref<engine::Image> progressWeaponUltimateAttackImage;
    engine::Ref<engine::Image> progressWeaponUltimateAttackImageFull;
    engine::Ref<engine::Animator> ultimateAttackAnimator;

    UltimateAttackCharacterMonitor() : HudMonitor(AttachForm::K) {}

    // One frame's display of each ring.
    void ShowHero(const UltimateCharge& charge);
    void ShowWeapon(const UltimateCharge& charge);

protected:
    void Update() override;
};

}  // namespace zk
