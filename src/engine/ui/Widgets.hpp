#pragma once
// UI widgets held as data on game objects; they produce no pixels. A presenter (the app's text
// presenter, or a test) reads them through InputDriver::VisibleWidgets and acts on them through
// InputDriver, which raises the same notices a player's input would.
//
// Visible: the component enabled, its object active in a loaded scene, every Canvas on the object
// or above it enabled, and every enabled CanvasGroup there with alpha > 0.
// Clickable: visible, the widget's own interactable flag set, and no enabled CanvasGroup above it
// with interactable or blocksRaycasts off. A CanvasGroup with ignoreParentGroups hides the groups
// above it (canvases still count).
//
// Value setters raise the value-changed notice when the value changes; the ...WithoutNotify
// forms change it silently.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.hpp"
#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class Camera;

enum class WidgetKind { Text, Image, Button, Toggle, Slider, InputField, Dropdown, ScrollRect };

const char* WidgetKindName(WidgetKind kind);

enum class RenderMode {
    ScreenSpaceOverlay,  // over everything, in screen pixels (world units are pixels)
    ScreenSpaceCamera,   // in front of a camera at the plane distance, filling its view
    WorldSpace,          // a rectangle in the world, seen through its camera (else the main camera)
};

// A root of UI: disabling it hides everything below. A root canvas in a screen-space mode with a
// RectTransform drives that rectangle over the whole screen (divided by the scale factor): its size, and
// its Transform's pose, refreshed when enabled, after each frame's LateUpdates and before conversions.
// Pointers see root canvases in this order, the topmost first: overlay before the others, then the
// higher sort order, then the later enabled.
class Canvas final : public Behaviour {
public:
    [[nodiscard]] int SortOrder() const { return m_SortOrder; }
    void SetSortOrder(int order) { m_SortOrder = order; }

    [[nodiscard]] RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode);
    // The camera of a ScreenSpaceCamera or WorldSpace canvas; without one a camera canvas acts as an
    // overlay.
    [[nodiscard]] Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    // Distance from the camera of a ScreenSpaceCamera canvas; positive and finite, else refused.
    [[nodiscard]] float PlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    // Screen pixels per canvas unit; positive and finite, else refused with an error line.
    [[nodiscard]] float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor);

    // No canvas above it.
    [[nodiscard]] bool IsRootCanvas() const;
    [[nodiscard]] Canvas* RootCanvas();
    // The camera conversions and pointers see the root canvas through: nullptr for an overlay.
    [[nodiscard]] Camera* EventCamera();
    // Puts a root screen-space canvas over the screen (see above); nothing for others.
    void Refresh();

protected:
    // When enabled and active: placed over the screen.
    void OnEnable() override;
    // After the frame's LateUpdates: follows the screen's size and its camera.
    void LateUpdate() override;

private:
    int m_SortOrder = 0;
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_WorldCamera;
    float m_PlaneDistance = 100.0f;
    float m_ScaleFactor = 1.0f;
};

// Fades and locks everything below it.
class CanvasGroup final : public Behaviour {
public:
    [[nodiscard]] float Alpha() const { return m_Alpha; }
    // Clamped to 0..1; NaN is refused with an error line.
    void SetAlpha(float alpha);
    [[nodiscard]] bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    [[nodiscard]] bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }
    [[nodiscard]] bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_IgnoreParentGroups = ignore; }

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// Base of every widget.
class Widget : public Behaviour {
public:
    [[nodiscard]] virtual WidgetKind Kind() const = 0;
    // What a presenter shows: the text, or the value written out.
    [[nodiscard]] virtual std::string DisplayValue() const = 0;
    // Extra facts a presenter may show (a dropdown's options, a slider's range); often empty.
    [[nodiscard]] virtual std::string DisplayDetail() const { return {}; }
    // True for widgets a player acts on (buttons, fields, ...); text and image take no input.
    [[nodiscard]] virtual bool TakesInput() const { return false; }

    [[nodiscard]] bool IsVisible() const;
    // The widget's own flag and the canvas groups above it (not whether it is visible).
    [[nodiscard]] virtual bool IsInteractable() const { return false; }
    // Visible, interactable and reachable by a pointer.
    [[nodiscard]] bool IsClickable() const;

    // Why the widget is not visible / not clickable, for error messages; empty when it is.
    [[nodiscard]] std::string HiddenReason() const;
    [[nodiscard]] std::string BlockedReason() const;

    // "Canvas/Panel/Button".
    [[nodiscard]] std::string Path() const;

    // Whether a pointer hits this widget (with a RectTransform, see EventSystem.hpp); a hit widget blocks
    // what lies under it.
    [[nodiscard]] bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }

private:
    bool m_RaycastTarget = true;
};

class Text final : public Widget {
public:
    Text() = default;
    explicit Text(std::string text) : m_Text(std::move(text)) {}

    [[nodiscard]] const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    [[nodiscard]] engine::Color GetColor() const { return m_Color; }
    void SetColor(engine::Color color) { m_Color = color; }
    [[nodiscard]] int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Text; }
    [[nodiscard]] std::string DisplayValue() const override { return m_Text; }

private:
    std::string m_Text;
    engine::Color m_Color{};
    int m_FontSize = 14;
};

class Image final : public Widget {
public:
    Image() = default;
    explicit Image(std::string spriteId) : m_SpriteId(std::move(spriteId)) {}

    [[nodiscard]] const std::string& SpriteId() const { return m_SpriteId; }
    void SetSpriteId(std::string id) { m_SpriteId = std::move(id); }
    [[nodiscard]] engine::Color GetColor() const { return m_Color; }
    void SetColor(engine::Color color) { m_Color = color; }
    [[nodiscard]] float FillAmount() const { return m_FillAmount; }
    // Clamped to 0..1; NaN is refused with an error line.
    void SetFillAmount(float amount);

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Image; }
    [[nodiscard]] std::string DisplayValue() const override { return m_SpriteId; }
    [[nodiscard]] std::string DisplayDetail() const override;

private:
    std::string m_SpriteId;
    engine::Color m_Color{};
    float m_FillAmount = 1.0f;
};

// Base of the widgets a player acts on: an interactable flag.
class Selectable : public Widget {
public:
    [[nodiscard]] bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }

    [[nodiscard]] bool TakesInput() const override { return true; }
    [[nodiscard]] bool IsInteractable() const override;

private:
    bool m_Interactable = true;
};

// Clicked by a pointer released over it (where it went down) and by a submit event.
class Button final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    void OnPointerClick(PointerEventData& /*data*/) override { Click(); }
    void OnSubmit(BaseEventData& /*data*/) override { Click(); }

    [[nodiscard]] EventList<>& OnClick() { return m_OnClick; }

    // A player's click: raises OnClick when the button is clickable; false (nothing raised) otherwise.
    bool Click();

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Button; }
    // The first Text on the button's object or below it ("" without one).
    [[nodiscard]] std::string DisplayValue() const override;

private:
    EventList<> m_OnClick;
};

class Toggle;

// At most one toggle of the group is on; with AllowSwitchOff false the last one on cannot be turned off.
class ToggleGroup final : public Behaviour {
public:
    [[nodiscard]] bool AllowSwitchOff() const { return m_AllowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { m_AllowSwitchOff = allow; }

    [[nodiscard]] bool AnyTogglesOn() const;
    [[nodiscard]] std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void TurnOthersOff(Toggle* keep, bool notify);

    bool m_AllowSwitchOff = false;
    std::vector<Ref<Toggle>> m_Toggles;
};

// Flipped by a pointer click and by a submit event.
class Toggle final : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    void OnPointerClick(PointerEventData& /*data*/) override { Click(); }
    void OnSubmit(BaseEventData& /*data*/) override { Click(); }

    [[nodiscard]] bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    [[nodiscard]] EventList<bool>& OnValueChanged() { return m_OnValueChanged; }

    [[nodiscard]] ToggleGroup* Group() const { return m_Group.Get(); }
    // Joins a group (nullptr leaves it); turning on a toggle turns the group's others off.
    void SetGroup(ToggleGroup* group);

    // A player's click: flips the toggle when it is clickable; false otherwise.
    bool Click();

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Toggle; }
    [[nodiscard]] std::string DisplayValue() const override { return m_IsOn ? "on" : "off"; }
    // The first Text on the toggle's object or below it.
    [[nodiscard]] std::string DisplayDetail() const override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);

    bool m_IsOn = false;
    Ref<ToggleGroup> m_Group;
    EventList<bool> m_OnValueChanged;
};

class Slider final : public Selectable {
public:
    [[nodiscard]] float Value() const { return m_Value; }
    // Clamped to the range (and rounded with whole numbers); NaN is refused with an error line.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    [[nodiscard]] float MinValue() const { return m_Min; }
    [[nodiscard]] float MaxValue() const { return m_Max; }
    // The value is clamped again (with a notice when that changes it).
    void SetMinValue(float min);
    void SetMaxValue(float max);
    [[nodiscard]] bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);
    // 0 at the minimum, 1 at the maximum.
    [[nodiscard]] float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    [[nodiscard]] EventList<float>& OnValueChanged() { return m_OnValueChanged; }

    // The value as a player could set it: in range and, with whole numbers, whole.
    [[nodiscard]] float Constrain(float value) const;

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Slider; }
    [[nodiscard]] std::string DisplayValue() const override;
    [[nodiscard]] std::string DisplayDetail() const override;

private:
    void Set(float value, bool notify);

    float m_Value = 0.0f;
    float m_Min = 0.0f;
    float m_Max = 1.0f;
    bool m_WholeNumbers = false;
    EventList<float> m_OnValueChanged;
};

class InputField final : public Selectable {
public:
    // IntegerNumber: digits after an optional leading '-'; DecimalNumber: the same with one '.';
    // Pin: digits, shown masked; Alphanumeric: ASCII letters and digits; Password: anything, shown masked.
    // Standard, Name and EmailAddress take any text.
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

    [[nodiscard]] const std::string& GetText() const { return m_Text; }
    // Filtered by the content type and cut at the character limit.
    void SetText(std::string_view text) { Set(text, true); }
    void SetTextWithoutNotify(std::string_view text) { Set(text, false); }
    // The text as shown: one '*' per character for Password and Pin.
    [[nodiscard]] std::string ShownText() const;

    [[nodiscard]] ContentType GetContentType() const { return m_ContentType; }
    // The text is filtered again, silently.
    void SetContentType(ContentType type);
    // In characters (UTF-8 code points); 0 is no limit. The text is cut again, silently.
    [[nodiscard]] int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);

    // A check of each character the field takes, after the content type's filter: given the text kept so
    // far, the character's position in it (in code points) and the character, it answers the character to
    // keep, or U'\0' to refuse it. Unset: every character passes. Setting it filters the text again, silently.
    using CharacterValidator = std::function<char32_t(std::string_view text, int charIndex, char32_t addedChar)>;
    void SetCharacterValidator(CharacterValidator validator);
    [[nodiscard]] bool HasCharacterValidator() const { return static_cast<bool>(m_CharacterValidator); }

    [[nodiscard]] EventList<const std::string&>& OnValueChanged() { return m_OnValueChanged; }
    [[nodiscard]] EventList<const std::string&>& OnEndEdit() { return m_OnEndEdit; }
    // Ends an edit: raises OnEndEdit with the current text.
    void EndEdit();

    // The text as this field would hold it.
    [[nodiscard]] std::string Constrain(std::string_view text) const;

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::InputField; }
    [[nodiscard]] std::string DisplayValue() const override { return ShownText(); }

private:
    void Set(std::string_view text, bool notify);

    [[nodiscard]] std::string Validate(std::string_view text) const;

    std::string m_Text;
    ContentType m_ContentType = ContentType::Standard;
    int m_CharacterLimit = 0;
    CharacterValidator m_CharacterValidator;
    EventList<const std::string&> m_OnValueChanged;
    EventList<const std::string&> m_OnEndEdit;
};

struct DropdownOption {
    std::string text;
    std::string spriteId;
};

class Dropdown final : public Selectable {
public:
    [[nodiscard]] const std::vector<DropdownOption>& Options() const { return m_Options; }
    // Replacing or clearing the options clamps the value silently and refreshes the caption.
    void SetOptions(std::vector<DropdownOption> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& options);
    void ClearOptions();

    // The chosen option's index; 0 when there are no options.
    [[nodiscard]] int Value() const { return m_Value; }
    // Clamped to the options; refreshes the caption.
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    [[nodiscard]] EventList<int>& OnValueChanged() { return m_OnValueChanged; }

    // Index of the first option with exactly this text, or nothing.
    [[nodiscard]] std::optional<int> IndexOf(std::string_view text) const;
    // The chosen option's text ("" without options).
    [[nodiscard]] std::string ShownText() const;

    // The caption shows the chosen option: its text and (when it has one) its sprite.
    [[nodiscard]] Text* CaptionText() const { return m_CaptionText.Get(); }
    void SetCaptionText(Text* text) { m_CaptionText = text; }
    [[nodiscard]] Image* CaptionImage() const { return m_CaptionImage.Get(); }
    void SetCaptionImage(Image* image) { m_CaptionImage = image; }
    // Writes the chosen option into the caption text and image.
    void RefreshShownValue();

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::Dropdown; }
    [[nodiscard]] std::string DisplayValue() const override { return ShownText(); }
    // The option texts, "|"-separated.
    [[nodiscard]] std::string DisplayDetail() const override;

private:
    void Set(int value, bool notify);
    [[nodiscard]] int Clamp(int value) const;

    std::vector<DropdownOption> m_Options;
    int m_Value = 0;
    Ref<Text> m_CaptionText;
    Ref<Image> m_CaptionImage;
    EventList<int> m_OnValueChanged;
};

// A scrolling view of a content transform. No interactable flag of its own: the canvas groups above decide.
class ScrollRect final : public Widget {
public:
    // (0, 0) is the left and bottom end, (1, 1) the right and top end.
    [[nodiscard]] Vector2 NormalizedPosition() const { return m_Position; }
    // Each axis clamped to 0..1; NaN is refused with an error line.
    void SetNormalizedPosition(Vector2 position) { Set(position, true); }
    void SetNormalizedPositionWithoutNotify(Vector2 position) { Set(position, false); }
    [[nodiscard]] float HorizontalNormalizedPosition() const { return m_Position.x; }
    void SetHorizontalNormalizedPosition(float x) { Set({x, m_Position.y}, true); }
    [[nodiscard]] float VerticalNormalizedPosition() const { return m_Position.y; }
    void SetVerticalNormalizedPosition(float y) { Set({m_Position.x, y}, true); }
    [[nodiscard]] EventList<Vector2>& OnValueChanged() { return m_OnValueChanged; }

    // The transform whose children scroll.
    [[nodiscard]] Transform* Content() const { return m_Content.Get(); }
    void SetContent(Transform* content) { m_Content = content; }

    [[nodiscard]] WidgetKind Kind() const override { return WidgetKind::ScrollRect; }
    [[nodiscard]] std::string DisplayValue() const override;
    [[nodiscard]] bool TakesInput() const override { return true; }
    [[nodiscard]] bool IsInteractable() const override;

private:
    void Set(Vector2 position, bool notify);

    Vector2 m_Position{0.0f, 1.0f};
    Ref<Transform> m_Content;
    EventList<Vector2> m_OnValueChanged;
};

// Shortest text that reads back as the same float ("0.5", "3", "0.1").
std::string FormatFloat(float value);

}  // namespace engine
