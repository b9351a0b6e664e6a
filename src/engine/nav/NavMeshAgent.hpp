#pragma once
// A navigation agent: given a destination it takes the mesh path from where it stands and walks it at
// its speed, once per frame (NavigationSystem::OnUpdate, after the Updates, by the scaled delta). Its
// object's position is its feet: the walk keeps it on the path's corners, which lie on the mesh.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/nav/NavMesh.hpp"

namespace engine {

class NavMeshAgent final : public Behaviour {
public:
    [[nodiscard]] float Speed() const { return m_Speed; }
    // Metres per second; a negative or non-finite speed is refused with an error line.
    void SetSpeed(float speed);
    [[nodiscard]] float StoppingDistance() const { return m_StoppingDistance; }
    // The agent stops this far before the end of its path; refused like the speed.
    void SetStoppingDistance(float distance);
    [[nodiscard]] int AreaMask() const { return m_AreaMask; }
    void SetAreaMask(int mask) { m_AreaMask = mask; }

    // Takes the path from the agent's position to target now. False (and an error line from the query)
    // when there is none; the agent then keeps no path and stands still.
    bool SetDestination(Vector3 target);
    // The destination last set; the agent's position while it has none.
    [[nodiscard]] Vector3 Destination() const;
    [[nodiscard]] bool HasPath() const { return m_HasPath; }
    [[nodiscard]] const NavMeshPath& Path() const { return m_Path; }
    [[nodiscard]] NavMeshPathStatus PathStatus() const { return m_Path.Status(); }
    // The distance left along the path; 0 without a path.
    [[nodiscard]] float RemainingDistance() const;
    // It has a path and stands at its end (within the stopping distance); for a partial path the end is
    // the nearest reachable point.
    [[nodiscard]] bool HasArrived() const { return m_HasPath && m_Arrived; }
    // Forgets the path: the agent stops where it is.
    void ResetPath();

    // From the navigation system, once per frame while enabled: walks speed x deltaTime along the path.
    void Walk(float deltaTime);

protected:
    // When enabled and active: joins the agents the navigation system moves.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves them (the path is kept).
    void OnDisable() override;

private:
    float m_Speed = 3.5f;
    float m_StoppingDistance = 0;
    int m_AreaMask = NavMesh::AllAreas;
    Vector3 m_Destination;
    NavMeshPath m_Path;
    std::size_t m_NextCorner = 0;
    bool m_HasPath = false;
    bool m_Arrived = false;
};

}  // namespace engine
