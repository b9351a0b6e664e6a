#pragma once
// A WebSocket client (ws:// and wss://) on Boost.Beast with its own I/O thread.
//
// Threads: every method and every notice belongs to the main thread. The I/O thread resolves, connects,
// runs the TLS and WebSocket handshakes, reads and writes; what it learns (open, message, error, close) it
// only queues. The notices run when the main thread calls DispatchMessageQueue(), in arrival order; with
// nobody draining they wait. State() changes as those notices are delivered (and with Connect and Close),
// so it always agrees with the notices the game has seen.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.hpp"

namespace engine {

enum class WebSocketState { Connecting, Open, Closing, Closed };

const char* WebSocketStateName(WebSocketState state);

// Close codes of RFC 6455 that the client reports or sends.
namespace WebSocketCloseCode {
inline constexpr int Normal = 1000;
inline constexpr int GoingAway = 1001;
inline constexpr int ProtocolError = 1002;
inline constexpr int NoStatus = 1005;  // the peer's close frame carried no code
inline constexpr int Abnormal = 1006;  // the connection ended without a close frame (after an error, too)
inline constexpr int TooBig = 1009;
}  // namespace WebSocketCloseCode

struct WebSocketSettings {
    // Resolving the host and the TCP connect together.
    std::chrono::milliseconds connectTimeout{10000};
    // Each handshake (TLS, then the HTTP upgrade); also bounds the close handshake.
    std::chrono::milliseconds handshakeTimeout{10000};
    // An open connection that receives nothing for this long fails; a ping goes out at half of it, so a
    // live server always answers in time. 0 = no idle limit.
    std::chrono::milliseconds idleTimeout{60000};
    // A larger message fails the connection (close code 1009 to the server, an error notice here).
    std::size_t maxMessageBytes = 16 * 1024 * 1024;
    // Messages waiting for a drain, in bytes: past this the connection is closed (code 1009 to the server,
    // an error notice here) rather than buffered without end while nobody drains. 0 = no limit.
    std::size_t maxInboxBytes = 64 * 1024 * 1024;
    // Authorities trusted on top of the system store (tests add their generated one). Nothing here can
    // switch verification off: the chain and the host name are always checked.
    std::string extraCaFile;  // a PEM file
    std::string extraCaPem;   // PEM text
    // Extra headers of the upgrade request.
    std::vector<std::pair<std::string, std::string>> headers;
};

// One received message (a whole message: fragments are joined).
struct WebSocketMessage {
    bool binary = false;
    std::string data;

    [[nodiscard]] const std::string& Text() const { return data; }
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    }
};

// The parts of a ws:// or wss:// address.
struct WebSocketUrl {
    bool secure = false;
    std::string host;  // without the brackets of an IPv6 literal
    std::uint16_t port = 0;
    std::string target = "/";  // path and query

    // False (with the reason in `error`) for anything but ws://host[:port][/path][?query] or wss://...
    static bool Parse(const std::string& text, WebSocketUrl& out, std::string& error);
    // The Host header: the host, and the port when it is not the scheme's default.
    [[nodiscard]] std::string HostHeader() const;
};

class WebSocketConnection;
struct WebSocketInbox;

class WebSocket {
public:
    // With DefaultSettings().
    explicit WebSocket(std::string url);
    WebSocket(std::string url, WebSocketSettings settings);
    // Stops the I/O thread and joins it without waiting for the network (an open connection is dropped;
    // call Close() and drain until Closed for a clean close). Nothing queued is delivered afterwards.
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting and returns at once (state Connecting). Allowed when Closed (also again after a
    // close); otherwise ignored with a warning. A bad URL gives OnError then OnClose at the next drain.
    void Connect();
    // Queues one frame; sent in order once open (while Connecting they wait for the handshake). False when
    // the frame was dropped: Closing, Closed, or the connection has already ended on the I/O thread.
    bool SendText(std::string text);
    bool SendBinary(std::string bytes);
    // Sends a close frame after the frames queued before it; OnClose follows with the server's code.
    // While Connecting the attempt is abandoned (OnClose with Abnormal). Nothing when Closing or Closed.
    void Close(int code = WebSocketCloseCode::Normal, std::string reason = {});

    // Delivers every notice queued since the last drain, in order, on the calling (main) thread; returns
    // how many. Notices arriving meanwhile wait for the next drain. An exception from a message handler is
    // logged and ends the drain's messages: the messages after it in the same drain are dropped (the open,
    // error and close notices still run). Called from a notice handler it does nothing.
    std::size_t DispatchMessageQueue();
    // Notices waiting for a drain.
    [[nodiscard]] std::size_t QueuedCount() const;

    [[nodiscard]] WebSocketState State() const { return m_State; }
    [[nodiscard]] const std::string& Url() const { return m_Url; }
    [[nodiscard]] const WebSocketSettings& Settings() const { return m_Settings; }

    // The settings of clients made without their own (the game's channel): the app or a test sets them
    // before the client is made, e.g. to add the local backend's authority. Main thread only.
    static const WebSocketSettings& DefaultSettings();
    static void SetDefaultSettings(WebSocketSettings settings);

    // Notices, on the main thread during DispatchMessageQueue only.
    Event<> OnOpen;                            // the handshake succeeded (not after Close())
    Event<const WebSocketMessage&> OnMessage;  // one message
    Event<const std::string&> OnError;         // the connection failed; OnClose(Abnormal) follows
    Event<int> OnClose;                        // the end of every Connect(): the close code

private:
    struct DispatchGuard {
        bool alive = true;
        std::uint64_t generation = 0;
    };

    bool Send(bool binary, std::string data);

    std::string m_Url;
    WebSocketSettings m_Settings;
    WebSocketState m_State = WebSocketState::Closed;
    bool m_Dispatching = false;
    // Shared with a running drain, which must notice a reconnect or the destruction of this client.
    std::shared_ptr<DispatchGuard> m_Guard = std::make_shared<DispatchGuard>();
    std::unique_ptr<WebSocketConnection> m_Connection;
    // The buffers of the last drain, handed back to the I/O side at the next one.
    std::unique_ptr<WebSocketInbox> m_Spare;
};

}  // namespace engine
