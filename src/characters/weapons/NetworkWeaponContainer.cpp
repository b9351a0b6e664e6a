/*
 * Copies a weapon record onto the kit parts of a weapon object in three stages: the item, then the
 * usable part, then the shootable part. Each stage returns early when the next part is absent, so
 * a melee or throwable weapon still gets its slot, rarity and use rate.
 */
#include "characters/weapons/NetworkWeaponContainer.hpp"

#include "characters/records/Weapon.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"

namespace zk {

void NetworkWeaponContainer::Configure(const Weapon& weapon, std::int32_t slot, bool isBot) {
    engine::kit::Item* item = m_Item.Get();
    engine::kit::UsableItem* usable = m_UsableItem.Get();
    if (!item || !usable) {
        engine::Log::Error("[characters] the weapon '" + GetGameObject().Name() + "' has no " +
                           (item ? "usable part" : "item") + " to set up from weapon " + weapon.WeaponId());
        // With only the usable part unset, the slot and rarity below are still written.
        if (!item) return;
    }
    item->m_UIMonitorID = slot;
    item->m_RarityID = weapon.RarityId();
    if (!usable) return;
    // A longer rate means slower fire: a record's 0.1 becomes 0.25 for a bot.
    usable->m_UseRate = weapon.FireRate() * (isBot ? kBotUseRateFactor : 1.0f);
    auto* shootable = dynamic_cast<engine::kit::ShootableWeapon*>(usable);
    if (!shootable) return;
    shootable->m_ClipSize = weapon.ClipSize();
    // Runs the setter once more against the clip size just written, so it has to follow that line.
    shootable->SetClipRemaining(shootable->ClipRemaining());
    shootable->m_CameraRecoilAccumulation = weapon.RecoilAccumulative();
    shootable->m_RotationCameraRecoil = {weapon.RecoilMin(), weapon.RecoilMax()};
    shootable->m_Spread = weapon.Accuracy();
}

}  // namespace zk
