#pragma once
// The shootable weapon: a usable item that fires shots, each using one round of its clip.
//
// Fire paths, one per shot:
//   fixed projectile  m_FixedProjectile set: the shot keeps one copy of it at the fire point while the trigger
//                     is held (given the shot's strength and, for a laser, the weapon as its look source); the
//                     end of the use returns it, on the other clients' copies too (NetworkItemMonitor). It
//                     replaces the other two paths. Its hits are the projectile's own: it raises them through
//                     RaiseOwnedHitscanImpact, so only the shooter's client reports them.
//   hit-scan          m_FireType Instant: m_FireCount rays (each within m_Spread of the fire direction) from the
//                     raycast origin against m_ImpactLayers, nearest first. A hit on layer 25 ends the scan as
//                     a miss; hits on the shooter's own hierarchy are skipped; the next is the impact. With a
//                     raycast projectile, a copy of it flies from the fire point towards the impact and a second
//                     ray from the fire point finds the object it meets (see HitEvents.hpp for what a hit
//                     becomes; the hit point of the event is the second ray's, or the scan's own without one).
//   projectile        m_FireType Projectile: m_FireCount copies of m_Projectile from the fire point along the
//                     fire direction; a trajectory object on it flies at m_ProjectileFireVelocityMagnitude.
//
// Fire modes: SemiAuto fires once per pull of the trigger (a use of the use ability); FullAuto at the use rate
// while held; Burst fires m_BurstCount shots at the use rate per pull (a burst begun ends even when the trigger
// is let go) and the next burst no sooner than m_BurstDelay after the last shot.
//
// The can-use check, in order: the fire mode; the heat gate (m_IsHeatable and m_IsHeated: no shot); a
// projectile weapon without a template refuses (one error line per pull); a reload of this weapon in progress;
// an empty clip (which starts the character's reload ability when m_AutoReload). Reloading fills the clip from
// the inventory's m_ConsumableItemDefinition (without one the ammunition is unlimited).
//
// The fire direction (also its SharedLookSource): from the fire point towards where the character's look
// source aims (HitEvents.hpp, Aim). Spread deflects each ray; the recoil fields are data for the camera and the
// game (the kit does not turn the camera with them).
#include <memory>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/items/ItemDefinition.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine::kit {

class ShootableWeapon : public UsableItem, public SharedLookSource {
public:
    enum class FireType { Instant, Projectile };
    enum class FireMode { SemiAuto, FullAuto, Burst };
    struct MinMaxVector3 {
        Vector3 m_MinValue;
        Vector3 m_MaxValue;
    };
    // Hits on this layer end a hit-scan as a miss.
    static constexpr int kProtectionLayer = 25;

    // --- Designer-set (the character hub sets the clip size, recoil and spread from the weapon record).
    FireType m_FireType = FireType::Instant;
    FireMode m_FireMode = FireMode::SemiAuto;
    int m_BurstCount = 3;
    float m_BurstDelay = 0.25f;  // seconds
    int m_FireCount = 1;         // rays or projectiles per shot
    int m_ClipSize = 30;
    std::shared_ptr<ItemDefinition> m_ConsumableItemDefinition;  // the ammunition; none: unlimited
    bool m_AutoReload = true;
    float m_Spread = 0;  // degrees from the fire direction, at most
    float m_CameraRecoilAccumulation = 0;
    MinMaxVector3 m_RotationCameraRecoil;
    float m_HitscanFireRange = Mathf::Infinity;
    int m_ImpactLayers = kDefaultImpactLayers;
    float m_DamageAmount = 10;  // the kit's own damage, to objects without a network view
    float m_ImpactForce = 2;
    int m_ImpactForceFrames = 1;
    TemplateRef m_Projectile;
    float m_ProjectileFireVelocityMagnitude = 30;
    TemplateRef m_RaycastProjectile;
    TemplateRef m_FixedProjectile;
    bool m_IsLaser = false;
    bool m_IsHeatable = false;
    bool m_IsHeated = false;
    float m_Strength = 0;  // handed to the projectiles a shot makes
    // The third-person perspective's locations: the fire point (projectiles, the second ray), the hit-scan ray's
    // origin and the muzzle flash's place. Unset: the weapon's own object (the raycast origin: the fire point).
    Ref<GameObject> m_FirePointLocation;
    Ref<GameObject> m_RaycastOriginLocation;
    Ref<GameObject> m_MuzzleFlashLocation;

    [[nodiscard]] int ClipRemaining() const { return m_ClipRemaining; }
    // Kept within [0, m_ClipSize].
    void SetClipRemaining(int remaining);
    // The ammunition the inventory holds for a reload (a large number when unlimited).
    [[nodiscard]] int AmmoAvailable() const;

    // Where projectiles leave and where the hit-scan ray starts, now.
    [[nodiscard]] Vector3 FirePoint() const;
    [[nodiscard]] Vector3 RaycastOrigin() const;
    // The unit direction from `from` to where the character aims.
    [[nodiscard]] Vector3 FireDirection(Vector3 from) const;
    // SharedLookSource: the fire direction from the fire point.
    [[nodiscard]] Vector3 GetFireDirection() const override { return FireDirection(FirePoint()); }
    // The fixed projectile held now, or nullptr.
    [[nodiscard]] GameObject* SpawnedProjectile() const { return m_SpawnedProjectile.Get(); }
    // Shots since the trigger was pulled, and in the current burst.
    [[nodiscard]] int ShotsThisUse() const { return m_ShotsThisUse; }
    [[nodiscard]] int BurstShots() const { return m_BurstShots; }

    // One shot along the direction (before spread) by the path of the weapon; no check, no round used.
    void Fire(Vector3 direction);

    // --- Use and reload hooks (UsableItem).
    void StartItemUse(Use& ability) override;
    bool CanUseItem(Use& ability) override;
    void UseItem() override;
    bool CanStopItemUse() override;
    void StopItemUse() override;
    [[nodiscard]] bool CanReloadItem() const override;
    void ReloadItem() override;
    [[nodiscard]] Vector3 UseDirection() const override { return m_LastFireDirection; }
    void ReplayUse(Vector3 direction) override;
    // The fixed projectile a replayed use made goes back.
    void ReplayStopUse() override { ReturnFixedProjectile(); }

protected:
    // Destruction: a fixed projectile held goes back.
    void OnDestroy() override;

private:
    void FireHitscan(Vector3 origin, Vector3 direction);
    void FireProjectile(Vector3 direction);
    void FireFixed();
    void ReturnFixedProjectile();
    // A copy of the raycast projectile at the fire point looking along the direction, given the shooter.
    GameObject* SpawnRaycastProjectile(Vector3 firePoint, Vector3 direction);
    void Strengthen(GameObject& copy, bool asBeam);
    [[nodiscard]] Vector3 Spread(Vector3 direction) const;
    [[nodiscard]] bool Reloading() const;
    void StartReload();
    [[nodiscard]] bool HasProjectileTemplate();

    int m_ClipRemaining = 0;
    int m_ShotsThisUse = 0;
    int m_BurstShots = 0;
    double m_LastShotTime = -1e300;
    Vector3 m_LastFireDirection;
    Ref<GameObject> m_SpawnedProjectile;
    bool m_ReportedNoTemplate = false;
    bool m_WarnedProtectionName = false;
};

}  // namespace engine::kit
