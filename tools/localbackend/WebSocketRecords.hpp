#pragma once
// What the local backend records of WebSocket connections, and the hooks that answer them.
#include <functional>
#include <optional>
#include <string>

#include "localbackend/Request.hpp"

namespace localbackend {

struct WebSocketFrame {
    ConnectionId connection = 0;
    bool binary = false;
    std::string data;
};

struct WebSocketConnectionInfo {
    ConnectionId id = 0;
    std::string path;
    bool secure = false;
    bool open = true;
    int closeCode = 0;  // the peer's (or our) close code; 1006 when the TCP connection ended without one
    std::string closeReason;
    Request request;  // the upgrade request
};

struct WebSocketNotice {
    enum class Kind { Open, Close };
    Kind kind = Kind::Open;
    ConnectionId connection = 0;
    int closeCode = 0;
    std::string closeReason;
};

// Per-path hooks for services living in the backend (the room server later). They run on a server
// thread, one at a time per connection; send with LocalBackend::SendText and friends.
struct WebSocketHandlers {
    std::function<void(ConnectionId, const Request& upgrade)> onOpen;
    std::function<void(ConnectionId, const WebSocketFrame&)> onFrame;
    std::function<void(ConnectionId, int closeCode)> onClose;
};

// Request-reply tests: called with every frame received (text or binary) on a connection without its own
// onFrame hook; an answer goes back on the same connection as a frame of the same kind.
using WebSocketAutoAnswer = std::function<std::optional<std::string>(const std::string& frame)>;

// The close code recorded when a connection ended without a close frame.
inline constexpr int kAbnormalClose = 1006;

}  // namespace localbackend
