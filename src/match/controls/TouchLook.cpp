/*
 * Turns fingers on the screen into look axes and offers a scripted way to drive a character's
 * abilities. TouchMouse is the fullest of the look sources: pointer events choose the finger, Step
 * converts its movement into two axis values, and GetAxis hands them out. TouchpadCameraController
 * and TouchPad do similar work with simpler rules for choosing the touch, and CamaraMove turns and
 * moves its object from pads. CharacterControllerSimulator is separate: it must be attached to a
 * character first, then starts and stops abilities through that character's locomotion, and undoes
 * its changes when disabled.
 */
#include "match/controls/TouchLook.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/HeightChange.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "match/controls/FireLayouts.hpp"

namespace zk {

namespace kit = engine::kit;
using engine::Input;
using engine::Vector2;

// ---- TouchMouse

void TouchMouse::Start() {
    // Hashed once here so that the integer GetAxis compares numbers instead of strings.
    m_HorizontalHash = LookAxisSource::AxisHash(m_HorizontalInput);
    m_VerticalHash = LookAxisSource::AxisHash(m_VerticalInput);
    const float density = engine::Screen::Dpi() * engine::QualitySettings::ResolutionScalingFixedDPIFactor();
    // Makes the turn depend on the distance the finger travels, not on the pixel count: at twice
    // the reference density the factor is 0.5, which cancels the doubled pixels. A density of
    // zero, from a screen that reports none, gives the neutral factor 1 and avoids the division.
    dpiScaleFactor = density > 0 ? referenceDPI / density : 1;
}

// An axis this source does not serve reads as 0, the same as a finger at rest.
float TouchMouse::GetAxis(int axisHash) {
    if (axisHash == m_HorizontalHash) return horizontal;
    if (axisHash == m_VerticalHash) return vertical;
    return 0;
}

float TouchMouse::GetAxis(const std::string& axisName) {
    if (axisName == m_HorizontalInput) return horizontal;
    if (axisName == m_VerticalInput) return vertical;
    return 0;
}

// The newest finger on the area takes over, even while another is dragging. Dropping the drag
// threshold lets the look answer to the first small movement.
void TouchMouse::OnPointerDown(engine::PointerEventData& data) {
    isDragging = true;
    m_CurrentPointerId = data.pointerId;
    data.useDragThreshold = false;
}

// A release under another pointer id is ignored here. Step may have changed the tracked id in the
// meantime, but it also stops by itself once no touch is left.
void TouchMouse::OnPointerUp(engine::PointerEventData& data) {
    if (data.pointerId == m_CurrentPointerId) Stop();
}

void TouchMouse::OnEndDrag(engine::PointerEventData& data) {
    if (data.pointerId == m_CurrentPointerId) Stop();
}

// Clears the axes as well, so that a camera reading them does not go on turning while the area is
// disabled.
void TouchMouse::OnDisable() {
    isDragging = false;
    m_CurrentPointerId = kNoPointer;
    m_LatestCurrentPointerId = kNoPointer;
    horizontal = 0;
    vertical = 0;
}

void TouchMouse::Stop() {
    isDragging = false;
    horizontal = 0;
    vertical = 0;
    m_CurrentPointerId = kNoPointer;
    m_LatestCurrentPointerId = kNoPointer;
    lastPosition = {};
}

void TouchMouse::Step() {
    const float dt = engine::Time::SmoothDeltaTime();
    const int n = Input::TouchCount();
    if (!isDragging) return;
    try {
        if (n == 0) {
            Stop();
            return;
        }
        if (n == 1) {
            // The tracked id doubles as an index into the touch list, and with one touch the sole
            // valid index is 0. The former id is put aside for when a second finger returns. For
            // example, with the look finger at 1 the stick finger lifts: 1 is saved and 0 is read;
            // when another finger lands, 1 is restored.
            if (m_LatestCurrentPointerId == kNoPointer) m_LatestCurrentPointerId = m_CurrentPointerId;
            m_CurrentPointerId = 0;
        } else if (m_LatestCurrentPointerId != kNoPointer) {
            m_CurrentPointerId = m_LatestCurrentPointerId;
        }
        // Keeps the index within the list: id 3 with two touches becomes 1. There is at least one
        // touch here, so the result cannot turn negative through this line.
        if (m_CurrentPointerId >= n) m_CurrentPointerId = n - 1;
        if (m_CurrentPointerId == -1) m_CurrentPointerId = 0;
        const engine::Touch touch = Input::GetTouch(m_CurrentPointerId);
        // A new touch just sets the starting point. Measuring it against the position of the
        // previous drag would make the view jump.
        if (touch.phase == engine::TouchPhase::Began) {
            lastPosition = touch.position;
            currentAcceleration = 0;
            return;
        }
        const Vector2 d{touch.position.x - lastPosition.x, touch.position.y - lastPosition.y};
        // Pixels per second; a frame without elapsed time counts as speed 0 instead of dividing by
        // zero.
        const float speed = dt > 0 ? std::sqrt(d.x * d.x + d.y * d.y) / dt : 0;
        // Adds to the value of the previous step, so the boost builds up over a drag until it
        // reaches the maximum and falls back to 0 when a touch begins. At 0.5 the axes below are
        // 1.5 times their plain value.
        const float a = std::clamp(currentAcceleration + speed * accelerationFactor, 0.0f, maxAcceleration);
        currentAcceleration = a;
        horizontal = d.x * dpiScaleFactor * rotationSpeedX * (1 + a) * dt;
        vertical = d.y * dpiScaleFactor * rotationSpeedY * (1 + a) * dt;
        if (touch.position == lastPosition && touch.phase == engine::TouchPhase::Stationary) {
            horizontal = 0;
            vertical = 0;
        }
        // Moved on after the axes are computed, so the next step measures just the new movement.
        lastPosition = touch.position;
    } catch (const std::out_of_range& e) {
        // Large enough for the text: about 67 fixed characters plus three integers of at most 11
        // each. snprintf would cut a longer one short.
        char state[160];
        std::snprintf(state, sizeof state, "m_CurrentPointerId %d, Input.touchCount: %d, m_LatestCurrentPointerId: %d",
                      m_CurrentPointerId, n, m_LatestCurrentPointerId);
        // Reached when the touch list shrinks between the count and the read or the index misses
        // it. The axes keep their last values, and the report runs as a routine of its own.
        StartRoutine(Dispatch(kFailureEvent, std::string(e.what()) + " - ObjectTrack: " + state,
                              engine::Preferences::GetString("user_id")));
    } catch (const std::exception&) {
        // Any other failure ends the frame with the axes as they were.
    }
}

// Takes its strings by value because the coroutine can outlive the caller's temporaries, such as
// the text built in Step.
engine::Routine TouchMouse::Dispatch(std::string m_EventName, std::string m_Description, std::string m_UserId) {
    const auto now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    if (!m_Log || now - lastEventTime < kPostInterval) co_return;
    // Set before the post is awaited, so failures in the following frames fall within the interval
    // and are dropped even while the first post is still under way.
    lastEventTime = now;
    engine::Log::Warning("[controls] the look area lost its finger: " + m_Description);
    // The shared sender carries the version prefix, the redaction and the stored user id.
    engine::Routine post =
        ServerEventDispatcher::Dispatch(std::move(m_EventName), std::move(m_Description), std::move(m_UserId));
    co_await std::move(post);
}

// ---- TouchpadCameraController

void TouchpadCameraController::Update() {
    if (Input::TouchCount() < 1) return;
    // Follows the first touch wherever it is on the screen, without pointer events to tell whether
    // it belongs to a control.
    const engine::Touch touch = Input::GetTouch(0);
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            lastTouchPosition = touch.position;
            currentAcceleration = 0;
            break;
        case engine::TouchPhase::Moved: {
            const Vector2 d{touch.position.x - lastTouchPosition.x, touch.position.y - lastTouchPosition.y};
            const float dt = engine::Time::DeltaTime();
            const float speed = dt > 0 ? std::sqrt(d.x * d.x + d.y * d.y) / dt : 0;
            const float a = std::clamp(currentAcceleration + speed * accelerationFactor, 0.0f, maxAcceleration);
            currentAcceleration = a;
            // Equals d.x * rotationSpeedX * (1 + a). Unlike TouchMouse this is not scaled by the
            // frame time or the screen density.
            horizontal = d.x * (rotationSpeedX + rotationSpeedX * a);
            vertical = d.y * (rotationSpeedY + rotationSpeedY * a);
            lastTouchPosition = touch.position;
            break;
        }
        case engine::TouchPhase::Ended:
        // A finger that rests or lifts must zero the axes; otherwise the last movement would keep
        // being read.
        case engine::TouchPhase::Stationary:
            horizontal = 0;
            vertical = 0;
            break;
        case engine::TouchPhase::Canceled:
            break;
    }
}

// ---- TouchPad, CamaraMove, PassOnPointerEvent

void TouchPad::Awake() {
    // The first pad to wake becomes the shared instance that CamaraMove reads; a later one leaves
    // it in place.
    if (!instance) instance = this;
}

void TouchPad::Press(const engine::PointerEventData& /*data*/, bool pressed) { IsPress = pressed; }

void TouchPad::FixedUpdate() {
    const int n = Input::TouchCount();
    if (!IsPress || n == 0) {
        Horizontal = 0;
        Vertical = 0;
        return;
    }
    // Takes the last touch in the list, so with several fingers down the pad follows that one,
    // whichever finger pressed it.
    IndexTouch = n - 1;
    const engine::Touch touch = Input::GetTouch(IndexTouch);
    // Began leaves the flag as it is, Moved sets it, and the other phases clear it.
    if (touch.phase == engine::TouchPhase::Moved)
        IsMove = true;
    else if (touch.phase != engine::TouchPhase::Began)
        IsMove = false;
    if (!IsMove) {
        Horizontal = 0;
        Vertical = 0;
        return;
    }
    const float dt = engine::Time::DeltaTime();
    // A touch that has not moved leaves the axes as they were.
    if (touch.deltaPosition.x == 0 && touch.deltaPosition.y == 0) return;
    // Pixels times frame time: 20 pixels in a frame of 0.02 s give 0.4.
    Horizontal = touch.deltaPosition.x * dt;
    Vertical = touch.deltaPosition.y * dt;
}

void CamaraMove::FixedUpdate() {
    if (TouchPad* pad = TouchPad::instance.Get()) {
        // The pad's values are added up into absolute angles, and the rotation is rebuilt from
        // them with a roll of 0, so no tilt creeps in over time. Vertical is subtracted, which
        // gives an upward drag the opposite sign in pitch.
        x += pad->Horizontal;
        y -= pad->Vertical;
    }
    engine::Transform& transform = GetGameObject().GetTransform();
    transform.SetRotation(engine::Quaternion::Euler(y, x, 0));
    // A second, optional pad moves the object along x and z; the y part is 0. Without it the
    // object just turns.
    if (TouchPad* move = joy.Get()) {
        const float dt = engine::Time::FixedDeltaTime();
        transform.Translate({move->Horizontal * dt * Speed, 0, move->Vertical * dt * Speed});
    }
}

// This handler and the four after it pass the same event data on to the target's matching handler,
// so the target sees the original pointer id and whatever it changes in the data. Without a target
// the event ends here.
void PassOnPointerEvent::OnPointerDown(engine::PointerEventData& data) {
    if (engine::GameObject* to = target.Get())
        engine::ExecuteEvents::Execute(to, data, &engine::IPointerDownHandler::OnPointerDown);
}
void PassOnPointerEvent::OnPointerUp(engine::PointerEventData& data) {
    if (engine::GameObject* to = target.Get())
        engine::ExecuteEvents::Execute(to, data, &engine::IPointerUpHandler::OnPointerUp);
}
void PassOnPointerEvent::OnBeginDrag(engine::PointerEventData& data) {
    if (engine::GameObject* to = target.Get())
        engine::ExecuteEvents::Execute(to, data, &engine::IBeginDragHandler::OnBeginDrag);
}
void PassOnPointerEvent::OnDrag(engine::PointerEventData& data) {
    if (engine::GameObject* to = target.Get()) engine::ExecuteEvents::Execute(to, data, &engine::IDragHandler::OnDrag);
}
void PassOnPointerEvent::OnEndDrag(engine::PointerEventData& data) {
    if (engine::GameObject* to = target.Get())
        engine::ExecuteEvents::Execute(to, data, &engine::IEndDragHandler::OnEndDrag);
}

// ---- CharacterControllerSimulator

void CharacterControllerSimulator::Attach(engine::Ref<engine::GameObject> character) {
    // The base call comes first because Character() and the component lookup below depend on the
    // character it stores.
    CharacterMonitor::Attach(std::move(character));
    if (!Character()) return;
    locomotion = CharacterComponent<kit::CharacterLocomotion>();
    if (kit::CharacterLocomotion* l = locomotion.Get()) {
        // Saved before it is zeroed, since OnDisable puts this value back. Swapping the two lines
        // would store zero and leave the character without its motor acceleration.
        initialAcceleration = l->MotorAcceleration();
        l->SetMotorAcceleration({0, 0, 0});
    }
}

template <typename A>
A* CharacterControllerSimulator::Ability(const char* what) {
    // Null has two meanings for the caller: no character, which is logged with `what` completing
    // the sentence, or a character that lacks the ability, which passes without a message.
    kit::CharacterLocomotion* l = locomotion.Get();
    if (!l) {
        engine::Log::Error(std::string("Error: the simulator has no character to ") + what);
        return nullptr;
    }
    return l->GetAbility<A>();
}

// The state is set on the main camera's object, not on the character; without a main camera this
// does nothing.
void CharacterControllerSimulator::Zoom(bool on) {
    if (engine::Camera* camera = engine::Camera::Main())
        kit::StateManager::SetState(&camera->GetGameObject(), "Zoom", on);
}

void CharacterControllerSimulator::Use() {
    // A non-null ability implies that locomotion was found, so it is used here without another
    // check. The other one-line commands rely on the same rule.
    if (auto* a = Ability<kit::Use>("use")) locomotion->TryStartAbility(*a);
}
void CharacterControllerSimulator::Unuse() {
    if (auto* a = Ability<kit::Use>("stop using")) locomotion->TryStopAbility(*a, true);
}
void CharacterControllerSimulator::Aim() {
    auto* a = Ability<AimAbilityType>("aim");
    // Checked separately from the ability: without a character the camera must not zoom, while a
    // character that has no aim ability still gets the zoom.
    if (!locomotion) return;
    Zoom(true);
    if (a) locomotion->TryStartAbility(*a);
}
void CharacterControllerSimulator::Unaim() {
    auto* a = Ability<AimAbilityType>("stop aiming");
    if (!locomotion) return;
    // The zoom ends even if the ability is missing, mirroring Aim, so the camera does not stay
    // zoomed in.
    Zoom(false);
    if (a) locomotion->TryStopAbility(*a);
}
void CharacterControllerSimulator::Crouch() {
    if (auto* a = Ability<kit::HeightChange>("crouch")) locomotion->TryStartAbility(*a);
}
void CharacterControllerSimulator::UnCrouch() {
    if (auto* a = Ability<kit::HeightChange>("stand up")) locomotion->TryStopAbility(*a);
}
void CharacterControllerSimulator::Reload() {
    if (auto* a = Ability<kit::Reload>("reload")) locomotion->TryStartAbility(*a);
}
void CharacterControllerSimulator::Jump() {
    if (auto* a = Ability<kit::Jump>("jump")) locomotion->TryStartAbility(*a);
}
void CharacterControllerSimulator::StopAll() {
    // Reads locomotion directly instead of going through Ability, so stopping with no character is
    // silent.
    kit::CharacterLocomotion* l = locomotion.Get();
    if (!l) return;
    Zoom(false);
    l->TryStopAllActiveAbilities();
}

void CharacterControllerSimulator::OnDisable() {
    // Nothing was attached, so there is nothing to restore, and Unaim would log an error.
    if (!locomotion) return;
    Unaim();
    StopAll();
    // The acceleration returns last, after aiming and the other active abilities have been asked
    // to stop. Without this step the character would keep the zero set in Attach.
    if (kit::CharacterLocomotion* l = locomotion.Get()) l->SetMotorAcceleration(initialAcceleration);
}

}  // namespace zk
