/*
 * Keeps a camera behind a character and serves as that character's look source. Look input and
 * shake offsets gather in fields during the frame, and PlaceCamera turns them, with the view's
 * offsets, into the transform at the late update. The unshaken pose is stored beside the shaken
 * one so that aiming can ignore the shake. Woken controllers also sit in one shared list, through
 * which other code finds the main camera or the cameras following a character.
 */
#include "engine/kit/camera/CameraController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/StateManager.hpp"

namespace engine::kit {

// A function-local static is built at first use, so it does not depend on the initialisation order
// of other files. It holds raw pointers, which is why the destructor must take the controller out.
std::vector<CameraController*>& CameraController::Instances() {
    static std::vector<CameraController*> instances;
    return instances;
}

CameraController::~CameraController() {
    // A controller that never woke is not in the list; the erase then removes nothing.
    auto& all = Instances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

CameraController* CameraController::Main() {
    for (CameraController* c : Instances())
        if (!c->IsDestroying() && c->GetGameObject().ActiveInHierarchy() &&
            c->GetGameObject().CompareTag(Camera::kMainCameraTag))
            return c;
    return nullptr;
}

// Matches by address and returns a separate vector, so a caller can loop over it even if
// controllers wake or die meanwhile.
std::vector<CameraController*> CameraController::Following(const GameObject& character) {
    std::vector<CameraController*> following;
    for (CameraController* c : Instances())
        if (!c->IsDestroying() && c->m_Character.Get() == &character) following.push_back(c);
    return following;
}

// Offsets add up until the next placing: two effects giving x 0.1 and 0.05 move the camera by
// 0.15. One NaN would spoil the whole sum, hence the check on entry.
void CameraController::AddShake(Vector3 position, Vector3 eulerDegrees) {
    if (!position.IsFinite() || !eulerDegrees.IsFinite()) return;
    m_ShakePosition += position;
    m_ShakeRotation += eulerDegrees;
}

void CameraController::Awake() {
    m_View.SetOwnerName(GetGameObject().Name());
    m_Camera = GetComponent<Camera>();
    if (!m_Camera) Log::Warning("[kit] camera controller of " + GetGameObject().Name() + ": no Camera on the object");
    Instances().push_back(this);
    // The name is tested only here: if it is empty at waking, no listener is registered, and
    // naming a state later does not add one.
    if (!m_ZoomStateName.empty()) {
        StateManager::Get().DefineState(m_ZoomStateName);
        m_ZoomToken = Listen(&GetGameObject(), events::OnStartCameraZoom, this, &CameraController::OnZoom);
    }
}

void CameraController::OnDestroy() {
    // Token 0 means that no listener was registered.
    if (m_ZoomToken != 0) EventBus::Unregister(m_ZoomToken);
    m_ZoomToken = 0;
}

void CameraController::OnZoom(bool zooming) { StateManager::SetState(&GetGameObject(), m_ZoomStateName, zooming); }

void CameraController::SetCharacter(Ref<GameObject> character) {
    if (character && character->IsDestroying()) {
        Log::Error("[kit] camera controller of " + GetGameObject().Name() + ": character " + character->Name() +
                   " is being destroyed; attached as none");
        character = nullptr;
    }
    // The flag matters when the followed character has been destroyed: setting none must still
    // reach Attach, because m_HasCharacter is still true and the detach events have not been
    // raised.
    if (character == m_Character && m_HasCharacter == static_cast<bool>(character)) return;
    Attach(character);
}

// All fields are written before the first event, so a listener asking for Character() already gets
// the new one. Listeners may call SetCharacter from inside an event, which runs a nested Attach;
// the comparisons after the calls let the outer run stop once its character is no longer the
// current one.
void CameraController::Attach(const Ref<GameObject>& character) {
    Ref<GameObject> previous = m_Character;
    m_Character = character;
    m_HasCharacter = static_cast<bool>(character);
    m_CharacterName = character ? character->Name() : std::string();
    if (character) {
        // The camera starts behind the character, looking level. Detaching skips this and keeps
        // the last angles.
        m_Yaw = character->GetTransform().Rotation().EulerAngles().y;
        m_Pitch = 0;
    }
    if (GameObject* before = previous.Get()) detail::Raise(*before, events::OnCharacterAttachCamera, nullptr);
    detail::Raise(GetGameObject(), events::OnCameraAttachCharacter, character.Get());
    // A listener may have attached another character meanwhile: only the one still attached is told.
    if (!character || m_Character != character) return;
    AttachToCharacter(character.Get());
    if (m_Character != character) return;
    detail::Raise(*character, events::OnCharacterAttachCamera, this);
    // Placing at once spares the camera from staying at its old spot until the next late update.
    if (m_Character == character && IsActiveAndEnabled()) PlaceCamera();
}

void CameraController::Rotate(float yawDegrees, float pitchDegrees) {
    if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) {
        Log::Error("[kit] camera controller of " + GetGameObject().Name() + ": a non-finite look input refused");
        return;
    }
    // Yaw wraps and pitch stops: yaw 350 turned by 20 becomes 10, while pitch 60 turned by 20
    // stops at 70 with the default limits.
    m_Yaw = Mathf::Repeat(m_Yaw + yawDegrees, 360.0f);
    m_Pitch = Mathf::Clamp(m_Pitch + pitchDegrees, m_MinPitch, m_MaxPitch);
}

// The limits stay short of 90 degrees because a view straight up or down is parallel to the up
// axis and leaves LookRotation no heading. A pitch outside the new range is pulled in: 50 becomes
// 30 under a maximum of 30.
void CameraController::SetPitchLimits(float minDegrees, float maxDegrees) {
    if (!std::isfinite(minDegrees) || !std::isfinite(maxDegrees) || minDegrees > maxDegrees || minDegrees <= -90 ||
        maxDegrees >= 90) {
        Log::Error("[kit] camera controller of " + GetGameObject().Name() + ": pitch limits refused");
        return;
    }
    m_MinPitch = minDegrees;
    m_MaxPitch = maxDegrees;
    m_Pitch = Mathf::Clamp(m_Pitch, m_MinPitch, m_MaxPitch);
}

void CameraController::SetCanZoom(bool canZoom) {
    // Cleared before the zoom ends, so a listener of the end event cannot start a new zoom.
    m_CanZoom = canZoom;
    if (!canZoom) StopZoom();
}

bool CameraController::TryStartZoom() {
    if (!m_CanZoom || m_Zooming || !IsActiveAndEnabled()) return false;
    // Set before the event, so a listener that calls TryStartZoom again gets false instead of
    // raising the event a second time.
    m_Zooming = true;
    detail::Raise(GetGameObject(), events::OnStartCameraZoom, true);
    return true;
}

void CameraController::StopZoom() {
    if (!m_Zooming) return;
    m_Zooming = false;
    detail::Raise(GetGameObject(), events::OnStartCameraZoom, false);
}

// A null animator just clears the reference.
void CameraController::SetVolumeAnimator(Ref<Animator> animator) {
    m_VolumeAnimator = std::move(animator);
    if (Animator* a = m_VolumeAnimator.Get()) {
        a->SetBool(kBlindParameter, false);
        a->SetBool(kVignetteParameter, false);
    }
}

void CameraController::OnDisable() { StopZoom(); }

void CameraController::LateUpdate() {
    // A reference that is empty while the flag is set means the character died while followed. Its
    // name comes from the copy taken at attaching, and Attach(nullptr) clears the flag, so the
    // warning appears once.
    if (m_HasCharacter && !m_Character) {
        Log::Warning("[kit] camera controller of " + GetGameObject().Name() + ": character " + m_CharacterName +
                     " was destroyed; detached");
        Attach(nullptr);
        return;
    }
    PlaceCamera();
}

// Without a shake the transform itself is the answer, so a move made by other code since the last
// placing counts too.
Vector3 CameraController::LookPosition() const { return m_Shaken ? m_ViewPosition : GetTransform().Position(); }

Vector3 CameraController::LookDirection() const {
    return (m_Shaken ? m_ViewRotation : GetTransform().Rotation()) * Vector3::Forward();
}

void CameraController::Restart() { AttachToCharacter(m_Character.Get()); }

// With the default view, yaw 0, pitch 0 and a character at (10, 0, 5), the anchor is (10, 1.8, 5)
// and the look offset (0.4, 0, -2.5) puts the camera at (10.4, 1.8, 2.5).
void CameraController::PlaceCamera() {
    GameObject* character = m_Character.Get();
    if (!character) return;
    const Transform& target = character->GetTransform();
    // The anchor turns with yaw alone, so looking up or down swings the camera around a fixed
    // point.
    Quaternion heading = Quaternion::Euler(0, m_Yaw, 0);
    Vector3 anchor = target.Position() + heading * m_View.AnchorOffset();
    Vector3 forward = Quaternion::Euler(m_Pitch, m_Yaw, 0) * m_View.ForwardAxis().Normalized();
    Quaternion rotation = Quaternion::LookRotation(forward);
    const Vector3 place = anchor + rotation * m_View.LookOffset();
    // The pending sums are moved out and zeroed, so a second placing in the same frame does not
    // apply the same shake again.
    m_AppliedShakePosition = m_ShakePosition;
    m_AppliedShakeRotation = m_ShakeRotation;
    m_ShakePosition = Vector3::Zero();
    m_ShakeRotation = Vector3::Zero();
    const Quaternion shaken =
        rotation * Quaternion::Euler(m_AppliedShakeRotation.x, m_AppliedShakeRotation.y, m_AppliedShakeRotation.z);
    m_Shaken = m_AppliedShakePosition != Vector3::Zero() || m_AppliedShakeRotation != Vector3::Zero();
    m_ViewPosition = place;
    m_ViewRotation = rotation;
    // The position shake is turned by the unshaken rotation, so the rotation shake does not bend
    // its direction.
    GetTransform().SetPositionAndRotation(place + rotation * m_AppliedShakePosition, shaken);
    if (Camera* camera = m_Camera.Get()) camera->SetFieldOfView(m_View.FieldOfView());
}

}  // namespace engine::kit
