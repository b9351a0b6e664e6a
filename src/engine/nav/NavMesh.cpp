/*
 * Turns registered boxes into triangles, lets Recast voxelise them into a polygon mesh, and hands
 * that to Detour for path and nearest-point queries. Adding or removing a box just marks the mesh
 * dirty; the rebuild waits for EnsureBuilt, which the scene-loaded handler and the queries call
 * first. Build drops the old mesh before anything can fail, so a failed build leaves none. The
 * Detour objects, the query filter and the result buffers live together in Mesh and are reused
 * from call to call, so a query must finish before the next one starts.
 */
#include "engine/nav/NavMesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "engine/nav/NavMeshBox.hpp"
#include "engine/ui/Widgets.hpp"  // FormatFloat

namespace engine {

namespace {

// Size of Detour's search node pool. A search that runs out of nodes still answers with the way to
// the closest polygon it found, which CalculatePath reports as partial.
constexpr int kMaxNodes = 4096;
// A longer polygon path is cut at this count, so it no longer ends in the target's polygon;
// CalculatePath tests for that.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Detour refuses mesh data with more than 6 vertices per polygon, so this can go down but not up.
constexpr int kVertsPerPoly = 6;
// Every walkable polygon is area 0 ("Walkable"), flag bit 0: an area mask selects polygons by flag.
constexpr unsigned char kWalkableArea = 0;
constexpr unsigned short kWalkableFlag = 1;

std::string PointText(Vector3 p) {
    return "(" + FormatFloat(p.x) + ", " + FormatFloat(p.y) + ", " + FormatFloat(p.z) + ")";
}

// Recast's own messages, as error lines of the log.
class RecastContext final : public rcContext {
public:
    RecastContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Recast passes the length with the text, so the string is built from both. Progress and
        // warning messages are dropped here.
        if (category == RC_LOG_ERROR) Log::Error("[nav] recast: " + std::string(msg, static_cast<std::size_t>(len)));
    }
};

// Owners of Recast's intermediate results.
struct HeightfieldDeleter {
    // Recast allocates its objects through its own allocator, so each type needs its matching free
    // function instead of delete.
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Triangles of the boxes in world space, with Recast's area per triangle.
struct Geometry {
    // Flat arrays as Recast takes them: three floats per vertex, three indices per triangle, one
    // area per triangle. Each box adds 8 vertices and 12 triangles, so the second box starts at
    // vertex 8 and triangle 12.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;

    void AddBox(const NavMeshBox& box, bool walkable, float maxSlope) {
        Vector3 c[8];
        box.WorldCorners(c);
        Vector3 centre;
        for (const Vector3& v : c) centre += v / 8.0f;
        // The face table counts corners from 0 within one box; adding base makes the indices refer
        // to the shared vertex array.
        const int base = static_cast<int>(verts.size() / 3);
        for (const Vector3& v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
        // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z; two triangles per face.
        static constexpr std::array<std::array<int, 4>, 6> kFaces = {{
            {0, 2, 6, 4},
            {1, 3, 7, 5},  // -x, +x
            {0, 1, 5, 4},
            {2, 3, 7, 6},  // -y, +y
            {0, 1, 3, 2},
            {4, 5, 7, 6},  // -z, +z
        }};
        const std::size_t firstTri = tris.size() / 3;
        for (const auto& f : kFaces) {
            for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
                // Wound so that the normal points out of the box: Recast finds walkable faces by it.
                const Vector3 a = c[t[0]], b = c[t[1]], d = c[t[2]];
                const Vector3 normal = Vector3::Cross(b - a, d - a);
                // The face table is not wound consistently, so each triangle is tested against the
                // direction from the box centre. For a box from -1 to 1, triangle 0, 2, 6 on the
                // -x face has normal (4, 0, 0), which points inward: the dot product is negative
                // and the last two indices swap to 0, 6, 2. Triangle 1, 3, 7 on +x has the same
                // normal and stays as it is.
                const bool outward = Vector3::Dot(normal, (a + b + d) / 3.0f - centre) >= 0;
                tris.insert(tris.end(),
                            {base + t[0], outward ? base + t[1] : base + t[2], outward ? base + t[2] : base + t[1]});
            }
        }
        const int count = 12;
        // New triangles start as unwalkable. Obstacles stay so: they still fill voxels, but
        // nothing can stand on them.
        areas.resize(areas.size() + count, RC_NULL_AREA);
        if (walkable) {
            rcContext quiet(false);
            // Marks the triangles whose normal is within maxSlope of straight up, so the sides and
            // underside of an upright box stay unwalkable. At 45 degrees the normal's y must
            // exceed about 0.707: a top tilted by 30 degrees (0.866) passes, one tilted by 50
            // (0.643) does not.
            rcMarkWalkableTriangles(&quiet, maxSlope, verts.data(), static_cast<int>(verts.size() / 3),
                                    tris.data() + firstTri * 3, count, areas.data() + firstTri);
        }
    }
};

bool Finite(Vector3 v) { return v.IsFinite(); }

// Recast also takes y as up, so the components cross over unchanged, here and in FromRecast.
void ToRecast(Vector3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vector3 FromRecast(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// Owns the Detour mesh and the query that points into it, plus the scratch buffers for results.
// Copying is deleted because two copies would free the same pointers. The destructor also serves a
// half-made object, as Detour's free functions accept null.
struct NavigationSystem::Mesh {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(kMaxCorners * 3);

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() {
        // The query goes first because it refers to the mesh.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // The filter is shared by all queries, so each one sets its mask before searching. A mask of
    // -1 becomes 0xffff and matches any flag; a mask of 2 lacks bit 0 and matches no polygon, as
    // if the mesh were empty.
    void UseMask(int areaMask) {
        filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
        filter.setExcludeFlags(0);
    }
};

// Starts at the second corner, so a path with no corner or a single one has length 0.
float NavMeshPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < m_Corners.size(); ++i) length += Vector3::Distance(m_Corners[i - 1], m_Corners[i]);
    return length;
}

NavigationSystem& NavigationSystem::Get() { return Engine::Current().System<NavigationSystem>(); }

NavigationSystem::NavigationSystem() {
    // The mesh follows the scenes: built once a load is done, not at each box. The scene manager outlives
    // nothing here: it is destroyed before the systems, with this subscription.
    Engine::Current().Scenes().SceneLoaded.Add([this](Scene&, LoadSceneMode) { EnsureBuilt(); });
}

// Defined here because the unique_ptr to Mesh can be destroyed only where Mesh is a complete type.
NavigationSystem::~NavigationSystem() = default;

// Adding a box twice keeps one entry but still marks the mesh dirty, so a repeated call forces a
// rebuild.
void NavigationSystem::AddBox(NavMeshBox& box) {
    if (std::find(m_Boxes.begin(), m_Boxes.end(), &box) == m_Boxes.end()) m_Boxes.push_back(&box);
    m_Dirty = true;
}

void NavigationSystem::RemoveBox(NavMeshBox& box) {
    if (std::erase(m_Boxes, &box) > 0) m_Dirty = true;
}

// Agents do not shape the mesh, so joining or leaving does not mark it dirty.
void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    if (std::find(m_Agents.begin(), m_Agents.end(), &agent) == m_Agents.end()) m_Agents.push_back(&agent);
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) { std::erase(m_Agents, &agent); }

void NavigationSystem::OnUpdate(float deltaTime) {
    // The list must not change during this loop: an agent added or removed from inside Walk would
    // invalidate the iteration.
    for (NavMeshAgent* agent : m_Agents) agent->Walk(deltaTime);
}

void NavigationSystem::EnsureBuilt() {
    if (m_Dirty) Build();
}

bool NavigationSystem::HasMesh() {
    EnsureBuilt();
    return m_Mesh != nullptr;
}

// Does not build: while boxes are waiting for a rebuild, this is still the count of the previous
// mesh.
int NavigationSystem::PolygonCount() const { return m_Mesh ? m_Mesh->polygons : 0; }

bool NavigationSystem::Build() {
    // Cleared before the work starts, so a failed build is not repeated, with its error lines, at
    // each query. It is tried again when the boxes change or Build is called directly.
    m_Dirty = false;
    m_Mesh.reset();
    const NavMeshBuildSettings& s = m_Settings;
    // The comparisons are written as negated passes so that NaN, which fails any comparison, is
    // refused too.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
        !(s.agentClimb >= 0) || !(s.maxSlope >= 0 && s.maxSlope < 90)) {
        Log::Error("[nav] the navigation build settings are out of range; no navigation mesh");
        return false;
    }

    Geometry geometry;
    bool anyWalkable = false;
    // Walkable boxes first: where an obstacle stands on a floor, Recast keeps the taller span's area only
    // when that span is rasterised last.
    for (const bool walkable : {true, false}) {
        for (NavMeshBox* box : m_Boxes) {
            if ((box->GetKind() == NavMeshBox::Kind::Walkable) != walkable) continue;
            const Vector3 size = box->Size();
            // One infinite coordinate would spread into the bounds of the whole grid, so a bad box
            // is left out alone and the others are still built.
            if (!Finite(size) || !(size.x > 0) || !(size.y > 0) || !(size.z > 0) ||
                !Finite(box->GetTransform().Position()) || !Finite(box->Center())) {
                Log::Error("[nav] the navigation box on '" + box->GetGameObject().Path() + "' has size " +
                           PointText(size) + " at " + PointText(box->GetTransform().Position()) +
                           "; a box needs a finite position and a size above 0; it is left out");
                continue;
            }
            geometry.AddBox(*box, walkable, s.maxSlope);
            anyWalkable = anyWalkable || walkable;
        }
    }
    if (!anyWalkable) {
        // Having no boxes at all is a normal state and stays silent; boxes without a usable
        // walkable one are reported.
        if (!m_Boxes.empty()) Log::Error("[nav] no walkable navigation box; no navigation mesh");
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Recast counts in voxels here. Height and radius round up and climb rounds down, so rounding
    // never grants an agent more than it can do. With the default settings, height 2.0 / 0.1 gives
    // 20, climb 0.4 / 0.1 gives 4, and radius 0.5 / 0.2 = 2.5 gives 3 cells, or 0.6 units.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are in cells: with 0.2 cells, isolated regions under 16 cells (0.64 square units)
    // are dropped, and regions under 400 cells (16 square units) are merged into neighbours where
    // possible.
    cfg.minRegionArea = 4 * 4;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int vertCount = static_cast<int>(geometry.verts.size() / 3);
    const int triCount = static_cast<int>(geometry.tris.size() / 3);
    rcCalcBounds(geometry.verts.data(), vertCount, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    constexpr long long kMaxCells = 4'000'000;
    // Widened before multiplying, since 50,000 x 50,000 cells would overflow an int. The limit
    // equals 2000 x 2000 cells, or 400 x 400 units with 0.2 cells.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        Log::Error("[nav] the navigation boxes span " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                   " cells, more than a mesh is built for; no navigation mesh");
        return false;
    }

    RecastContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    // The last argument of the rasteriser sets how spans merge: when two tops lie within
    // walkableClimb voxels of each other, the walkable area wins. So an obstacle no higher than a
    // step stays walkable on a floor, while a taller one keeps its unwalkable area.
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, geometry.verts.data(), vertCount, geometry.tris.data(), geometry.areas.data(),
                              triCount, *solid, cfg.walkableClimb)) {
        Log::Error("[nav] the navigation boxes could not be rasterised; no navigation mesh");
        return false;
    }
    // The order matters: this filter can make spans walkable again, so it has to run before the
    // ledge filter, whose result it would otherwise undo.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // Each stage reads the result of the one before, and the chain stops at the first failure.
    // Erosion comes before the regions, so the mesh is already shrunk by the agent's radius and a
    // path can treat the agent as a point. The distance field is needed by rcBuildRegions.
    if (!chf || !contours || !pmesh || !dmesh ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        Log::Error("[nav] the navigation mesh could not be built from the boxes");
        return false;
    }
    solid.reset();
    // The stages can all succeed and leave nothing: a floor 0.8 wide is 4 cells, and erosion by 3
    // cells from both sides removes it.
    if (pmesh->npolys == 0) {
        Log::Error("[nav] the walkable boxes leave no room for an agent of radius " + FormatFloat(s.agentRadius) +
                   " and height " + FormatFloat(s.agentHeight) + "; no navigation mesh");
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Read before the next line overwrites the area. Queries select by flag, so a polygon with
        // flag 0 matches no mask.
        const bool walkable = pmesh->areas[i] == RC_WALKABLE_AREA;
        pmesh->areas[i] = kWalkableArea;
        pmesh->flags[i] = walkable ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts in cfg. The vertices are still in
    // voxels; bmin, cs and ch below let Detour turn them into positions.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Detour copies the arrays into one block of its own, so pmesh and dmesh need not outlive this
    // function. The block belongs to Build until the mesh takes it.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("[nav] Detour could not take the navigation mesh (" + std::to_string(pmesh->npolys) +
                   " polygons); no navigation mesh");
        return false;
    }

    auto mesh = std::make_unique<Mesh>();
    mesh->mesh = dtAllocNavMesh();
    mesh->query = dtAllocNavMeshQuery();
    if (!mesh->mesh || !mesh->query) {
        dtFree(data);
        Log::Error("[nav] out of memory for the navigation mesh");
        return false;
    }
    // With DT_TILE_FREE_DATA a successful init hands the block to the mesh, which then frees it;
    // after a failure it is still ours to free.
    if (dtStatusFailed(mesh->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::Error("[nav] Detour refused the navigation mesh");
        return false;
    }
    // No dtFree here: the mesh owns the data by now, and the local Mesh releases everything on
    // return.
    if (dtStatusFailed(mesh->query->init(mesh->mesh, kMaxNodes))) {
        Log::Error("[nav] Detour could not prepare path queries");
        return false;
    }
    mesh->polygons = pmesh->npolys;
    // Published as the last step, so queries never see a mesh that is partly set up.
    m_Mesh = std::move(mesh);
    Log::Info("[nav] navigation mesh built: " + std::to_string(m_Mesh->polygons) + " polygons from " +
              std::to_string(m_Boxes.size()) + " boxes");
    return true;
}

bool NavigationSystem::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    // Clearing first means any early return leaves a path without corners and with status
    // PathInvalid.
    path.ClearCorners();
    const std::string what = "[nav] no path from " + PointText(source) + " to " + PointText(target) + ": ";
    if (!Finite(source) || !Finite(target)) {
        Log::Error(what + "a point is not a finite number");
        return false;
    }
    EnsureBuilt();
    if (!m_Mesh) {
        Log::Error(what + "there is no navigation mesh");
        return false;
    }
    Mesh& m = *m_Mesh;
    m.UseMask(areaMask);
    float extents[3], start[3], end[3];
    ToRecast(m_Settings.queryExtents, extents);
    // The polygon under a point and the point placed on it; 0 (and an error line) when it is off the mesh.
    auto locate = [&](Vector3 point, float placed[3], const char* which) {
        float at[3];
        ToRecast(point, at);
        dtPolyRef ref = 0;
        // The reference stays 0 when no polygon that passes the filter lies in the search box.
        // With the default extents, a point 1.5 above a floor is placed on it, and one 3 above is
        // not.
        m.query->findNearestPoly(at, extents, &m.filter, &ref, placed);
        if (ref == 0) Log::Error(what + "the " + which + " is off the navigation mesh");
        return ref;
    };
    const dtPolyRef startRef = locate(source, start, "start");
    if (startRef == 0) return false;
    const dtPolyRef endRef = locate(target, end, "end");
    if (endRef == 0) return false;
    int polyCount = 0;
    const dtStatus found =
        m.query->findPath(startRef, endRef, start, end, &m.filter, m.polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(found) || polyCount == 0) {
        Log::Error(what + "the path search failed");
        return false;
    }
    int cornerCount = 0;
    // Pulls the polygon path tight into corner points. When the path stops short of the target,
    // the end is moved onto its last polygon.
    if (dtStatusFailed(m.query->findStraightPath(start, end, m.polys.data(), polyCount, m.straight.data(), nullptr,
                                                 nullptr, &cornerCount, kMaxCorners)) ||
        cornerCount == 0) {
        Log::Error(what + "the corners could not be found");
        return false;
    }
    path.m_Corners.reserve(static_cast<std::size_t>(cornerCount));
    // Copied out of the shared buffer, which the next query overwrites.
    for (int i = 0; i < cornerCount; ++i)
        path.m_Corners.push_back(FromRecast(&m.straight[static_cast<std::size_t>(i) * 3]));
    // Two tests, because a path can fall short in two ways: the search never reached the target's
    // polygon, or the result was cut to fit the buffer.
    const bool partial =
        dtStatusDetail(found, DT_PARTIAL_RESULT) || m.polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
    path.m_Status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavigationSystem::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    if (!Finite(source) || !std::isfinite(maxDistance) || maxDistance < 0) {
        Log::Error("[nav] nearest point of " + PointText(source) + " within " + FormatFloat(maxDistance) +
                   ": the point and the range must be finite (and the range 0 or more)");
        return false;
    }
    EnsureBuilt();
    // No mesh counts as no hit and is not logged here, unlike in CalculatePath.
    if (!m_Mesh) return false;
    Mesh& m = *m_Mesh;
    m.UseMask(areaMask);
    float extents[3] = {maxDistance, maxDistance, maxDistance}, from[3], nearest[3];
    ToRecast(source, from);
    dtPolyRef ref = 0;
    m.query->findNearestPoly(from, extents, &m.filter, &ref, nearest);
    if (ref == 0) return false;
    const Vector3 position = FromRecast(nearest);
    const float distance = Vector3::Distance(source, position);
    // The search covers a cube, whose corners lie beyond the range. With a range of 1, a point
    // offset by (0.8, 0, 0.8) is inside the cube but 1.13 away, so it is refused.
    if (distance > maxDistance) return false;
    hit.position = position;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

}  // namespace engine
