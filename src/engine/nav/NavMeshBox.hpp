#pragma once
// A box of the scene's navigation geometry, placed by its object's position, rotation and scale: a
// walkable box offers its upward faces to walk on (a floor, a ramp, a platform), an obstacle blocks the
// space it fills and is never walked on (a wall, a crate). Only enabled boxes of loaded scenes count.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class NavMeshBox final : public Behaviour {
public:
    enum class Kind { Walkable, Obstacle };

    NavMeshBox() = default;
    explicit NavMeshBox(Vector3 size, Kind kind = Kind::Walkable) : m_Size(size), m_Kind(kind) {}

    [[nodiscard]] Kind GetKind() const { return m_Kind; }
    void SetKind(Kind kind) { m_Kind = kind; }
    // Size in the object's space; the box is centred on Center().
    [[nodiscard]] Vector3 Size() const { return m_Size; }
    void SetSize(Vector3 size) { m_Size = size; }
    [[nodiscard]] Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 center) { m_Center = center; }

    // The eight corners in world space.
    void WorldCorners(Vector3 (&corners)[8]) const;

protected:
    // When enabled and active: joins the navigation geometry (the mesh is rebuilt).
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves it.
    void OnDisable() override;

private:
    Vector3 m_Size = Vector3::One();
    Vector3 m_Center;
    Kind m_Kind = Kind::Walkable;
};

}  // namespace engine
