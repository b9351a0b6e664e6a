#pragma once
// The state the local backend's sessions share with the test thread: scripts, routes, faults and records,
// behind one mutex, with one condition variable for everything recorded. Internal to the local backend.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/LocalBackend.hpp"

namespace localbackend {

// An open WebSocket connection as the test thread sees it; every call posts to the connection's strand.
class WebSocketChannel {
public:
    virtual ~WebSocketChannel() = default;
    virtual void Send(bool binary, std::string data) = 0;
    virtual void Close(int code, std::string reason) = 0;
    // Ready once the connection's strand has applied it.
    virtual std::future<void> Silence() = 0;
};

// Whether the calling thread is one of a local backend's server threads (where waiting on a strand could
// wait on itself).
bool OnServerThread();
void MarkServerThread();

// An admitted connection's place under the connection caps, given back when the last owner (the HTTP
// session, then the WebSocket session it became) lets go.
using ConnectionSlot = std::shared_ptr<void>;

class BackendCore : public std::enable_shared_from_this<BackendCore> {
public:
    explicit BackendCore(BackendOptions options);

    const BackendOptions& Options() const { return m_Options; }
    ConnectionId NextConnectionId();
    // Cleared by Stop before the threads go, so no post reaches a stopped io_context.
    void SetRunning(bool running);
    bool Running() const;

    // The connection caps: the total (already bounded by the descriptor limit) is set at each Start.
    void SetConnectionCap(std::size_t total);
    // A place for a new connection from this address, or null when a cap is reached (the caller closes
    // the socket at once).
    ConnectionSlot Admit(const std::string& address);
    std::size_t OpenConnectionCount() const;

    // Work for the worker threads: false when maxQueuedWork requests already wait (answer 503).
    bool TakeWork();
    void WorkDone();

    // What to do with one HTTP request; the handler runs outside the lock.
    struct HttpPlan {
        Handler handler;
        RouteOptions options;
        std::map<std::string, std::string> params;
    };
    // What to do with an upgrade request: an HTTP answer (a script, a fault or a refusal), or accept it.
    struct UpgradePlan {
        bool accept = false;
        HttpPlan http;  // when not accepted
        WebSocketFault fault = WebSocketFault::None;
        WebSocketHandlers handlers;
        WebSocketAutoAnswer autoAnswer;
    };
    HttpPlan PlanHttp(const Request& request) const;
    UpgradePlan PlanUpgrade(const Request& request) const;
    Fault ServerFault() const;

    // Scripting (under the lock).
    void Script(Route route);
    void Unscript(const std::string& method, const std::string& path);
    void ClearScripts();
    void SetDefault(Handler handler);
    void SetFault(Fault fault);
    void AddRoute(Route route);
    void EditRoutes(const std::function<void(RouteTable&)>& f);
    void AcceptWebSocketsOn(std::vector<std::string> patterns);
    void SetWebSocketAutoAnswer(WebSocketAutoAnswer answer);
    void SetWebSocketHandlers(const std::string& pattern, WebSocketHandlers handlers);
    void ScriptWebSocketFault(const std::string& pattern, WebSocketFault fault);
    void SetWebSocketFault(WebSocketFault fault);

    // Recording, from the sessions.
    void RecordRequest(const Request& request);
    void RecordWebSocketOpen(const Request& upgrade, const std::shared_ptr<WebSocketChannel>& channel);
    void RecordWebSocketFrame(ConnectionId id, bool binary, const std::string& data);
    void RecordWebSocketClose(ConnectionId id, int code, const std::string& reason);
    // After Stop: every connection still open ended with the server (sessions never record from destructors).
    void RecordAllWebSocketsClosed(int code, const std::string& reason);

    // Test-thread side.
    bool WithChannel(ConnectionId id, const std::function<void(WebSocketChannel&)>& f);
    std::size_t WithEveryChannel(const std::function<void(WebSocketChannel&)>& f);

    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;
    std::optional<Request> LastRequest() const;
    std::optional<Request> WaitForRequest(std::size_t n, std::chrono::milliseconds timeout) const;
    void ClearRequests();

    std::size_t OpenWebSocketCount() const;
    std::vector<WebSocketConnectionInfo> WebSocketConnections() const;
    std::optional<WebSocketConnectionInfo> WebSocketConnection(ConnectionId id) const;
    std::vector<WebSocketFrame> WebSocketFrames() const;
    std::vector<WebSocketFrame> WebSocketFrames(ConnectionId id) const;
    std::vector<WebSocketNotice> WebSocketNotices() const;
    std::optional<ConnectionId> WaitForWebSocket(std::size_t n, std::chrono::milliseconds timeout) const;
    std::optional<WebSocketFrame> WaitForWebSocketFrame(std::optional<ConnectionId> id, std::size_t n,
                                                        std::chrono::milliseconds timeout) const;
    bool WaitForWebSocketClose(ConnectionId id, std::chrono::milliseconds timeout) const;
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

private:
    struct Connection {
        WebSocketConnectionInfo info;
        std::weak_ptr<WebSocketChannel> channel;
        std::vector<std::size_t> frames;  // indices into m_Frames
    };

    // Under the lock: bumps the version and wakes every waiter.
    void ChangedLocked();
    Handler DefaultHandlerLocked() const;

    const BackendOptions m_Options;

    mutable std::mutex m_AdmitMutex;  // the caps only, so accepting never waits on the records
    std::size_t m_ConnectionCap = 0;
    std::size_t m_OpenConnections = 0;
    std::map<std::string, std::size_t> m_ConnectionsByAddress;
    std::atomic<std::size_t> m_QueuedWork{0};

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::uint64_t m_Version = 0;
    std::uint64_t m_NextConnection = 0;
    bool m_Running = false;

    RouteTable m_Scripts;
    RouteTable m_Routes;
    Handler m_Default;
    Fault m_Fault = Fault::None;

    std::vector<std::string> m_WebSocketPaths;
    WebSocketAutoAnswer m_AutoAnswer;
    std::vector<std::pair<std::string, WebSocketHandlers>> m_WebSocketHandlers;
    std::vector<std::pair<std::string, WebSocketFault>> m_WebSocketFaults;
    WebSocketFault m_WebSocketFault = WebSocketFault::None;

    std::vector<Request> m_Requests;
    std::map<ConnectionId, Connection> m_Connections;  // WebSockets, open and closed
    std::vector<ConnectionId> m_ConnectionOrder;
    std::vector<WebSocketFrame> m_Frames;
    std::vector<WebSocketNotice> m_Notices;
};

}  // namespace localbackend
