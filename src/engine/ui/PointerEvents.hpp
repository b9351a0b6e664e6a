#pragma once
// Pointer and submit events, delivered to components by the interfaces they implement. The current
// EventSystem turns each finger of the input system into these events on the widget under it (see
// EventSystem.hpp); code can also send them itself (a gamepad's submit, a forwarder of pointer events).
//
// Delivery: Execute calls every active and enabled behaviour on the object that implements the handler,
// in component order, over a snapshot (a handler may destroy or disable the others; those are skipped).
// ExecuteHierarchy does the same on the first object, from the given one up through its parents, that
// has such a handler. Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"

namespace engine {

class Camera;
class EventSystem;

// What every UI event carries.
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    // Set by a handler that wants later handlers of a hierarchy walk to know it was taken (not read by
    // the engine's own delivery).
    bool used = false;
};

enum class PointerButton { Left, Right, Middle };

// One pointer (a finger) as the event system tracks it from press to release.
class PointerEventData final : public BaseEventData {
public:
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;       // screen pixels now
    Vector2 delta;          // since the previous frame
    Vector2 pressPosition;  // where it went down
    // A drag begins only once the pointer has moved the event system's drag threshold from where it went
    // down; a handler of the potential drag (or of the press) may switch this off so that the first
    // movement counts.
    bool useDragThreshold = true;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    // The camera the pointer's canvas is seen through (nullptr for an overlay canvas).
    Ref<Camera> pressEventCamera;
    Ref<Camera> enterEventCamera;

    // The topmost raycast target under the pointer now, and where it went down.
    [[nodiscard]] GameObject* CurrentRaycastObject() const { return currentRaycast.Get(); }
    // The object that took the press (its down handler, else its click handler); nullptr when none did.
    [[nodiscard]] GameObject* PointerPress() const { return pointerPress.Get(); }
    // The object that takes the drag; nullptr when none.
    [[nodiscard]] GameObject* PointerDrag() const { return pointerDrag.Get(); }
    // The object the pointer is over (the raycast hit); nullptr when none.
    [[nodiscard]] GameObject* PointerEnter() const { return pointerEnter.Get(); }

    Ref<GameObject> currentRaycast;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerEnter;
    // The objects the pointer is in, the hit first and its parents after.
    std::vector<Ref<GameObject>> hovered;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& data) = 0;
};

namespace ExecuteEvents {

// The handlers of this kind on the object: active and enabled behaviours, in component order.
template <typename Handler>
std::vector<Ref<Behaviour>> Handlers(const GameObject& target) {
    std::vector<Ref<Behaviour>> out;
    for (const auto& c : target.Components()) {
        Behaviour* b = c->AsBehaviour();
        if (b && b->IsActiveAndEnabled() && !b->IsDestroying() && dynamic_cast<Handler*>(b)) out.emplace_back(b);
    }
    return out;
}

template <typename Handler>
bool CanHandle(const GameObject& target) {
    for (const auto& c : target.Components()) {
        Behaviour* b = c->AsBehaviour();
        if (b && b->IsActiveAndEnabled() && !b->IsDestroying() && dynamic_cast<Handler*>(b)) return true;
    }
    return false;
}

// Calls the handlers on target; false when it has none (or target is nullptr).
template <typename Handler, typename Data>
bool Execute(GameObject* target, Data& data, void (Handler::*handle)(Data&)) {
    if (!target || target->IsDestroying()) return false;
    auto handlers = Handlers<Handler>(*target);
    for (const Ref<Behaviour>& h : handlers) {
        if (!h || !h->IsActiveAndEnabled()) continue;
        (dynamic_cast<Handler*>(h.Get())->*handle)(data);
    }
    return !handlers.empty();
}

// The first object from root up through its parents that has a handler of this kind; nullptr when none.
template <typename Handler>
GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* g = root; g; g = g->Parent())
        if (!g->IsDestroying() && CanHandle<Handler>(*g)) return g;
    return nullptr;
}

// Executes on GetEventHandler(root); answers that object, or nullptr when nothing handled it.
template <typename Handler, typename Data>
GameObject* ExecuteHierarchy(GameObject* root, Data& data, void (Handler::*handle)(Data&)) {
    GameObject* target = GetEventHandler<Handler>(root);
    if (!target) return nullptr;
    Ref<GameObject> ref(target);
    Execute(target, data, handle);
    return ref.Get();
}

// The submit event a gamepad's confirm sends to the focused widget, as if it were clicked.
inline bool Submit(GameObject* target) {
    BaseEventData data;
    return Execute(target, data, &ISubmitHandler::OnSubmit);
}

}  // namespace ExecuteEvents

}  // namespace engine
