#pragma once
// The kit's camera controller, on the main camera object (beside the engine's Camera): follows the character
// it is attached to through its third-person view, turns with the look input its handler feeds it, zooms when
// allowed, and holds the camera's volume animator (bools "blind" and "vignette").
//
// It is the local character's look source: it looks from the camera along the camera's forward.
//
// Attaching a character (SetCharacter), in this order: the character it followed before hears
// "OnCharacterAttachCamera"(none); "OnCameraAttachCharacter"(character) is raised on the camera's object, where
// every HUD monitor and camera state listens; the controller attaches itself to the new character as its look
// source ("OnCharacterAttachLookSource"); then the new character hears "OnCharacterAttachCamera"(this).
// Attaching the character already followed does nothing. A character being destroyed is attached as none
// (an error line); one destroyed while followed is detached at the next late update (a warning), which again
// tells every HUD monitor.
//
// Zoom: each start and end raises "OnStartCameraZoom"(bool) on the controller's object; the state
// m_ZoomStateName ("Zoom") of that object follows the event, whoever raises it.
//
// Shakes: the character's shake effects add offsets each frame (AddShake); the next placing of the camera applies
// their sum on top of the view (a position along the camera's axes, a rotation about them) and then forgets it,
// so a shake that stops leaves the camera where the view puts it. The look source does not shake: while a shake
// is applied it looks from where the unshaken camera would be, along its forward, so shots do not tremble.
//
// Frame-order slot: LateUpdate, after the characters moved in their updates and fixed steps.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/camera/ThirdPersonView.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"

namespace engine::kit {

class CameraController : public LookSource {
public:
    static constexpr const char* kBlindParameter = "blind";
    static constexpr const char* kVignetteParameter = "vignette";

    // The state of the controller's object that follows "OnStartCameraZoom" (designer-set; empty: none).
    std::string m_ZoomStateName = "Zoom";

    CameraController() = default;
    ~CameraController() override;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // The controller a HUD monitor without a camera of its own follows: of the controllers created so far
    // (woken, not destroyed), the first whose object is active and tagged "MainCamera"; nullptr when none is.
    [[nodiscard]] static CameraController* Main();
    // The controllers (woken, not destroyed) that follow the character now.
    [[nodiscard]] static std::vector<CameraController*> Following(const GameObject& character);

    [[nodiscard]] Ref<GameObject> Character() const { return m_Character; }
    void SetCharacter(Ref<GameObject> character);

    [[nodiscard]] ThirdPersonView& CurrentThirdPersonView() { return m_View; }
    [[nodiscard]] const ThirdPersonView& CurrentThirdPersonView() const { return m_View; }

    // Degrees. Yaw turns about the world up axis; pitch (positive looks down) stays within the pitch limits.
    [[nodiscard]] float Yaw() const { return m_Yaw; }
    [[nodiscard]] float Pitch() const { return m_Pitch; }
    // Non-finite amounts are an error line and change nothing.
    void Rotate(float yawDegrees, float pitchDegrees);
    [[nodiscard]] float MinPitch() const { return m_MinPitch; }
    [[nodiscard]] float MaxPitch() const { return m_MaxPitch; }
    // Finite, min <= max, within (-90, 90); else an error line.
    void SetPitchLimits(float minDegrees, float maxDegrees);

    [[nodiscard]] bool CanZoom() const { return m_CanZoom; }
    // Forbidding the zoom ends a running one.
    void SetCanZoom(bool canZoom);
    [[nodiscard]] bool IsZooming() const { return m_Zooming; }
    // Starts a zoom and raises "OnStartCameraZoom"(true); false (nothing raised) when zooming is not allowed,
    // the controller is not active and enabled, or it zooms already.
    bool TryStartZoom();
    // Ends a running zoom and raises "OnStartCameraZoom"(false).
    void StopZoom();

    [[nodiscard]] Ref<Animator> VolumeAnimator() const { return m_VolumeAnimator; }
    // The animator of the camera's post-processing volume; "blind" and "vignette" are made off on it.
    void SetVolumeAnimator(Ref<Animator> animator);

    // Puts the camera where the view says for the followed character now (the late update does it each frame),
    // shaken by the offsets added since it was last placed.
    void PlaceCamera();
    // A shake offset for the next placing: metres along the camera's axes and degrees about them. Non-finite
    // offsets are dropped.
    void AddShake(Vector3 position, Vector3 eulerDegrees);
    // The shake the last placing applied.
    [[nodiscard]] Vector3 AppliedShakePosition() const { return m_AppliedShakePosition; }
    [[nodiscard]] Vector3 AppliedShakeRotation() const { return m_AppliedShakeRotation; }

    // Look source: from the camera along its forward. Restart attaches it again to the character it follows.
    [[nodiscard]] Vector3 LookPosition() const override;
    [[nodiscard]] Vector3 LookDirection() const override;
    void Restart() override;

protected:
    // Creation, once, when the object is first active: takes the Camera on its object, joins the controllers
    // Main() looks through and makes the zoom state follow the zoom event.
    void Awake() override;
    // Destruction: stops following the zoom event.
    void OnDestroy() override;
    // When disabled or deactivated: a running zoom ends; the camera stays where it is.
    void OnDisable() override;
    // Every frame after the updates: drops a destroyed character, then places the camera and writes the field
    // of view.
    void LateUpdate() override;

private:
    void Attach(const Ref<GameObject>& character);
    void OnZoom(bool zooming);

    ThirdPersonView m_View{"camera"};
    Ref<GameObject> m_Character;
    bool m_HasCharacter = false;  // tells "destroyed since attached" from "none attached"
    std::string m_CharacterName;
    Ref<Camera> m_Camera;
    Ref<Animator> m_VolumeAnimator;
    float m_Yaw = 0;
    float m_Pitch = 0;
    float m_MinPitch = -70;
    float m_MaxPitch = 70;
    bool m_CanZoom = true;
    bool m_Zooming = false;
    EventToken m_ZoomToken = 0;
    Vector3 m_ShakePosition;
    Vector3 m_ShakeRotation;
    Vector3 m_AppliedShakePosition;
    Vector3 m_AppliedShakeRotation;
    bool m_Shaken = false;  // the transform holds a shaken pose; the unshaken one is below
    Vector3 m_ViewPosition;
    Quaternion m_ViewRotation;

    static std::vector<CameraController*>& Instances();
};

}  // namespace engine::kit
