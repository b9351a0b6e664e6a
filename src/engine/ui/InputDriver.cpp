/*
 * Carries out interface commands on widgets named by object path and lists the widgets on show. A
 * command goes through Resolve, which finds the object with Find and Walk, checks that the wanted
 * widget is there, visible and interactable, and selects the object. The command then checks its
 * own argument and calls the widget, or returns a UiResult with a status and a message that says
 * what stood in the way. Nothing is kept between calls: paths are looked up afresh in the loaded
 * scenes each time.
 */
#include "engine/ui/InputDriver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {

namespace {

// Result of a path search. An active match ends the search, while an inactive one is only
// remembered, so a later active object with the same path still wins.
struct Lookup {
    GameObject* active = nullptr;
    GameObject* inactive = nullptr;  // the first match below an inactive object, for the message
};

// Matches one path part per level, depth first; index must be below parts.size(). Siblings may
// share a name, so each is tried: for Menu/Play with two Menu objects, the second is searched when
// the first has no active Play.
void Walk(GameObject& g, const std::vector<std::string_view>& parts, std::size_t index, Lookup& out) {
    if (out.active || g.IsDestroying() || g.Name() != parts[index]) return;
    if (index + 1 == parts.size()) {
        if (g.ActiveInHierarchy())
            out.active = &g;
        else if (!out.inactive)
            out.inactive = &g;
        return;
    }
    for (const auto& child : g.Children()) Walk(*child, parts, index + 1, out);
}

Lookup Find(std::string_view path) {
    Lookup out;
    auto parts = SplitObjectPath(path);
    Engine* engine = Engine::TryCurrent();
    if (parts.empty() || !engine) return out;
    for (Scene* scene : engine->Scenes().AllScenes()) {
        // Scenes are searched in order and the first active match wins, so the same path in a
        // later scene is not reached.
        if (!scene->IsLoaded()) continue;
        for (GameObject* root : scene->RootObjects()) {
            Walk(*root, parts, 0, out);
            if (out.active) return out;
        }
    }
    return out;
}

UiResult Fail(UiStatus status, std::string message) { return UiResult{status, std::move(message)}; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The widget kinds on an object, for a wrong-kind message.
std::string KindsOn(const GameObject& g) {
    std::string kinds;
    // An object can hold several widgets, and all their kinds are listed, so the message shows
    // what the path could be used for.
    for (const auto& c : g.Components()) {
        const auto* w = dynamic_cast<const Widget*>(c.get());
        if (!w || w->IsDestroying()) continue;
        if (!kinds.empty()) kinds += ", ";
        kinds += WidgetKindName(w->Kind());
    }
    return kinds.empty() ? "no widget" : kinds;
}

// Finds the object and the first component of one of the wanted types; checks the event system,
// visibility and interactability. Returns nullptr with the failure in `result`.
template <typename... Wanted>
Widget* Resolve(std::string_view path, const char* wantedName, UiResult& result) {
    // The checks run from the general to the particular, and the first that fails sets the
    // message, so a missing object is never reported as a wrong kind.
    if (!EventSystem::Current()) {
        result = Fail(UiStatus::NoEventSystem, "no active EventSystem in the loaded scenes");
        return nullptr;
    }
    Lookup found = Find(path);
    if (!found.active) {
        if (found.inactive) {
            std::string culprit;
            // The loop goes on to the root and overwrites as it climbs, so it names the topmost
            // inactive object. If both Menu and Menu/Panel are off, the message for
            // Menu/Panel/Play names Menu, without which nothing below can become active.
            for (GameObject* o = found.inactive; o; o = o->Parent())
                if (!o->ActiveSelf()) culprit = o->Path();
            result = Fail(UiStatus::NotFound, Quoted(path) + " is not active (" + Quoted(culprit) + " is inactive)");
        } else {
            result = Fail(UiStatus::NotFound, "no object at " + Quoted(path));
        }
        return nullptr;
    }
    GameObject& g = *found.active;
    // The fold below tries the wanted types in the order given and keeps the first found, so for
    // Button and Toggle an object with both yields its Button.
    Widget* widget = nullptr;
    ((widget = widget ? widget : static_cast<Widget*>(g.GetComponent<Wanted>())), ...);
    if (!widget) {
        result = Fail(UiStatus::WrongKind, Quoted(path) + " has no " + wantedName + " (it has " + KindsOn(g) + ")");
        return nullptr;
    }
    if (std::string hidden = widget->HiddenReason(); !hidden.empty()) {
        result = Fail(UiStatus::NotVisible, Quoted(path) + " is not visible: " + hidden);
        return nullptr;
    }
    if (std::string blocked = widget->BlockedReason(); !blocked.empty()) {
        result = Fail(UiStatus::NotInteractable, Quoted(path) + " is not interactable: " + blocked);
        return nullptr;
    }
    // Selected only once every check has passed, and before the command acts. A command that then
    // refuses its argument has already moved the selection.
    if (EventSystem* system = EventSystem::Current()) system->SetSelectedGameObject(&g);
    return widget;
}

}  // namespace

const char* UiStatusName(UiStatus status) {
    switch (status) {
        case UiStatus::Ok:
            return "Ok";
        case UiStatus::NoEventSystem:
            return "NoEventSystem";
        case UiStatus::NotFound:
            return "NotFound";
        case UiStatus::WrongKind:
            return "WrongKind";
        case UiStatus::NotVisible:
            return "NotVisible";
        case UiStatus::NotInteractable:
            return "NotInteractable";
        case UiStatus::InvalidArgument:
            return "InvalidArgument";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new status is not handled above.
    return "Unknown";
}

// Gives active objects only; a path that matches just an inactive object returns nullptr.
GameObject* InputDriver::FindObject(std::string_view path) { return Find(path).active; }

UiResult InputDriver::Click(std::string_view path) {
    UiResult result;
    Widget* widget = Resolve<Button, Toggle>(path, "Button or Toggle", result);
    // A failed Resolve leaves widget null, both casts then give null, and the failure is returned
    // as it stands.
    if (auto* button = dynamic_cast<Button*>(widget))
        button->Click();
    else if (auto* toggle = dynamic_cast<Toggle*>(widget))
        toggle->Click();
    return result;
}

UiResult InputDriver::Type(std::string_view path, std::string_view text) {
    UiResult result;
    // The static cast holds because Resolve was asked for this one type only; the same goes for
    // the casts in the commands below.
    auto* field = static_cast<InputField*>(Resolve<InputField>(path, "InputField", result));
    if (!field) return result;
    // Taken before SetText, because the raw pointer may dangle once listeners have run.
    Ref<InputField> ref(field);
    field->SetText(text);
    // A value-changed listener may have destroyed or disabled the field; the edit still ends.
    if (ref) ref->EndEdit();
    return result;
}

UiResult InputDriver::Choose(std::string_view path, int index) {
    UiResult result;
    auto* dropdown = static_cast<Dropdown*>(Resolve<Dropdown>(path, "Dropdown", result));
    if (!dropdown) return result;
    const auto count = static_cast<int>(dropdown->Options().size());
    // Options count from 0, so a dropdown with 3 options takes 0 to 2 and an empty one refuses
    // every index.
    if (index < 0 || index >= count) {
        return Fail(UiStatus::InvalidArgument, Quoted(path) + ": option " + std::to_string(index) +
                                                   " is out of range (" + std::to_string(count) + " options)");
    }
    dropdown->SetValue(index);
    return result;
}

UiResult InputDriver::Choose(std::string_view path, std::string_view optionText) {
    UiResult result;
    auto* dropdown = static_cast<Dropdown*>(Resolve<Dropdown>(path, "Dropdown", result));
    if (!dropdown) return result;
    std::optional<int> index = dropdown->IndexOf(optionText);
    // An unknown text changes nothing on the dropdown, and the message lists the options so the
    // caller can correct it.
    if (!index) {
        return Fail(UiStatus::InvalidArgument, Quoted(path) + " has no option " + Quoted(optionText) +
                                                   " (options: " + dropdown->DisplayDetail() + ")");
    }
    dropdown->SetValue(*index);
    return result;
}

UiResult InputDriver::SetToggle(std::string_view path, bool on) {
    UiResult result;
    auto* toggle = static_cast<Toggle*>(Resolve<Toggle>(path, "Toggle", result));
    if (toggle) toggle->SetIsOn(on);
    return result;
}

UiResult InputDriver::SetSlider(std::string_view path, float value) {
    UiResult result;
    auto* slider = static_cast<Slider*>(Resolve<Slider>(path, "Slider", result));
    if (!slider) return result;
    // The limits are ordered first, so a slider set up with minimum 10 and maximum 0 still accepts
    // 0 to 10.
    const float lo = std::min(slider->MinValue(), slider->MaxValue());
    const float hi = std::max(slider->MinValue(), slider->MaxValue());
    // Written as a negated range test so that NaN, which fails every comparison, is refused too. A
    // value outside the range is reported, not clamped.
    if (!(value >= lo && value <= hi)) {
        return Fail(UiStatus::InvalidArgument, Quoted(path) + ": value " + FormatFloat(value) + " is outside " +
                                                   FormatFloat(lo) + ".." + FormatFloat(hi));
    }
    slider->SetValue(value);
    return result;
}

UiResult InputDriver::Scroll(std::string_view path, float y) {
    UiResult result;
    auto* scroll = static_cast<ScrollRect*>(Resolve<ScrollRect>(path, "ScrollRect", result));
    if (!scroll) return result;
    // The same negated form as in SetSlider, so NaN is refused here as well; both 0 and 1 are
    // allowed.
    if (!(y >= 0.0f && y <= 1.0f))
        return Fail(UiStatus::InvalidArgument, Quoted(path) + ": position " + FormatFloat(y) + " is outside 0..1");
    scroll->SetVerticalNormalizedPosition(y);
    return result;
}

std::vector<WidgetInfo> InputDriver::VisibleWidgets() {
    std::vector<WidgetInfo> out;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return out;
    // Depth first with an explicit stack, so deep hierarchies cannot overflow the call stack.
    std::vector<GameObject*> stack;
    for (Scene* scene : engine->Scenes().AllScenes()) {
        if (!scene->IsLoaded()) continue;
        auto roots = scene->RootObjects();
        // Pushed in reverse because the stack hands back the last one first. With roots A and B, A
        // is popped first and all below it is listed before B, which keeps hierarchy order.
        stack.assign(roots.rbegin(), roots.rend());
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            // Skips the whole branch, since the children of an inactive object are never pushed.
            if (!g->ActiveSelf() || g->IsDestroying()) continue;
            for (const auto& c : g->Components()) {
                auto* w = dynamic_cast<Widget*>(c.get());
                // Only this widget is left out: the object's other widgets and its children are
                // still looked at.
                if (!w || !w->IsVisible()) continue;
                // A widget that takes no input is never listed as clickable, whatever IsClickable
                // would say. The Ref lets a holder of the list notice that the widget has since
                // been destroyed.
                out.push_back(WidgetInfo{g->Path(), w->Kind(), w->DisplayValue(), w->DisplayDetail(), w->TakesInput(),
                                         w->TakesInput() && w->IsClickable(), Ref<Widget>(w)});
            }
            const auto& children = g->Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
        }
    }
    return out;
}

}  // namespace engine
