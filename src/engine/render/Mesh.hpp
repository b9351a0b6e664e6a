#pragma once
// Meshes as data: vertices and triangles with their bounds, shared by std::shared_ptr between mesh
// filters, and combined into one (a draw instead of many). Nothing is drawn. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/physics/Bounds.hpp"

namespace engine {

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Transform;

// One mesh of a combine and where it stands: its local-to-world placement (position, rotation, scale).
struct CombineInstance {
    MeshPtr mesh;
    Vector3 position;
    Quaternion rotation = Quaternion::Identity();
    Vector3 scale = Vector3::One();

    // The mesh placed as the transform places it in the world.
    static CombineInstance Of(MeshPtr mesh, const Transform& transform);
};

class Mesh {
public:
    explicit Mesh(std::string name = {}) : m_Name(std::move(name)) {}
    static MeshPtr Create(std::string name = {}) { return std::make_shared<Mesh>(std::move(name)); }

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    [[nodiscard]] const std::vector<Vector3>& Vertices() const { return m_Vertices; }
    // Recomputes the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    // Three vertex indices a triangle; false (and an error line, nothing set) when the count is not a
    // multiple of three or an index is past the vertices.
    [[nodiscard]] const std::vector<std::uint32_t>& Triangles() const { return m_Triangles; }
    bool SetTriangles(std::vector<std::uint32_t> triangles);

    // The box around the vertices in the mesh's own space; empty (zero) without vertices.
    [[nodiscard]] const Bounds& GetBounds() const { return m_Bounds; }
    void RecalculateBounds();

    // Replaces this mesh by the given meshes, each moved into world space by its placement (with
    // applyTransform false, taken as they are); instances without a mesh are skipped.
    void CombineMeshes(const std::vector<CombineInstance>& instances, bool applyTransform = true);

private:
    std::string m_Name;
    std::vector<Vector3> m_Vertices;
    std::vector<std::uint32_t> m_Triangles;
    Bounds m_Bounds;
};

// The mesh a renderer on the object draws.
class MeshFilter final : public Component {
public:
    [[nodiscard]] const MeshPtr& SharedMesh() const { return m_Mesh; }
    void SetSharedMesh(MeshPtr mesh) { m_Mesh = std::move(mesh); }
    // The filter's own mesh: a copy of the shared one on first read (named "<name> Instance"), or a new
    // empty one without a shared mesh, which the filter then keeps.
    MeshPtr GetMesh();
    void SetMesh(MeshPtr mesh) {
        m_Mesh = std::move(mesh);
        m_Own = true;
    }

private:
    MeshPtr m_Mesh;
    bool m_Own = false;
};

}  // namespace engine
