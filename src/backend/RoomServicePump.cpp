/*
 * Registers a per-frame system on the running engine that services the default room client;
 * without an engine, nothing happens.
 */
#include "backend/RoomServicePump.hpp"

#include "engine/Engine.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

void RoomServicePump::Ensure() {
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->System<RoomServicePump>();
}

void RoomServicePump::OnUpdate(float) { engine::rooms::RoomClient::Default().Service(); }

}  // namespace zk
