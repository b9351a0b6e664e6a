#pragma once
// The room server of the local backend: rooms, actors, the master client, properties with check-and-set,
// events with caching, and a pluggable server logic, over WebSocket binary frames of the room protocol
// (engine/rooms/RoomMessage.hpp, RoomProtocol.hpp). It serves on its own listener, path "/rooms".
// See docs/rooms.md.
//
// Every method may be called from any thread, except Start, Stop and the destructor, which belong to the
// thread that owns the object.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "localbackend/rooms/RoomServerLogic.hpp"

namespace localbackend {
class LocalBackend;
}

namespace localbackend::rooms {

struct RoomServerOptions {
    std::uint16_t port = 5055;  // 0: the system picks one (tests)
    int threads = 2;
    // Custom authentication: the session token of a connect must be live. Without a check nobody gets in.
    std::function<bool(const std::string& sessionToken)> isLiveSession;
    // Makes the logic of a new room; empty, or returning nullptr, gives a room without logic (events to
    // actor -1 are then dropped with a log line).
    std::function<std::unique_ptr<RoomServerLogic>(const std::string& roomName)> logicFactory;
    // Reported to clients in the Authenticate answer.
    std::string region = "local";
    // A connection the server has heard nothing from for this long is dropped as if its network had gone
    // (clients send ServerTime every second). 0 = never.
    std::chrono::milliseconds idleTimeout{10000};
};

class RoomServer {
public:
    explicit RoomServer(RoomServerOptions options);
    ~RoomServer();  // stops
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds 127.0.0.1 and starts the threads; throws std::runtime_error when the port cannot be bound.
    void Start();
    // Closes every connection and forgets every room.
    void Stop();

    [[nodiscard]] std::uint16_t Port() const;
    [[nodiscard]] std::string Url() const;  // "ws://127.0.0.1:<port>/rooms"

    [[nodiscard]] std::vector<std::string> RoomNames() const;  // rooms alive now (empty ones within their time)
    [[nodiscard]] std::size_t ConnectionCount() const;         // authenticated connections
    // Actor numbers of the room's inactive actors, ascending, once the expired ones are gone (empty
    // without such a room).
    [[nodiscard]] std::vector<int> InactiveActors(const std::string& roomName) const;

private:
    struct State;
    void StopSweeper();

    std::shared_ptr<State> m_State;
    std::unique_ptr<LocalBackend> m_Backend;
    // Drops silent connections and expired inactive actors and rooms, a few times a second.
    std::thread m_Sweeper;
};

}  // namespace localbackend::rooms
