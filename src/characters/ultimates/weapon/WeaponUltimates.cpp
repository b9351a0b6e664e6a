/*
 * Gives a character its weapon ultimates and carries out what they do. AttachWeaponUltimates puts
 * the handler on the root and adds an attack child per asset code. At a start the handler calls
 * Execute, which usually saves some weapon fields, changes them and calls Run for the timer;
 * EndUltimate calls the base end first and then puts the saved values back. Saved values are
 * optional or flagged, so an end with no change behind it does not write them. Other ultimates
 * leave the weapon alone and act on hits heard through ListenToOwnHits.
 */
#include "characters/ultimates/weapon/WeaponUltimates.hpp"

#include <algorithm>
#include <utility>

#include "characters/hub/CharacterManager.hpp"
#include "characters/ultimates/weapon/UltimateShots.hpp"
#include "characters/ultimates/zones/UAV.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "characters/weapons/WarmableWeapon.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"
#include "engine/kit/weapons/ThrowableItem.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

using engine::kit::ShootableWeapon;

namespace {

// Each attack gets an object of its own because ConfigureUltimates switches whole objects. The
// asset goes to two places that must agree: m_Asset finds the weapon, the handler's entry finds
// the attack.
template <typename T>
T& AddWeaponUltimate(WeaponUltimateAttackHandler& handler, engine::GameObject& parent, const std::string& asset,
                     const std::string& name) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    T& attack = object.AddComponent<T>();
    attack.m_Asset = asset;
    handler.AddUltimate(asset, attack);
    return attack;
}

void BuildElectricSphere(engine::GameObject& root) {
    auto& zone = root.AddComponent<engine::SphereCollider>();
    zone.SetIsTrigger(true);
    zone.SetRadius(2);
}
}  // namespace

// ---- set-up

void RegisterWeaponUltimateTemplates(engine::Templates& templates) {
    if (!templates.IsRegistered(kElectricSphereTemplate))
        templates.Register(kElectricSphereTemplate, BuildElectricSphere);
    RegisterUltimateShotTemplates(templates);
}

WeaponUltimateAttackHandler& AttachWeaponUltimates(engine::GameObject& root, bool isBot) {
    RegisterWeaponUltimateTemplates(engine::Engine::Current().GetTemplates());
    // A tag that was already chosen is kept; only an untagged root becomes player or bot.
    if (root.CompareTag("Untagged")) root.SetTag(isBot ? kBotTag : kPlayerTag);
    if (!root.GetComponent<InvisibleStateReceiver>()) root.AddComponent<InvisibleStateReceiver>();
    auto& handler = root.AddComponent<WeaponUltimateAttackHandler>();
    engine::GameObject& parent = engine::GameObject::Create(kWeaponUltimatesObject, &root);
    // GetAttack compares these codes with that of the weapon in hand. A code without a line here,
    // such as "11", makes Prepare log an error and start nothing.
    AddWeaponUltimate<AssaultRifleUltimateAttack>(handler, parent, "00", "AssaultRifleUltimate");
    AddWeaponUltimate<BazookahUltimateAttack>(handler, parent, "01", "BazookahUltimate").ultimateProjectile = {
        kFireRocketKey};
    AddWeaponUltimate<ChemicalGunUltimateAttack>(handler, parent, "02", "ChemicalGunUltimate");
    AddWeaponUltimate<CrossBowUltimateAttack>(handler, parent, "03", "CrossBowUltimate");
    AddWeaponUltimate<ElectricGunUltimateAttack>(handler, parent, "04", "ElectricGunUltimate");
    AddWeaponUltimate<FlameThrowerUltimateAttack>(handler, parent, "05", "FlameThrowerUltimate");
    AddWeaponUltimate<GravityGunUltimateAttack>(handler, parent, "06", "GravityGunUltimate").ultimateProjectile = {
        kGravityShotKey};
    AddWeaponUltimate<GrenadeUltimateAttack>(handler, parent, "07", "GrenadeUltimate");
    AddWeaponUltimate<HMGUltimateAttack>(handler, parent, "08", "HMGUltimate");
    AddWeaponUltimate<HuntingRifleUltimateAttack>(handler, parent, "09", "HuntingRifleUltimate");
    AddWeaponUltimate<IceGunUltimateAttack>(handler, parent, "10", "IceGunUltimate");
    AddWeaponUltimate<MiniGunUltimateAttack>(handler, parent, "12", "MiniGunUltimate");
    AddWeaponUltimate<PistolUltimateAttack>(handler, parent, "13", "PistolUltimate");
    AddWeaponUltimate<RailGunUltimateAttack>(handler, parent, "14", "RailGunUltimate");
    AddWeaponUltimate<SawGunUltimateAttack>(handler, parent, "15", "SawGunUltimate");
    AddWeaponUltimate<ShootGunUltimateAttack>(handler, parent, "16", "ShootGunUltimate");
    AddWeaponUltimate<SMGUltimateAttack>(handler, parent, "17", "SMGUltimate");
    auto& venom = AddWeaponUltimate<VenomGrenadeUltimateAttackl>(handler, parent, "18", "VenomGrenadeUltimate");
    venom.venomGas = &MakeVenomGas(venom.GetGameObject(), root);
    AddWeaponUltimate<SniperRifleUltimateAttack>(handler, parent, "19", "SniperRifleUltimate");
    AddWeaponUltimate<TommyGunUltimateAttack>(handler, parent, "20", "TommyGunUltimate");
    return handler;
}

// ---- SavedClip

void SavedClip::Grow(ShootableWeapon& weapon, int newSize, int extra) {
    // The old size is saved before it is overwritten, so do not call Grow twice without a Restore
    // between. The size goes up before the count, so the new count fits the clip. Example: size 30
    // with 12 left, newSize 60 and extra 12 give size 60 with 24 left.
    size = weapon.m_ClipSize;
    saved = true;
    weapon.m_ClipSize = newSize;
    weapon.SetClipRemaining(weapon.ClipRemaining() + extra);
}

void SavedClip::Restore(ShootableWeapon& weapon) {
    if (!saved) return;
    saved = false;
    weapon.m_ClipSize = size;
    // Rounds above the old size are dropped: back at size 30, 45 left becomes 30, while 20 left
    // stays 20.
    weapon.SetClipRemaining(std::min(weapon.ClipRemaining(), size));
}

// ---- 00

void AssaultRifleUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon()) {
        m_Saved.emplace(w->m_CameraRecoilAccumulation, w->m_RotationCameraRecoil);
        w->m_CameraRecoilAccumulation = 0;
        w->m_RotationCameraRecoil = {};
    }
    // Outside the weapon check: with no weapon found, the boost is still sent and the run still
    // takes its time.
    SendExtraDamage(strength);
    Run(onExecute, GetDuration());
}

void AssaultRifleUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (ShootableWeapon* w = Weapon(); w && m_Saved) {
        w->m_CameraRecoilAccumulation = m_Saved->first;
        w->m_RotationCameraRecoil = m_Saved->second;
    }
    m_Saved.reset();
    // Takes back the strength sent at the start; nothing else in this class tells the server that
    // the boost is over.
    SendExtraDamage(0);
}

// ---- 01, 06

void ProjectileSwapUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon(); w && ultimateProjectile.IsSet()) {
        // m_Field is a pointer to a member, so one class can swap different projectile fields.
        // With no ultimateProjectile set, the weapon keeps its own shots and the run just takes
        // its time.
        m_Saved = w->*m_Field;
        w->*m_Field = ultimateProjectile;
    }
    Run(onExecute, GetDuration());
}

void ProjectileSwapUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (ShootableWeapon* w = Weapon(); w && m_Saved) w->*m_Field = *m_Saved;
    m_Saved.reset();
}

void BazookahUltimateAttack::Execute(ExecuteCallback onExecute) {
    SendExtraDamage(strength);
    ProjectileSwapUltimateAttack::Execute(std::move(onExecute));
}

void BazookahUltimateAttack::EndUltimate() {
    ProjectileSwapUltimateAttack::EndUltimate();
    SendExtraDamage(0);
}

// ---- 02, 10, 14, 15: debuffs

void DebuffingUltimateAttack::Execute(ExecuteCallback onExecute) {
    // No weapon field changes: during the run each own hit goes to OnOwnHit, which debuffs the
    // victim with m_Index. Hits are raised on the owner's client, so on other copies this is just
    // a timer.
    ListenToOwnHits();
    Run(onExecute, GetDuration());
}

void DebuffingUltimateAttack::OnOwnHit(int victimViewId, engine::Vector3 /*point*/) {
    SendDebuff(victimViewId, m_Index);
}

// ---- 03

void CrossBowUltimateAttack::Execute(ExecuteCallback onExecute) {
    ListenToOwnHits();
    Run(onExecute, GetDuration());
}

// ---- 04

void ElectricGunUltimateAttack::Execute(ExecuteCallback onExecute) {
    ListenToOwnHits();
    Run(onExecute, GetDuration());
}

void ElectricGunUltimateAttack::OnOwnHit(int victimViewId, engine::Vector3 /*point*/) {
    const engine::rooms::NetworkView* own = CharacterView();
    // The hit carries a view id, so the victim is looked up through this character's own room
    // client. If it is not found, no sphere is made.
    engine::rooms::NetworkView* victim = own ? own->Client().Network().Find(victimViewId) : nullptr;
    if (!victim || !sphere.IsSet()) return;
    const engine::Transform& t = victim->GetTransform();
    // Each hit makes a new sphere, and Keep hands it to the run, whose end destroys it.
    if (engine::GameObject* made =
            engine::Engine::Current().GetTemplates().Instantiate(sphere.key, t.Position(), t.Rotation()))
        Keep(*made);
}

// ---- 07

void GrenadeUltimateAttack::Execute(ExecuteCallback onExecute) {
    // Stored so that the end restores this very item, whichever of the two sources it came from.
    m_Item = grenadeItem ? grenadeItem : engine::Ref<engine::kit::UsableItem>(WeaponItem());
    if (engine::kit::UsableItem* item = m_Item.Get()) {
        auto* throwable = dynamic_cast<engine::kit::ThrowableItem*>(item);
        // The re-equip event exists on throwables alone; for another item its saved value stays
        // empty and the end skips it.
        m_Saved = Saved{item->m_UseRate, item->m_StopUseAbilityDelay, item->m_UseEvent, item->m_UseCompleteEvent,
                        throwable ? std::optional(throwable->m_ReequipEvent) : std::nullopt};
        const engine::kit::AnimationEventTrigger quick{false, kAtOnce};
        item->m_UseRate = kAtOnce;
        item->m_StopUseAbilityDelay = kAtOnce;
        item->m_UseEvent = quick;
        item->m_UseCompleteEvent = quick;
        if (throwable) throwable->m_ReequipEvent = quick;
    }
    Run(onExecute, GetDuration());
}

void GrenadeUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (engine::kit::UsableItem* item = m_Item.Get(); item && m_Saved) {
        item->m_UseRate = m_Saved->useRate;
        item->m_StopUseAbilityDelay = m_Saved->stopDelay;
        item->m_UseEvent = m_Saved->use;
        item->m_UseCompleteEvent = m_Saved->useComplete;
        if (auto* throwable = dynamic_cast<engine::kit::ThrowableItem*>(item); throwable && m_Saved->reequip)
            throwable->m_ReequipEvent = *m_Saved->reequip;
    }
    m_Saved.reset();
}

// ---- 08

void HMGUltimateAttack::Execute(ExecuteCallback onExecute) {
    // Both arguments are worked out before Grow changes the weapon. Size 100 with 40 left becomes
    // 200 with 80 left.
    if (ShootableWeapon* w = Weapon()) m_Clip.Grow(*w, w->m_ClipSize * 2, w->ClipRemaining());
    Run(onExecute, GetDuration());
}

void HMGUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (ShootableWeapon* w = Weapon()) m_Clip.Restore(*w);
}

// ---- 09, 20

void UseRateUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon()) {
        m_Saved = w->m_UseRate;
        // A fixed rate wins over the factor. Without one, a rate of 0.2 and a factor of 0.5 give
        // 0.1.
        w->m_UseRate = m_Fixed ? *m_Fixed : w->m_UseRate * m_Factor;
    }
    Run(onExecute, GetDuration());
}

void UseRateUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    // Writes back the saved rate; dividing by the factor would not undo a fixed rate and could
    // leave a rounding error.
    if (ShootableWeapon* w = Weapon(); w && m_Saved) w->m_UseRate = *m_Saved;
    m_Saved.reset();
}

// ---- 12

void MiniGunUltimateAttack::Execute(ExecuteCallback onExecute) {
    // Nothing is saved: the end calls the opposite method on the same component. A weapon without
    // that component keeps its behaviour for the run.
    if (ShootableWeapon* w = Weapon())
        if (auto* heat = w->GetComponent<WarmableWeapon>()) heat->Unwarmable();
    Run(onExecute, GetDuration());
}

void MiniGunUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (ShootableWeapon* w = Weapon())
        if (auto* heat = w->GetComponent<WarmableWeapon>()) heat->Warmable();
}

// ---- 13

void PistolUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon()) {
        m_Saved = Saved{w->m_FireMode, w->m_BurstCount, w->m_BurstDelay};
        // The extra is twice the rounds left, so the count triples like the size: size 12 with 5
        // left becomes 36 with 5 + 10 = 15 left.
        m_Clip.Grow(*w, w->m_ClipSize * 3, 2 * w->ClipRemaining());
        w->m_FireMode = ShootableWeapon::FireMode::Burst;
        w->m_BurstCount = kBurstCount;
        w->m_BurstDelay = kBurstDelay;
    }
    Run(onExecute, duration);
}

void PistolUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    ShootableWeapon* w = Weapon();
    if (!w) return;
    if (m_Saved) {
        w->m_FireMode = m_Saved->mode;
        w->m_BurstCount = m_Saved->burstCount;
        w->m_BurstDelay = m_Saved->burstDelay;
    }
    m_Saved.reset();
    m_Clip.Restore(*w);
}

// ---- 14

void RailGunUltimateAttack::Start() {
    // The watch lasts from Start to OnDestroy, whether or not this ultimate is running. Its
    // callback holds this, so it has to stop before the object is gone.
    m_Watch.Start(*this, [this](std::int32_t status) { OnDebuffStatus(status); });
}

void RailGunUltimateAttack::OnDestroy() {
    m_Watch.Stop();
    DebuffingUltimateAttack::OnDestroy();
}

void RailGunUltimateAttack::OnDebuffStatus(std::int32_t status) {
    // Any status other than kBlind counts as not blind, so a change to another debuff also clears
    // the camera flag and stops the shake.
    const bool blind = status == kBlind;
    if (engine::kit::CameraController* camera = engine::kit::CameraController::Main())
        if (engine::Animator* volume = camera->VolumeAnimator().Get())
            volume->SetBool(engine::kit::CameraController::kBlindParameter, blind);
    // The shake only on the local player's own character: the others' cameras do not follow it.
    const CharacterManager* hub = GetComponentInParent<CharacterManager>(true);
    auto* locomotion = GetComponentInParent<engine::kit::CharacterLocomotion>(true);
    if (!hub || hub->IsBot() || !hub->IsOwnedHere() || !locomotion) return;
    if (auto* shake = locomotion->GetEffect<engine::kit::MiniShake>())
        blind ? (void)locomotion->TryStartEffect(*shake) : (void)locomotion->TryStopEffect(*shake);
}

// ---- 15

void SawGunUltimateAttack::Execute(ExecuteCallback onExecute) {
    // Sends the boost once for the run, and the base class debuffs on each hit. The end goes the
    // other way round: hits are no longer heard when the boost is taken back.
    SendExtraDamage(strength);
    DebuffingUltimateAttack::Execute(std::move(onExecute));
}

void SawGunUltimateAttack::EndUltimate() {
    DebuffingUltimateAttack::EndUltimate();
    SendExtraDamage(0);
}

// ---- 16

void ShootGunUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon()) {
        m_Saved = w->m_FireCount;
        // For example, a count of 8 becomes 16.
        w->m_FireCount *= 2;
    }
    Run(onExecute, GetDuration());
}

void ShootGunUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (ShootableWeapon* w = Weapon(); w && m_Saved) w->m_FireCount = *m_Saved;
    m_Saved.reset();
}

// ---- 17

void SMGUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (ShootableWeapon* w = Weapon()) {
        m_Saved = Saved{w->m_CameraRecoilAccumulation, w->m_RotationCameraRecoil, w->m_UseRate};
        w->m_CameraRecoilAccumulation = 0;
        // Size and count grow by the same number instead of being multiplied: with clipGrow 20,
        // size 30 with 10 left becomes 50 with 30 left.
        m_Clip.Grow(*w, w->m_ClipSize + clipGrow, clipGrow);
        w->m_RotationCameraRecoil = {};
        w->m_UseRate /= 1.5f;
    }
    Run(onExecute, GetDuration());
}

void SMGUltimateAttack::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    ShootableWeapon* w = Weapon();
    if (!w) return;
    if (m_Saved) {
        w->m_UseRate = m_Saved->useRate;
        w->m_CameraRecoilAccumulation = m_Saved->accumulation;
        w->m_RotationCameraRecoil = m_Saved->rotation;
    }
    m_Saved.reset();
    m_Clip.Restore(*w);
}

// ---- 18

void VenomGrenadeUltimateAttackl::Execute(ExecuteCallback onExecute) {
    if (engine::GameObject* gas = venomGas.Get()) {
        engine::Transform& t = gas->GetTransform();
        auto* box = gas->GetComponent<engine::BoxCollider>();
        // Without a box the second value is a filler; the end looks for the box again and then
        // leaves it unused.
        m_Saved.emplace(t.LocalScale(), box ? box->Size() : engine::Vector3{});
        // Growth is added, not multiplied: with kGrow 6, a scale of 0.1 becomes 6.1. The cloud is
        // shown last, so it appears at its full size.
        t.SetLocalScale(t.LocalScale() + engine::Vector3{kGrow, kGrow, kGrow});
        if (box) box->SetSize({kBox, kBox, kBox});
        gas->SetActive(true);
    }
    Run(onExecute, GetDuration());
}

void VenomGrenadeUltimateAttackl::EndUltimate() {
    WeaponUltimateAttack::EndUltimate();
    if (engine::GameObject* gas = venomGas.Get(); gas && m_Saved) {
        // Without this the next run would start from the grown scale and add to it again.
        gas->GetTransform().SetLocalScale(m_Saved->first);
        if (auto* box = gas->GetComponent<engine::BoxCollider>()) box->SetSize(m_Saved->second);
        gas->SetActive(false);
    }
    m_Saved.reset();
}

// ---- 19

void SniperRifleUltimateAttack::Execute(ExecuteCallback onExecute) {
    // No timer is set here: the owner's run lasts until a hit lands or something else calls
    // EndUltimate.
    ListenToOwnHits();
    if (onExecute) onExecute();
}

void SniperRifleUltimateAttack::ExecuteRPC(ExecuteCallback onExecute) {
    if (onExecute) onExecute();
    // The owner's end tells this copy; should it never come, the copy does not hold the character's later
    // weapon ultimates back for ever.
    Invoke(kEndUltimate, kRemoteLimit);
}

// One landed hit uses up the run. The base end calls the handler back, which sends the end call to
// the other copies, and EndUltimate there cancels their limit timer.
void SniperRifleUltimateAttack::OnOwnHit(int /*victimViewId*/, engine::Vector3 /*point*/) { EndUltimate(); }

}  // namespace zk
