#pragma once
// The bot agent of the kit's AI add-on: what a bot's behaviour-tree tasks (ai/bots/) act through. It
// announces itself when it starts ("OnDeathmatchAgentStarted"(GameObject* agent, ai::BehaviorTree* tree),
// global), takes the weapons of the character's inventory when told to, and offers the bot's senses and
// hands: whether this copy drives the bot, aim (through the bot's look source), line of sight, a pull of
// the trigger at the weapon's own rate, reloads, the fight abilities, and a random source seeded per bot so
// that a bot's choices repeat under the same frames. The goals a game mode gives its bots (pick-ups, an
// objective) are set here from outside.
//
// Only the copy that drives the bot acts: one that is not networked (no view, or a view without an id), or
// whose view this client controls (a room-owned bot: the master client). Main thread only.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine::ai {
class BehaviorTree;
}

namespace engine::kit {

class Ability;
class BotLookSource;
class CharacterLocomotion;
class UsableItem;

// What a bot does with a mode's objective: Attack it (approach, aim and fire until it is destroyed: a base)
// or Hold it (stay within its radius: a zone, a point to defend).
enum class BotObjectiveKind { Attack, Hold };

struct BotObjective {
    Ref<GameObject> object;
    BotObjectiveKind kind = BotObjectiveKind::Attack;
    float radius = 3;  // Hold: metres from the object's position
};

class DeathmatchAgent final : public Behaviour {
public:
    // --- Designer-set.
    // The bot's tree; the one on the object when not set.
    Ref<ai::BehaviorTree> m_BehaviorTree;
    // Seeds the bot's random choices when the agent wakes.
    std::uint32_t m_Seed = 1;
    // Where the bot aims on a target: this far above the target's position (its feet).
    float m_AimHeight = 1.0f;
    // The abilities (indices in the locomotion's list) the bot may start while it fights; every
    // m_AbilityInterval seconds of a fight it starts one of them, picked at random, with m_AbilityChance.
    std::vector<int> m_FightAbilities;
    float m_AbilityInterval = 2;
    float m_AbilityChance = 0.5f;

    // Takes the usable items registered with the character's inventory, in registration order.
    void InitializeWeapons();
    [[nodiscard]] bool WeaponsInitialized() const { return m_WeaponsInitialized; }
    [[nodiscard]] std::vector<UsableItem*> AvailableWeapons() const;

    // --- Who drives.
    [[nodiscard]] bool Drives() const;

    // --- Random choices, from the bot's own seeded source.
    // In [0, 1).
    float Random01();
    float RandomRange(float min, float max) { return min + (max - min) * Random01(); }

    // --- Senses and hands.
    [[nodiscard]] CharacterLocomotion* Locomotion() const;
    // The bot's look source (added to the character when it starts, if the template has none).
    [[nodiscard]] BotLookSource* Look() const { return m_Look.Get(); }
    void AimAt(Vector3 point);
    void StopAiming();
    // The point the bot aims at on an object.
    [[nodiscard]] Vector3 AimPointOf(const GameObject& target) const;
    // The target is within range of the bot's eyes and the first thing a ray from them towards the point meets
    // (the bot's own colliders and triggers aside) belongs to it, or nothing is in the way.
    [[nodiscard]] bool HasLineOfSight(const GameObject& target, Vector3 point, float range) const;
    // The usable items equipped now (what the use ability would work).
    [[nodiscard]] std::vector<UsableItem*> EquippedWeapons() const;
    // A pull of the trigger when the equipped weapon may fire now: not while a pull is under way, a reload
    // runs or the clip is empty, and no sooner than the weapon's use rate (a burst's delay) after its last
    // use. True when the use ability started.
    bool PullTrigger();
    // Lets go of the trigger (a pull under way finishes its use).
    void ReleaseTrigger();
    // Starts a reload of the equipped weapon when its clip is empty (or, with topUp, not full) and there is
    // ammunition for it. True when the reload started.
    bool ReloadIfNeeded(bool topUp = false);
    // In a fight, every frame: starts one of m_FightAbilities when its time has come (see above). True when one
    // started.
    bool UseFightAbility();

    // --- Goals a mode gives the bot.
    // The pick-ups on the map the bot may go for (drops, shields); destroyed ones are skipped.
    void SetPickups(const std::vector<GameObject*>& pickups);
    [[nodiscard]] std::vector<GameObject*> Pickups() const;
    // The bot has dealt with this pick-up (reached it): it is left out from now on.
    void ForgetPickup(const GameObject* pickup);
    void SetObjective(GameObject* object, BotObjectiveKind kind, float radius = 3);
    void ClearObjective() { m_Objective = {}; }
    [[nodiscard]] const BotObjective& Objective() const { return m_Objective; }

protected:
    // Once, when the object first becomes active: seeds the random source.
    void Awake() override;
    // Before the first frame: finds the tree and the look source (adding one and attaching it), turns the
    // character's player input off, and announces the agent.
    void Start() override;

private:
    std::vector<Ref<UsableItem>> m_Weapons;
    bool m_WeaponsInitialized = false;
    std::mt19937 m_Random;
    Ref<BotLookSource> m_Look;
    std::vector<Ref<GameObject>> m_Pickups;
    BotObjective m_Objective;
    double m_NextAbilityTry = -1e300;
};

}  // namespace engine::kit
