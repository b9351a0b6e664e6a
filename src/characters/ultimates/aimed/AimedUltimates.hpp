#pragma once
// The hero ultimates that aim first: the first press shows a marker in front of the character (a platform that
// collects the characters standing in it, or a dash marker), a later press fires at what it holds. Between the
// presses the trigger stays ready (onExecute is not called), so each press reaches the same ultimate; each
// press of the owner is mirrored by "HandleAttackRPC", so every copy walks through the same stages. Room events
// and remote calls go from the owner's copy only, naming each character by its own record's user id (a bot's
// is the bot's).
//
//   Bear     (03)  platform and bear; the second press strikes; the blow at the end of its attack ends the run
//   DobleH   (08)  platform; the second press chases the first character in it (x15 speed) until within 2 m
//   Robot    (17)  platform; the second press stuns the first character in it for 5 s ("RobotStuntEnemy")
//   Samurai  (18)  three dashes to the dash marker, each aimed by one press and launched by the next
//   Rozerur  (20)  platform; the second press debuffs everyone in it (5, vignette)
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "characters/ultimates/UltimateAttack.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"

namespace engine {
class Animator;
class Collider;
class GameObject;
}  // namespace engine

namespace zk {

class UltimateAttackHandler;

inline constexpr const char* kRobotStuntEnemyRPC = "RobotStuntEnemy";
inline constexpr const char* kBearBlastTemplate = "Ultimates/BearBlast";

// The aimed ultimates on their own children of the root's "Ultimates", as the trigger's entries.
void AttachAimedUltimates(UltimateAttackHandler& handler);
void RegisterAimedUltimateTemplates(engine::Templates& templates);

// Collects the characters standing in its trigger, by user id, in the order they came in. The character the
// zone belongs to is never one of them.
class AttackZone : public engine::Behaviour {
public:
    std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> enemyPool;

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void ClearEnemies() { enemyPool.clear(); }
    [[nodiscard]] std::vector<engine::GameObject*> GetEnemiesOnZone() const;
};

class DashZone : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> point;
};

// The bear's animated figure: BearAttack() plays the blow; its end (BearAttackFinished, which the attack
// animation calls; here after the clip's length) calls onBearAttack.
class BearUltimateAnimationController : public engine::Behaviour {
public:
    static constexpr float kAttackLength = 1;
    engine::Ref<engine::Animator> animator;
    std::function<void()> onBearAttack;

    void BearAttack();
    void BearAttackFinished();
    void OnBearAttack(std::function<void()> callback) { onBearAttack = std::move(callback); }

protected:
    // Enabled: back at its place on the figure.
    void OnEnable() override;
};

// What the platform ultimates share: the marker, its stage and its colour (red while it holds someone).
class PlatformUltimateAttack : public UltimateAttack {
public:
    static constexpr float kRunTime = 3;
    engine::Ref<engine::GameObject> povPlatform;
    bool platformEnabled = false;

    [[nodiscard]] float GetDuration() const override { return kRunTime; }
    [[nodiscard]] AttackZone* Zone() const;
    [[nodiscard]] engine::Color MarkerColour() const;
    [[nodiscard]] engine::GameObject* FirstTarget() const;

protected:
    void OnConfig() override {}
    void Awake() override;
    // The marker's colour follows what it holds (no running countdown: these end by their own steps).
    void Step() override;
    [[nodiscard]] virtual bool PaintsMarker() const { return true; }
    void ShowPlatform(bool shown);

    engine::Color m_MarkerColour = engine::Color::White();
    engine::Vector3 m_SavedAcceleration;
};

class BearUltimateAttack : public PlatformUltimateAttack {
public:
    static constexpr float kBlastLife = 10;
    engine::Ref<engine::GameObject> bearPose;
    engine::Ref<engine::Animator> bearPoseAnimator;
    engine::Ref<BearUltimateAnimationController> controller;
    engine::TemplateRef explosion{kBearBlastTemplate};

    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    void Awake() override;
    [[nodiscard]] bool PaintsMarker() const override { return started; }

private:
    void BearBlow();
};

class DobleHUltimateAttack : public PlatformUltimateAttack {
public:
    engine::Ref<engine::GameObject> target;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    void Step() override;
    [[nodiscard]] bool PaintsMarker() const override { return started; }
};

class RozerurUltimateAttack : public PlatformUltimateAttack {
public:
    static constexpr std::int32_t kVignette = 5;
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    DebuffStatusWatch m_Watch;
};

class RobotUltimateAttack : public PlatformUltimateAttack {
public:
    static constexpr float kStunTime = 5;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> victim;

    void Execute(ExecuteCallback onExecute) override;
    // The receiver of "RobotStuntEnemy" on this client: the named character's copy driven here is stunned.
    void RobotStuntEnemy(const std::string& userId, int attackerViewId, bool isBot);

protected:
    void Awake() override;
    void Step() override;

private:
    void Unstunt();
};

class SamuraiUltimateAttack : public UltimateAttack {
public:
    static constexpr float kRunTime = 3;
    static constexpr int kDashes = 3;
    engine::Ref<DashZone> dashZone;
    engine::Ref<engine::GameObject> trailRenderer;
    int dashs = kDashes;
    engine::Vector3 nextPoint;
    bool dashing = false;

    [[nodiscard]] float GetDuration() const override { return kRunTime; }
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    void OnConfig() override {}
    void Step() override;

private:
    engine::Vector3 m_SavedAcceleration;
};

}  // namespace zk
