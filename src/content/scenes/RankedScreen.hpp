#pragma once
// The ranked tab of "Main": the category and kind pickers, the shown league (cost, requirement, time left,
// prizes, participants, the own row) and its enter and claim buttons.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// The league use cases, over the scene's REST client on `services`, into the scene's injector; once only (the
// profile tab needs two of them too).
void AddRankedUseCases(engine::GameObject& services, zk::DependencyInjector& injector);

// The league use cases are added to the scene's injector, over the scene's REST client on `services`.
void BuildRankedScreen(engine::GameObject& page, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
