/*
 * Feeds the camera controller on the same object with the followed character's look input and a
 * hold-to-zoom button. It remembers whether its own button press started the zoom, and ends only a
 * zoom it started.
 */
#include "engine/kit/camera/CameraControllerHandler.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/input/Input.hpp"

namespace engine::kit {

void CameraControllerHandler::Awake() {
    m_Controller = GetComponent<CameraController>();
    if (!m_Controller)
        Log::Error("[kit] camera handler of " + GetGameObject().Name() + ": no camera controller on the object");
}

void CameraControllerHandler::Update() {
    CameraController* controller = m_Controller.Get();
    if (!controller || !controller->IsActiveAndEnabled()) return;
    if (GameObject* character = controller->Character().Get())
        if (auto* look = character->GetComponent<ICameraLookInput>()) {
            // Reading the vector empties its accumulation, so it is read once a frame and only
            // while the controller can use it.
            Vector2 v = look->CameraLookVector();
            controller->Rotate(v.x, v.y);
        }
    if (m_ZoomInputName.empty()) return;
    InputPlayer* player = Input::GetPlayer(0);
    if (!player) return;
    // If a zoom is already running, TryStartZoom returns false and m_ZoomHeld stays false, so
    // releasing the button leaves that zoom alone.
    if (player->GetButtonDown(m_ZoomInputName) && controller->TryStartZoom()) m_ZoomHeld = true;
    if (m_ZoomHeld && player->GetButtonUp(m_ZoomInputName)) {
        m_ZoomHeld = false;
        controller->StopZoom();
    }
}

void CameraControllerHandler::OnDisable() {
    if (!m_ZoomHeld) return;
    m_ZoomHeld = false;
    if (CameraController* controller = m_Controller.Get()) controller->StopZoom();
}

}  // namespace engine::kit
