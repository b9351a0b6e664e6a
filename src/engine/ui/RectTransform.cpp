/*
 * Computes UI rectangles from anchors, pivot and size, fits root canvases to the screen or a
 * camera, and converts between screen points and rectangles. Sizes are not stored: GetRect derives
 * them from the parent on each call, while positions live in the Transform. So a change to
 * anchors, pivot or size goes through Keeping, which rewrites the local positions of the whole
 * subtree. Canvas::Refresh drives the root rectangle by the same route, and conversions that
 * depend on canvas placement refresh the root before reading transforms, except the variant for
 * callers that have already done so.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine {

namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Returns true when the value must be dropped. Setters ask before touching a field, because one
// NaN or infinity would spread through GetRect and AnchorReference to the rectangles below.
bool Refuse(Vector2 v, const RectTransform& rect, const char* what) {
    if (Finite(v)) return false;
    Log::Error(std::string("[ui] ") + what + " of '" + rect.GetGameObject().Path() +
               "' must be finite; the value is refused");
    return true;
}

// Rectangles of the subtree, parents before children, with their anchored positions.
void Collect(const GameObject& g, std::vector<std::pair<Ref<RectTransform>, Vector3>>& out) {
    // Children without a rectangle are not recorded, but the walk still goes down through them.
    for (const auto& child : g.Children()) {
        if (auto* rect = child->GetComponent<RectTransform>()) out.emplace_back(rect, rect->AnchoredPosition3D());
        Collect(*child, out);
    }
}

}  // namespace

// --- RectTransform

template <typename Change>
void RectTransform::Keeping(Change change) {
    std::vector<std::pair<Ref<RectTransform>, Vector3>> kept;
    // Anchored positions are derived from the very fields that change alters, so they must be read
    // before it runs. Example: a child anchored at the right edge with x -10 in a parent 100 wide
    // (pivot 0.5) has local x 40; when the parent grows to 200, restoring -10 moves it to 90.
    kept.emplace_back(this, AnchoredPosition3D());
    Collect(GetGameObject(), kept);
    change();
    for (auto& [rect, anchored] : kept)
        if (rect) rect->SetAnchoredPosition3D(anchored);
}

RectTransform* RectTransform::ParentRect() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    // Does not stop at the first canvas: the last one found on the way up is the outermost, which
    // is the root.
    for (GameObject* g = &GetGameObject(); g; g = g->Parent())
        if (auto* canvas = g->GetComponent<Canvas>()) root = canvas;
    return root;
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    const Rect p = parent ? parent->GetRect() : Rect{};
    // Example in x: a parent 200 wide with pivot 0.5 starts at -100, so anchors 0.25 and 0.75 fall
    // at -50 and 50, and a pivot of 0.5 gives the reference 0.
    const Vector2 lo = p.Min() + m_AnchorMin * p.Size();
    const Vector2 hi = p.Min() + m_AnchorMax * p.Size();
    return lo + (hi - lo) * m_Pivot;
}

Rect RectTransform::GetRect() const {
    // Recurses upwards through direct parents; an object without a rectangle in between ends the
    // chain, and the parent size is then zero. Example: parent width 300, anchors 0 to 1 and size
    // delta -20 give width 280, and with pivot 0.5 the rectangle starts at x -140.
    const RectTransform* parent = ParentRect();
    const Vector2 parentSize = parent ? parent->GetRect().Size() : Vector2::Zero();
    const Vector2 size = (m_AnchorMax - m_AnchorMin) * parentSize + m_SizeDelta;
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3 local = GetTransform().LocalPosition();
    return Vector2{local.x, local.y} - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    if (Refuse(position, *this, "the anchored position")) return;
    const Vector2 at = AnchorReference() + position;
    Transform& t = GetTransform();
    t.SetLocalPosition({at.x, at.y, t.LocalPosition().z});
}

Vector3 RectTransform::AnchoredPosition3D() const {
    const Vector2 xy = AnchoredPosition();
    return {xy.x, xy.y, GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
    if (!std::isfinite(position.z))
        return Log::Error("[ui] the anchored position of '" + GetGameObject().Path() +
                          "' must be finite; the value is refused");
    SetAnchoredPosition({position.x, position.y});
    Transform& t = GetTransform();
    // Read back after x and y were written, so that this step changes z alone.
    const Vector3 local = t.LocalPosition();
    t.SetLocalPosition({local.x, local.y, position.z});
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    if (!Refuse(anchor, *this, "the lower anchor")) Keeping([&] { m_AnchorMin = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    if (!Refuse(anchor, *this, "the upper anchor")) Keeping([&] { m_AnchorMax = anchor; });
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Both are checked before either is stored, so one bad anchor leaves the pair as it was.
    if (Refuse(min, *this, "the lower anchor") || Refuse(max, *this, "the upper anchor")) return;
    Keeping([&] {
        m_AnchorMin = min;
        m_AnchorMax = max;
    });
}

void RectTransform::SetPivot(Vector2 pivot) {
    if (!Refuse(pivot, *this, "the pivot")) Keeping([&] { m_Pivot = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 size) {
    if (!Refuse(size, *this, "the size")) Keeping([&] { m_SizeDelta = size; });
}

// Example in x: anchored position 10, size delta 100 and pivot 0.5 give a lower offset of -40 and
// an upper offset of 60.
Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - m_SizeDelta * m_Pivot; }

Vector2 RectTransform::OffsetMax() const { return AnchoredPosition() + m_SizeDelta * (Vector2::One() - m_Pivot); }

void RectTransform::SetOffsetMin(Vector2 offset) {
    if (Refuse(offset, *this, "the lower offset")) return;
    const Vector2 change = offset - OffsetMin();
    // Worked out before SetSizeDelta alters the size. The pivot moves by the share of the change
    // that keeps the upper corner still: with size 100, pivot 0.5 and anchored 0, moving the lower
    // offset from -50 to -30 gives size 80 and anchored 10, so the upper offset stays 50.
    const Vector2 anchored = AnchoredPosition() + change * (Vector2::One() - m_Pivot);
    SetSizeDelta(m_SizeDelta - change);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    if (Refuse(offset, *this, "the upper offset")) return;
    const Vector2 change = offset - OffsetMax();
    // The mirror case, keeping the lower corner still: from the same start, moving the upper
    // offset from 50 to 70 gives size 120 and anchored 10, so the lower offset stays -50.
    const Vector2 anchored = AnchoredPosition() + change * m_Pivot;
    SetSizeDelta(m_SizeDelta + change);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size))
        return Log::Error("[ui] the size of '" + GetGameObject().Path() + "' must be finite; the value is refused");
    const RectTransform* parent = ParentRect();
    const Vector2 parentSize = parent ? parent->GetRect().Size() : Vector2::Zero();
    // Solves the size formula for the delta, leaving the other axis alone. Example: a width of 150
    // stretched over a parent 200 wide needs a delta of -50.
    Vector2 delta = m_SizeDelta;
    if (axis == Axis::Horizontal)
        delta.x = size - (m_AnchorMax.x - m_AnchorMin.x) * parentSize.x;
    else
        delta.y = size - (m_AnchorMax.y - m_AnchorMin.y) * parentSize.y;
    SetSizeDelta(delta);
}

std::array<Vector3, 4> RectTransform::LocalCorners() const {
    const Rect r = GetRect();
    return {Vector3{r.XMin(), r.YMin(), 0}, Vector3{r.XMin(), r.YMax(), 0}, Vector3{r.XMax(), r.YMax(), 0},
            Vector3{r.XMax(), r.YMin(), 0}};
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    // The root canvas may not have caught up with the screen or its camera since its last refresh,
    // and the world corners depend on its placement.
    if (Canvas* canvas = RootCanvas()) canvas->Refresh();
    std::array<Vector3, 4> corners = LocalCorners();
    for (Vector3& c : corners) c = GetTransform().TransformPoint(c);
    return corners;
}

// --- Canvas (its placement over the screen lives here, beside the rectangles it drives)

namespace {

bool RefuseNonPositive(float value, const Canvas& canvas, const char* what) {
    // NaN fails the first test and infinity the second. Refresh divides the screen size by the
    // scale factor, so zero must never be stored.
    if (value > 0 && std::isfinite(value)) return false;
    Log::Error(std::string("[ui] the ") + what + " of canvas '" + canvas.GetGameObject().Path() +
               "' must be positive and finite; the value is refused");
    return true;
}

}  // namespace

void Canvas::SetScaleFactor(float factor) {
    if (RefuseNonPositive(factor, *this, "scale factor")) return;
    m_ScaleFactor = factor;
    Refresh();
}

void Canvas::SetPlaneDistance(float distance) {
    if (RefuseNonPositive(distance, *this, "plane distance")) return;
    m_PlaneDistance = distance;
    Refresh();
}

void Canvas::SetRenderMode(RenderMode mode) {
    m_RenderMode = mode;
    Refresh();
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_WorldCamera = camera;
    Refresh();
}

Camera* Canvas::WorldCamera() const { return m_WorldCamera.Get(); }

bool Canvas::IsRootCanvas() const {
    // Any Canvas component above counts, whether enabled or not.
    for (GameObject* g = GetGameObject().Parent(); g; g = g->Parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (GameObject* g = GetGameObject().Parent(); g; g = g->Parent())
        if (auto* canvas = g->GetComponent<Canvas>()) root = canvas;
    return root;
}

Camera* Canvas::EventCamera() {
    // The root's mode and camera decide for nested canvases too. A camera-mode root without a
    // camera answers nullptr, which matches Refresh placing it like an overlay.
    Canvas* root = RootCanvas();
    switch (root->m_RenderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->WorldCamera();
        case RenderMode::WorldSpace:
            return root->WorldCamera() ? root->WorldCamera() : Camera::Main();
    }
    return nullptr;
}

void Canvas::Refresh() {
    // Nested and world-space canvases keep the placement they were given; only a screen-space root
    // is driven from here.
    if (IsDestroying() || !IsRootCanvas() || m_RenderMode == RenderMode::WorldSpace) return;
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect) return;
    // Size in canvas units: 1920 pixels at scale factor 2 make 960 units, and the scale of 2 set
    // below stretches them back over 1920.
    const Vector2 size{static_cast<float>(Screen::Width()) / m_ScaleFactor,
                       static_cast<float>(Screen::Height()) / m_ScaleFactor};
    const Camera* camera = m_RenderMode == RenderMode::ScreenSpaceCamera ? WorldCamera() : nullptr;
    // The overlay placement: one world unit is one pixel, and the centred pivot sits at the middle
    // of the screen.
    Vector3 position{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f, 0};
    Quaternion rotation = Quaternion::Identity();
    float scale = m_ScaleFactor;
    if (camera) {
        // In front of the camera, scaled so that the rectangle fills the view at that distance.
        rotation = camera->Rotation();
        position = camera->Position() + rotation * Vector3::Forward() * m_PlaneDistance;
        // View height at the plane distance. Example: distance 10 and a field of view of 90
        // degrees give 20 world units, so a canvas 1000 units high is scaled by 0.02.
        const float worldHeight = 2.0f * m_PlaneDistance * std::tan(camera->FieldOfView() * 0.5f * Mathf::Deg2Rad);
        scale = worldHeight / size.y;
    }
    // Refresh runs every frame and before many conversions, so the subtree is walked only when the
    // rectangle really differs.
    if (rect->m_AnchorMin != Vector2::Zero() || rect->m_AnchorMax != Vector2::Zero() ||
        rect->m_Pivot != Vector2{0.5f, 0.5f} || rect->m_SizeDelta != size) {
        rect->Keeping([&] {
            rect->m_AnchorMin = rect->m_AnchorMax = Vector2::Zero();
            rect->m_Pivot = {0.5f, 0.5f};
            rect->m_SizeDelta = size;
        });
    }
    // Must follow Keeping, which rewrites this object's local position from its anchors. Values
    // that already match are not written again.
    Transform& t = GetTransform();
    if (t.Position() != position) t.SetPosition(position);
    if (t.Rotation() != rotation) t.SetRotation(rotation);
    if (t.LocalScale() != Vector3{scale, scale, scale}) t.SetLocalScale({scale, scale, scale});
}

void Canvas::OnEnable() { Refresh(); }

// Picks up screen size changes and camera movement each frame.
void Canvas::LateUpdate() { Refresh(); }

// --- RectTransformUtility

namespace RectTransformUtility {

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint) {
    if (Canvas* canvas = rect.RootCanvas()) canvas->Refresh();
    return ScreenPointToWorldPointInRefreshedRectangle(rect, screenPoint, camera, worldPoint);
}

bool ScreenPointToWorldPointInRefreshedRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector3& worldPoint) {
    const Transform& t = rect.GetTransform();
    const Vector3 normal = t.Rotation() * Vector3::Back();
    const Vector3 onPlane = t.Position();
    // Without a camera, screen pixels are world x and y, and the ray runs straight along z.
    Vector3 origin{screenPoint.x, screenPoint.y, -1.0f};
    Vector3 direction = Vector3::Forward();
    if (camera) {
        origin = camera->Position();
        // The ray passes through the point one unit in front of the camera. It need not have unit
        // length, since distance below is a multiple of this vector.
        direction = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 1.0f}) - origin;
    }
    const float along = Vector3::Dot(direction, normal);
    // The ray is parallel to the plane, or nearly so; returning here avoids dividing by almost
    // zero and leaves worldPoint untouched.
    if (std::fabs(along) < 1e-9f) return false;
    const float distance = Vector3::Dot(onPlane - origin, normal) / along;
    // Only a camera has a behind: an overlay rectangle nearer than the ray's start at z -1 gives a
    // negative distance and is still accepted.
    if (camera && distance < 0) return false;
    worldPoint = origin + direction * distance;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 local = rect.GetTransform().InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
    Vector2 local;
    // The size is tested in local space, so a rotated or scaled rectangle is matched by its true
    // shape, not by its screen bounds.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.GetRect().Contains(local);
}

Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (!camera) return {worldPoint.x, worldPoint.y};
    const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
    return {screen.x, screen.y};
}

Vector2 LocalPointToScreenPoint(const RectTransform& rect, Vector2 localPoint, const Camera* camera) {
    if (Canvas* canvas = rect.RootCanvas()) canvas->Refresh();
    return WorldToScreenPoint(camera, rect.GetTransform().TransformPoint({localPoint.x, localPoint.y, 0}));
}

Rect ScreenRect(const RectTransform& rect, const Camera* camera) {
    // WorldCorners has already refreshed the root canvas, so the corners are current.
    const auto corners = rect.WorldCorners();
    Vector2 lo = WorldToScreenPoint(camera, corners[0]);
    // Starts from a real corner rather than zero, which would stretch the bounds to the screen's
    // origin. All corners are compared because rotation can make any of them the extreme.
    Vector2 hi = lo;
    for (const Vector3& c : corners) {
        const Vector2 p = WorldToScreenPoint(camera, c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace RectTransformUtility

}  // namespace engine
