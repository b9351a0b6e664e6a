#pragma once
// The rectangle of a UI object, placed in its parent's rectangle by anchors, a pivot and an anchored
// position, as layouts are written. It sits beside the object's Transform and drives that Transform's
// local x and y: the local position is the truth (so code that moves the Transform moves the rectangle),
// and the anchored position is read and written through it.
//
// With a parent rectangle of size P (its own rect's lower left corner at L, in the parent's local space):
//   anchor corners     = L + anchorMin * P  and  L + anchorMax * P
//   size               = (anchorMax - anchorMin) * P + sizeDelta
//   anchor reference   = the point between the anchor corners at the pivot's fractions
//   local position xy  = anchor reference + anchoredPosition
//   rect (local space) = lower left -pivot * size, the size
// An object without a parent rectangle has P = (0, 0). Changing anchors, pivot or size keeps the anchored
// positions of this rectangle and of every rectangle below it, so stretched children follow their parent.
// A root canvas in a screen-space mode drives its own rectangle from the screen (Widgets.hpp, Canvas).
//
// Main thread only.
#include <array>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class Camera;
class Canvas;

// A rectangle: x and y its lower left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    [[nodiscard]] float XMin() const { return x; }
    [[nodiscard]] float YMin() const { return y; }
    [[nodiscard]] float XMax() const { return x + width; }
    [[nodiscard]] float YMax() const { return y + height; }
    [[nodiscard]] Vector2 Min() const { return {x, y}; }
    [[nodiscard]] Vector2 Max() const { return {x + width, y + height}; }
    [[nodiscard]] Vector2 Size() const { return {width, height}; }
    [[nodiscard]] Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included; a rectangle of negative size contains nothing.
    [[nodiscard]] bool Contains(Vector2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    [[nodiscard]] Vector2 AnchorMin() const { return m_AnchorMin; }
    [[nodiscard]] Vector2 AnchorMax() const { return m_AnchorMax; }
    [[nodiscard]] Vector2 Pivot() const { return m_Pivot; }
    [[nodiscard]] Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    // Both anchors at one point (a fixed-size rectangle placed relative to that point of the parent).
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 pivot);
    void SetSizeDelta(Vector2 size);

    // The pivot's position relative to the anchor reference point (z is the Transform's local z).
    [[nodiscard]] Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    [[nodiscard]] Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 position);

    // The lower left and upper right corners relative to the anchor corners.
    [[nodiscard]] Vector2 OffsetMin() const;
    [[nodiscard]] Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 offset);
    void SetOffsetMax(Vector2 offset);

    // The rectangle in the object's local space (relative to the pivot), and its size.
    [[nodiscard]] Rect GetRect() const;
    [[nodiscard]] Vector2 Size() const { return GetRect().Size(); }
    // Sets the width or height the rectangle has now, whatever its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Corners in local and world space: lower left, upper left, upper right, lower right.
    [[nodiscard]] std::array<Vector3, 4> LocalCorners() const;
    [[nodiscard]] std::array<Vector3, 4> WorldCorners() const;

    // The nearest rectangle above this one (the parent's), or nullptr.
    [[nodiscard]] RectTransform* ParentRect() const;
    // The root canvas on this object or above it, or nullptr.
    [[nodiscard]] Canvas* RootCanvas() const;

private:
    friend class Canvas;
    [[nodiscard]] Vector2 AnchorReference() const;
    // Runs change, then puts this rectangle and every one below it back at its anchored position.
    template <typename Change>
    void Keeping(Change change);

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100.0f, 100.0f};
};

// Conversions between screen points and rectangles. camera is the canvas's event camera: nullptr for an
// overlay canvas (screen pixels are world units there), the canvas's camera otherwise.
namespace RectTransformUtility {

// The point where the screen point's ray meets the rectangle's plane, in world space; false when the ray
// runs along the plane or meets it behind the camera.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint);
// The same for a caller that has just refreshed the rectangle's root canvas (a raycast over that canvas).
bool ScreenPointToWorldPointInRefreshedRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector3& worldPoint);
// The same point in the rectangle's local space (relative to its pivot; may lie outside the rectangle).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint);
// Whether the screen point falls inside the rectangle (edges included).
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera = nullptr);
// A world point on the screen: its x and y for an overlay canvas (camera nullptr), else the camera's view.
Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
// A point of the rectangle's local space on the screen.
Vector2 LocalPointToScreenPoint(const RectTransform& rect, Vector2 localPoint, const Camera* camera);
// The screen area the rectangle covers (the bounds of its four corners on the screen).
Rect ScreenRect(const RectTransform& rect, const Camera* camera);

}  // namespace RectTransformUtility

}  // namespace engine
