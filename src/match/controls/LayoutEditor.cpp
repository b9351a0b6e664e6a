/*
 * Moves, selects and resizes on-screen controls by finger, keeps the crosshair colour choice in
 * the stored preferences and fills the account box. A press on a selectable control hands its
 * objects to the editor, which highlights it and from then on applies the size slider to it. A
 * crosshair toggle writes its id and colour first and then notifies the selector, whose listeners
 * read the id back and redraw their toggles. The colour travels as text, so formatting and parsing
 * have to agree on the separator and the number form.
 */
#include "match/controls/LayoutEditor.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/controls/ControlLayout.hpp"
#include "profile/Profile.hpp"

namespace zk {

using engine::Vector2;
using engine::Vector3;

// ---- DragAndDropUI

engine::Event<>& DragAndDropUI::OnEndedDrag() {
    // One event serves all instances; it is built on the first call, so a subscriber can register
    // before any control exists.
    static engine::Event<> event;
    return event;
}

// The upper bounds are exclusive: at a width of 1920 a corner at x 1919.5 is inside and one at
// 1920 is outside, so a control that touches the right or top edge exactly is refused.
bool DragAndDropUI::IsRectTransformInsideSreen(const engine::RectTransform& rectTransform) {
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    for (const Vector3& corner : rectTransform.WorldCorners())
        if (!(corner.x >= 0 && corner.x < width && corner.y >= 0 && corner.y < height)) return false;
    return true;
}

void DragAndDropUI::OnBeginDrag(engine::PointerEventData& data) { m_LastMousePosition = data.position; }

void DragAndDropUI::OnDrag(engine::PointerEventData& data) {
    engine::Transform& transform = GetGameObject().GetTransform();
    // Kept whole so that a refused step can be undone; z passes through unchanged.
    const Vector3 before = transform.Position();
    transform.SetPosition({before.x + data.position.x - m_LastMousePosition.x,
                           before.y + data.position.y - m_LastMousePosition.y, before.z});
    const auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (rect && !IsRectTransformInsideSreen(*rect)) transform.SetPosition(before);
    // Updated even when the step was undone, so the next step counts only the finger's new
    // movement. With the old position kept, the control would jump by the sum of the refused
    // steps.
    m_LastMousePosition = data.position;
}

void DragAndDropUI::OnEndDrag(engine::PointerEventData& /*data*/) { OnEndedDrag().Invoke(); }

// ---- SelectableUI

void SelectableUI::OnPointerDown(engine::PointerEventData& /*data*/) {
    if (MobileLayoutSettingsController* editor = m_MobileLayoutSettingsController.Get())
        editor->SetSelected(&GetGameObject(), spriteChild.Get(), GetGameObject().GetComponent<ControlPositionObject>(),
                            m_Scalable);
}

// ---- MobileLayoutSettingsController

void MobileLayoutSettingsController::Awake() {
    if (engine::Slider* slider = m_ScaleSlider.Get())
        slider->OnValueChanged().AddListener(this, &MobileLayoutSettingsController::OnSlider);
}

void MobileLayoutSettingsController::SetSelected(engine::GameObject* parent, engine::Image* spriteChild,
                                                 ControlPositionObject* control, bool /*scalable*/) {
    // The old highlight goes before the new one is set; in the other order, touching the selected
    // control again would clear its own highlight.
    if (engine::Image* before = m_SpriteChildSelected.Get()) before->SetColor(kClearColor);
    m_ParentSelected = parent;
    m_SpriteChildSelected = spriteChild;
    m_ControlPositionObjectSelected = control;
    if (!spriteChild) return;
    spriteChild->SetColor(kSelectedColor);
    // Set without notifying, because a notice would run OnSlider and resize the control merely for
    // being selected.
    if (engine::Slider* slider = m_ScaleSlider.Get())
        if (auto* rect = spriteChild->GetGameObject().GetComponent<engine::RectTransform>())
            slider->SetValueWithoutNotify(rect->Size().x);
}

void MobileLayoutSettingsController::OnSlider(float value) {
    // Without a highlighted sprite there is no selection to resize, even if a parent was stored.
    if (!m_SpriteChildSelected) return;
    if (engine::GameObject* parent = m_ParentSelected.Get())
        if (auto* rect = parent->GetComponent<engine::RectTransform>()) rect->SetSizeDelta({value, value});
}

// ---- CrossHairColorSelectorController

engine::Event<>& CrossHairColorSelectorController::OnChangedEvents() {
    static engine::Event<> event;
    return event;
}

void CrossHairColorSelectorController::OnChanged() {
    OnChangedEvents().Invoke();
    // Iterating the member itself would break when a listener's push_back reallocates it. A
    // listener added during the round is first called on the next change.
    const auto listeners = m_OnChangedEvents;  // a listener may add more
    for (const auto& listener : listeners)
        if (listener) listener();
}

namespace {

std::string FormatPart(float value) {
    // The shortest text that reads back as the same float, '.' as the point: the same on every locale.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

bool ParsePart(std::string_view text, float& value) {
    // Trailing garbage or a comma as the decimal point does not read.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty part fails in from_chars, so a leading or doubled "-" is refused; "inf" and "nan"
    // do parse and are stopped by the finite test.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value) && value >= 0;
}

}  // namespace

std::string CrossHairColorSelectorController::FormatColor(engine::Color color) {
    return FormatPart(color.r) + "-" + FormatPart(color.g) + "-" + FormatPart(color.b);
}

// Example: "255-128-0" splits at 3 and 7 into 255, 128 and 0; a part is above 1, so the result is
// 1, about 0.502 and 0. "1-1-1" has none above 1 and stays white. Parts over 255 are capped at 1.
// On false, color is left untouched.
bool CrossHairColorSelectorController::ParseColor(const std::string& text, engine::Color& color) {
    float parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = text.find('-', start);
        if (end == std::string::npos && i < 2) return false;
        const std::string_view part =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!ParsePart(part, parts[i])) return false;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // The older form counts 0..255.
    if (parts[0] > 1 || parts[1] > 1 || parts[2] > 1)
        for (float& part : parts) part = std::min(part / 255.0f, 1.0f);
    color = {parts[0], parts[1], parts[2], 1};
    return true;
}

engine::Color CrossHairColorSelectorController::GetCrossHairColor() {
    // An absent key yields the default text, which parses, so the warning is logged only for a
    // stored text that fails.
    const std::string stored = engine::Preferences::GetString(kColorKey, kDefaultColor);
    engine::Color color;
    if (ParseColor(stored, color)) return color;
    engine::Log::Warning("[controls] the stored crosshair colour '" + stored + "' does not read: black instead");
    return {0, 0, 0, 1};
}

// ---- CrossHairColor

void CrossHairColor::Start() {
    m_SelectedId = GetStoredValue<int>(CrossHairColorSelectorController::kColorIdKey, 0);
    if (engine::Image* image = m_CrossHairImage.Get()) m_CrosshairColor = image->GetColor();
    if (engine::Toggle* toggle = m_ActivateToggle.Get())
        toggle->OnValueChanged().AddListener(this, &CrossHairColor::OnValueChanged);
    if (CrossHairColorSelectorController* selector = m_CrossHairColorSelectorController.Get()) {
        // The selector keeps this callback in its list, so the callback tests its reference before
        // calling the toggle.
        engine::Ref<CrossHairColor> self(this);
        selector->AddListener([self] {
            if (self) self->OnGlobalChange();
        });
    }
    Check();
}

void CrossHairColor::Check() {
    // Notifying here would re-enter OnValueChanged, which ends in Check again.
    if (engine::Toggle* toggle = m_ActivateToggle.Get()) toggle->SetIsOnWithoutNotify(m_SelectedId == m_Id);
}

void CrossHairColor::OnValueChanged(bool isOn) {
    // Stored before OnChanged, since the listeners read the id back from storage. Switching off
    // stores nothing: if id 2 is chosen and its toggle is switched off, the stored id stays 2 and
    // Check turns the toggle on again.
    if (isOn) {
        StoreValue(CrossHairColorSelectorController::kColorIdKey, m_Id);
        StoreColor(m_CrosshairColor);
    }
    if (CrossHairColorSelectorController* selector = m_CrossHairColorSelectorController.Get()) selector->OnChanged();
    Check();
}

void CrossHairColor::StoreColor(engine::Color color) {
    engine::Preferences::SetString(CrossHairColorSelectorController::kColorKey,
                                   CrossHairColorSelectorController::FormatColor(color));
}

void CrossHairColor::OnGlobalChange() {
    m_SelectedId = GetStoredValue<int>(CrossHairColorSelectorController::kColorIdKey, 0);
    Check();
}

// ---- AccountSettingsController

void AccountSettingsController::Initialize(const ParamsPtr& params) {
    // The cast gives null for absent or different params; the boxes then keep their state, and the
    // base class still receives the params.
    if (const auto profile = std::dynamic_pointer_cast<Profile>(params)) {
        const bool guest = profile->IsGuest();
        if (engine::GameObject* box = m_FinishCreateAccountBox.Get()) box->SetActive(guest);
        if (engine::GameObject* box = m_EmailBox.Get()) box->SetActive(!guest);
        if (engine::GameObject* box = m_PasswordBox.Get()) box->SetActive(!guest);
        if (engine::Text* email = m_Email.Get()) email->SetText(profile->Email());
    }
    Controller::Initialize(params);
}

}  // namespace zk
