#pragma once
// Renderers as data: an enabled flag and a material array, in two views as the engines have them.
// SharedMaterials() is the array as assigned (assets other renderers may use too). Materials() is the
// per-instance view: reading it replaces each material this renderer did not make by a copy of it (named
// "<name> (Instance)") that it then keeps using, so changing what it returns changes this renderer only.
// Nothing is drawn. Main thread only.
#include <cstddef>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/render/Material.hpp"

namespace engine {

class Renderer : public Component {
public:
    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // The per-instance array (copies made on first read, see above) and its first entry (nullptr if none).
    std::vector<MaterialPtr> Materials();
    MaterialPtr GetMaterial();
    void SetMaterials(std::vector<MaterialPtr> materials) { m_Materials = std::move(materials); }
    // Replaces the first entry (makes it when the array is empty).
    void SetMaterial(MaterialPtr material);

    [[nodiscard]] const std::vector<MaterialPtr>& SharedMaterials() const { return m_Materials; }
    [[nodiscard]] MaterialPtr GetSharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials.front(); }
    void SetSharedMaterials(std::vector<MaterialPtr> materials) { m_Materials = std::move(materials); }
    void SetSharedMaterial(MaterialPtr material) { SetMaterial(std::move(material)); }

private:
    // Replaces the slot's material by this renderer's own copy unless it is one already.
    void Instantiate(MaterialPtr& slot) const;

    std::vector<MaterialPtr> m_Materials;
    bool m_Enabled = true;
};

class MeshRenderer final : public Renderer {};

// Treated as a mesh renderer: no bones are posed headless.
class SkinnedMeshRenderer final : public Renderer {};

// A line through its positions (world space), its width going from the start width to the end width.
class LineRenderer final : public Renderer {
public:
    [[nodiscard]] std::size_t PositionCount() const { return m_Positions.size(); }
    // New positions are zero.
    void SetPositionCount(std::size_t count) { m_Positions.resize(count); }
    // An index past the count is an error line: nothing is set, and zero is read.
    void SetPosition(std::size_t index, Vector3 position);
    [[nodiscard]] Vector3 GetPosition(std::size_t index) const;
    void SetPositions(std::vector<Vector3> positions) { m_Positions = std::move(positions); }
    [[nodiscard]] const std::vector<Vector3>& Positions() const { return m_Positions; }

    [[nodiscard]] float StartWidth() const { return m_StartWidth; }
    void SetStartWidth(float width) { m_StartWidth = width; }
    [[nodiscard]] float EndWidth() const { return m_EndWidth; }
    void SetEndWidth(float width) { m_EndWidth = width; }

private:
    [[nodiscard]] bool HasPosition(std::size_t index) const;

    std::vector<Vector3> m_Positions;
    float m_StartWidth = 1;
    float m_EndWidth = 1;
};

// The trail behind a moving object; shown and hidden with the enabled flag.
class TrailRenderer final : public Renderer {};

}  // namespace engine
