#pragma once
// The room server's sockets: a WebSocket listener on 127.0.0.1 (and a TLS one when given a certificate),
// path "/rooms" only, a thread pool, and per connection a strand, a read limit and a send queue with a cap:
// a connection that leaves more than sendQueueBytes unread is disconnected, not buffered.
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

private:
    struct Runtime;
    RoomTransportOptions m_Options;
    RoomService& m_Service;
    std::unique_ptr<Runtime> m_Runtime;
    std::uint16_t m_Port = 0;
    std::uint16_t m_TlsPort = 0;
};

}  // namespace localbackend::rooms
