#pragma once
// The room server's sockets: a WebSocket listener on 127.0.0.1 (and a TLS one when given a certificate),
// path "/rooms" only, a thread pool, connection caps per address and in all, and per connection a strand, a
// read limit (a small one until it authenticates) and a send queue with caps: a connection that leaves more
// than sendQueueBytes unread (or takes its address or the server past their budgets) is disconnected, not
// buffered.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "localbackend/TestCertificates.hpp"

namespace localbackend::rooms {

class RoomService;

struct RoomTransportOptions {
    std::uint16_t port = 0;
    std::optional<ServerCertificate> tls;
    std::uint16_t tlsPort = 0;
    int threads = 2;
    std::size_t sendQueueBytes = 8 * 1024 * 1024;
    std::size_t maxMessageBytes = 1024 * 1024;
    // Until the service calls RoomPeer::Authenticated, a message may have this many bytes at most.
    std::size_t authenticationBytes = 4096;
    // Bytes queued and not yet read by the connections of one address, and by all: the connection a frame
    // would take past either is disconnected as a slow reader.
    std::size_t addressQueueBytes = 64 * 1024 * 1024;
    std::size_t serverQueueBytes = 512 * 1024 * 1024;
    // Open connections (from the accept on) per client address and in all; the total is also held within
    // the process's descriptors for connections (ConnectionDescriptors) less what another listener may hold
    // (at most half of them). Past either a new connection is accepted and closed at once.
    std::size_t connectionsPerAddress = 64;
    std::size_t connections = 384;
    std::size_t descriptorsElsewhere = 0;
    // The TLS handshake, the upgrade request and the WebSocket handshake (and a close) each get this long.
    std::chrono::milliseconds handshakeTimeout{10000};
    std::function<void(const std::string& line)> log;  // "[rooms] ..." lines
};

class RoomTransport {
public:
    RoomTransport(RoomTransportOptions options, RoomService& service);
    ~RoomTransport();  // stops
    RoomTransport(const RoomTransport&) = delete;
    RoomTransport& operator=(const RoomTransport&) = delete;

    // Binds the listeners and starts the threads; throws std::runtime_error when a port cannot be bound. After
    // a Stop, binds the same ports again.
    void Start();
    // Stops the threads and closes every connection without a handshake. The service hears nothing of it.
    void Stop();

    [[nodiscard]] std::uint16_t Port() const { return m_Port; }
    [[nodiscard]] std::uint16_t TlsPort() const { return m_TlsPort; }
    // The total connection cap in force (connections within the descriptors).
    [[nodiscard]] std::size_t ConnectionCap() const;

private:
    struct Runtime;
    RoomTransportOptions m_Options;
    RoomService& m_Service;
    std::unique_ptr<Runtime> m_Runtime;
    std::uint16_t m_Port = 0;
    std::uint16_t m_TlsPort = 0;
    std::size_t m_ConnectionCap = 0;
};

}  // namespace localbackend::rooms
