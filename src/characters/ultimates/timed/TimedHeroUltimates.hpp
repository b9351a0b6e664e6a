#pragma once
// The single-press hero ultimates (asset code: class, running time):
//   00 Superman 10 s, 01 Superwoman 3 s, 02 Alien 3 s, 04 Sniper 3 s, 05 Chicken 3 s, 06 Jester 10 s,
//   07 SeniorX 3 s, 09 Sheriff 3 s, 10 SpaceX 10 s, 11 Rambo 8 s, 12 Soldier 3 s, 13 Terrorist 3 s,
//   14 Chemical 3 s, 15 Knight 6 s, 16 Hero 3 s, 19 Ninja 8 s.
// Each changes the character on every copy that starts it and undoes it at its end; the room-server events
// (damage reduction, extra damage, ultimatum, heal, reflected damage) and the remote calls go from the owner's
// run only, naming the character's own user id.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "characters/ultimates/timed/TimedUltimateAttack.hpp"
#include "engine/EventBus.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class Collider;
namespace rooms {
struct NetworkMessageInfo;
}
}  // namespace engine

namespace zk {

class UltimateAttackHandler;
class UAV;

// Puts the sixteen on the trigger's character.
void AttachTimedHeroUltimates(UltimateAttackHandler& handler);
// The networked templates they create on every client (the clone), and their builders.
std::vector<std::string> TimedUltimateTemplateKeys();
std::vector<std::pair<std::string, engine::TemplateBuilder>> TimedUltimateTemplates();

inline constexpr const char* kEnableUAV = "EnableUAV";
inline constexpr const char* kDestroyJesterClone = "DestroyJesterClone";
inline constexpr const char* kJesterCloneKey = "Ultimates/JesterClone";
inline constexpr const char* kVenomSmokeZoneKey = "Ultimates/VenomSmokeZone";
inline constexpr const char* kSmokeZoneKey = "Ultimates/SmokeZone";
inline constexpr const char* kStickyBombKey = "Ultimates/StickyBomb";

// Grows the character to 1.75 times its size over 0.4 s, slows it to 1/2.5 and takes 70% off its damage; it
// shrinks back over 0.4 s after the end.
class KnightUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kGrowth = 0.75f;
    static constexpr float kRate = 2.5f;
    [[nodiscard]] float GetDuration() const override { return 6; }
    [[nodiscard]] bool Shrinking() const { return m_Shrinking; }

protected:
    bool Begin() override;
    void Undo() override;
    void Step() override;

private:
    void SetScale(float factor);
    float m_Grow = 0;
    float m_Shrink = 0;
    bool m_Shrinking = false;
    engine::Vector3 m_BaseScale{1, 1, 1};
};

class AlienUltimateAttack : public TimedUltimateAttack {
public:
    engine::Ref<engine::GameObject> sphereShield;
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override;
};

class ChickenUltimateAttack : public TimedUltimateAttack {
public:
    engine::Ref<engine::GameObject> featherEffect;
    engine::Ref<engine::GameObject> collider;
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    void Awake() override;
    bool Begin() override;
    void Undo() override;

private:
    engine::Vector3 m_BaseScale{1, 1, 1};
};

class SpaceXUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kJumpForce = 2;
    [[nodiscard]] float GetDuration() const override { return 10; }

protected:
    bool Begin() override;
    void Undo() override;

private:
    float m_SavedForce = 0;
};

class SupermanUltimateAttack : public TimedUltimateAttack {
public:
    float m_Strength = 30;
    [[nodiscard]] float GetDuration() const override { return 10; }

protected:
    bool Begin() override;
    void Undo() override;
    void OnDestroy() override;

private:
    void SendBuffs(float extraDamage, float reduction) const;
};

class SoldierUltimateAttack : public TimedUltimateAttack {
public:
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override;
};

// Shows the healing circle and, from the owner's run, heals its character at once and every second.
class SuperwomanUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kDefaultHeal = 25;
    static constexpr float kCircleRadius = 3;
    // A HealZone: it heals every character standing in it, the heroine's own heal comes on top.
    engine::Ref<engine::GameObject> healCircle;
    engine::Ref<engine::GameObject> particles;
    float healAmount = 0;  // the circle's; 0 heals kDefaultHeal
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override;

private:
    void Heal() const;
    engine::InvokeId m_HealRoutine = 0;
};

// Sends the damage it takes back at the attacker, through the room server.
class HeroUltimateAttack : public TimedUltimateAttack {
public:
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override;

private:
    void Reflect(float amount, engine::GameObject* attacker);
    engine::EventToken m_Token = 0;
};

// Sticks one bomb on each character its own shots hit while it runs.
class TerroristUltimateAttack : public TimedUltimateAttack {
public:
    engine::TemplateRef stickyBomb{kStickyBombKey};
    [[nodiscard]] float GetDuration() const override { return 3; }
    [[nodiscard]] const std::set<int>& Victims() const { return m_Victims; }

protected:
    bool Begin() override;
    void Undo() override;

private:
    void OnLanded(int victimViewId, int attackerViewId, engine::Vector3 point);
    std::set<int> m_Victims;
    engine::EventToken m_Token = 0;
};

// A zone at the character's feet for the run: the venom cloud (on the character's layer, so it spares its team)
// and the smoke bomb (its originator the owner's character).
class ChemicalUltimateAttack : public TimedUltimateAttack {
public:
    engine::TemplateRef venomSmokeZone{kVenomSmokeZoneKey};
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override {}
};

class NinjaUltimateAttack : public TimedUltimateAttack {
public:
    engine::TemplateRef smokeZone{kSmokeZoneKey};
    [[nodiscard]] float GetDuration() const override { return 8; }
    void ExecuteRPC(ExecuteCallback onExecute) override;

protected:
    bool Begin() override;
    void Undo() override {}

private:
    bool m_FromCall = false;
};

// A clone 5 m beside the character, network-created by the owner's run and destroyed by it at the end.
class JesterUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kCloneOffset = 5;
    engine::Ref<engine::GameObject> characterClone;  // its name is the clone's template key
    [[nodiscard]] float GetDuration() const override { return 10; }
    [[nodiscard]] engine::GameObject* Clone() const { return m_Clone.Get(); }

protected:
    void Awake() override;
    bool Begin() override;
    void Undo() override;

private:
    void OnDestroyClone(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    engine::Ref<engine::GameObject> m_Clone;
};

// The radar: shown on every copy; the owner's run tells the others the enemy team.
class SheriffUltimateAttack : public TimedUltimateAttack {
public:
    engine::Ref<engine::GameObject> radar;
    // On the radar: it draws its markers on the local player's own character's copy only.
    engine::Ref<UAV> uav;
    [[nodiscard]] float GetDuration() const override { return 3; }
    // The team "EnableUAV" names from this client: 1 unless the local player is of team 1.
    [[nodiscard]] int EnemyTeam() const;

protected:
    void Awake() override;
    bool Begin() override;
    void Undo() override;
};

// See-through map, on the copy this client drives only.
class SniperUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kSeeThroughAlpha = 0.35f;
    [[nodiscard]] float GetDuration() const override { return 3; }

protected:
    bool Begin() override;
    void Undo() override;
};

// Runs an enemy hero's ultimate of its own character's list for 3 s; every copy picks the same one.
class SeniorXUltimateAttack : public TimedUltimateAttack {
public:
    [[nodiscard]] float GetDuration() const override { return 3; }
    [[nodiscard]] UltimateAttack* Borrowed() const { return m_Borrowed.Get(); }
    // The hero asset codes of the characters of other teams, in order.
    [[nodiscard]] std::vector<std::string> EnemyAssets() const;
    void Execute(ExecuteCallback onExecute) override;

protected:
    bool Begin() override { return true; }
    void Undo() override;

private:
    engine::Ref<UltimateAttack> m_Borrowed;
    std::uint32_t m_Runs = 0;
};

// Two weapons: slower, a second copy of the held weapon shown half a second in.
// Two weapons: half a second in, the weapon in hand shows its second gun (its DualWeapon, made on the weapon
// when it has none), and each shot of the weapon is followed 0.25 s later by one of the second gun from its
// own fire point (no round of the clip spent).
class RamboUltimateAttack : public TimedUltimateAttack {
public:
    static constexpr float kSlowdown = 1.15f;
    static constexpr float kSecondShotDelay = 0.25f;
    engine::Ref<engine::GameObject> aura;
    [[nodiscard]] float GetDuration() const override { return 8; }
    [[nodiscard]] bool Dual() const { return m_Dual; }
    [[nodiscard]] int SecondShots() const { return m_SecondShots; }
    // The fire points of the weapon in hand become the second gun's (for the animation's events).
    void SetMuzzleDual();

protected:
    void Awake() override;
    bool Begin() override;
    void Undo() override;

private:
    void EnableDual();
    void SetDualAnimation(bool dual) const;
    void OnShot();
    void FireSecond();
    // The weapon's fire points back where they were when the second gun came out.
    void RestoreFirePoints();
    bool m_Dual = false;
    int m_SecondShots = 0;
    engine::EventToken m_ShotToken = 0;
    engine::Ref<engine::GameObject> m_Weapon;
    engine::Ref<engine::GameObject> m_FirePoint;
    engine::Ref<engine::GameObject> m_RaycastOrigin;
    engine::Ref<engine::GameObject> m_MuzzleFlash;
    engine::kit::AbilityStopType m_AimStop = engine::kit::AbilityStopType::ButtonUp;
};

}  // namespace zk
