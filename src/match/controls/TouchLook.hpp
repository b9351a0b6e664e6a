#pragma once
// Touch look areas and the ability-button rig.
//
// TouchMouse is the match's look area (its object tagged "MobileTouchPad"): the drags of one finger turn into
// the two look axes the character's player input reads while no controller is connected, scaled to the
// screen's density and sped up by a drag acceleration. It follows the finger that went down on it; a second
// finger elsewhere does not take the look over. A touch read that fails for a bad index is reported as the
// diagnostic event "touch_mouse_argument_exception" (at most one post per 5 s) and the axes keep their values.
//
// TouchpadCameraController is a simpler look area over touch 0. CharacterControllerSimulator lets on-screen
// buttons drive the attached character's abilities while holding it in place. Main thread only.
#include <string>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine::kit {
class Aim;
class CharacterLocomotion;
class HeightChange;
class Jump;
class Reload;
class Use;
}  // namespace engine::kit

namespace zk {

class TouchMouse : public engine::Behaviour,
                   public engine::kit::LookAxisSource,
                   public engine::IPointerDownHandler,
                   public engine::IInitializePotentialDragHandler,
                   public engine::IDragHandler,
                   public engine::IPointerUpHandler,
                   public engine::IEndDragHandler {
public:
    static constexpr int kNoPointer = -99;
    static constexpr float kPostInterval = 5;
    static constexpr const char* kFailureEvent = "touch_mouse_argument_exception";

    static inline bool m_Log = true;
    static inline float lastEventTime = -1;
    // The diagnostic endpoint (the REST host's "/register-event"); empty: the backend's setting.
    static inline std::string m_Url;

    std::string m_HorizontalInput = "Mouse X";
    std::string m_VerticalInput = "Mouse Y";
    float rotationSpeedX = 0.025f;
    float rotationSpeedY = 0.025f;
    float accelerationFactor = 1.5f;
    float maxAcceleration = 10;
    float currentAcceleration = 0;
    float referenceDPI = 440;
    float dpiScaleFactor = 1;

    int m_HorizontalHash = 0;
    int m_VerticalHash = 0;
    engine::Vector2 lastPosition;
    bool isDragging = false;
    float horizontal = 0;
    float vertical = 0;
    int m_CurrentPointerId = kNoPointer;
    int m_LatestCurrentPointerId = kNoPointer;

    float GetAxis(int axisHash) override;
    float GetAxis(const std::string& axisName);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnInitializePotentialDrag(engine::PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(engine::PointerEventData& /*data*/) override {}
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    // One diagnostic post, when logging is on and the last one is 5 s old.
    static engine::Routine Dispatch(std::string m_EventName, std::string m_Description, std::string m_UserId);

    // The frame's step (public for the bench, which runs it without a frame loop).
    void Step();

protected:
    // Before the first frame: the axis hashes and the density scale.
    void Start() override;
    // Each frame: the tracked finger's movement into the axes.
    void Update() override { Step(); }
    // When disabled: the look stops.
    void OnDisable() override;

private:
    void Stop();
};

class TouchpadCameraController : public engine::Behaviour {
public:
    std::string m_HorizontalInput = "Horizontal";
    std::string m_VerticalInput = "Vertical";
    float rotationSpeedX = 0.05f;
    float rotationSpeedY = 0.05f;
    float accelerationFactor = 0.5f;
    float maxAcceleration = 10;
    float currentAcceleration = 0;
    engine::Vector2 lastTouchPosition;
    float horizontal = 0;
    float vertical = 0;

    [[nodiscard]] float GetAxis(const std::string& axisName) const {
        return axisName == m_HorizontalInput ? horizontal : vertical;
    }

protected:
    void Update() override;
};

// A drag pad (the first made is the process's instance) whose last touch's movement, while pressed, gives two
// axes at each physics step.
class TouchPad : public engine::Behaviour,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler,
                 public engine::IEndDragHandler {
public:
    static inline engine::Ref<TouchPad> instance;

    float Vertical = 0;
    float Horizontal = 0;
    bool IsPress = false;
    bool IsMove = false;
    int IndexTouch = 0;

    [[nodiscard]] engine::Vector3 GetVector() const { return {Horizontal, Vertical, 0}; }

    void OnPointerDown(engine::PointerEventData& data) override { Press(data, true); }
    void OnDrag(engine::PointerEventData& data) override { Press(data, true); }
    void OnPointerUp(engine::PointerEventData& data) override { Press(data, false); }
    void OnEndDrag(engine::PointerEventData& data) override { Press(data, false); }

protected:
    // Creation: the first pad becomes the instance.
    void Awake() override;
    // Each physics step: the axes from the last touch.
    void FixedUpdate() override;

private:
    void Press(const engine::PointerEventData& data, bool pressed);
};

// A free-flying camera turned by the instance pad and moved by its own pad.
class CamaraMove : public engine::Behaviour {
public:
    float x = 0;
    float y = 0;
    engine::Ref<TouchPad> joy;
    float Speed = 2;

protected:
    // Each physics step: yaw and pitch from the instance pad, a move in its own frame from `joy`.
    void FixedUpdate() override;
};

// Hands the pointer events of its object on to the handlers of `target`.
class PassOnPointerEvent : public engine::Behaviour,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
public:
    engine::Ref<engine::GameObject> target;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
};

class CharacterControllerSimulator : public engine::kit::CharacterMonitor {
public:
    engine::Ref<engine::kit::CharacterLocomotion> locomotion;
    engine::Vector3 initialAcceleration;

    void Attach(engine::Ref<engine::GameObject> character) override;

    void Use();
    void Unuse();
    void Aim();
    void Unaim();
    void Crouch();
    void UnCrouch();
    void Reload();
    void Jump();
    void StopAll();
    void Damagable() {}
    void Undamagable() {}

protected:
    // When disabled: lets go of everything and gives the character its acceleration back.
    void OnDisable() override;

private:
    template <typename A>
    A* Ability(const char* what);
    void Zoom(bool on);
};

}  // namespace zk
