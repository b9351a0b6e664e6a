// Networked creation from addressable templates: the room client's asynchronous creation (event 213, which
// receivers handle with their message queue paused until their copy exists) with the outcomes the match
// flow needs: an object, or no object and one error line.
#include "match/RoomNetwork.hpp"

#include <exception>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

namespace {

engine::rooms::RoomClient* g_Client = nullptr;

// Awaits the creation; a template that cannot be loaded (the pool's fault) gives no object and an error line.
engine::Task<engine::Ref<engine::GameObject>> Created(engine::Task<engine::Ref<engine::GameObject>> creating,
                                                      std::string key) {
    std::string failure;
    try {
        engine::Ref<engine::GameObject> object = co_await std::move(creating);
        co_return object;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "an unknown error";
    }
    engine::Log::Error("[match] networked creation of '" + key + "' failed: " + failure + "; no object");
    co_return engine::Ref<engine::GameObject>();
}

}  // namespace

void RoomNetwork::SetClient(engine::rooms::RoomClient* client) { g_Client = client; }

engine::rooms::RoomClient& RoomNetwork::Client() { return g_Client ? *g_Client : engine::rooms::RoomClient::Default(); }

engine::Task<engine::Ref<engine::GameObject>> RoomNetwork::InstantiateAsync(std::string key, engine::Vector3 position,
                                                                            engine::Quaternion rotation,
                                                                            std::uint8_t group,
                                                                            engine::rooms::RoomArray data) {
    engine::Task<engine::Ref<engine::GameObject>> creating =
        Client().Network().InstantiateAsync(key, position, rotation, group, std::move(data));
    return Created(std::move(creating), std::move(key));
}

engine::Task<engine::Ref<engine::GameObject>> RoomNetwork::InstantiateRoomObjectAsync(std::string key,
                                                                                      engine::Vector3 position,
                                                                                      engine::Quaternion rotation,
                                                                                      std::uint8_t group,
                                                                                      engine::rooms::RoomArray data) {
    engine::Task<engine::Ref<engine::GameObject>> creating =
        Client().Network().InstantiateRoomObjectAsync(key, position, rotation, group, std::move(data));
    return Created(std::move(creating), std::move(key));
}

}  // namespace zk
