#pragma once
// Drives the game's room client (engine::rooms::RoomClient::Default()) from the frame loop: its callbacks
// run here, on the main thread, after the frame's Updates. Made by the first component that talks to the
// room service (Engine::System<RoomServicePump>()); lives as long as the engine.
#include "engine/EngineSystem.hpp"

namespace zk {

class RoomServicePump final : public engine::EngineSystem {
public:
    // Starts the pump of the running engine (nothing when it runs already).
    static void Ensure();

    // After Update: drains what the room connection received and runs its callbacks.
    void OnUpdate(float deltaTime) override;
};

}  // namespace zk
