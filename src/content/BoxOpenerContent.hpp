#pragma once
// The lobby's box-opener overlay as the designers lay it out: one box model per box id that the lobby can hand out
// ("BoxOpener/Box <id>", its name under "Name"), the view's two cameras, the loading container, and the box opening
// service over the scene's injector with the box request's use case. A shown box opens on a tap (`touch down` in
// the text presenter) and its clip ends the opening `kBoxOpenSeconds` later; then the showcase takes over.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/OpenBoxService.hpp"

namespace content {

// Builds the overlay under `canvas` (inactive until a box is opened) and its service under `services`, whose
// REST client the box request uses.
zk::OpenBoxService& BuildBoxOpener(engine::GameObject& canvas, engine::GameObject& services,
                                   zk::DependencyInjector& injector);

// The seconds a box's opening clip lasts.
inline constexpr float kBoxOpenSeconds = 0.5f;

}  // namespace content
