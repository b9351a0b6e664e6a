#pragma once
// The camera controller's input handler, on the same object: each frame it turns the controller by the look
// input of the character it follows and starts and ends the zoom with a button of input player 0. The look
// input comes from a component of the character that implements ICameraLookInput (the character's player
// input); without one the camera does not turn. Disabling the handler stops the input and ends a zoom it
// holds.
//
// Frame-order slot: Update (before the controller's LateUpdate places the camera).
#include <string>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/kit/camera/CameraController.hpp"

namespace engine::kit {

// What a character gives the camera to turn by: degrees of yaw (x) and pitch (y, positive looks down) since
// the last call, sensitivity and smoothing applied. Reading it starts the next accumulation (the character's
// PlayerInput implements it).
class ICameraLookInput {
public:
    virtual ~ICameraLookInput() = default;
    virtual Vector2 CameraLookVector() = 0;
};

class CameraControllerHandler : public Behaviour {
public:
    // The input action that zooms while held; empty: no zoom input.
    std::string m_ZoomInputName;

protected:
    // Creation, once, when the object is first active: takes the controller on its object.
    void Awake() override;
    // Every frame: turns the controller and starts or ends the zoom.
    void Update() override;
    // When disabled or deactivated: ends the zoom it started.
    void OnDisable() override;

private:
    Ref<CameraController> m_Controller;
    bool m_ZoomHeld = false;
};

}  // namespace engine::kit
