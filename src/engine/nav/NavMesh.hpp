#pragma once
// Navigation on Recast and Detour: a navigation mesh built from the walkable boxes of the loaded scenes
// (NavMeshBox), path queries from a point to a point answering the corner points, the nearest point of
// the mesh within a range, and the agents (NavMeshAgent) that walk their paths.
//
// The mesh is built when a scene has loaded (from every enabled box of the loaded scenes), or at the first
// query after the boxes changed; boxes are static: a box moved after the build changes nothing until the
// next one. Agents move in NavigationSystem::OnUpdate, after the frame's Updates and before routines.
// Main thread only: one query object serves every call.
#include <memory>
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/Math.hpp"

namespace engine {

class NavMeshAgent;
class NavMeshBox;

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A reusable path: its corner points from the start to the end (on the mesh) and its status.
class NavMeshPath {
public:
    [[nodiscard]] const std::vector<Vector3>& Corners() const { return m_Corners; }
    [[nodiscard]] NavMeshPathStatus Status() const { return m_Status; }
    // The sum of the straight distances between consecutive corners.
    [[nodiscard]] float Length() const;
    void ClearCorners() {
        m_Corners.clear();
        m_Status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavigationSystem;
    std::vector<Vector3> m_Corners;
    NavMeshPathStatus m_Status = NavMeshPathStatus::PathInvalid;
};

struct NavMeshHit {
    Vector3 position;
    float distance = Mathf::Infinity;
    bool hit = false;
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // walkable area keeps this far from walls and edges
    float agentHeight = 2.0f;  // clearance needed under ceilings
    float agentClimb = 0.4f;   // steps up to this height are walkable
    float maxSlope = 45.0f;    // degrees
    float cellSize = 0.2f;     // voxel size on the ground plane
    float cellHeight = 0.1f;   // voxel height
    // How far (half extents) a path's start and end may lie from the mesh to be placed on it.
    Vector3 queryExtents{1.0f, 2.0f, 1.0f};
};

class NavigationSystem final : public EngineSystem {
public:
    // The current engine's navigation (created on first use).
    static NavigationSystem& Get();

    NavigationSystem();
    ~NavigationSystem() override;

    // After the frame's Updates: every enabled agent walks its path by speed x the scaled delta.
    void OnUpdate(float deltaTime) override;

    // Used by the next build.
    NavMeshBuildSettings& Settings() { return m_Settings; }
    // Builds the mesh now from the enabled boxes of the loaded scenes; false (and an error line) when
    // nothing walkable could be built, which leaves no mesh.
    bool Build();
    // A mesh is built (building it first when the boxes changed).
    bool HasMesh();
    [[nodiscard]] int PolygonCount() const;

    // The path from source to target over the areas of areaMask. With the start or the end off the mesh,
    // no mesh or a non-finite point: false, no corners, status PathInvalid and an error line. An end that
    // cannot be reached gives the path to the nearest reachable point, status PathPartial (true).
    bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
    // The nearest point of the mesh within maxDistance of source; false (hit.hit false) when there is none.
    bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask);

    // Boxes and agents join while enabled.
    void AddBox(NavMeshBox& box);
    void RemoveBox(NavMeshBox& box);
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);

private:
    struct Mesh;
    void EnsureBuilt();

    NavMeshBuildSettings m_Settings;
    std::unique_ptr<Mesh> m_Mesh;
    bool m_Dirty = false;
    std::vector<NavMeshBox*> m_Boxes;
    std::vector<NavMeshAgent*> m_Agents;
};

// Static queries of the current engine's navigation mesh, as game code writes them.
class NavMesh {
public:
    static constexpr int AllAreas = -1;

    static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
        return NavigationSystem::Get().CalculatePath(source, target, areaMask, path);
    }
    static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
        return NavigationSystem::Get().SamplePosition(source, hit, maxDistance, areaMask);
    }
};

}  // namespace engine
