/*
 * Delivers pointer events to behaviours for the input system's fingers and keeps the list of
 * active event systems, whose front entry is the current one. Each frame Update lists the root
 * canvases once, then takes every touch through Aim, which raycasts and updates hovering, and on
 * to Press, Move or Release. What must outlast a frame for a finger, such as its press, drag and
 * hovered objects, sits in m_Pointers under the finger's id. Handlers run in the middle of this
 * work and may destroy objects or disable the system, so references are checked again after calls
 * and the system's own state is updated around them.
 */
#include "engine/ui/EventSystem.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine {

namespace {
// Active event systems in the order they became active. Refs, so a destroyed one reads as gone.
std::vector<Ref<EventSystem>>& ActiveSystems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// A CanvasGroup on the object or above it (up to one that ignores its parents) lets rays through.
bool LetsRaysThrough(const GameObject& g) {
    // The nearest enabled group that does not block rays decides, even if it also ignores its
    // parents. A blocking group only passes the question upwards: with a blocking group on a panel
    // and a non-blocking one on the panel's parent, rays still go through, unless the panel's
    // group ignores parent groups.
    for (const GameObject* o = &g; o; o = o->Parent()) {
        const auto* group = o->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        if (!group->BlocksRaycasts()) return true;
        if (group->IgnoreParentGroups()) return false;
    }
    return false;
}

// The canvas's hits in draw order (parents before children, children in order): the last drawn is on top.
void CollectHits(GameObject& g, Canvas& canvas, Camera* camera, Vector2 point, std::vector<RaycastResult>& hits) {
    // ActiveSelf is enough here: the walk starts at an active canvas and never descends below an
    // inactive object.
    if (!g.ActiveSelf() || g.IsDestroying()) return;
    // The point must lie in the rectangle: tested first, as most rectangles a pointer is tested against miss it
    // and the widget's visibility walks its parents.
    // RaycastAll has refreshed the canvas.
    Vector3 world;
    auto* rect = g.GetComponent<RectTransform>();
    if (rect && RectTransformUtility::ScreenPointToWorldPointInRefreshedRectangle(*rect, point, camera, world)) {
        // GetRect is in the object's own space, so the world point is converted before the test.
        const Vector3 local = g.GetTransform().InverseTransformPoint(world);
        if (!rect->GetRect().Contains({local.x, local.y})) rect = nullptr;
    } else {
        rect = nullptr;
    }
    if (rect) {
        // An object gives at most one hit, from its first usable widget. The group test depends on
        // the object alone, so when it lets rays through no other widget here could change the
        // answer.
        for (const auto& c : g.Components()) {
            auto* w = dynamic_cast<Widget*>(c.get());
            if (!w || w->IsDestroying() || !w->RaycastTarget() || !w->IsVisible()) continue;
            if (LetsRaysThrough(g)) break;
            hits.push_back(RaycastResult{&g, w, &canvas, point, world});
            break;
        }
    }
    // Children are tested even when this object was missed, as a child may reach outside its
    // parent's rectangle.
    for (const auto& child : g.Children()) CollectHits(*child, canvas, camera, point, hits);
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* g) {
    return std::any_of(list.begin(), list.end(), [g](const Ref<GameObject>& r) { return r == g; });
}

}  // namespace

EventSystem* EventSystem::Current() {
    auto& systems = ActiveSystems();
    // Destroyed systems are dropped first, so the front entry is the longest active one still
    // alive.
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    return systems.empty() ? nullptr : systems.front().Get();
}

void EventSystem::OnEnable() {
    // Asked before this system joins the list, so a system found here is ahead of it and stays
    // current.
    if (EventSystem* current = Current(); current && current != this) {
        Log::Warning("[ui] more than one EventSystem is active: '" + GetGameObject().Path() + "' waits while '" +
                     current->GetGameObject().Path() + "' is current");
    }
    ActiveSystems().emplace_back(this);
}

void EventSystem::OnDisable() {
    // Leaves the list before the pointers are released, so a handler that asks for Current during
    // the release no longer gets this system.
    std::erase_if(ActiveSystems(), [this](const Ref<EventSystem>& s) { return !s || s == this; });
    // The map is emptied before any handler runs, so the loop walks a local copy that handlers
    // cannot change. Releasing as cancelled sends up, end-drag and exit but no click.
    auto pointers = std::move(m_Pointers);
    m_Pointers.clear();
    for (auto& [id, data] : pointers) Release(data, true);
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = m_Pointers.find(pointerId);
    return it == m_Pointers.end() ? nullptr : &it->second;
}

std::vector<Ref<Canvas>> EventSystem::RootCanvasesTopmostFirst() {
    std::vector<Ref<Canvas>> out;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return out;
    std::vector<Canvas*> roots;
    for (Canvas* canvas : engine->Scenes().FindObjectsOfType<Canvas>())
        if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) roots.push_back(canvas);
    // Topmost first: overlays (and camera canvases without a camera), then the higher sort order, then the
    // later found.
    auto overlay = [](Canvas* c) {
        return c->EventCamera() == nullptr && c->GetRenderMode() != RenderMode::WorldSpace;
    };
    // Reversing before a stable sort is what puts the later found first among equals. Canvases
    // found as A (order 0), B (order 5), C (order 0) become C, B, A and then sort to B, C, A.
    std::reverse(roots.begin(), roots.end());
    std::stable_sort(roots.begin(), roots.end(), [&overlay](Canvas* a, Canvas* b) {
        if (overlay(a) != overlay(b)) return overlay(a);
        return a->SortOrder() > b->SortOrder();
    });
    out.reserve(roots.size());
    for (Canvas* canvas : roots) out.emplace_back(canvas);
    return out;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    return RaycastOver(RootCanvasesTopmostFirst(), screenPoint);
}

std::vector<RaycastResult> EventSystem::RaycastOver(const std::vector<Ref<Canvas>>& roots, Vector2 screenPoint) {
    std::vector<RaycastResult> out;
    for (const Ref<Canvas>& root : roots) {
        Canvas* canvas = root.Get();
        // A canvas a handler turned off or moved under another since the list was made.
        if (!canvas || !canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
        // Must come before CollectHits, which uses the rectangle test that relies on an already
        // refreshed canvas.
        canvas->Refresh();
        Camera* camera = canvas->EventCamera();
        if (canvas->GetRenderMode() == RenderMode::WorldSpace && !camera) continue;
        std::vector<RaycastResult> hits;
        CollectHits(canvas->GetGameObject(), *canvas, camera, screenPoint, hits);
        // CollectHits gives draw order, so it is appended backwards: a panel and then its button
        // come out as button, panel. Roots are already topmost first, so the whole list is too.
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
    return out;
}

void EventSystem::Update() {
    if (Current() != this) return;
    auto* input = Engine::Current().FindSystem<InputSystem>();
    if (!input) return;
    const std::vector<Touch> touches = input->Touches();
    // The canvases are listed once for the frame's pointers (a canvas made by a handler during this pass
    // takes pointers from the next frame).
    m_FrameRoots = touches.empty() ? std::vector<Ref<Canvas>>{} : RootCanvasesTopmostFirst();
    // Each pointer is worked on as a copy and kept again only while this system still runs: a handler may
    // disable it (which lets go of every pointer).
    for (const Touch& touch : touches) {
        // Checked for each touch, since a handler run for an earlier finger may have disabled this
        // system.
        if (!IsActiveAndEnabled()) return;
        auto found = m_Pointers.find(touch.fingerId);
        if (touch.phase == TouchPhase::Began) {
            // A finger id can begin again while its old pointer is still held. The old one is
            // ended as cancelled first, so its press and drag are closed before the new press
            // starts.
            if (found != m_Pointers.end()) {
                PointerEventData stale = std::move(found->second);
                m_Pointers.erase(found);
                Release(stale, true);
            }
            PointerEventData data;
            data.pointerId = touch.fingerId;
            Aim(data, touch.position);
            Press(data);
            if (IsActiveAndEnabled()) m_Pointers[touch.fingerId] = std::move(data);
            continue;
        }
        // A finger that this system did not see go down, for example because another system was
        // current then, is ignored until it begins again.
        if (found == m_Pointers.end()) continue;
        PointerEventData data = found->second;
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            // Removed before the handlers run, so if one disables the system, OnDisable does not
            // release this finger a second time.
            m_Pointers.erase(found);
            data.delta = Vector2::Zero();
            Aim(data, touch.position);
            Release(data, touch.phase == TouchPhase::Canceled);
            continue;
        }
        if (touch.phase == TouchPhase::Moved) {
            // Taken before Aim, which overwrites the old position: from x 100 to x 130 gives a
            // delta of 30.
            data.delta = touch.position - data.position;
            Aim(data, touch.position);
            Move(data);
        } else {
            // A resting finger is not aimed again, so its hovered objects stay as they were even
            // if the interface moves under it.
            data.delta = Vector2::Zero();
        }
        if (IsActiveAndEnabled()) m_Pointers[touch.fingerId] = std::move(data);
    }
}

void EventSystem::Aim(PointerEventData& data, Vector2 position) {
    data.position = position;
    auto hits = RaycastOver(m_FrameRoots, position);
    data.currentRaycast = hits.empty() ? nullptr : hits.front().gameObject.Get();
    data.enterEventCamera = hits.empty() ? nullptr : hits.front().canvas->EventCamera();
    Hover(data, data.currentRaycast.Get());
}

void EventSystem::Hover(PointerEventData& data, GameObject* hit) {
    // The chain runs from the hit up to its root, and only the differences are notified. Moving
    // from Panel/A to Panel/B sends exit to A and enter to B, while Panel hears nothing. A null
    // hit gives an empty chain, so everything is exited.
    std::vector<Ref<GameObject>> now;
    for (GameObject* g = hit; g; g = g->Parent()) now.emplace_back(g);
    const std::vector<Ref<GameObject>> before = data.hovered;
    data.hovered = now;
    data.pointerEnter = hit;
    for (const Ref<GameObject>& g : before)
        if (g && !Contains(now, g.Get())) ExecuteEvents::Execute(g.Get(), data, &IPointerExitHandler::OnPointerExit);
    for (const Ref<GameObject>& g : now)
        if (g && !Contains(before, g.Get()))
            ExecuteEvents::Execute(g.Get(), data, &IPointerEnterHandler::OnPointerEnter);
}

void EventSystem::Press(PointerEventData& data) {
    GameObject* hit = data.currentRaycast.Get();
    data.pressPosition = data.position;
    data.pressEventCamera = data.enterEventCamera;
    data.eligibleForClick = true;
    // Set before the potential-drag notice below, where a handler can switch it off for this
    // press.
    data.useDragThreshold = true;
    data.dragging = false;
    data.rawPointerPress = hit;
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(hit, data, &IPointerDownHandler::OnPointerDown);
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    data.pointerPress = pressed;
    // Pressing something without a Selectable leaves the earlier selection in place.
    if (pressed && pressed->GetComponent<Selectable>()) SetSelectedGameObject(pressed);
    // Looked up separately from the press, so a button can take the press while an object above it
    // takes the drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (data.pointerDrag)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data,
                               &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Move(PointerEventData& data) {
    if (!data.pointerDrag) return;
    if (!data.dragging) {
        const float threshold = static_cast<float>(m_DragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
        // waits, while (6, 8) gives 100 and starts the drag.
        if (data.useDragThreshold && (data.position - data.pressPosition).SqrMagnitude() < threshold * threshold)
            return;
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    // When one object holds both press and drag, the press is kept, so lifting over it can still
    // click.
    if (data.pointerPress && data.pointerPress != data.pointerDrag.Get()) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data, bool cancelled) {
    GameObject* hit = data.currentRaycast.Get();
    if (data.pointerPress) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        // Searched from what is under the finger now, so sliding off the pressed object before
        // lifting gives no click.
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
        if (!cancelled && data.eligibleForClick && data.pointerPress == clickHandler) {
            ++data.clickCount;
            ExecuteEvents::Execute(clickHandler, data, &IPointerClickHandler::OnPointerClick);
        }
    }
    // Also sent on a cancelled release, so each begun drag whose object still exists is ended.
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.dragging = false;
    // A finger that lifts is over nothing.
    Hover(data, nullptr);
}

}  // namespace engine
