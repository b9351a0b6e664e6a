/*
 * Checks and stores mesh data, merges meshes into one and gives a mesh filter its own copy on
 * demand. Triangles are checked against the vertices present at that moment, so vertices must be
 * set first. Bounds follow the vertices, both when they are set and after a combine.
 */
#include "engine/render/Mesh.hpp"

#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine {

CombineInstance CombineInstance::Of(MeshPtr mesh, const Transform& transform) {
    return CombineInstance{std::move(mesh), transform.Position(), transform.Rotation(), transform.LossyScale()};
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    m_Vertices = std::move(vertices);
    RecalculateBounds();
}

bool Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error("[render] mesh '" + m_Name + "': " + std::to_string(triangles.size()) +
                   " triangle indices are not whole triangles; the triangles are refused");
        return false;
    }
    // All indices are checked before anything is stored, so a refusal leaves the old triangles in
    // place.
    for (std::uint32_t index : triangles)
        if (index >= m_Vertices.size()) {
            Log::Error("[render] mesh '" + m_Name + "': triangle index " + std::to_string(index) + " is past its " +
                       std::to_string(m_Vertices.size()) + " vertices; the triangles are refused");
            return false;
        }
    m_Triangles = std::move(triangles);
    return true;
}

void Mesh::RecalculateBounds() {
    if (m_Vertices.empty()) {
        m_Bounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it.
    Vector3 lo = m_Vertices.front();
    Vector3 hi = lo;
    for (const Vector3& v : m_Vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_Bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& instances, bool applyTransform) {
    // The result is built aside, so this mesh may itself be among the instances.
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    for (const CombineInstance& instance : instances) {
        if (!instance.mesh) continue;
        // Indices shift by the vertices already gathered: after a mesh of 4 vertices, the next
        // one's index 0 becomes 4.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const Vector3& v : instance.mesh->Vertices())
            vertices.push_back(applyTransform ? instance.position + instance.rotation * (v * instance.scale) : v);
        for (std::uint32_t index : instance.mesh->Triangles()) triangles.push_back(base + index);
    }
    m_Vertices = std::move(vertices);
    m_Triangles = std::move(triangles);
    RecalculateBounds();
}

MeshPtr MeshFilter::GetMesh() {
    // Once m_Own is set, by a copy here or by SetMesh, later calls return the same mesh.
    if (!m_Own) {
        auto copy = m_Mesh ? std::make_shared<Mesh>(*m_Mesh) : Mesh::Create();
        if (m_Mesh) copy->SetName(m_Mesh->Name() + " Instance");
        m_Mesh = std::move(copy);
        m_Own = true;
    }
    return m_Mesh;
}

}  // namespace engine
