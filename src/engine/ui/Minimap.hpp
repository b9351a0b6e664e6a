#pragma once
// A minimap without pixels: a view that follows a target object, and the entities it shows as icons,
// each with an icon size on the map, a smaller one at the map's edge while it is off the map, a colour and
// an icon switch. Tests and the presenter read what the map would show through Markers().
//
// An entity is on the map while its distance from the target, on the ground plane (x and z), is at most
// the view's range; else it is off-screen and drawn at the edge with its off-screen size. It is hidden
// when the entity is disabled or inactive, its icon is switched off, or the size that applies is 0.
// Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"

namespace engine {

class Canvas;
class MinimapView;

class MinimapEntity final : public Behaviour {
public:
    [[nodiscard]] float IconSize() const { return m_IconSize; }
    void SetIconSize(float size) { m_IconSize = size; }
    [[nodiscard]] float OffscreenIconSize() const { return m_OffscreenIconSize; }
    void SetOffscreenIconSize(float size) { m_OffscreenIconSize = size; }
    [[nodiscard]] Color IconColor() const { return m_Color; }
    void SetIconColor(Color color) { m_Color = color; }
    // The active-icon switch.
    [[nodiscard]] bool ShowIcon() const { return m_ShowIcon; }
    void SetShowIcon(bool show) { m_ShowIcon = show; }

    // Off the current map (see above); false without a map or a target.
    [[nodiscard]] bool IsOffscreen() const;
    // What the map shows of it: nothing (hidden), or its icon at its size.
    [[nodiscard]] bool IsHidden() const;
    [[nodiscard]] float ShownSize() const;

protected:
    // When enabled and active: joins the entities the maps show.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves them.
    void OnDisable() override;

private:
    float m_IconSize = 1;
    float m_OffscreenIconSize = 1;
    Color m_Color = Color::White();
    bool m_ShowIcon = true;
};

// One entity as the map shows it: where (relative to the target, x and z of the world), how big, and
// whether at the edge.
struct MinimapMarker {
    Ref<MinimapEntity> entity;
    Vector2 offset;
    float size = 0;
    Color color;
    bool offscreen = false;
};

class MinimapView final : public Behaviour {
public:
    // The first enabled map; nullptr when there is none.
    [[nodiscard]] static MinimapView* Current();

    [[nodiscard]] GameObject* Target() const { return m_Target.Get(); }
    void SetTarget(GameObject* target) { m_Target = target; }
    // The canvas the map draws on (its enabled flag shows and hides the map).
    [[nodiscard]] Canvas* GetCanvas() const;
    void SetCanvas(Canvas* canvas);
    // World units from the target to the map's edge.
    [[nodiscard]] float Range() const { return m_Range; }
    void SetRange(float range) { m_Range = range; }

    // The entities it shows (not hidden), in the order they were enabled; empty without a target or while
    // its canvas is disabled.
    [[nodiscard]] std::vector<MinimapMarker> Markers() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> m_Target;
    Ref<Canvas> m_Canvas;
    float m_Range = 50;
};

}  // namespace engine
