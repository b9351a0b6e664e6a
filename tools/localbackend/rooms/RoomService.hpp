#pragma once
// The room service without its sockets: connections, authentication, rooms, actors, the master client,
// properties, events with caching, authority and limits, the server logic. The transport (RoomTransport)
// hands it each connection's frames; the fuzz target drives it directly.
//
// Thread-safe. Calls for one connection come one at a time (its strand); calls for different connections,
// and Sweep and EndSession, run at the same time. Locks: one per connection, one per room, one for the
// registry of connections and rooms, always taken in that order and the registry's only briefly.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localbackend/rooms/RoomServerOptions.hpp"

namespace localbackend::rooms {

using RoomConnectionId = std::uint64_t;
using RoomFrame = std::shared_ptr<const std::string>;

// One client's end of the transport, as the service sees it. Both calls return at once from any thread.
class RoomPeer {
public:
    virtual ~RoomPeer() = default;
    // Queues one binary frame (shared: a room's event goes to every member as the same bytes).
    virtual void Send(const RoomFrame& frame) = 0;
    // Sends what is queued, then a close frame; the connection ends without another Closed call.
    virtual void Close(int code, const std::string& reason) = 0;
    // The connection authenticated: it may send frames of any size now. Called from within Received.
    virtual void Authenticated() {}
};

// Close codes of the room server.
inline constexpr int kAuthFailedCloseCode = 4001;
inline constexpr int kSilentCloseCode = 4002;
inline constexpr int kSessionEndedCloseCode = 4003;

class RoomService {
public:
    explicit RoomService(RoomServerOptions options);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // The transport's notices about one connection (address: the client's, for the per-address budgets).
    void Opened(RoomConnectionId id, std::shared_ptr<RoomPeer> peer, std::string address = {});
    void Received(RoomConnectionId id, std::string_view data, bool binary);
    // The connection went away (the client closed it, its network did, or the transport dropped it).
    void Closed(RoomConnectionId id);

    // Drops connections silent for the idle time-out or not authenticated in time, inactive actors past
    // their time and empty rooms past theirs. The server calls it a few times a second.
    void Sweep();
    // Gives every room's logic its OnTick. The server calls it every logicTick.
    void Tick();
    // Opens a room of the server's own (a match the backend's queue names): no actors yet, its logic made,
    // alive for emptyTtlMs (at most maxEmptyRoomTtl) until someone joins. False when the name is taken.
    bool OpenRoom(const std::string& name, const engine::rooms::RoomMap& props, int maxPlayers, int emptyTtlMs);
    // Drops the connections authenticated with this session (signed out, renewed, its account deleted).
    void EndSession(const std::string& sessionToken);
    // Drops every connection of the user as a lost network would (the close code of a silent connection); its
    // actors stay in their rooms as inactive ones, so the user may rejoin.
    void DropUser(const std::string& userId);
    // Forgets every connection and room (the server stops).
    void Clear();

    [[nodiscard]] std::vector<std::string> RoomNames();
    [[nodiscard]] std::vector<int> InactiveActors(const std::string& roomName);
    [[nodiscard]] std::size_t ConnectionCount() const;
    // The bookkeeping checked against itself (cache sums, actors and their connections, room counts, limits):
    // "" when it holds, else what is wrong. For the fuzz target and tests.
    [[nodiscard]] std::string CheckConsistency();

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace localbackend::rooms
