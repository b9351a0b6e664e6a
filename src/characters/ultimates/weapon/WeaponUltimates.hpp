#pragma once
// The ultimate of each weapon asset code, and the set-up that puts them all on a character template.
//
// Each run saves what it changes when it starts and puts it back at its end; a clip made larger is set back to
// its size at the start of the run, and what the clip holds then is capped at that size (never a count
// remembered from an earlier time). Objects a run makes (the electric gun's spheres) go when it ends.
//
// | code | class                        | run                                                                   |
// |  00  | AssaultRifleUltimateAttack   | no camera recoil; extra damage `strength` (20)                         |
// |  01  | BazookahUltimateAttack       | fires `ultimateProjectile` (its blast leaves a fire area); extra      |
// |      |                              | damage `strength` (2)                                                 |
// |  02  | ChemicalGunUltimateAttack    | each own hit poisons (debuff 1)                                       |
// |  03  | CrossBowUltimateAttack       | hears its hits, no effect                                             |
// |  04  | ElectricGunUltimateAttack    | a `sphere` at each victim hit                                         |
// |  05  | FlameThrowerUltimateAttack   | nothing starts                                                        |
// |  06  | GravityGunUltimateAttack     | its shots fly `ultimateProjectile` (a black hole where each lands)    |
// |  07  | GrenadeUltimateAttack        | throws without waiting (use rate, delays and triggers 0.0005 s)       |
// |  08  | HMGUltimateAttack            | clip size x 2, what it holds doubled                                  |
// |  09  | HuntingRifleUltimateAttack   | a shot every 0.25 s                                                   |
// |  10  | IceGunUltimateAttack         | each own hit freezes (debuff 3)                                       |
// |  12  | MiniGunUltimateAttack        | no heat                                                               |
// |  13  | PistolUltimateAttack         | `duration` (10 s): bursts of 3, 1.15 s apart, clip x 3, held x 3      |
// |  14  | RailGunUltimateAttack        | each own hit blinds (debuff 4); the local player's blind flag follows |
// |  15  | SawGunUltimateAttack         | extra damage `strength` (5); each own hit bleeds (debuff 6)           |
// |  16  | ShootGunUltimateAttack       | pellets x 2                                                           |
// |  17  | SMGUltimateAttack            | no recoil, clip + `clipGrow` (5), faster by 1.5                       |
// |  18  | VenomGrenadeUltimateAttackl  | the `venomGas` cloud around the thrower shown, 6 larger, box 3.6      |
// |  19  | SniperRifleUltimateAttack    | until the next own hit (the owner's); the others end with the owner   |
// |  20  | TommyGunUltimateAttack       | a shot every half the time                                            |
#include <cstdint>
#include <optional>
#include <string>

#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"

namespace engine {
class GameObject;
}

namespace zk {

inline constexpr const char* kWeaponUltimatesObject = "WeaponUltimates";
inline constexpr const char* kElectricSphereTemplate = "Ultimates/ElectricSphere";

// The weapon ultimates' trigger on the root and one child per weapon ultimate under "WeaponUltimates"; the
// character's remote calls for its smoke cloud; the root tagged "Player" or "Bot" (the radar's enemies).
WeaponUltimateAttackHandler& AttachWeaponUltimates(engine::GameObject& root, bool isBot);
void RegisterWeaponUltimateTemplates(engine::Templates& templates);

// What a clip-growing run saves at its start, and puts back at its end.
struct SavedClip {
    int size = 0;
    bool saved = false;
    // Saves the size and makes the clip `size` big with `extra` more rounds in it.
    void Grow(engine::kit::ShootableWeapon& weapon, int size, int extra);
    // The size back; the rounds held capped at it.
    void Restore(engine::kit::ShootableWeapon& weapon);
};

class AssaultRifleUltimateAttack : public WeaponUltimateAttack {
public:
    float strength = 20;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    std::optional<std::pair<float, engine::kit::ShootableWeapon::MinMaxVector3>> m_Saved;
};

// A run whose shots fly `ultimateProjectile` instead of the weapon's own template (when it is set).
class ProjectileSwapUltimateAttack : public WeaponUltimateAttack {
public:
    engine::TemplateRef ultimateProjectile;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    explicit ProjectileSwapUltimateAttack(engine::TemplateRef engine::kit::ShootableWeapon::*field) : m_Field(field) {}

private:
    engine::TemplateRef engine::kit::ShootableWeapon::*m_Field;
    std::optional<engine::TemplateRef> m_Saved;
};

class BazookahUltimateAttack : public ProjectileSwapUltimateAttack {
public:
    float strength = 2;
    BazookahUltimateAttack() : ProjectileSwapUltimateAttack(&engine::kit::ShootableWeapon::m_Projectile) {}
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;
};

// The hit-reacting ultimates: a debuff of `index` on each victim their owner's shots land on.
class DebuffingUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;

protected:
    explicit DebuffingUltimateAttack(std::int32_t index) : m_Index(index) {}
    void OnOwnHit(int victimViewId, engine::Vector3 point) override;

private:
    std::int32_t m_Index;
};

class ChemicalGunUltimateAttack : public DebuffingUltimateAttack {
public:
    ChemicalGunUltimateAttack() : DebuffingUltimateAttack(1) {}
};
class IceGunUltimateAttack : public DebuffingUltimateAttack {
public:
    IceGunUltimateAttack() : DebuffingUltimateAttack(3) {}
};

class CrossBowUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
};

class ElectricGunUltimateAttack : public WeaponUltimateAttack {
public:
    engine::TemplateRef sphere{kElectricSphereTemplate};
    void Execute(ExecuteCallback onExecute) override;

protected:
    void OnOwnHit(int victimViewId, engine::Vector3 point) override;
};

class FlameThrowerUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback /*onExecute*/) override {}
};

class GravityGunUltimateAttack : public ProjectileSwapUltimateAttack {
public:
    GravityGunUltimateAttack() : ProjectileSwapUltimateAttack(&engine::kit::ShootableWeapon::m_RaycastProjectile) {}
};

class GrenadeUltimateAttack : public WeaponUltimateAttack {
public:
    static constexpr float kAtOnce = 0.0005f;
    // Designer-set: the thrown item; unset: the weapon in hand.
    engine::Ref<engine::kit::UsableItem> grenadeItem;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    struct Saved {
        float useRate;
        float stopDelay;
        engine::kit::AnimationEventTrigger use;
        engine::kit::AnimationEventTrigger useComplete;
        std::optional<engine::kit::AnimationSlotEventTrigger> reequip;
    };
    std::optional<Saved> m_Saved;
    engine::Ref<engine::kit::UsableItem> m_Item;
};

class HMGUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    SavedClip m_Clip;
};

// A run that sets the use rate to `rate` x its own (or to `fixed` when set).
class UseRateUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    UseRateUltimateAttack(float factor, std::optional<float> fixed) : m_Factor(factor), m_Fixed(fixed) {}

private:
    float m_Factor;
    std::optional<float> m_Fixed;
    std::optional<float> m_Saved;
};

class HuntingRifleUltimateAttack : public UseRateUltimateAttack {
public:
    HuntingRifleUltimateAttack() : UseRateUltimateAttack(1, 0.25f) {}
};
class TommyGunUltimateAttack : public UseRateUltimateAttack {
public:
    TommyGunUltimateAttack() : UseRateUltimateAttack(0.5f, std::nullopt) {}
};

class MiniGunUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;
};

class PistolUltimateAttack : public WeaponUltimateAttack {
public:
    float duration = 10;
    static constexpr int kBurstCount = 3;
    static constexpr float kBurstDelay = 1.15f;
    [[nodiscard]] float GetDuration() const override { return duration; }
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    SavedClip m_Clip;
    struct Saved {
        engine::kit::ShootableWeapon::FireMode mode;
        int burstCount;
        float burstDelay;
    };
    std::optional<Saved> m_Saved;
};

class RailGunUltimateAttack : public DebuffingUltimateAttack {
public:
    static constexpr std::int32_t kBlind = 4;
    RailGunUltimateAttack() : DebuffingUltimateAttack(kBlind) {}

protected:
    // Start: hears the local player's property changes.
    void Start() override;
    void OnDestroy() override;

private:
    void OnDebuffStatus(std::int32_t status);
    DebuffStatusWatch m_Watch;
};

class SawGunUltimateAttack : public DebuffingUltimateAttack {
public:
    float strength = 5;
    SawGunUltimateAttack() : DebuffingUltimateAttack(6) {}
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;
};

class ShootGunUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    std::optional<int> m_Saved;
};

class SMGUltimateAttack : public WeaponUltimateAttack {
public:
    int clipGrow = 5;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    SavedClip m_Clip;
    struct Saved {
        float accumulation;
        engine::kit::ShootableWeapon::MinMaxVector3 rotation;
        float useRate;
    };
    std::optional<Saved> m_Saved;
};

class VenomGrenadeUltimateAttackl : public WeaponUltimateAttack {
public:
    static constexpr float kGrow = 6;
    static constexpr float kBox = 3.6f;
    engine::Ref<engine::GameObject> venomGas;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

private:
    std::optional<std::pair<engine::Vector3, engine::Vector3>> m_Saved;
};

class SniperRifleUltimateAttack : public WeaponUltimateAttack {
public:
    // A copy on another client that never hears the owner's end ends by itself after this.
    static constexpr float kRemoteLimit = 30;
    void Execute(ExecuteCallback onExecute) override;
    void ExecuteRPC(ExecuteCallback onExecute) override;

protected:
    void OnOwnHit(int victimViewId, engine::Vector3 point) override;
};

// Runs until something ends it.
class SniperWeaponUltimateAttack : public WeaponUltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override {
        if (onExecute) onExecute();
    }
};

}  // namespace zk
