/*
 * Runs a bot's behaviour as tree tasks that fight an enemy, fetch a pick-up, attack or hold an
 * objective, or wander. BotRoot ticks its first child while the agent drives the bot and aborts it
 * otherwise. The fighting tasks choose their target in OnUpdate and pass it to Fight, which
 * decides each frame between standing and approaching and works the agent's aim, reload and
 * trigger. Goals are moved onto the navigation mesh before SetDestination is asked for a path. The
 * walking tasks need their OnStart first, since it looks up the locomotion.
 */
#include "engine/kit/ai/bots/BotTasks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/Time.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/nav/NavMesh.hpp"

namespace engine::kit::bots {

using ai::TaskStatus;

namespace {
// How far a point may lie from the mesh and still be walked to.
constexpr float kOnMeshRange = 2;

// The point on the mesh nearest to `point`, when there is one within range.
bool OnMesh(Vector3 point, Vector3& onMesh, float range = kOnMeshRange) {
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(point, hit, range, NavMesh::AllAreas)) return false;
    // Written only on success, so a caller may use the point only after a true result.
    onMesh = hit.position;
    return true;
}

DeathmatchAgent* RequireAgent(const ai::TreeTask& task) {
    DeathmatchAgent* agent = AgentOf(task);
    if (!agent) detail::Error(&task.GetGameObject(), "a bot task without a bot agent does nothing");
    return agent;
}
}  // namespace

DeathmatchAgent* AgentOf(const ai::TreeTask& task) {
    return task.GetGameObject().GetComponentInParent<DeathmatchAgent>();
}

bool IsAlive(const GameObject* object) {
    if (!object || !object->ActiveInHierarchy()) return false;
    const IDamageTarget* target = FindDamageTarget(*object);
    // An object without a damage target has no life to lose, so it counts as alive for as long as
    // it is active.
    return !target || target->IsAlive();
}

// --- BotRoot

TaskStatus BotRoot::OnUpdate() {
    if (Children().empty()) return TaskStatus::Running;
    TreeTask& behaviour = *Children().front();
    const DeathmatchAgent* agent = AgentOf(*this);
    // The exchange runs only when the agent is missing and sets the flag the first time, which
    // keeps the error from repeating at each tick.
    if (!agent && !std::exchange(m_ReportedNoAgent, true))
        detail::Error(&GetGameObject(), "a bot tree without a bot agent stands idle");
    if (!agent || !agent->Drives()) {
        behaviour.Abort();
        return TaskStatus::Running;
    }
    behaviour.Tick();
    if (!IsRunning()) return TaskStatus::Inactive;  // the tree was stopped from inside
    return TaskStatus::Running;
}

// --- Engage

void Engage::OnStart() {
    NavMeshMovement::OnStart();
    m_Agent = RequireAgent(*this);
    // Lets the first Approach ask for a path at once, whatever time an earlier run had booked.
    m_NextPath = -1e300;
    m_Walking = false;
}

void Engage::OnEnd() {
    NavMeshMovement::OnEnd();
    m_Walking = false;
    // The aim point lives in the look source and outlasts the task, so without this the bot would
    // go on aiming at the old target.
    if (DeathmatchAgent* agent = m_Agent.Get()) {
        agent->ReleaseTrigger();
        agent->StopAiming();
    }
}

void Engage::Approach(Vector3 point) {
    const double now = Time::GameTime();
    // Walking: a new path when the interval is over or the target moved a metre. Not walking (a query
    // failed, or it stood): the interval is waited out first.
    if (now < m_NextPath && (!m_Walking || Vector3::Distance(point, m_PathTarget) <= 1)) return;
    // With an interval of 0.5 and a path made at time 10, a walking bot whose target has moved 0.6
    // m waits until 10.5; at 1.2 m it gets a new path at once.
    m_NextPath = now + m_RepathInterval;
    m_PathTarget = point;
    // A target standing off the mesh (a base inside its own walls) is approached to the nearest walkable
    // point within the keeping distance.
    Vector3 onMesh;
    m_Walking = OnMesh(point, onMesh, std::max(kOnMeshRange, m_KeepDistance)) && SetDestination(onMesh);
}

void Engage::StandStill() {
    if (m_Walking) Stop();
    m_Walking = false;
    // Drops the waiting time, so the bot sets off without delay when the target next leaves its
    // reach.
    m_NextPath = -1e300;
}

void Engage::Face(Vector3 point) {
    Transform& body = Locomotion() ? Locomotion()->GetTransform() : GetTransform();
    const Vector3 up = Locomotion() ? Locomotion()->Up() : Vector3::Up();
    // Taking out the part along the up axis leaves only a heading, so the body does not tilt
    // towards a target above or below it.
    const Vector3 flat = Vector3::ProjectOnPlane(point - body.Position(), up);
    // A target straight overhead or underfoot leaves no heading to turn to.
    if (flat.SqrMagnitude() < 1e-6f) return;
    // At 540 degrees per second and a frame of 0.02 seconds, the body turns by at most 10.8
    // degrees.
    body.SetRotation(Quaternion::RotateTowards(body.Rotation(), Quaternion::LookRotation(flat, up),
                                               m_TurnSpeed * Time::DeltaTime()));
}

void Engage::Fight(GameObject& target) {
    // Not checked here: both callers return Failure earlier in the same update when there is no
    // agent.
    DeathmatchAgent& agent = *m_Agent.Get();
    const Vector3 aim = agent.AimPointOf(target);
    agent.AimAt(aim);
    const float distance = Vector3::Distance(GetTransform().Position(), target.GetTransform().Position());
    // One ray serves both decisions below, so it reaches out to the longer range: 30 with the
    // defaults of 30 and 8.
    const bool inSight = agent.HasLineOfSight(target, aim, std::max(m_FireRange, m_KeepDistance));
    if (inSight && distance <= m_KeepDistance) {
        StandStill();
        Face(aim);
    } else {
        // Also taken within m_KeepDistance when something blocks the view, so the bot closes in
        // until it sees the target.
        Approach(target.GetTransform().Position());
    }
    // A reload started in this frame rules out the trigger. Standing still is not required, so the
    // bot also fires while it walks up.
    if (!agent.ReloadIfNeeded() && inSight && distance <= m_FireRange) agent.PullTrigger();
    agent.UseFightAbility();
}

// --- AttackEnemy

TaskStatus AttackEnemy::OnUpdate() {
    if (!Agent()) return TaskStatus::Failure;
    const Ref<GameObject> held = GetBlackboard().GetOr<Ref<GameObject>>(m_Target, {});
    GameObject* enemy = held.Get();
    // A destroyed enemy reads as none and fails here, while one that still exists but is dead or
    // inactive succeeds on the next check.
    if (!enemy) return TaskStatus::Failure;
    if (!IsAlive(enemy)) return TaskStatus::Success;
    if (Vector3::Distance(GetTransform().Position(), enemy->GetTransform().Position()) > m_LoseRange)
        return TaskStatus::Failure;
    Fight(*enemy);
    return TaskStatus::Running;
}

// --- SeekPickup

void SeekPickup::OnStart() {
    NavMeshMovement::OnStart();
    m_Pickup = nullptr;
    const double now = Time::GameTime();
    if (now < m_NextSearch) return;
    // Booked before the search, so the early returns below leave the wait in place; only a pick-up
    // that is found and walked to clears it at the end.
    m_NextSearch = now + m_RetryInterval;
    DeathmatchAgent* agent = RequireAgent(*this);
    if (!agent || !Locomotion()) return;
    Vector3 from;
    if (!OnMesh(Locomotion()->GetTransform().Position(), from)) return;
    NavMeshPath path;
    // Starting from the limit makes one comparison do two jobs: with a limit of 60 and lengths of
    // 70, 40 and 40, the first is refused, the second taken, and the third is not shorter.
    float best = m_MaxPathLength;
    Vector3 destination;
    for (GameObject* pickup : agent->Pickups()) {
        Vector3 to;
        if (!OnMesh(pickup->GetTransform().Position(), to)) continue;
        if (!NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) || path.Corners().empty()) continue;
        // A path that stops short of the pick-up could win by its small length, so only complete
        // ones compete.
        if (path.Status() != NavMeshPathStatus::PathComplete) continue;
        if (const float length = path.Length(); length < best) {
            best = length;
            m_Pickup = pickup;
            destination = to;
        }
    }
    if (m_Pickup && !SetDestination(destination)) m_Pickup = nullptr;
    if (m_Pickup) m_NextSearch = -1e300;
}

TaskStatus SeekPickup::OnUpdate() {
    GameObject* pickup = m_Pickup.Get();
    if (!pickup || !pickup->ActiveInHierarchy()) return TaskStatus::Failure;
    if (!HasArrived()) return TaskStatus::Running;
    // A pick-up that stays active after the bot reaches it would otherwise be chosen again by the
    // next search.
    if (DeathmatchAgent* agent = AgentOf(*this)) agent->ForgetPickup(pickup);
    return TaskStatus::Success;
}

// --- SeekObjective

TaskStatus SeekObjective::OnUpdate() {
    DeathmatchAgent* agent = Agent();
    if (!agent) return TaskStatus::Failure;
    const BotObjective& objective = agent->Objective();
    GameObject* target = objective.object.Get();
    if (!target) return TaskStatus::Failure;
    if (objective.kind == BotObjectiveKind::Attack) {
        if (!IsAlive(target)) return TaskStatus::Success;
        Fight(*target);
        return TaskStatus::Running;
    }
    const Vector3 centre = target->GetTransform().Position();
    if (Vector3::Distance(GetTransform().Position(), centre) <= objective.radius) {
        StandStill();
        agent->ReloadIfNeeded(true);
    } else {
        Approach(centre);
    }
    return TaskStatus::Running;
}

// --- Wander

void Wander::OnStart() {
    NavMeshMovement::OnStart();
    // A negative value means that no wait has been drawn yet; OnUpdate draws one when the walk is
    // over or never began.
    m_IdleEnds = -1;
    m_Walking = false;
    DeathmatchAgent* agent = RequireAgent(*this);
    if (!agent || !Locomotion()) return;
    const Vector3 here = Locomotion()->GetTransform().Position();
    const float angle = agent->RandomRange(0, 2 * Mathf::PI);
    // With a radius of 10 the point is aimed 3 to 10 metres away, which avoids walks of a step or
    // two.
    const float reach = agent->RandomRange(0.3f, 1) * m_Radius;
    Vector3 to;
    if (OnMesh(here + Vector3{std::cos(angle) * reach, 0, std::sin(angle) * reach}, to) && SetDestination(to)) {
        m_Walking = true;
        m_WalkEnds = Time::GameTime() + m_MaxWalk;
    }
}

TaskStatus Wander::OnUpdate() {
    const double now = Time::GameTime();
    if (m_Walking && (HasArrived() || now >= m_WalkEnds)) {
        Stop();
        m_Walking = false;
    }
    if (m_Walking) return TaskStatus::Running;
    if (m_IdleEnds < 0) {
        DeathmatchAgent* agent = AgentOf(*this);
        // Drawn once per run, because the stored time is then no longer negative. Without an agent
        // there is no random source, so the longest wait applies.
        m_IdleEnds = now + (agent ? agent->RandomRange(m_IdleMin, m_IdleMax) : m_IdleMax);
        if (agent) agent->ReloadIfNeeded(true);
    }
    return now >= m_IdleEnds ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace engine::kit::bots
