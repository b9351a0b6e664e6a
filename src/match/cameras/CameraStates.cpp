/*
 * Turns ability and camera events into changes of the third-person view, the speed lines and the
 * aim-assist state. CameraState does the shared part: the attach event supplies the character,
 * that character's ability events set m_Actived, and Update acts on the flag each frame. Derived
 * states pick their abilities by dynamic type in IsAbility. An override of Start or OnDestroy in
 * them has to call the base step, which adds or removes the shared listeners.
 */
#include "match/cameras/CameraStates.hpp"

#include <algorithm>

#include "characters/abilities/Dash.hpp"
#include "engine/Time.hpp"
#include "engine/device/Platform.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/media/Animator.hpp"

namespace zk {

namespace kit = engine::kit;

// ---- CameraState

void CameraState::Start() {
    // Listens on its own object, so the component has to sit on the object that receives the
    // attach event.
    m_AttachToken = kit::Listen(&GetGameObject(), kit::events::OnCameraAttachCharacter,
                                [this](engine::GameObject* character) { OnAttachCharacter(character); });
    m_Animator = GetGameObject().GetComponent<engine::Animator>();
}

void CameraState::OnDestroy() {
    if (m_AttachToken != 0) engine::EventBus::Unregister(m_AttachToken);
    if (m_AbilityToken != 0) engine::EventBus::Unregister(m_AbilityToken);
    m_AttachToken = m_AbilityToken = 0;
}

void CameraState::OnAttachCharacter(engine::GameObject* character) {
    // A later attach does not replace a character that is still held; it only looks up the
    // locomotion and registers again.
    if (!m_Character) m_Character = character;
    engine::GameObject* kept = m_Character.Get();
    if (!kept) return;
    m_CharacterLocomotion = kept->GetComponent<kit::CharacterLocomotion>();
    // One registration on the kept character, however often the camera attaches.
    if (m_AbilityToken != 0) engine::EventBus::Unregister(m_AbilityToken);
    m_AbilityToken = kit::Listen(kept, kit::events::OnCharacterAbilityActive,
                                 [this](kit::Ability* ability, bool active) { OnAbilityActive(ability, active); });
}

void CameraState::OnAbilityActive(kit::Ability* ability, bool active) {
    // Events of other abilities leave the state untouched.
    if (!IsAbility(ability)) return;
    m_Actived = active;
    if (!active) OnEnd();
}

void CameraState::Update() {
    if (m_Actived) CameraUpdate();
}

// ---- DashCameraState

void DashCameraState::Start() {
    CameraState::Start();
    if (kit::CameraController* camera = m_CameraController.Get())
        m_InitialLookOffset = camera->CurrentThirdPersonView().LookOffset();
}

bool DashCameraState::IsAbility(kit::Ability* ability) const { return dynamic_cast<Dash*>(ability) != nullptr; }

void DashCameraState::CameraUpdate() {
    // The offset is written on the first frame of a dash only; OnEnd clears the flag so that the
    // next dash writes it again.
    if (m_LookOffsetSetted) return;
    if (kit::CameraController* camera = m_CameraController.Get())
        camera->CurrentThirdPersonView().SetLookOffset(m_LookOffset);
    m_LookOffsetSetted = true;
}

void DashCameraState::OnEnd() {
    m_LookOffsetSetted = false;
    if (kit::CameraController* camera = m_CameraController.Get())
        camera->CurrentThirdPersonView().SetLookOffset(m_InitialLookOffset);
}

// ---- FullSpeedCameraState

void FullSpeedCameraState::Awake() {
    // The zoom event is heard on the controller's object, not on this one. Without a controller no
    // token is taken, and zooming does not interrupt the easing.
    if (kit::CameraController* camera = m_CameraController.Get())
        m_ZoomToken = kit::Listen(&camera->GetGameObject(), kit::events::OnStartCameraZoom,
                                  [this](bool zooming) { OnZoom(zooming); });
}

void FullSpeedCameraState::OnDestroy() {
    CameraState::OnDestroy();
    if (m_ZoomToken != 0) engine::EventBus::Unregister(m_ZoomToken);
    m_ZoomToken = 0;
}

bool FullSpeedCameraState::IsAbility(kit::Ability* ability) const {
    return dynamic_cast<kit::FullSpeed*>(ability) != nullptr;
}

void FullSpeedCameraState::SetFieldOfView(float degrees) {
    if (kit::CameraController* camera = m_CameraController.Get())
        camera->CurrentThirdPersonView().SetFieldOfView(degrees);
}

void FullSpeedCameraState::CameraUpdate() {
    m_Ended = false;
    m_CurrentTime += engine::Time::DeltaTime();
    // With 60, 80 and 0.5 s, a time of 0.25 s gives 60 + 20 * 0.5 = 70. The clamp holds the view
    // at 80 for as long as the ability goes on after that.
    m_InterpolatedValue =
        m_StartValue + (m_EndValue - m_StartValue) * std::clamp(m_CurrentTime / m_TimeToInterpolate, 0.0f, 1.0f);
    SetFieldOfView(m_InterpolatedValue);
}

void FullSpeedCameraState::OnEnd() {
    m_Ended = true;
    // The same timer serves both directions, so it restarts from 0 for the ease back that Update
    // runs while m_Ended is set.
    m_CurrentTime = 0;
}

// Replaces the base step instead of calling it, because this state still has work to do after its
// ability has stopped.
void FullSpeedCameraState::Update() {
    if (m_Actived) {
        CameraUpdate();
        return;
    }
    if (!m_Ended) return;
    // The ease back always starts from the end value.
    m_CurrentTime += engine::Time::DeltaTime();
    // The way back mirrors the way in: at 0.25 s it gives 80 - 20 * 0.5 = 70.
    SetFieldOfView(m_EndValue +
                   (m_StartValue - m_EndValue) * std::clamp(m_CurrentTime / m_TimeToInterpolate, 0.0f, 1.0f));
    // By now the clamped factor has reached 1, so this frame has already put the view at
    // m_StartValue and the easing can stop.
    if (m_TimeToInterpolate <= m_CurrentTime) {
        m_Ended = false;
        m_CurrentTime = 0;
    }
}

// The start of a zoom drops both easings and returns to the start value at once. With m_Actived
// cleared, this state leaves the field of view alone until its ability's next start event; the end
// of a zoom changes nothing.
void FullSpeedCameraState::OnZoom(bool zooming) {
    if (!zooming) return;
    SetFieldOfView(m_StartValue);
    m_Actived = false;
    m_Ended = false;
    m_CurrentTime = 0;
}

// ---- SpeedLinesCameraState

bool SpeedLinesCameraState::IsAbility(kit::Ability* ability) const {
    return dynamic_cast<kit::FullSpeed*>(ability) || dynamic_cast<Dash*>(ability) ||
           dynamic_cast<kit::HighFall*>(ability);
}

void SpeedLinesCameraState::OnEnd() {
    // Hides the lines within the stop event itself, without waiting for the next Update.
    if (engine::GameObject* lines = m_SpeedLines.Get()) lines->SetActive(false);
}

void SpeedLinesCameraState::Update() {
    CameraState::Update();
    // Comparing with the current state keeps SetActive to real changes. It also switches off lines
    // that were left on in the scene before any ability ran.
    if (engine::GameObject* lines = m_SpeedLines.Get(); lines && lines->ActiveSelf() != m_Actived)
        lines->SetActive(m_Actived);
}

// ---- EnableAimAssistOnMobile

void EnableAimAssistOnMobile::Awake() {
    m_Token = kit::Listen(&GetGameObject(), kit::events::OnCameraAttachCharacter, [this](engine::GameObject*) {
        m_ForcedOnAndroid = true;
        // Handheld or forced: the flag was just set, so every device gets the state.
        const bool on = engine::Platform::IsHandheld() || m_ForcedOnAndroid;
        // The state goes to m_camera when one is set, else to this component's own object.
        kit::StateManager::SetState(m_camera ? m_camera.Get() : &GetGameObject(), "MobileAimAssist", on);
    });
}

void EnableAimAssistOnMobile::OnDestroy() {
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

}  // namespace zk
