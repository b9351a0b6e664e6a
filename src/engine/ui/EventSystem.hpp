#pragma once
// The event system: turns a presenter's clicks and typing (through InputDriver) into the widgets'
// notices, delivers pointer events for the input system's fingers, and remembers the selected object.
// One per scene, or one on the persistent scene; input is refused while none is active.
//
// Pointers: in its Update, the current event system follows each finger of the input system (Input.hpp):
//   - what is under it: RaycastAll, the raycast targets (Widget::RaycastTarget) with a RectTransform that
//     contains the point, visible and not under a CanvasGroup that lets rays through, topmost first (root
//     canvases in Canvas's order; within one, the later drawn, that is later in the hierarchy, first).
//     Only the topmost hit gets the pointer: it blocks everything under it;
//   - a finger going down: exit/enter for the objects it leaves and enters, then pointer down on the hit's
//     hierarchy (the first object from the hit up with a down handler; with none, the first with a click
//     handler takes the press), and initialize-potential-drag on the first with a drag handler;
//   - a moving finger: enter/exit as it crosses objects; begin-drag once it has moved PixelDragThreshold
//     pixels from where it went down (at once when the data's useDragThreshold was switched off), then
//     drag each move. A drag that begins on another object than the press sends pointer up to the press
//     and cancels its click;
//   - a finger lifting: pointer up to the press, click when the press's click handler is also the hit's
//     (a cancelled touch never clicks), end-drag to the drag, then exit for every object it was in.
// Handlers are interfaces on behaviours (PointerEvents.hpp).
#include <map>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class Canvas;
class Widget;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Widget> widget;
    Ref<Canvas> canvas;
    Vector2 screenPosition;
    Vector3 worldPosition;
};

class EventSystem final : public Behaviour {
public:
    static constexpr int kDefaultDragThreshold = 10;

    // The first active and enabled event system, in the order they became so; nullptr when there is none.
    static EventSystem* Current();

    // The object last clicked or typed into; nullptr when none (or it has been destroyed).
    [[nodiscard]] GameObject* SelectedGameObject() const { return m_Selected.Get(); }
    void SetSelectedGameObject(GameObject* selected) { m_Selected = selected; }

    // Pixels a pointer must move before a drag begins.
    [[nodiscard]] int PixelDragThreshold() const { return m_DragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_DragThreshold = pixels < 0 ? 0 : pixels; }

    // Everything a pointer at the screen point hits, topmost first.
    [[nodiscard]] static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

    // The pointer a finger is, while it is down; nullptr otherwise.
    [[nodiscard]] const PointerEventData* Pointer(int pointerId) const;

protected:
    // When enabled and active: joins the list Current reads; a second active one gets a warning.
    void OnEnable() override;
    // Each frame, when current: delivers the fingers' pointer events.
    void Update() override;
    // When disabled, deactivated or destroyed: leaves the list; fingers it followed are let go of.
    void OnDisable() override;

private:
    void Press(PointerEventData& data);
    void Move(PointerEventData& data);
    void Release(PointerEventData& data, bool cancelled);
    static void Hover(PointerEventData& data, GameObject* hit);
    void Aim(PointerEventData& data, Vector2 position);
    // The active root canvases, topmost first; and what a pointer hits over such a list.
    static std::vector<Ref<Canvas>> RootCanvasesTopmostFirst();
    static std::vector<RaycastResult> RaycastOver(const std::vector<Ref<Canvas>>& roots, Vector2 screenPoint);

    Ref<GameObject> m_Selected;
    int m_DragThreshold = kDefaultDragThreshold;
    std::map<int, PointerEventData> m_Pointers;
    std::vector<Ref<Canvas>> m_FrameRoots;  // this frame's root canvases, for its pointers
};

}  // namespace engine
