/*
 * Turns pointer drags into a square resize or a turn, and keeps one input of a form current for
 * keyboard and pointer alike. A press runs InputNavigable::Focus, whose callback, installed by
 * InputNavigator::Start, moves the navigator to that input; the key gets there through Update and
 * OnChangeIndex. Both paths unselect the old input before selecting the new one and keep
 * m_CurrentIndex and m_CurrentInput in step.
 */
#include "lobby/shell/PointerWidgets.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Navigation.hpp"

namespace zk {

void DragAndDropResizeUI::Start() {
    if (toResize) rectTransform = toResize->GetComponent<engine::RectTransform>();
}

// The null check comes first, so a true result also tells OnDrag that rectTransform may be
// dereferenced.
bool DragAndDropResizeUI::LocalPoint(const engine::PointerEventData& data, engine::Vector2& local) const {
    return rectTransform && engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                                *rectTransform, data.position, data.pressEventCamera.Get(), local);
}

void DragAndDropResizeUI::OnBeginDrag(engine::PointerEventData& data) {
    // Kept in the same space as the drag steps, so the first step adds only the movement since here.
    if (!LocalPoint(data, previousPointerPosition)) previousPointerPosition = data.position;
}

void DragAndDropResizeUI::OnDrag(engine::PointerEventData& data) {
    // A skipped step leaves previousPointerPosition alone, so the next step that can be placed
    // covers the whole movement.
    if (!LocalPoint(data, currentPointerPosition)) return;
    // The old height plays no part: a 200 by 100 rectangle with the pointer going from x 30 to 45
    // becomes 215 by 215.
    const float side = std::max(1.0f, rectTransform->Size().x + (currentPointerPosition.x - previousPointerPosition.x));
    rectTransform->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, side);
    rectTransform->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, side);
    // The rectangle moved under the pointer: take the point again in its new space.
    if (!LocalPoint(data, previousPointerPosition)) previousPointerPosition = currentPointerPosition;
}

void RotateHeroe::OnDrag(engine::PointerEventData& data) {
    if (!m_CanRotate) return;
    GetTransform().Rotate(engine::Vector3::Up(), data.delta.x * m_RotationSpeed * kDegreesPerUnit, engine::Space::Self);
}

std::string InputNavigable::Value() const { return m_Input ? m_Input->GetText() : std::string(); }

void InputNavigable::Focus() {
    if (m_OnFocused) m_OnFocused(*this);
}

void InputNavigable::Select() {
    m_Selected = true;
    if (m_Input) engine::Navigation::Select(&m_Input->GetGameObject());
}

void InputNavigable::Start() {
    if (m_Input) m_Input->SetCharacterValidator(&InputNavigable::Validator);
}

char32_t InputNavigable::Validator(std::string_view /*m_Input*/, int /*m_CharIndex*/, char32_t m_CharToValidate) {
    constexpr char32_t kRefused = 0x19;  // U+0019
    return m_CharToValidate == kRefused ? U'\0' : m_CharToValidate;
}

void InputNavigable::OnPointerDown(engine::PointerEventData& /*data*/) { Focus(); }

void InputNavigator::Start() {
    // The inputs keep this callback and may outlive the navigator, so it holds a Ref and tests it
    // before use.
    const engine::Ref<InputNavigator> self(this);
    for (const auto& input : m_Inputs) {
        if (!input) continue;
        input->OnFocused([self](InputNavigable& pressed) {
            if (self) self->OnFocused(pressed);
        });
    }
    // With no inputs the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (m_Inputs.empty()) return;
    m_CurrentIndex = std::clamp(m_CurrentIndex, 0, static_cast<int>(m_Inputs.size()) - 1);
    m_CurrentInput = m_Inputs[static_cast<std::size_t>(m_CurrentIndex)];
    if (m_CurrentInput) m_CurrentInput->Select();
}

void InputNavigator::Update() {
    if (!m_CurrentInput || m_Inputs.empty() || !engine::Input::GetKeyDown(m_KeyCode)) return;
    const bool backwards =
        engine::Input::GetKey(engine::KeyCode::LeftShift) || engine::Input::GetKey(engine::KeyCode::RightShift);
    // With three inputs, index 2 steps to 0, and with Shift index 0 steps to 2.
    m_CurrentIndex = static_cast<int>(
        engine::Navigation::Step(static_cast<std::size_t>(m_CurrentIndex), m_Inputs.size(), backwards));
    OnChangeIndex();
}

void InputNavigator::OnChangeIndex() {
    // m_CurrentInput still holds the input being left here, although m_CurrentIndex has already
    // moved.
    if (m_CurrentInput) m_CurrentInput->Unselect();
    m_CurrentInput = m_Inputs[static_cast<std::size_t>(m_CurrentIndex)];
    if (m_CurrentInput) m_CurrentInput->Select();
}

void InputNavigator::OnFocused(InputNavigable& input) {
    if (!m_CurrentInput) return;
    const auto found = std::find_if(m_Inputs.begin(), m_Inputs.end(),
                                    [&input](const engine::Ref<InputNavigable>& ref) { return ref.Get() == &input; });
    if (found == m_Inputs.end()) return;
    // Unselect must precede Select: a press on the input that is already current then still ends
    // with it selected.
    m_CurrentInput->Unselect();
    m_CurrentIndex = static_cast<int>(found - m_Inputs.begin());
    m_CurrentInput = *found;
    input.Select();
}

// Runs each frame, so a colour set elsewhere lasts only until the next update.
void SetSelectedColor::Update() {
    if (auto* label = GetGameObject().GetComponent<engine::Text>()) label->SetColor(kColor);
}

}  // namespace zk
