#pragma once
// The lobby's showcase overlay as the designers lay it out: the service, the sequence with its camera, the item
// step with its card template, the hero stage, the counter, the summary and the next and skip buttons, with the
// clips (animator controllers) whose events drive the steps. The reveal reads as text: under "ShowCase",
// "Rewards/Card/Amount" and "Rewards/Card/Name", "Hero/Name", "Remaining", "Summary/Row", "Next", "Skip".
#include "engine/GameObject.hpp"
#include "shop/ShowCaseService.hpp"

namespace content {

// Builds the overlay under `canvas` (inactive until a showcase starts) and returns its service.
zk::Zentrik::ShowCaseService& BuildShowcase(engine::GameObject& canvas);

// The seconds each clip of the overlay lasts.
inline constexpr float kShowcaseClipSeconds = 0.3f;

}  // namespace content
