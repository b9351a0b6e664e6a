/*
 * Keeps the enabled map entities and views in one registry held by the engine, and works out from
 * it what a map shows. Entities and views add themselves in OnEnable and remove themselves in
 * OnDisable, so list order is enabling order. Markers walks the entities on each call and measures
 * them against the view's target, with nothing cached. An entity's own queries go through
 * MinimapView::Current, the first active view. Without a current engine, registration does nothing
 * and lookups come back empty.
 */
#include "engine/ui/Minimap.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine {

namespace {

struct MapRegistry final : EngineSystem {
    std::vector<Ref<MinimapEntity>> entities;
    std::vector<Ref<MinimapView>> views;
};

MapRegistry* Registry() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->System<MapRegistry>() : nullptr;
}

template <typename T>
void Leave(std::vector<Ref<T>>& list, const T* self) {
    // Refs that have gone null are dropped along with self, so stale entries do not pile up.
    std::erase_if(list, [self](const Ref<T>& r) { return !r || r == self; });
}

Vector2 Ground(Vector3 v) { return {v.x, v.z}; }

}  // namespace

// --- MinimapEntity

void MinimapEntity::OnEnable() {
    if (MapRegistry* r = Registry()) r->entities.emplace_back(this);
}

void MinimapEntity::OnDisable() {
    if (MapRegistry* r = Registry()) Leave(r->entities, this);
}

bool MinimapEntity::IsOffscreen() const {
    const MinimapView* view = MinimapView::Current();
    const GameObject* target = view ? view->Target() : nullptr;
    if (!target) return false;
    const Vector2 offset = Ground(GetTransform().Position()) - Ground(target->GetTransform().Position());
    // Exactly at the range still counts as on the map: with range 50, an offset of (30, 40) has
    // length 50 and is not off-screen.
    return offset.Magnitude() > view->Range();
}

float MinimapEntity::ShownSize() const { return IsOffscreen() ? m_OffscreenIconSize : m_IconSize; }

// Written as a negated comparison so that a NaN size hides the icon, as zero and negative sizes
// do.
bool MinimapEntity::IsHidden() const { return !IsActiveAndEnabled() || !m_ShowIcon || !(ShownSize() > 0); }

// --- MinimapView

MinimapView* MinimapView::Current() {
    MapRegistry* r = Registry();
    if (!r) return nullptr;
    for (const Ref<MinimapView>& v : r->views)
        if (v && v->IsActiveAndEnabled()) return v.Get();
    return nullptr;
}

Canvas* MinimapView::GetCanvas() const { return m_Canvas.Get(); }

void MinimapView::SetCanvas(Canvas* canvas) { m_Canvas = canvas; }

void MinimapView::OnEnable() {
    if (MapRegistry* r = Registry()) r->views.emplace_back(this);
}

void MinimapView::OnDisable() {
    if (MapRegistry* r = Registry()) Leave(r->views, this);
}

std::vector<MinimapMarker> MinimapView::Markers() const {
    std::vector<MinimapMarker> out;
    MapRegistry* r = Registry();
    const GameObject* target = m_Target.Get();
    if (!r || !target || !IsActiveAndEnabled()) return out;
    // A view with no canvas set still yields markers; only a canvas that is set but inactive or
    // disabled empties the list.
    if (const Canvas* canvas = m_Canvas.Get(); canvas && !canvas->IsActiveAndEnabled()) return out;
    const Vector2 centre = Ground(target->GetTransform().Position());
    for (const Ref<MinimapEntity>& ref : r->entities) {
        const MinimapEntity* e = ref.Get();
        if (!e || !e->IsActiveAndEnabled() || !e->ShowIcon()) continue;
        const Vector2 offset = Ground(e->GetTransform().Position()) - centre;
        // Uses this view's range and target, whereas MinimapEntity::IsOffscreen asks the current
        // view.
        const bool offscreen = offset.Magnitude() > m_Range;
        const float size = offscreen ? e->OffscreenIconSize() : e->IconSize();
        if (!(size > 0)) continue;
        out.push_back(MinimapMarker{ref, offset, size, e->IconColor(), offscreen});
    }
    return out;
}

}  // namespace engine
