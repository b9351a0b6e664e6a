#pragma once
// The I/O side of one WebSocket::Connect(): an io_context on its own thread running one Beast session,
// and the thread-safe queue of what it learned. Internal to WebSocket; the game uses engine::WebSocket.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/WebSocket.hpp"

namespace engine {

struct WebSocketNotice {
    enum class Kind { Open, Message, Error, Close };
    Kind kind = Kind::Message;
    bool binary = false;
    bool large = false;      // Message: the payload is WebSocketInbox::large[offset], a string of its own
    int code = 0;            // Close: the close code
    std::size_t offset = 0;  // Message: the payload; Error: the reason; in WebSocketInbox::bytes
    std::size_t size = 0;
};

// Notices with their texts back to back in one buffer: the I/O thread appends without allocating once the
// buffers have grown, and the main thread swaps the whole inbox out at a drain and hands it back after.
// A large message gets a string of its own, which the drain moves into the message: the main thread never
// copies a large payload.
struct WebSocketInbox {
    static constexpr std::size_t kLargeMessage = 64 * 1024;

    std::vector<WebSocketNotice> notices;
    std::string bytes;
    std::vector<std::string> large;
    std::size_t payloadBytes = 0;  // bytes and the large payloads, with a notice's own size each

    void Add(WebSocketNotice::Kind kind, bool binary, int code, const char* data, std::size_t size) {
        payloadBytes += size + sizeof(WebSocketNotice);
        if (kind == WebSocketNotice::Kind::Message && size >= kLargeMessage) {
            notices.push_back({kind, binary, true, code, large.size(), size});
            large.emplace_back(data, size);
            return;
        }
        notices.push_back({kind, binary, false, code, bytes.size(), size});
        if (size > 0) bytes.append(data, size);
    }
    void Clear() {
        notices.clear();
        bytes.clear();
        large.clear();
        payloadBytes = 0;
    }
    [[nodiscard]] std::string_view Text(const WebSocketNotice& notice) const {
        if (notice.large) return large[notice.offset];
        return std::string_view(bytes).substr(notice.offset, notice.size);
    }
};

class WebSocketConnection {
public:
    WebSocketConnection(std::string url, const WebSocketSettings& settings);
    // Stops the io_context and joins the thread; the network is not waited for.
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Parses the URL and starts the thread; a bad URL or TLS set-up queues Error and Close instead.
    void Start();
    // From the main thread; false once the connection has ended on the I/O thread.
    bool Send(bool binary, std::string data);
    void Close(int code, std::string reason);

    // Swaps the queued notices (in arrival order) with `out`, which must be empty; its buffers are reused.
    void TakeNotices(WebSocketInbox& out);
    [[nodiscard]] std::size_t QueuedCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine
