#pragma once
// The friends pop-up of "Main": the "Friends" button with the count of waiting requests, the friend list (each
// row with its online label, the last message and "Chat"), the requests with "Accept" and "Decline", a request
// by the other player's tag, and the chat with the friend opened.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// Built under `canvas` ("Friends" and "FriendsPopup"); the friend and chat use cases are added to the scene's
// injector, over the scene's REST client on `services`. The lists are read when the lobby opens and follow the
// pushes from then on.
void BuildFriendsScreen(engine::GameObject& canvas, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
