#pragma once
// An outline drawn around its object's renderers (an enemy marker), as data: on while enabled, with a
// colour and a width. Nothing is drawn.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class OutlineEffect final : public Behaviour {
public:
    [[nodiscard]] Color OutlineColor() const { return m_Color; }
    void SetOutlineColor(Color color) { m_Color = color; }
    // Pixels; negative or non-finite widths read as 0.
    [[nodiscard]] float OutlineWidth() const { return m_Width; }
    void SetOutlineWidth(float width) { m_Width = width >= 0 && width < 1e6f ? width : 0.0f; }
    // Enabled, and its object active: the outline is drawn.
    [[nodiscard]] bool IsShown() const { return IsActiveAndEnabled(); }

private:
    Color m_Color{1, 0, 0, 1};
    float m_Width = 2.0f;
};

}  // namespace engine
