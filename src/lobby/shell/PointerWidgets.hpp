#pragma once
// Lobby components driven by the pointer and the keyboard: drag-to-resize of an on-screen control, the
// display model turned by dragging, keyboard navigation between text inputs, the selected-colour label and
// the room client's no-op connection listener.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

// Dragging this object resizes toResize's rectangle as a square: each step adds the pointer's horizontal
// movement (in the rectangle's own space) to the side, never below 1.
class DragAndDropResizeUI : public engine::Behaviour, public engine::IBeginDragHandler, public engine::IDragHandler {
public:
    engine::Ref<engine::GameObject> toResize;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vector2 previousPointerPosition;
    engine::Vector2 currentPointerPosition;

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

protected:
    void Start() override;

private:
    // The pointer in the rectangle's local space; false when it cannot be placed there.
    bool LocalPoint(const engine::PointerEventData& data, engine::Vector2& local) const;
};

// Dragging across the object turns it about its own up axis, against the pointer's horizontal movement.
class RotateHeroe : public engine::Behaviour, public engine::IDragHandler {
public:
    static constexpr float kDegreesPerUnit = 0.017453292f * -100.0f;
    float m_RotationSpeed = 15;
    bool m_CanRotate = true;

    void OnDrag(engine::PointerEventData& data) override;
};

// One text input of a keyboard-navigated form. Pressing it reports it to its navigator.
class InputNavigable : public engine::Behaviour, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::InputField> m_Input;
    bool m_Selected = false;
    std::function<void(InputNavigable&)> m_OnFocused;

    [[nodiscard]] std::string Value() const;
    [[nodiscard]] bool IsSelected() const { return m_Selected; }
    void Focus();
    // Marks it selected and gives its input the keyboard (the event system's selection).
    void Select();
    void Unselect() { m_Selected = false; }
    void OnFocused(std::function<void(InputNavigable&)> callback) { m_OnFocused = std::move(callback); }
    // The input's character check: U+0019 is refused (answered with the null character), every other
    // character passes unchanged.
    static char32_t Validator(std::string_view m_Input, int m_CharIndex, char32_t m_CharToValidate);

    void OnPointerDown(engine::PointerEventData& data) override;

protected:
    // Before its first update (the builder has set the input by then): installs Validator on the input.
    void Start() override;
};

// m_KeyCode (Tab) moves to the next input, with Shift to the previous one; both wrap around.
class InputNavigator : public engine::Behaviour {
public:
    engine::KeyCode m_KeyCode = engine::KeyCode::Tab;
    std::vector<engine::Ref<InputNavigable>> m_Inputs;
    engine::Ref<InputNavigable> m_CurrentInput;
    int m_CurrentIndex = 0;

    void OnFocused(InputNavigable& input);
    // Makes the input at m_CurrentIndex the current one.
    void OnChangeIndex();

protected:
    void Start() override;
    void Update() override;
};

// Holds its label in the selection colour.
class SetSelectedColor : public engine::Behaviour {
public:
    static constexpr engine::Color kColor{74.0f, 172.0f, 247.0f, 0.5f};
    int m_Id = 0;

    [[nodiscard]] static bool IsSelected() { return false; }

protected:
    void Update() override;
};

// The lobby reacts to none of the room client's connection changes itself; the services that need the
// connection listen on their own.
class DisconnectHandler : public engine::Behaviour {
public:
    void OnDisconnected(engine::rooms::DisconnectCause /*cause*/) {}
    void OnConnectedToMaster() {}
    void OnReconnected() {}
    void OnApplicationQuit() {}
};

}  // namespace zk
