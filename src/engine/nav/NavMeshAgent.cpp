/*
 * Moves an object along the corners of a path at constant speed. SetDestination fetches the path
 * and resets the progress; NavigationSystem then calls Walk once per update while the agent is
 * enabled, until the remaining distance is within the stopping distance.
 */
#include "engine/nav/NavMeshAgent.hpp"

#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

// Returns true when the value is refused, NaN and infinity included; the setters then keep their
// old value.
bool RefuseDistance(float value, const NavMeshAgent& agent, const char* what) {
    if (std::isfinite(value) && value >= 0) return false;
    Log::Error(std::string("[nav] the agent on '") + agent.GetGameObject().Path() + "' needs a " + what +
               " of 0 or more; the value is refused");
    return true;
}

// Arrival tolerance: float steps along a path of a few hundred metres.
constexpr float kArriveEpsilon = 1e-3f;

}  // namespace

void NavMeshAgent::SetSpeed(float speed) {
    if (!RefuseDistance(speed, *this, "speed")) m_Speed = speed;
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    if (!RefuseDistance(distance, *this, "stopping distance")) m_StoppingDistance = distance;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    // The old path goes first, so a failed search leaves the agent standing without one.
    ResetPath();
    if (!NavigationSystem::Get().CalculatePath(GetTransform().Position(), target, m_AreaMask, m_Path)) return false;
    m_Destination = target;
    m_HasPath = true;
    m_NextCorner = 0;
    m_Arrived = RemainingDistance() <= m_StoppingDistance + kArriveEpsilon;
    return true;
}

Vector3 NavMeshAgent::Destination() const { return m_HasPath ? m_Destination : GetTransform().Position(); }

float NavMeshAgent::RemainingDistance() const {
    if (!m_HasPath) return 0;
    const auto& corners = m_Path.Corners();
    if (m_NextCorner >= corners.size()) return 0;
    float remaining = Vector3::Distance(GetTransform().Position(), corners[m_NextCorner]);
    for (std::size_t i = m_NextCorner + 1; i < corners.size(); ++i)
        remaining += Vector3::Distance(corners[i - 1], corners[i]);
    return remaining;
}

void NavMeshAgent::ResetPath() {
    m_Path.ClearCorners();
    m_HasPath = false;
    m_Arrived = false;
    m_NextCorner = 0;
}

void NavMeshAgent::Walk(float deltaTime) {
    if (!m_HasPath || m_Arrived) return;
    const auto& corners = m_Path.Corners();
    // Never steps past the stopping distance: at speed 3.5 and a delta of 0.1 the step is 0.35,
    // but with 1.2 remaining and a stopping distance of 1 it is 0.2.
    float step = std::min(m_Speed * std::max(deltaTime, 0.0f), RemainingDistance() - m_StoppingDistance);
    Vector3 position = GetTransform().Position();
    while (step > 0 && m_NextCorner < corners.size()) {
        const Vector3 corner = corners[m_NextCorner];
        const float toCorner = Vector3::Distance(position, corner);
        // One step may pass several corners, carrying the rest on. A corner at distance 0 is taken
        // here too, which keeps the division below from dividing by zero.
        if (toCorner <= step) {
            position = corner;
            step -= toCorner;
            ++m_NextCorner;
        } else {
            position += (corner - position) * (step / toCorner);
            step = 0;
        }
    }
    GetTransform().SetPosition(position);
    m_Arrived = RemainingDistance() <= m_StoppingDistance + kArriveEpsilon;
}

void NavMeshAgent::OnEnable() { NavigationSystem::Get().AddAgent(*this); }

void NavMeshAgent::OnDisable() {
    // Looks up the engine and system without creating them, since Get would make a navigation
    // system just to leave it.
    if (Engine* engine = Engine::TryCurrent())
        if (auto* nav = engine->FindSystem<NavigationSystem>()) nav->RemoveAgent(*this);
}

}  // namespace engine
