#pragma once
// The weapon ultimate: a short boost of the weapon in hand. WeaponUltimateAttack is the base of every weapon's
// ultimate; WeaponUltimateAttackHandler, on the character's root, is its trigger.
//
// The trigger charges by the hits the character's own shots land ("OnHitscanImpactLanded" on the character,
// raised only on the client that fires them), one a hit up to 10; a character is created ready. The input action
// "UltimateWeapon" on the copy this client drives, with a full charge, starts the ultimate of the weapon in
// hand (its asset code) and sends "HandleWeaponAttackRPC"(asset) to the other clients, whose copies follow it
// whenever no weapon ultimate runs there. When the owner's run ends it sends "EndWeaponAttackRPC"(asset), so a
// copy whose run has no timer of its own (the sniper rifle's) ends with it; every copy also ends by its own
// time. Room events (extra damage, debuffs of the victims it hits) go from the owner's copy only, in the name
// of the character's own record.
//
// Who may start what: HandleAttack only on the copy this client drives, alive, charged and idle; the remote
// calls only from the character's controller, with one known asset code, on a living copy. Anything else is
// one log line and starts nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/ultimates/UltimateAttack.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
namespace kit {
class PlayerInput;
class ShootableWeapon;
class UsableItem;
}  // namespace kit
namespace rooms {
struct NetworkMessageInfo;
}
}  // namespace engine

namespace zk {

class CharacterManager;

inline constexpr const char* kHandleWeaponAttackRPC = "HandleWeaponAttackRPC";
inline constexpr const char* kEndWeaponAttackRPC = "EndWeaponAttackRPC";
inline constexpr const char* kUltimateWeaponInput = "UltimateWeapon";

class WeaponUltimateAttack : public UltimateAttack {
public:
    static constexpr float kRunTime = 3;

    // Designer-set: the weapon the ultimate changes. Unset: the character's weapon of this ultimate's asset
    // (the one in hand when it holds none of it), found at each start.
    engine::Ref<engine::kit::ShootableWeapon> shootableWeapon;
    // The weapon asset code this ultimate is the entry of.
    std::string m_Asset;

    [[nodiscard]] float GetDuration() const override { return kRunTime; }
    // The weapon this run changes (nullptr when the character holds none).
    [[nodiscard]] engine::kit::ShootableWeapon* Weapon() const;
    [[nodiscard]] engine::kit::UsableItem* WeaponItem() const;
    // The base end, and the hits no longer heard.
    void EndUltimate() override;

protected:
    void OnConfig() override;

    // The owner's run tells the room server of the extra damage of the character's hits.
    void SendExtraDamage(float amount) const;
    // The owner's run debuffs a victim it hits (named by its view: the server finds whose it is).
    void SendDebuff(int victimViewId, std::int32_t index) const;
    // While running: each hit the character's shots land calls OnOwnHit (the owner's client only hears them).
    void ListenToOwnHits();
    void StopListening();
    virtual void OnOwnHit(int /*victimViewId*/, engine::Vector3 /*point*/) {}
    // The usual frame of a run: the change already made, onExecute, the end after the time.
    void Run(const ExecuteCallback& onExecute, float seconds);

    engine::Ref<engine::kit::ShootableWeapon> m_Weapon;

private:
    engine::EventToken m_HitToken = 0;
};

class WeaponUltimateAttackHandler : public engine::Behaviour {
public:
    // --- Designer-set.
    std::vector<UltimateAttackConfig> config;
    engine::Ref<engine::GameObject> character;  // unset: this object
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;

    std::int32_t charge = 10;
    std::int32_t maxCharge = 10;
    bool executed = false;

    [[nodiscard]] bool CanAttack() const;
    // The ultimate of the weapon in hand.
    void Attack();
    // Starts the asset's ultimate on the copy this client drives; false when nothing started (logged).
    bool HandleAttack(const std::string& asset);
    // Another client's copy following the owner's start; false when nothing started.
    bool HandleAttackRemote(const std::string& asset);
    [[nodiscard]] const UltimateAttackConfig* GetAttack(const std::string& asset) const;
    [[nodiscard]] UltimateAttack* Running() const { return executed ? m_Running.Get() : nullptr; }
    [[nodiscard]] float GetCharge() const { return static_cast<float>(charge); }
    [[nodiscard]] bool Executing() const { return executed; }
    // Whole tens of percent: hits x 100 / 10, integer division; 0 without a charge to reach.
    [[nodiscard]] float GetChargeProgress() const;

    void ConfigureUltimates(const std::string& asset);
    void ConfigureUltimates(const std::vector<std::string>& assets);
    // A designer step that cannot be done without the assets: an error line.
    void PreconfigureUltimates();
    void AddUltimate(const std::string& asset, UltimateAttack& attack);

protected:
    // Creation: the remote calls registered, the character's landed hits heard.
    void Awake() override;
    // Each frame: the input on the copy this client drives.
    void Update() override;
    // Destruction: stops hearing the hits.
    void OnDestroy() override;

private:
    void OnLandedHit(int victimViewId, int attackerViewId);
    void OnStartRpc(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    void OnEndRpc(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    // The one asset code of a call from the character's controller; nullptr (and a log line) otherwise.
    const std::string* CalledAsset(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info,
                                   const char* method) const;
    UltimateAttack* Prepare(const std::string& asset, const char* what);
    [[nodiscard]] engine::GameObject& Character() const;
    [[nodiscard]] std::string Name() const;

    engine::Ref<UltimateAttack> m_Running;
    std::string m_RunningAsset;
    engine::EventToken m_HitToken = 0;
};

}  // namespace zk
