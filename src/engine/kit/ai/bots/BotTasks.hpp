#pragma once
// The tasks of the kit's bot trees (BotTrees.hpp). They act through the bot's agent (DeathmatchAgent, on
// the tree's object or above it) and walk through the navigation-mesh movement task; a task whose bot has
// no agent fails with one error line. Tree variable: "Enemy" (GameObject), the enemy the tree's
// can-hear-object condition heard last.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ai/TreeTask.hpp"
#include "engine/kit/ai/NavMeshMovement.hpp"

namespace engine::kit {
class DeathmatchAgent;
}

namespace engine::kit::bots {

inline constexpr const char* kEnemyVariable = "Enemy";

// The bot's agent, or nullptr.
DeathmatchAgent* AgentOf(const ai::TreeTask& task);
// Whether an object still counts as a target: it exists, is active and its damage target (when it has one)
// is alive.
bool IsAlive(const GameObject* object);

// The root of every bot tree: runs its child over and over (a bot's behaviour never ends) while this copy
// drives the bot. On a copy that does not drive it (another client's copy of a room-owned bot), the child is
// stopped and the bot stands idle: nothing moves, aims or fires there. Without an agent it stands idle too
// (one error line).
class BotRoot final : public ai::Composite {
public:
    ai::TaskStatus OnUpdate() override;

private:
    bool m_ReportedNoAgent = false;
};

// Approaching a target to fight it: walks towards it over the navigation mesh until it is in line of sight
// within m_KeepDistance, aims at it all along, pulls the trigger while it is in line of sight within
// m_FireRange, reloads an empty clip and uses the agent's fight abilities.
class Engage : public NavMeshMovement {
public:
    float m_FireRange = 30;
    float m_KeepDistance = 8;
    float m_RepathInterval = 0.5f;  // seconds between path queries towards a target that moves
    float m_TurnSpeed = 540;        // degrees per second, turning to face the target while standing

    void OnStart() override;
    void OnEnd() override;

protected:
    [[nodiscard]] DeathmatchAgent* Agent() const { return m_Agent.Get(); }
    // One frame of the fight against the target (alive).
    void Fight(GameObject& target);
    // Walks towards the point (a path query at most every m_RepathInterval, or when it moved a metre).
    void Approach(Vector3 point);
    void StandStill();

private:
    void Face(Vector3 point);

    Ref<DeathmatchAgent> m_Agent;
    double m_NextPath = -1e300;
    Vector3 m_PathTarget;
    bool m_Walking = false;
};

// Fights the enemy in the tree variable m_Target: Running while it lives and stays within m_LoseRange,
// Success once it is dead or gone inactive, Failure when there is none or it got away.
class AttackEnemy final : public Engage {
public:
    std::string m_Target = kEnemyVariable;
    float m_LoseRange = 60;

    ai::TaskStatus OnUpdate() override;
};

// Goes for the agent's pick-ups: at its start it takes the one with the shortest path over the mesh (ties:
// the earlier one) within m_MaxPathLength; Failure when there is none or it goes away, Success on arrival
// (the agent forgets it: the mode's own trigger does the picking up). After a start that found none, the
// next m_RetryInterval seconds fail without a path query.
class SeekPickup final : public NavMeshMovement {
public:
    float m_MaxPathLength = 60;
    float m_RetryInterval = 1;

    void OnStart() override;
    ai::TaskStatus OnUpdate() override;

private:
    Ref<GameObject> m_Pickup;
    double m_NextSearch = -1e300;
};

// The agent's objective: Attack fights it like an enemy (Success once destroyed); Hold walks into its radius
// and stays there (Running). Failure without an objective.
class SeekObjective final : public Engage {
public:
    ai::TaskStatus OnUpdate() override;
};

// With nothing else to do: walks to a random point of the mesh within m_Radius, waits a random while in
// [m_IdleMin, m_IdleMax] seconds and succeeds (a walk longer than m_MaxWalk seconds counts as arrived). Tops the
// clip up meanwhile. Where no point is found it only waits.
class Wander final : public NavMeshMovement {
public:
    float m_Radius = 10;
    float m_IdleMin = 0.5f;
    float m_IdleMax = 2;
    float m_MaxWalk = 10;

    void OnStart() override;
    ai::TaskStatus OnUpdate() override;

private:
    double m_WalkEnds = 0;
    double m_IdleEnds = -1;
    bool m_Walking = false;
};

}  // namespace engine::kit::bots
