#pragma once
// The settings screens' pieces for the on-screen controls and the account: dragging and selecting controls in
// the layout editor, the size slider's release, the crosshair colour toggles and the account box.
//
// Crosshair colour, stored as "crosshair-color-rgb": red, green and blue from 0 to 1 joined by "-", written
// with '.' as the decimal point whatever the locale ("1-0.5-0"), default "0-0-0". Reading takes that form and
// also the older 0..255 form ("255-255-255"): when any part is above 1 every part is divided by 255. A value
// that does not read (fewer than three parts, a part that is not a finite number or is negative) answers the
// default colour, with one "[controls]" log line. Alpha is always 1.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "framework/Controller.hpp"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace zk {

class ControlPositionObject;

// A control the editor's finger moves; it never leaves the screen.
class DragAndDropUI : public engine::Behaviour,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    // Raised when a dragged control is let go.
    static engine::Event<>& OnEndedDrag();

    engine::Vector2 m_LastMousePosition;

    // All four world corners inside [0, width) x [0, height).
    static bool IsRectTransformInsideSreen(const engine::RectTransform& rectTransform);

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
};

// The size slider's release.
class SliderScale : public engine::Behaviour, public engine::IPointerUpHandler {
public:
    engine::Event<> onEndSlider;
    void OnPointerUp(engine::PointerEventData& /*data*/) override { onEndSlider.Invoke(); }
};

class MobileLayoutSettingsController;

// A control of the editor a finger selects.
class SelectableUI : public engine::Behaviour, public engine::IPointerDownHandler {
public:
    engine::Ref<MobileLayoutSettingsController> m_MobileLayoutSettingsController;
    engine::Ref<engine::Image> spriteChild;
    bool m_Scalable = true;

    void OnPointerDown(engine::PointerEventData& data) override;
};

// The layout editor's selection: the touched control is highlighted and the size slider resizes it.
class MobileLayoutSettingsController : public Controller {
public:
    static constexpr engine::Color kSelectedColor{0.9529412f, 0.9843137f, 0, 0.39215687f};
    static constexpr engine::Color kClearColor{1, 1, 1, 0};

    // --- Designer-set.
    engine::Ref<engine::Slider> m_ScaleSlider;

    // --- The selection.
    engine::Ref<engine::Image> m_SpriteChildSelected;
    engine::Ref<engine::GameObject> m_ParentSelected;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectSelected;

    void SetSelected(engine::GameObject* parent, engine::Image* spriteChild, ControlPositionObject* control,
                     bool scalable);

protected:
    // Creation: listens to the size slider.
    void Awake() override;

private:
    void OnSlider(float value);
};

class CrossHairColorSelectorController : public engine::Behaviour {
public:
    static constexpr const char* kColorIdKey = "crosshair-color";
    static constexpr const char* kColorKey = "crosshair-color-rgb";
    static constexpr const char* kDefaultColor = "0-0-0";

    // Raised on every change, before the listeners (the match crosshair takes its colour again on it).
    static engine::Event<>& OnChangedEvents();

    std::vector<std::function<void()>> m_OnChangedEvents;

    void AddListener(std::function<void()> callback) { m_OnChangedEvents.push_back(std::move(callback)); }
    void OnChanged();

    // The stored colour (see the top of the file).
    static engine::Color GetCrossHairColor();
    // "r-g-b" with '.' as the decimal point and no more digits than the float needs.
    static std::string FormatColor(engine::Color color);
    // The colour of a stored text; false when it does not read.
    static bool ParseColor(const std::string& text, engine::Color& color);
};

// One colour toggle of the crosshair choice.
class CrossHairColor : public Core {
public:
    // --- Designer-set.
    engine::Ref<engine::Toggle> m_ActivateToggle;
    engine::Ref<engine::Image> m_CrossHairImage;
    int m_Id = 0;
    engine::Ref<CrossHairColorSelectorController> m_CrossHairColorSelectorController;

    engine::Color m_CrosshairColor;
    int m_SelectedId = 0;

    void Check();
    void OnGlobalChange();
    void OnValueChanged(bool isOn);
    static void StoreColor(engine::Color color);

protected:
    // Before the first frame: reads the choice, listens to its toggle and the selector, shows the choice.
    void Start() override;
};

class Profile;

// The account box: a guest finishes the account, a registered player sees the e-mail and password boxes.
class AccountSettingsController : public Controller {
public:
    engine::Ref<engine::GameObject> m_EmailBox;
    engine::Ref<engine::GameObject> m_PasswordBox;
    engine::Ref<engine::GameObject> m_FinishCreateAccountBox;
    engine::Ref<engine::Text> m_Email;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

}  // namespace zk
