#pragma once
// The room server of the local backend: rooms, actors, the master client, properties with check-and-set,
// events with caching, authority, limits and a pluggable server logic, over WebSocket binary frames of the
// room protocol (engine/rooms/RoomMessage.hpp, RoomProtocol.hpp). It serves on its own listener (and an
// encrypted one when given a certificate), path "/rooms". See docs/rooms.md.
//
// Every method may be called from any thread, except Start, Stop and the destructor, which belong to the
// thread that owns the object.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "localbackend/rooms/RoomServerOptions.hpp"

namespace localbackend::rooms {

class RoomService;
class RoomTransport;

class RoomServer {
public:
    explicit RoomServer(RoomServerOptions options);
    ~RoomServer();  // stops
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds 127.0.0.1 and starts the threads; throws std::runtime_error when a port cannot be bound.
    void Start();
    // Closes every connection and forgets every room.
    void Stop();

    [[nodiscard]] std::uint16_t Port() const;
    [[nodiscard]] std::uint16_t TlsPort() const;  // 0 without a certificate
    [[nodiscard]] std::string Url() const;        // "ws://127.0.0.1:<port>/rooms"
    [[nodiscard]] std::string TlsUrl() const;     // "wss://localhost:<tls port>/rooms" (the name the certificate has)

    // Drops the connections authenticated with this session token, as dropped connections (the backend's
    // sign-out, renewal and account deletion end sessions).
    void EndSession(const std::string& sessionToken);
    // Cuts every connection of the user, as a lost network would; the user may rejoin its rooms.
    void DropUser(const std::string& userId);

    // Opens a room of the server's own, waiting emptyTtlMs for its first player (RoomService::OpenRoom).
    bool OpenRoom(const std::string& name, const engine::rooms::RoomMap& props, int maxPlayers, int emptyTtlMs);

    [[nodiscard]] std::vector<std::string> RoomNames() const;  // rooms alive now (empty ones within their time)
    [[nodiscard]] std::size_t ConnectionCount() const;         // authenticated connections
    [[nodiscard]] std::size_t ConnectionCap() const;           // the total connection cap in force (after Start)
    // Actor numbers of the room's inactive actors, ascending, once the expired ones are gone (empty
    // without such a room).
    [[nodiscard]] std::vector<int> InactiveActors(const std::string& roomName) const;

private:
    void StopSweeper();

    std::unique_ptr<RoomService> m_Service;
    std::unique_ptr<RoomTransport> m_Transport;
    std::chrono::milliseconds m_SweepPeriod{250};
    std::chrono::milliseconds m_TickPeriod{50};
    // Drops silent connections and expired inactive actors and rooms, a few times a second, and gives the
    // rooms' logic their ticks.
    std::thread m_Sweeper;
    std::mutex m_SweeperMutex;
    std::condition_variable m_SweeperWake;
    bool m_SweeperStop = false;
};

}  // namespace localbackend::rooms
