#pragma once
// The match scene's cameras and input around the on-screen controls: the kit's camera on the main camera with
// the spectator camera, the keyboard rig, the hiding of the touch controls while a game controller is
// connected, the controller icon and the spectating label, and the "InputSettings" canvas (look and aim
// sensitivities, presets, camera sensitivities and key bindings). And the character's side: its tag and its
// camera sensitivity handler.
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine::kit {
class PlayerInput;
}

namespace content {

void AddMatchCamerasAndInput(engine::Scene& scene, engine::GameObject& mainCamera,
                             const std::vector<engine::CanvasGroup*>& touchControls);

void AttachCharacterInput(engine::GameObject& root, engine::kit::PlayerInput* input, bool isBot);

}  // namespace content
