/*
 * Fires shots from a clip as rays, projectiles or one held projectile. A use passes CanUseItem,
 * then UseItem counts the shot and calls Fire; a replayed use enters with a given direction and
 * skips the fire mode, heat and reload tests. Fire chooses between FireFixed, FireProjectile and
 * FireHitscan by the templates and fire type. The clip and shot counters are shared: UseItem
 * changes them, CanUseItem and CanStopItemUse read them, ReloadItem refills the clip. The held
 * projectile stays in m_SpawnedProjectile until the use stops or the weapon is destroyed.
 */
#include "engine/kit/weapons/ShootableWeapon.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Time.hpp"
#include "engine/device/Random.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/health/DamageData.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/TrajectoryObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

namespace {
// Ammunition without a limit. ReloadItem takes the smaller of this and the missing rounds, so the
// clip is simply filled.
constexpr int kUnlimited = std::numeric_limits<int>::max();

GameObject& LocationOr(const Ref<GameObject>& location, GameObject& fallback) {
    GameObject* g = location.Get();
    return g ? *g : fallback;
}
}  // namespace

// --- Clip and aim.

void ShootableWeapon::SetClipRemaining(int remaining) { m_ClipRemaining = std::clamp(remaining, 0, m_ClipSize); }

// No consumable definition means unlimited ammunition, while a definition without an inventory to
// draw from means none.
int ShootableWeapon::AmmoAvailable() const {
    if (!m_ConsumableItemDefinition) return kUnlimited;
    const Inventory* inventory = GetInventory();
    return inventory ? inventory->GetItemIdentifierAmount(*m_ConsumableItemDefinition) : 0;
}

Vector3 ShootableWeapon::FirePoint() const {
    return LocationOr(m_FirePointLocation, GetGameObject()).GetTransform().Position();
}

// Falls back in two steps: the raycast origin, then the fire point, then the weapon's own object.
Vector3 ShootableWeapon::RaycastOrigin() const {
    return m_RaycastOriginLocation ? m_RaycastOriginLocation->GetTransform().Position() : FirePoint();
}

// The character aims from its look position but the shot leaves from elsewhere, so the direction
// is turned to meet the aimed point. Example: from (0.5, 1.6, 0) to an aim point (0, 1.6, 10)
// gives about (-0.05, 0, 1). When the two points coincide the look direction is used.
Vector3 ShootableWeapon::FireDirection(Vector3 from) const {
    const GameObject* character = Character();
    if (!character) return GetTransform().Rotation() * Vector3::Forward();
    const AimPoint aim = Aim(*character, m_ImpactLayers, m_HitscanFireRange);
    const Vector3 direction = DirectionTo(from, aim.point);
    return direction == Vector3::Zero() ? aim.direction : direction;
}

// Up is swapped for right when the direction is within about 8 degrees of vertical: the cross
// product of nearly parallel vectors has almost no length and gives no dependable axis.
Vector3 ShootableWeapon::Spread(Vector3 direction) const {
    if (!(m_Spread > 0)) return direction;
    // A direction within the cone: tilted by up to the spread, about a random axis across the fire direction.
    const Vector3 across = Vector3::Cross(direction, std::abs(direction.y) < 0.99f ? Vector3::Up() : Vector3::Right());
    const float turn = Random::Range(0.0f, 360.0f);
    // Turning the axis about the direction keeps the two perpendicular, so the second rotation
    // tilts the shot by exactly the drawn angle: with a spread of 3 and a draw of 2, the shot is 2
    // degrees off.
    const Vector3 axis = Quaternion::AngleAxis(turn, direction) * across.Normalized();
    return (Quaternion::AngleAxis(Random::Range(0.0f, m_Spread), axis) * direction).Normalized();
}

// --- Use hooks.

void ShootableWeapon::StartItemUse(Use& /*ability*/) {
    // m_BurstShots is not reset here, so starting a new use does not skip the delay after a full
    // burst.
    m_ShotsThisUse = 0;
    m_ReportedNoTemplate = false;
}

// Other fire types and a fixed projectile need no projectile template. The error is written once
// per use, as StartItemUse clears the flag, and not for every refused shot.
bool ShootableWeapon::HasProjectileTemplate() {
    if (m_FireType != FireType::Projectile || m_FixedProjectile.IsSet() || m_Projectile.IsSet()) return true;
    if (!m_ReportedNoTemplate)
        detail::Error(&GetGameObject(), "fires projectiles but has no projectile template; it does not fire");
    m_ReportedNoTemplate = true;
    return false;
}

bool ShootableWeapon::Reloading() const {
    const GameObject* character = Character();
    const auto* locomotion = character ? character->GetComponent<CharacterLocomotion>() : nullptr;
    if (!locomotion) return false;
    for (const Reload* reload : locomotion->GetAbilities<Reload>())
        if (reload->ReloadingItem() == this) return true;
    return false;
}

// A reload ability with slot -1 serves every slot. The matching ones are tried in turn until one
// starts.
void ShootableWeapon::StartReload() {
    GameObject* character = Character();
    auto* locomotion = character ? character->GetComponent<CharacterLocomotion>() : nullptr;
    if (!locomotion || !CanReloadItem()) return;
    for (Reload* reload : locomotion->GetAbilities<Reload>())
        if ((reload->m_SlotID == -1 || reload->m_SlotID == m_SlotID) && locomotion->TryStartAbility(*reload)) return;
}

bool ShootableWeapon::CanUseItem(Use& /*ability*/) {
    switch (m_FireMode) {
        case FireMode::SemiAuto:
            // One shot per use: the counter returns to 0 only in StartItemUse.
            if (m_ShotsThisUse > 0) return false;
            break;
        case FireMode::Burst:
            // Example: with 3 shots per burst, a delay of 0.5 and the last shot at 10.0, a call at
            // 10.3 is refused and one at 10.5 passes.
            if (m_BurstShots >= m_BurstCount && Time::GameTime() - m_LastShotTime < static_cast<double>(m_BurstDelay))
                return false;
            break;
        case FireMode::FullAuto:
            break;
    }
    if (m_IsHeatable && m_IsHeated) return false;
    // Tested before the clip, so an empty weapon that is already reloading does not ask for
    // another reload.
    if (!HasProjectileTemplate() || Reloading()) return false;
    // Refused even when the reload starts at once; the shot has to wait for a later call that
    // finds rounds in the clip.
    if (m_ClipRemaining <= 0) {
        if (m_AutoReload) StartReload();
        return false;
    }
    return true;
}

void ShootableWeapon::UseItem() {
    // The finished burst is cleared here and not in CanUseItem, so asking whether the weapon can
    // fire changes no counter.
    if (m_BurstShots >= m_BurstCount) m_BurstShots = 0;
    if (m_ClipRemaining > 0) --m_ClipRemaining;
    ++m_ShotsThisUse;
    ++m_BurstShots;
    m_LastShotTime = Time::GameTime();
    // The direction is worked out from the point the shot will leave from, or it would miss the
    // aimed point by the distance between the two origins.
    Fire(FireDirection(m_FireType == FireType::Instant ? RaycastOrigin() : FirePoint()));
}

// The clip follows the controlling copy's but stops at 0, and an empty clip does not hold back the
// replayed shot. The shot and burst counters stay as they are.
void ShootableWeapon::ReplayUse(Vector3 direction) {
    if (m_ClipRemaining > 0) --m_ClipRemaining;
    Fire(direction);
}

// A burst under way holds the use open: with 3 shots per burst, the answer is no after the first
// and second and yes after the third. An empty clip or a heated weapon ends it early, since
// CanUseItem refuses shots in those states.
bool ShootableWeapon::CanStopItemUse() {
    if (m_FireMode != FireMode::Burst) return true;
    const bool midBurst = m_BurstShots > 0 && m_BurstShots < m_BurstCount;
    return !midBurst || m_ClipRemaining <= 0 || (m_IsHeatable && m_IsHeated);
}

void ShootableWeapon::StopItemUse() { ReturnFixedProjectile(); }

void ShootableWeapon::OnDestroy() {
    ReturnFixedProjectile();
    UsableItem::OnDestroy();
}

// --- Reload hooks.

bool ShootableWeapon::CanReloadItem() const { return m_ClipRemaining < m_ClipSize && AmmoAvailable() > 0; }

// Example: clip size 30 with 12 left wants 18; with 10 in the inventory, 10 are taken and the clip
// holds 22. With unlimited ammunition all 18 are added and no inventory is touched.
void ShootableWeapon::ReloadItem() {
    const int wanted = m_ClipSize - m_ClipRemaining;
    const int taken = std::min(wanted, AmmoAvailable());
    if (taken <= 0) return;
    if (m_ConsumableItemDefinition)
        if (Inventory* inventory = GetInventory())
            inventory->AdjustItemIdentifierAmount(m_ConsumableItemDefinition, -taken);
    m_ClipRemaining += taken;
}

// --- Firing.

void ShootableWeapon::Fire(Vector3 direction) {
    // The limit is on the squared length, so a direction of 1e-4 or shorter is refused before it
    // is normalised.
    if (!direction.IsFinite() || direction.SqrMagnitude() < 1e-8f) {
        detail::Error(&GetGameObject(), "a shot without a direction; not fired");
        return;
    }
    direction = direction.Normalized();
    m_LastFireDirection = direction;
    // A fixed projectile comes before the fire type and uses neither the spread nor the fire
    // count.
    if (m_FixedProjectile.IsSet()) {
        FireFixed();
        return;
    }
    if (!HasProjectileTemplate()) return;
    // A fire count of 0 or less still gives one ray. All rays of a shot share one origin and cost
    // one round, each with its own spread.
    const int rays = std::max(1, m_FireCount);
    const Vector3 origin = RaycastOrigin();
    // A hit may destroy this weapon; the loop then ends before another ray reads its members.
    const Ref<ShootableWeapon> self(this);
    for (int i = 0; i < rays && self; ++i) {
        if (m_FireType == FireType::Projectile)
            FireProjectile(Spread(direction));
        else
            FireHitscan(origin, Spread(direction));
    }
}

// Two receivers may sit on the copy: the strength interface gets strength and originator, and for
// a beam the Projectile also gets the strength and this weapon as its look source.
void ShootableWeapon::Strengthen(GameObject& copy, bool asBeam) {
    GameObject* shooter = Character();
    if (auto* strenghable = copy.GetComponent<IStrenghable>())
        detail::GameCall(GetGameObject(), "the strength of a projectile", [&] {
            strenghable->SetStrength(m_Strength);
            strenghable->SetOriginator(shooter);
        });
    if (!asBeam) return;
    if (auto* beam = copy.GetComponent<Projectile>())
        detail::GameCall(GetGameObject(), "the beam of a projectile", [&] {
            beam->SetStrength(m_Strength);
            beam->SetSharedLookSource(this);
        });
}

GameObject* ShootableWeapon::SpawnRaycastProjectile(Vector3 firePoint, Vector3 direction) {
    GameObject* copy =
        SpawnCopy(GetGameObject(), m_RaycastProjectile, "the raycast projectile", firePoint, LookAlong(direction));
    if (!copy) return nullptr;
    if (auto* originable = copy->GetComponent<Originable>()) {
        GameObject* shooter = Character();
        detail::GameCall(GetGameObject(), "the originator of a projectile",
                         [&] { originable->SetOriginator(shooter); });
    }
    return copy;
}

// Up to two rays decide a shot. The first runs from the raycast origin; when it hits and a raycast
// projectile is set, a second from the fire point towards that hit can replace the object struck,
// for instance when something stands between the muzzle and the target.
void ShootableWeapon::FireHitscan(Vector3 origin, Vector3 direction) {
    GameObject* shooter = Character();
    // The hits nearest first: layer 25 ends the scan as a miss, the shooter's own colliders are passed.
    const Vector3 unit = direction.Normalized();
    RaycastHit scan;
    const RaycastHit* impact = nullptr;
    bool more =
        Physics::Raycast(origin, unit, scan, m_HitscanFireRange, m_ImpactLayers, QueryTriggerInteraction::Ignore);
    // The same limit as in NearestHit: after 33 own colliders in a row no impact is set and the
    // shot is a miss.
    for (int step = 0; more && step <= kMaxOwnColliders; ++step) {
        const GameObject& struck = scan.collider->GetGameObject();
        // Tested before the shooter's hierarchy, so a collider on this layer ends the scan even
        // when it belongs to the shooter.
        if (struck.Layer() == kProtectionLayer) {
            if (!m_WarnedProtectionName && LayerMask::LayerToName(kProtectionLayer) != "Protection")
                detail::Warning(&GetGameObject(), "The layer seems not be protection");
            m_WarnedProtectionName = true;
            break;
        }
        if (!shooter || !InHierarchy(&struck, *shooter)) {
            impact = &scan;
            break;
        }
        more = NextHit(origin, unit, m_HitscanFireRange, m_ImpactLayers, scan);
    }

    const Vector3 firePoint = FirePoint();
    // A miss raises no event and does no damage; at most it leaves a raycast projectile, set up as
    // a beam along the fired direction.
    if (!impact) {
        if (!m_RaycastProjectile.IsSet()) return;
        if (GameObject* copy = SpawnRaycastProjectile(firePoint, direction)) Strengthen(*copy, true);
        return;
    }

    GameObject* hitObject = impact->transform ? &impact->transform->GetGameObject() : &impact->collider->GetGameObject();
    Collider* hitCollider = impact->collider;
    // Where the shot landed, which the victim's critical-point multiplier is measured from: the scan's own hit,
    // or the second ray's when a raycast projectile decides it.
    Vector3 eventPoint = impact->point;
    if (m_RaycastProjectile.IsSet()) {
        const Vector3 towards = DirectionTo(firePoint, impact->point);
        Ref<GameObject> copy(SpawnRaycastProjectile(firePoint, towards));
        RaycastHit second;
        const bool landed =
            towards != Vector3::Zero() && NearestHit(firePoint, towards, Mathf::Infinity, m_ImpactLayers, shooter, second);
        // When the second ray meets nothing the copy goes back to the pool, but the first scan's
        // hit still counts below.
        if (!landed) {
            ObjectPool::Destroy(copy.Get());
            copy = nullptr;
        } else {
            eventPoint = second.point;
            GameObject* secondObject =
                second.transform ? &second.transform->GetGameObject() : &second.collider->GetGameObject();
            // When both rays meet the same object, the collider of the first is kept.
            if (secondObject != hitObject) {
                hitObject = secondObject;
                hitCollider = second.collider;
            }
        }
        if (GameObject* c = copy.Get()) Strengthen(*c, false);
    }

    const KitHit hit{m_DamageAmount, impact->point, direction, m_ImpactForce, m_ImpactForceFrames, 0, hitCollider};
    // The event or the damage below may destroy the object, so the impact event is raised only if
    // it still exists.
    const Ref<GameObject> struck(hitObject);
    // The choice hangs on the victim's view alone: when this client does not own the shooter, a
    // networked object gets neither the hit event nor kit damage, only the impact event.
    if (rooms::NetworkView* view = FindNetworkView(*hitObject)) {
        if (rooms::NetworkView* attacker = OwnedAttackerView(shooter))
            RaiseHitscanImpact(*view, *attacker, eventPoint, Vector3::Zero());
    } else {
        ApplyKitDamage(*hitObject, hit, DefaultDamageOriginator(shooter, shooter));
    }
    if (struck) RaiseObjectImpact(*struck, hit, shooter);
}

// The shot only launches the copy; no hit is worked out here. A copy with both a TrajectoryObject
// and an Originable is given the shooter through each.
void ShootableWeapon::FireProjectile(Vector3 direction) {
    const Vector3 firePoint = FirePoint();
    GameObject* copy = SpawnCopy(GetGameObject(), m_Projectile, "the projectile", firePoint, LookAlong(direction));
    if (!copy) return;
    GameObject* shooter = Character();
    if (auto* trajectory = copy->GetComponent<TrajectoryObject>())
        trajectory->Initialize(direction * m_ProjectileFireVelocityMagnitude, shooter);
    if (auto* originable = copy->GetComponent<Originable>())
        detail::GameCall(GetGameObject(), "the originator of a projectile",
                         [&] { originable->SetOriginator(shooter); });
}

void ShootableWeapon::FireFixed() {
    // Later shots of the same use still take rounds but keep the one copy. If it is destroyed
    // meanwhile, the reference is empty and the next shot makes a new one.
    if (m_SpawnedProjectile) return;  // held while the trigger is
    GameObject& point = LocationOr(m_FirePointLocation, GetGameObject());
    // Parented to the fire point so that it moves with the weapon.
    GameObject* copy = SpawnCopy(GetGameObject(), m_FixedProjectile, "the fixed projectile",
                                 point.GetTransform().Position(), point.GetTransform().Rotation(), &point);
    if (!copy) return;
    m_SpawnedProjectile = copy;
    Strengthen(*copy, m_IsLaser);
}

void ShootableWeapon::ReturnFixedProjectile() {
    GameObject* spawned = m_SpawnedProjectile.Get();
    // Cleared before the copy is returned, so a second call, as when the weapon is destroyed after
    // a stopped use, finds nothing to return.
    m_SpawnedProjectile = nullptr;
    if (spawned && !spawned->IsDestroying()) ObjectPool::Destroy(spawned);
}

}  // namespace engine::kit
