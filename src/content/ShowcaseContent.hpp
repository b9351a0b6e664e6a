#pragma once
// The lobby's showcase overlay as the designers lay it out: the service, the sequence with its camera, the item
// step with its card template, the hero stage, the counter, the summary and the next and skip buttons, with the
// clips (animator controllers) whose events drive the steps. The reveal reads as text: under "ShowCase",
// "Rewards/Card/Amount" and "Rewards/Card/Name", "Hero/Name", "Remaining", "Summary/Row", "Next", "Skip".
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/media/AnimatorController.hpp"
#include "shop/ShowCaseService.hpp"

namespace content {

// Builds the overlay under `canvas` (inactive until a showcase starts) and returns its service.
zk::Zentrik::ShowCaseService& BuildShowcase(engine::GameObject& canvas);

// A clip table as the overlays' animators use it: `method` is called `seconds` after `parameter` turns true (or,
// without one, after the animator starts).
std::shared_ptr<const engine::AnimatorController> ClipTable(
    std::initializer_list<std::pair<const char*, const char*>> parameterToMethod, float seconds,
    const char* onStart = nullptr);

// The seconds each clip of the overlay lasts.
inline constexpr float kShowcaseClipSeconds = 0.3f;

}  // namespace content
