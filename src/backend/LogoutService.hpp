#pragma once
// The lobby's sign-out: forgets the automatic sign-in and the session values, closes both live connections
// (the room service and the WebSocket channel) and returns to "Auth", where the forms show.
#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

class LogoutService : public Service {
public:
    static constexpr const char* kSignInScene = "Auth";

    // Designer-set.
    engine::Ref<SceneLoader> m_SceneLoader;

    // The sign-out control. Every step runs whatever the state of the connections.
    void Execute();
    // The quit control.
    void Quit();
};

}  // namespace zk
