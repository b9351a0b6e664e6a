#pragma once
// Acts on widgets by object path as a player would, and lists what a player would see.
//
// A path is GameObject::Path() ("Canvas/Panel/PlayButton"), looked up in the loaded scenes in load
// order, then the persistent scene; only objects active in hierarchy are found. Every action needs
// an active EventSystem and a widget that is visible and interactable (see Widgets.hpp); a refused
// action changes nothing and raises nothing. The driver writes nothing to the engine log: the result
// says what went wrong.
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine {

enum class UiStatus {
    Ok,
    NoEventSystem,    // no active EventSystem in the loaded scenes
    NotFound,         // no active object at that path
    WrongKind,        // the object has no widget of the kind the action needs
    NotVisible,       // the widget is disabled, or hidden by a Canvas or CanvasGroup
    NotInteractable,  // the widget or a CanvasGroup above it refuses input
    InvalidArgument,  // an option that does not exist, a value out of range
};

const char* UiStatusName(UiStatus status);

struct UiResult {
    UiStatus status = UiStatus::Ok;
    // What went wrong, for a person; empty when Ok.
    std::string message;

    [[nodiscard]] bool Ok() const { return status == UiStatus::Ok; }
    explicit operator bool() const { return Ok(); }
};

// One visible widget as a presenter shows it.
struct WidgetInfo {
    std::string path;
    WidgetKind kind = WidgetKind::Text;
    std::string value;   // Widget::DisplayValue
    std::string detail;  // Widget::DisplayDetail
    bool takesInput = false;
    bool interactable = false;  // clickable: interactable, and no CanvasGroup above refuses input
    Ref<Widget> widget;

    // Compares what a presenter shows (not the widget handle).
    [[nodiscard]] bool SameAs(const WidgetInfo& other) const {
        return path == other.path && kind == other.kind && value == other.value && detail == other.detail &&
               takesInput == other.takesInput && interactable == other.interactable;
    }
};

class InputDriver {
public:
    InputDriver() = delete;

    // Clicks a Button (raises its OnClick) or a Toggle (flips it).
    static UiResult Click(std::string_view path);
    // Replaces an InputField's text (raising OnValueChanged when the text changes), then ends the
    // edit (raising OnEndEdit). The field's content type and limit apply to the text.
    static UiResult Type(std::string_view path, std::string_view text);
    // Chooses a Dropdown option by index, or by its exact text (the first such option).
    static UiResult Choose(std::string_view path, int index);
    static UiResult Choose(std::string_view path, std::string_view optionText);
    static UiResult SetToggle(std::string_view path, bool on);
    // The value must lie in the slider's range; with whole numbers it is rounded.
    static UiResult SetSlider(std::string_view path, float value);
    // Sets a ScrollRect's vertical normalised position (0 bottom .. 1 top).
    static UiResult Scroll(std::string_view path, float y);

    // The visible widgets of the loaded scenes (load order, then the persistent scene), each scene's
    // objects depth first, an object's widgets in component order.
    static std::vector<WidgetInfo> VisibleWidgets();

    // The first object active in hierarchy at this path; nullptr when there is none.
    static GameObject* FindObject(std::string_view path);
};

}  // namespace engine
