#pragma once
// The room server's settings, and the one table of its limits (docs/rooms.md repeats it).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "localbackend/TestCertificates.hpp"
#include "localbackend/rooms/RoomServerLogic.hpp"

namespace localbackend::rooms {

// What one client may cost the server. Fixed by the protocol beside these: a message is at most
// kMaxRoomMessageBytes on the wire and kMaxRoomDecodedBytes decoded, values nest at most kMaxRoomValueDepth
// levels (engine/rooms/RoomMessage.hpp), and a target list names no more actors than the room has, plus one
// for the server logic.
struct RoomLimits {
    // Bytes queued for a connection and not yet taken by it; past this the slow reader is disconnected.
    std::size_t sendQueueBytes = 8 * 1024 * 1024;
    // A room's event cache (encoded bytes), and one sender's share of it; a cached raise past either is refused.
    std::size_t cacheEvents = 2000;
    std::size_t cacheBytes = 4 * 1024 * 1024;
    std::size_t senderCacheEvents = 1000;
    std::size_t senderCacheBytes = 2 * 1024 * 1024;
    // Events a connection may raise: this many a second, with bursts of up to eventBurst. Past that they are
    // dropped, with one log line a second for the connection.
    double eventsPerSecond = 200;
    double eventBurst = 400;
    // The same in bytes (the event as it goes out), so that one sender cannot fill its room's queues: an event
    // larger than the burst is refused, the rest past the rate dropped as above. Ten members at this rate
    // stay far under what a receiver's queue holds.
    double eventBytesPerSecond = 128 * 1024;
    double eventByteBurst = 512 * 1024;
    // Property changes a connection may ask for; past these they are refused.
    double propertyChangesPerSecond = 20;
    double propertyChangeBurst = 40;
    // Of the room's cache, what only the master client (room objects, the room's state) may take.
    std::size_t masterCacheEvents = 500;
    std::size_t masterCacheBytes = 1024 * 1024;
    // Cached bytes of the events that connections of one client address raised, over all rooms, and of the
    // whole server; a cached raise past either is refused.
    std::size_t addressCacheBytes = 32 * 1024 * 1024;
    std::size_t serverCacheBytes = 256 * 1024 * 1024;
    // Bytes queued and not yet read by the connections of one client address, and by all; the connection a
    // frame would take past either is disconnected as a slow reader.
    std::size_t addressQueueBytes = 64 * 1024 * 1024;
    std::size_t serverQueueBytes = 512 * 1024 * 1024;
    // Open connections from one client address, and in all (within the process's descriptors less the
    // reserved ones and less RoomServerOptions::descriptorsElsewhere); one more is accepted and closed at once.
    std::size_t connectionsPerAddress = 64;
    std::size_t connections = 384;
    // A connection that has not authenticated this long after it opened is closed. Until then its only
    // frame may be the Authenticate request, of at most authenticationBytes; anything else closes it.
    std::chrono::milliseconds authenticationTimeout{5000};
    std::size_t authenticationBytes = 4096;
    // Rooms alive at once that one user has created.
    int roomsPerUser = 4;
    // The room's properties and its players' together, in RoomValueFootprint bytes.
    std::size_t roomPropertyBytes = 64 * 1024;
    // Times to live in ms. A longer one asked for is cut to these; a negative player time to live (for ever)
    // is the largest.
    int maxEmptyRoomTtl = 5 * 60 * 1000;
    int maxPlayerTtl = 5 * 60 * 1000;
    // Views per room whose ownership was handed on (the server keeps who controls them).
    std::size_t transferredViews = 10000;
};

struct RoomServerOptions {
    std::uint16_t port = 5055;  // 0: the system picks one (tests)
    // A second, encrypted listener (wss://) serving this certificate; tlsPort 0 lets the system pick.
    std::optional<ServerCertificate> tls;
    std::uint16_t tlsPort = 0;
    int threads = 2;
    // Custom authentication: the account a session token belongs to, while the session is live (nullopt
    // otherwise). The connection is that account; without a check nobody gets in.
    std::function<std::optional<std::string>(const std::string& sessionToken)> sessionUser;
    // Makes the logic of a new room; empty, or returning nullptr, gives a room without logic (events to
    // actor -1 are then dropped with a log line).
    std::function<std::unique_ptr<RoomServerLogic>(const std::string& roomName)> logicFactory;
    // Reported to clients in the Authenticate answer.
    std::string region = "local";
    // A connection the server has heard nothing from for this long is dropped as if its network had gone
    // (clients send ServerTime every second). 0 = never.
    std::chrono::milliseconds idleTimeout{10000};
    RoomLimits limits;
    // Connections another listener of the process may hold (LocalServices: the backend's cap), kept out of
    // this one's share of the descriptors (at most half of them).
    std::size_t descriptorsElsewhere = 0;
    // How often each room's logic gets OnTick (its timers' resolution).
    std::chrono::milliseconds logicTick{50};
    // Also gets every line the server logs (from any thread; engine::Log hands server threads' lines to no
    // listener).
    std::function<void(const std::string& line)> log;
    // The server's clock (tests and fuzzing); the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

}  // namespace localbackend::rooms
