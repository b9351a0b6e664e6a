/*
 * Polls the attached character's two ultimate handlers once a frame and turns each one's progress
 * and running state into ring visibility and fill. The hero and weapon paths share no state, so a
 * character with only one handler leaves the other's rings as they were.
 */
#include "match/hud/monitors/UltimateAttackCharacterMonitor.hpp"

#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"

namespace zk {

namespace {

// Shows or hides a ring, touching it only when it is not so already.
void Show(engine::Image* image, bool shown) {
    if (image && image->Enabled() != shown) image->SetEnabled(shown);
}

}  // namespace

void UltimateAttackCharacterMonitor::ShowHero(const UltimateCharge& charge) {
    engine::Image* charging = progressUltimateAttackImage.Get();
    engine::Image* full = progressUltimateAttackImageFull.Get();
    engine::Animator* animator = ultimateAttackAnimator.Get();
    const float c = charge.progress / 100;
    // Tested before the charge level, so a running ultimate at 100 percent still takes this branch
    // and the full ring follows the time left: 40 gives a fill of 0.4.
    if (charge.executed) {
        Show(charging, false);
        Show(full, true);
        if (animator && !animator->Enabled()) animator->SetEnabled(true);
        // Progress of 99.5 already counts as charged, and the fill is then rounded up to a whole
        // ring.
        if (full) full->SetFillAmount(c);
    } else if (c > 0.99f) {
        if (full) full->SetFillAmount(1);
        Show(charging, false);
        Show(full, true);
        if (animator && animator->Enabled()) animator->SetEnabled(false);
    } else {
        Show(charging, true);
        Show(full, false);
        if (charging) charging->SetFillAmount(c);
    }
}

void UltimateAttackCharacterMonitor::ShowWeapon(const UltimateCharge& charge) {
    engine::Image* charging = progressWeaponUltimateAttackImage.Get();
    engine::Image* full = progressWeaponUltimateAttackImageFull.Get();
    if (charge.executed) {
        // Returns before any fill is set, so the charging ring keeps its last fill while the
        // weapon's ultimate runs.
        Show(charging, true);
        Show(full, false);
        return;
    }
    const float p = charge.progress / 100;
    if (charging) charging->SetFillAmount(p);
    Show(charging, p <= 0.99f);
    Show(full, p > 0.99f);
}

void UltimateAttackCharacterMonitor::Update() {
    // A character detached or gone is read no more.
    if (!Character()) return;
    if (const UltimateAttackHandler* handler = CharacterComponent<UltimateAttackHandler>())
        ShowHero({handler->GetChargeProgress(), handler->Executing()});
    if (const WeaponUltimateAttackHandler* weapon = CharacterComponent<WeaponUltimateAttackHandler>())
        ShowWeapon({weapon->GetChargeProgress(), weapon->Executing()});
}

}  // namespace zk
