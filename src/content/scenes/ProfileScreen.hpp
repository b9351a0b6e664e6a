#pragma once
// The profile tab of "Main" and the lobby's profile logic: the profile service over the lobby's profile widgets,
// the refreshers, the account actions (nickname, avatar, reward programme, password reset, e-mail change,
// deletion) and another player's card.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"

namespace content {

// `canvas` holds the lobby's profile row ("ProfileRow") and `page` the profile tab's page. The use cases are
// added to the scene's injector, over the scene's REST client on `services`.
void BuildProfileScreen(engine::GameObject& page, engine::GameObject& canvas, engine::GameObject& services,
                        zk::DependencyInjector& injector, zk::SceneLoader* loader);

}  // namespace content
