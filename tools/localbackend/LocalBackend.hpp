#pragma once
// The local backend: an HTTP/1.1 (and optionally HTTPS) server on 127.0.0.1 that also accepts WebSocket
// upgrades on any path, run on its own small thread pool. Tests script its answers and read back what it
// received; the default run uses its stateful routes. See docs/localbackend.md.
//
// Every method may be called from any thread while the server runs, except Start, Stop and the
// destructor, which belong to the thread that owns the object.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/Faults.hpp"
#include "localbackend/Request.hpp"
#include "localbackend/Response.hpp"
#include "localbackend/RouteTable.hpp"
#include "localbackend/TestCertificates.hpp"
#include "localbackend/WebSocketRecords.hpp"

namespace localbackend {

class BackendCore;
class BackendRuntime;
class GameState;

enum class BackendMode {
    Scripted,  // only what the test scripts (and routes it adds); the rest is 404
    Stateful,  // the game's endpoints of routes/ are installed at construction
};

struct BackendOptions {
    BackendMode mode = BackendMode::Scripted;
    std::uint16_t port = 0;  // 0: the system picks one
    // When set, a second listener serves HTTPS (and secure WebSocket) with this certificate.
    std::optional<ServerCertificate> https;
    std::uint16_t httpsPort = 0;
    int threads = 2;  // I/O threads

    // ---- Limits on clients (the table in docs/localbackend.md).
    // The time to send a whole request (or finish a TLS handshake), and to take an answer.
    std::chrono::milliseconds readTimeout{30000};
    std::chrono::milliseconds writeTimeout{30000};
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    std::size_t maxFrameBytes = 16 * 1024 * 1024;
    // Open connections (HTTP and WebSocket, both listeners), at most this many and never more than the
    // process's descriptor limit less kReservedDescriptors (LoopbackListener.hpp) and less descriptorsElsewhere; one
    // more is accepted and closed at once, so the listener never stalls on a full descriptor table.
    std::size_t maxConnections = 1024;
    // Of them, from one client address: far under the total, so a few hosts cannot hold every place.
    std::size_t maxConnectionsPerAddress = 128;
    // Connections another listener of the process may hold (LocalServices: the room server's cap), kept
    // out of this one's share of the descriptors (at most half of them).
    std::size_t descriptorsElsewhere = 0;
    // A WebSocket that receives nothing (no frame, no pong) this long is closed; a ping goes out at half
    // of it, so a live client always answers in time. 0 = no limit.
    std::chrono::milliseconds webSocketIdleTimeout{60000};
    // A WebSocket answered by the auto answer (the stateful mode's push channel) whose client has sent no
    // frame ("/connect") this long after the upgrade is closed (1008), pongs or not. 0 = no limit.
    std::chrono::milliseconds webSocketConnectTimeout{5000};
    // Threads for slow handlers (RouteOptions::worker: password hashing), and the requests that may wait
    // for them; past that a request gets 503 at once.
    int workerThreads = 2;
    std::size_t maxQueuedWork = 64;
    // SlowDrip: this many body bytes, then this pause, until the body is out.
    std::size_t dripBytes = 4;
    std::chrono::milliseconds dripPause{20};
    // OversizedFrame: the size of the one frame sent (just over Beast's default limit of 16 MiB).
    std::size_t oversizedFrameBytes = 16 * 1024 * 1024 + 1;
    // Off for long runs from the command line, where nobody reads the records back.
    bool record = true;
    // The stateful mode's data folder (its state database); empty: in memory.
    std::string dataFolder;
};

class LocalBackend {
public:
    using Mode = BackendMode;
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    LocalBackend();
    explicit LocalBackend(BackendOptions options);
    ~LocalBackend();  // stops
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // Binds the listeners and starts the threads; throws std::runtime_error when a port cannot be bound.
    // A restart after Stop binds the same ports again, so addresses handed out stay valid.
    void Start();
    // Closes the listeners and every connection (no answer is waited for) and joins the threads.
    void Stop();
    bool Running() const;

    Mode GetMode() const;
    const BackendOptions& Options() const;
    // The stateful mode's accounts, sessions and records (localbackend/state/GameState.hpp); null when scripted.
    std::shared_ptr<GameState> State() const { return m_State; }
    std::uint16_t Port() const;        // 0 before the first Start
    std::uint16_t HttpsPort() const;   // 0 without HTTPS
    std::string BaseUrl() const;       // "http://127.0.0.1:<port>"
    std::string HttpsBaseUrl() const;  // "https://127.0.0.1:<https port>" (the certificate names the address too)
    std::string WebSocketUrl(const std::string& path = "/") const;        // "ws://127.0.0.1:<port><path>"
    std::string SecureWebSocketUrl(const std::string& path = "/") const;  // "wss://127.0.0.1:<https port><path>"

    // ---- Scripted answers: looked up before the stateful routes; method "*" and ":name" patterns allowed.
    void Script(const std::string& method, const std::string& path, Response response, RouteOptions options = {});
    void Script(const std::string& method, const std::string& path, Handler handler, RouteOptions options = {});
    // A fault on one route (its answer is a default 200 with an empty JSON object).
    void ScriptFault(const std::string& method, const std::string& path, Fault fault);
    void Unscript(const std::string& method, const std::string& path);
    void ClearScripts();
    // The answer of unscripted routes; by default 404 with an error envelope naming the route.
    void SetDefault(Response response);
    void SetDefault(Handler handler);
    // A fault for every HTTP request (and upgrade), over any route's own; Fault::None clears it.
    void SetFault(Fault fault);
    // Routes of the stateful table (the game's endpoints, or a test's own).
    void AddRoute(const std::string& method, const std::string& pattern, Handler handler, RouteOptions options = {});
    // Runs f with the stateful table locked (for bulk changes; do not call the backend from f).
    void EditRoutes(const std::function<void(RouteTable&)>& f);

    // ---- Recorded requests (upgrade requests included, with upgrade = true).
    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;
    std::optional<Request> LastRequest() const;
    // Waits (real time) until the n-th request since the last ClearRequests (1 = the first) has arrived.
    std::optional<Request> WaitForRequest(std::size_t n, std::chrono::milliseconds timeout = kDefaultWait) const;
    void ClearRequests();

    // ---- WebSocket.
    // Accepts upgrades only on these path patterns; empty (the default) accepts them on every path.
    void AcceptWebSocketsOn(std::vector<std::string> pathPatterns);
    void SetWebSocketAutoAnswer(WebSocketAutoAnswer answer);
    void SetWebSocketHandlers(const std::string& pathPattern, WebSocketHandlers handlers);
    void ScriptWebSocketFault(const std::string& pathPattern, WebSocketFault fault);
    void SetWebSocketFault(WebSocketFault fault);  // for every new connection; None clears it

    // Queue a frame or a close on an open connection; false when there is no such open connection.
    bool SendText(ConnectionId id, std::string text);
    bool SendBinary(ConnectionId id, std::string bytes);
    bool CloseWebSocket(ConnectionId id, int code = 1000, std::string reason = "");
    // From now on the connection reads and drops, answers nothing (not even pings) and never closes.
    // From a test thread it returns once that is in force.
    bool SilenceWebSocket(ConnectionId id);
    // To every open connection; returns how many.
    std::size_t BroadcastText(const std::string& text);
    std::size_t BroadcastBinary(const std::string& bytes);

    std::size_t OpenWebSocketCount() const;
    // TCP connections admitted under the connection caps and not yet closed (HTTP and WebSocket).
    std::size_t OpenConnectionCount() const;
    // The total connection cap in force (maxConnections within the descriptors); 0 before the first Start.
    std::size_t ConnectionCap() const;
    std::vector<WebSocketConnectionInfo> WebSocketConnections() const;
    std::optional<WebSocketConnectionInfo> WebSocketConnection(ConnectionId id) const;
    std::vector<WebSocketFrame> WebSocketFrames() const;  // received, in order, all connections
    std::vector<WebSocketFrame> WebSocketFrames(ConnectionId id) const;
    std::vector<WebSocketNotice> WebSocketNotices() const;
    // The n-th connection accepted (1 = the first), waiting for it.
    std::optional<ConnectionId> WaitForWebSocket(std::size_t n, std::chrono::milliseconds timeout = kDefaultWait) const;
    // The n-th frame received over all connections, or on one connection.
    std::optional<WebSocketFrame> WaitForWebSocketFrame(std::size_t n,
                                                        std::chrono::milliseconds timeout = kDefaultWait) const;
    std::optional<WebSocketFrame> WaitForWebSocketFrame(ConnectionId id, std::size_t n,
                                                        std::chrono::milliseconds timeout = kDefaultWait) const;
    bool WaitForWebSocketClose(ConnectionId id, std::chrono::milliseconds timeout = kDefaultWait) const;

    // Waits until condition holds, re-checking it whenever anything is recorded; false on time-out.
    // The condition may call this backend's getters.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultWait) const;

private:
    std::shared_ptr<BackendCore> m_Core;
    std::unique_ptr<BackendRuntime> m_Runtime;
    std::shared_ptr<GameState> m_State;
    std::atomic<std::uint16_t> m_Port{0};
    std::atomic<std::uint16_t> m_HttpsPort{0};
    std::atomic<std::size_t> m_ConnectionCap{0};
};

}  // namespace localbackend
