#pragma once
// How the SDK stand-ins hand their answers and notices to game code.
#include <functional>

namespace engine {

// Runs `notice` on the main thread in the next frame's continuation phase (Engine::Post), from any thread.
// With no engine running there is no frame loop to run it: an error line, and the notice is dropped.
void PostSdkNotice(std::function<void()> notice);

}  // namespace engine
