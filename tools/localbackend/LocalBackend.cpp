/*
 * Runs an HTTP server, and an HTTPS one when a certificate is configured, on loopback ports inside
 * the calling process. Start builds a BackendRuntime with the io_context, TLS context and worker
 * pool, binds the listeners and then starts the threads; Stop joins those threads and destroys the
 * runtime. Scripts, routes, recordings and WebSocket state are kept in BackendCore, which belongs
 * to LocalBackend and outlasts each runtime. A listener asks the core to admit a peer and hands
 * the socket to StartHttpSession. The rest of the public methods mostly forward to the core.
 */
#include "localbackend/LocalBackend.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <stdexcept>
#include <thread>

#include "engine/Log.hpp"
#include "localbackend/BackendCore.hpp"
#include "localbackend/HttpSession.hpp"
#include "localbackend/LoopbackListener.hpp"
#include "localbackend/routes/StatefulRoutes.hpp"

namespace localbackend {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Accepts connections on one port and starts a session on its own strand for each.
class Listener final : public LoopbackListener {
public:
    Listener(asio::io_context& io, std::shared_ptr<BackendCore> core, asio::ssl::context* tls,
             asio::thread_pool::executor_type workers)
        : LoopbackListener(io), m_Core(std::move(core)), m_Tls(tls), m_Workers(std::move(workers)) {}

private:
    void OnAcceptFailed(const error_code& ec) override {
        engine::Log::Error("[localbackend] accept failed: " + ec.message());
    }

    void OnConnection(tcp::socket socket) override {
        error_code ignored;
        tcp::endpoint peer = socket.remote_endpoint(ignored);
        std::string address = peer.address().to_string();
        // An empty slot means refusal. A granted one moves into the session, so the place is held
        // for as long as the connection is served.
        if (ConnectionSlot slot = m_Core->Admit(address)) {
            // Without this, a small write could be held back until the previous one is
            // acknowledged, which would blur the timing of dripped bodies.
            socket.set_option(tcp::no_delay(true), ignored);
            StartHttpSession(std::move(socket), m_Core, m_Tls, m_Workers, std::move(slot), std::move(address));
        } else {
            // Closed at once: the client learns now, and the descriptor is free again.
            socket.close(ignored);
            LogRefusal(address);
        }
    }

    // One line a second at most: a flood of refusals must not flood the log.
    void LogRefusal(const std::string& address) {
        auto now = std::chrono::steady_clock::now();
        // Counted before the time check, so the refusals that are not logged appear in the next
        // line. Refusals at 0, 0.2, 0.4 and 1.1 seconds give a line with 1 and then a line with 3.
        ++m_Refused;
        if (now - m_LastRefusalLog < std::chrono::seconds(1)) return;
        m_LastRefusalLog = now;
        engine::Log::Warning("[localbackend] connection cap reached: refused " + std::to_string(m_Refused) +
                             " connection(s), the last from " + address + " (" +
                             std::to_string(m_Core->OpenConnectionCount()) + " open)");
        m_Refused = 0;
    }

    std::shared_ptr<BackendCore> m_Core;
    // Not owned: it points into the BackendRuntime whose io_context this listener uses, and is
    // null for plain HTTP.
    asio::ssl::context* m_Tls;
    asio::thread_pool::executor_type m_Workers;
    // Touched by the accept handler only, which never runs twice at once.
    std::chrono::steady_clock::time_point m_LastRefusalLog{};
    std::size_t m_Refused = 0;
};

}  // namespace

// The io_context with its threads, alive from Start to Stop.
class BackendRuntime {
public:
    BackendRuntime(int threads, int workers)
        : m_Io(threads), m_Work(asio::make_work_guard(m_Io)), m_Workers(static_cast<std::size_t>(workers)) {}

    // Declared first: destroyed after the io_context, whose pending sessions still hold TLS streams.
    std::optional<asio::ssl::context> m_Tls;
    asio::io_context m_Io;
    // Keeps run from returning while no operation is pending, so the threads stay until Stop calls
    // stop on the io_context.
    asio::executor_work_guard<asio::io_context::executor_type> m_Work;
    // Must be joined before the runtime is destroyed, since destroying a joinable std::thread
    // terminates the process.
    std::vector<std::thread> m_Threads;
    // Declared after the io_context: its queued jobs hold sessions, which must go before the io_context.
    asio::thread_pool m_Workers;
};

namespace {
void RunThread(asio::io_context& io) {
    // Lets OnServerThread recognise this thread later; SilenceWebSocket relies on that to avoid
    // waiting for itself.
    MarkServerThread();
    // A handler's exception must not end a server thread.
    while (true) {
        try {
            // Returns normally once the io_context is stopped, which ends the thread. After an
            // exception, run may be called again without a restart, and the remaining handlers go
            // on.
            io.run();
            return;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[localbackend] server thread caught: ") + e.what());
        }
    }
}

std::string Url(const char* scheme, std::uint16_t port, const std::string& path) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}
}  // namespace

LocalBackend::LocalBackend() : LocalBackend(BackendOptions{}) {}

LocalBackend::LocalBackend(BackendOptions options) : m_Core(std::make_shared<BackendCore>(std::move(options))) {
    // Receives *this while the constructor is still running, so whatever it uses, m_Core above
    // all, must be set up by then. It happens once per object, not at each Start.
    if (m_Core->Options().mode == BackendMode::Stateful) m_State = InstallStatefulMode(*this);
}

// Without this, destroying a running backend would destroy threads that have not been joined.
LocalBackend::~LocalBackend() { Stop(); }

// Does nothing while the backend is running. After a Stop it builds a new runtime around the same
// core.
void LocalBackend::Start() {
    if (m_Runtime) return;
    const BackendOptions& options = m_Core->Options();
    auto runtime = std::make_unique<BackendRuntime>(std::max(options.threads, 1), std::max(options.workerThreads, 1));
    // A restart asks for the port of the previous run, so URLs handed out earlier stay valid. With
    // options.port 0 and 40001 bound the first time, the second Start asks for 40001.
    std::uint16_t port = m_Port != 0 ? m_Port.load() : options.port;
    std::uint16_t httpsPort = m_HttpsPort != 0 ? m_HttpsPort.load() : options.httpsPort;
    // Declared after runtime and so destroyed before it: when a bind throws, the listeners must go
    // while their io_context still exists.
    std::shared_ptr<Listener> plain;
    std::shared_ptr<Listener> secure;
    // No thread has been started yet, so a failure in here needs no stop or join; leaving the
    // function destroys all that was built.
    try {
        if (options.https) {
            runtime->m_Tls.emplace(asio::ssl::context::tls_server);
            // Leaves TLS 1.2 and newer.
            runtime->m_Tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                        asio::ssl::context::no_tlsv1_1);
            runtime->m_Tls->use_certificate_chain(asio::buffer(options.https->certificatePem));
            runtime->m_Tls->use_private_key(asio::buffer(options.https->privateKeyPem), asio::ssl::context::pem);
        }
        plain = std::make_shared<Listener>(runtime->m_Io, m_Core, nullptr, runtime->m_Workers.get_executor());
        // Bind returns the port really bound, which replaces the requested one.
        port = plain->Bind(port);
        if (options.https) {
            secure =
                std::make_shared<Listener>(runtime->m_Io, m_Core, &*runtime->m_Tls, runtime->m_Workers.get_executor());
            httpsPort = secure->Bind(httpsPort);
        }
    } catch (const std::exception& e) {
        std::string text =
            std::string("[localbackend] cannot start on 127.0.0.1:") + std::to_string(port) + ": " + e.what();
        engine::Log::Error(text);
        throw std::runtime_error(text);
    }
    // Stored only after every bind has succeeded, so a failed Start leaves the earlier ports in
    // place for another try.
    m_Port = port;
    m_HttpsPort = options.https ? httpsPort : 0;
    m_ConnectionCap = ConnectionCapWithin(options.maxConnections, options.descriptorsElsewhere);
    // Set before the first accept, because Admit is asked about every connection.
    m_Core->SetConnectionCap(m_ConnectionCap);
    m_Core->SetRunning(true);
    // The accept is only queued here; its handler can't run until one of the threads below calls
    // run.
    plain->Accept();
    if (secure) secure->Accept();
    // The threads take the address of the io_context, not of the local unique_ptr. Moving that
    // pointer into m_Runtime afterwards does not move the object itself.
    for (int i = 0; i < std::max(options.threads, 1); ++i)
        runtime->m_Threads.emplace_back([io = &runtime->m_Io] { RunThread(*io); });
    // Set last, because a non-null m_Runtime is what Start and Stop take as the sign of a started
    // backend.
    m_Runtime = std::move(runtime);
}

void LocalBackend::Stop() {
    if (!m_Runtime) return;
    // First, so no test thread posts to the io_context while it goes away.
    m_Core->SetRunning(false);
    // Handlers already running finish, and those still queued are not run; they stay in the
    // io_context until it is destroyed.
    m_Runtime->m_Io.stop();
    // A thread can't join itself, so Stop must not be called from a handler, whether it runs on a
    // server thread or on a worker.
    for (std::thread& thread : m_Runtime->m_Threads) thread.join();
    // A job under way (a password hash) finishes; its answer goes to the stopped io_context and is dropped.
    m_Runtime->m_Workers.stop();
    m_Runtime->m_Workers.join();
    // Destroying the io_context destroys every pending handler, and with them the sessions they own.
    m_Runtime.reset();
    // Comes last, when no session is left that could still record a close of its own.
    m_Core->RecordAllWebSocketsClosed(kAbnormalClose, "server stopped");
}

bool LocalBackend::Running() const { return m_Core->Running(); }
LocalBackend::Mode LocalBackend::GetMode() const { return m_Core->Options().mode; }
const BackendOptions& LocalBackend::Options() const { return m_Core->Options(); }
// 0 before the first successful Start. Stop does not clear it, so the URLs can still be built
// while the server is down.
std::uint16_t LocalBackend::Port() const { return m_Port; }
// 0 when HTTPS is not configured, in which case the https and wss URLs contain port 0.
std::uint16_t LocalBackend::HttpsPort() const { return m_HttpsPort; }
std::string LocalBackend::BaseUrl() const { return Url("http", m_Port, ""); }
std::string LocalBackend::HttpsBaseUrl() const { return Url("https", m_HttpsPort, ""); }
std::string LocalBackend::WebSocketUrl(const std::string& path) const { return Url("ws", m_Port, path); }
std::string LocalBackend::SecureWebSocketUrl(const std::string& path) const { return Url("wss", m_HttpsPort, path); }

void LocalBackend::Script(const std::string& method, const std::string& path, Response response, RouteOptions options) {
    // The handler keeps the response and returns a copy for each request, so one script can answer
    // repeatedly. Naming Handler explicitly selects the overload below.
    Script(method, path, Handler([response = std::move(response)](const Request&) { return response; }),
           std::move(options));
}

void LocalBackend::Script(const std::string& method, const std::string& path, Handler handler, RouteOptions options) {
    m_Core->Script(Route{method, path, std::move(handler), std::move(options)});
}

void LocalBackend::ScriptFault(const std::string& method, const std::string& path, Fault fault) {
    // The "{}" gives the fault something to work on: CloseMidBody announces 2 bytes and sends 1.
    // HtmlError502 replaces it with its own page.
    Script(method, path, Response{200, "{}"}, RouteOptions(fault));
}

void LocalBackend::Unscript(const std::string& method, const std::string& path) { m_Core->Unscript(method, path); }
void LocalBackend::ClearScripts() { m_Core->ClearScripts(); }

void LocalBackend::SetDefault(Response response) {
    SetDefault(Handler([response = std::move(response)](const Request&) { return response; }));
}

void LocalBackend::SetDefault(Handler handler) { m_Core->SetDefault(std::move(handler)); }
void LocalBackend::SetFault(Fault fault) { m_Core->SetFault(fault); }

void LocalBackend::AddRoute(const std::string& method, const std::string& pattern, Handler handler,
                            RouteOptions options) {
    m_Core->AddRoute(Route{method, pattern, std::move(handler), std::move(options)});
}

void LocalBackend::EditRoutes(const std::function<void(RouteTable&)>& f) { m_Core->EditRoutes(f); }

std::vector<Request> LocalBackend::Requests() const { return m_Core->Requests(); }
std::size_t LocalBackend::RequestCount() const { return m_Core->RequestCount(); }
std::optional<Request> LocalBackend::LastRequest() const { return m_Core->LastRequest(); }
std::optional<Request> LocalBackend::WaitForRequest(std::size_t n, std::chrono::milliseconds timeout) const {
    return m_Core->WaitForRequest(n, timeout);
}
void LocalBackend::ClearRequests() { m_Core->ClearRequests(); }

void LocalBackend::AcceptWebSocketsOn(std::vector<std::string> pathPatterns) {
    m_Core->AcceptWebSocketsOn(std::move(pathPatterns));
}
void LocalBackend::SetWebSocketAutoAnswer(WebSocketAutoAnswer answer) {
    m_Core->SetWebSocketAutoAnswer(std::move(answer));
}
void LocalBackend::SetWebSocketHandlers(const std::string& pathPattern, WebSocketHandlers handlers) {
    m_Core->SetWebSocketHandlers(pathPattern, std::move(handlers));
}
void LocalBackend::ScriptWebSocketFault(const std::string& pathPattern, WebSocketFault fault) {
    m_Core->ScriptWebSocketFault(pathPattern, fault);
}
void LocalBackend::SetWebSocketFault(WebSocketFault fault) { m_Core->SetWebSocketFault(fault); }

bool LocalBackend::SendText(ConnectionId id, std::string text) {
    // The first argument of Send is false for text and true for binary. The string can be moved
    // because it goes to one channel, whereas the broadcasts below pass it unmoved for every
    // channel to use.
    return m_Core->WithChannel(id, [&](WebSocketChannel& channel) { channel.Send(false, std::move(text)); });
}

bool LocalBackend::SendBinary(ConnectionId id, std::string bytes) {
    return m_Core->WithChannel(id, [&](WebSocketChannel& channel) { channel.Send(true, std::move(bytes)); });
}

bool LocalBackend::CloseWebSocket(ConnectionId id, int code, std::string reason) {
    return m_Core->WithChannel(id, [&](WebSocketChannel& channel) { channel.Close(code, std::move(reason)); });
}

bool LocalBackend::SilenceWebSocket(ConnectionId id) {
    // Filled in by the callback. If the connection is not found it stays without a shared state,
    // and waiting on it would be undefined behaviour, hence the test of found.
    std::future<void> applied;
    bool found = m_Core->WithChannel(id, [&](WebSocketChannel& channel) { applied = channel.Silence(); });
    // Outside the lock, and never on a server thread (it could be the connection's own strand): once this
    // returns, nothing the client sends is answered any more.
    if (found && !OnServerThread()) applied.wait();
    return found;
}

std::size_t LocalBackend::BroadcastText(const std::string& text) {
    return m_Core->WithEveryChannel([&](WebSocketChannel& channel) { channel.Send(false, text); });
}

std::size_t LocalBackend::BroadcastBinary(const std::string& bytes) {
    return m_Core->WithEveryChannel([&](WebSocketChannel& channel) { channel.Send(true, bytes); });
}

std::size_t LocalBackend::OpenWebSocketCount() const { return m_Core->OpenWebSocketCount(); }
std::size_t LocalBackend::OpenConnectionCount() const { return m_Core->OpenConnectionCount(); }
// The cap worked out by the last successful Start, which may differ from the maxConnections
// option.
std::size_t LocalBackend::ConnectionCap() const { return m_ConnectionCap; }
std::vector<WebSocketConnectionInfo> LocalBackend::WebSocketConnections() const {
    return m_Core->WebSocketConnections();
}
std::optional<WebSocketConnectionInfo> LocalBackend::WebSocketConnection(ConnectionId id) const {
    return m_Core->WebSocketConnection(id);
}
std::vector<WebSocketFrame> LocalBackend::WebSocketFrames() const { return m_Core->WebSocketFrames(); }
std::vector<WebSocketFrame> LocalBackend::WebSocketFrames(ConnectionId id) const { return m_Core->WebSocketFrames(id); }
std::vector<WebSocketNotice> LocalBackend::WebSocketNotices() const { return m_Core->WebSocketNotices(); }

std::optional<ConnectionId> LocalBackend::WaitForWebSocket(std::size_t n, std::chrono::milliseconds timeout) const {
    return m_Core->WaitForWebSocket(n, timeout);
}

std::optional<WebSocketFrame> LocalBackend::WaitForWebSocketFrame(std::size_t n,
                                                                  std::chrono::milliseconds timeout) const {
    // nullopt leaves the wait without a particular connection; the overload below passes the id
    // instead.
    return m_Core->WaitForWebSocketFrame(std::nullopt, n, timeout);
}

std::optional<WebSocketFrame> LocalBackend::WaitForWebSocketFrame(ConnectionId id, std::size_t n,
                                                                  std::chrono::milliseconds timeout) const {
    return m_Core->WaitForWebSocketFrame(id, n, timeout);
}

bool LocalBackend::WaitForWebSocketClose(ConnectionId id, std::chrono::milliseconds timeout) const {
    return m_Core->WaitForWebSocketClose(id, timeout);
}

bool LocalBackend::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
    return m_Core->WaitUntil(condition, timeout);
}

}  // namespace localbackend
