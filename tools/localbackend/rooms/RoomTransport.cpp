/*
 * Carries WebSocket clients to the room service and the service's frames back to them. A listener
 * admits each socket against the connection caps and starts a session, which passes the TLS
 * handshake (if any), the upgrade request and the WebSocket accept before the service hears of it.
 * After that the session hands over one message at a time, while frames sent from any thread join
 * a locked queue that a single write loop on the strand empties. Pending handlers own the sessions
 * and the service holds weak handles to them. The caps' counts sit in one shared object that must
 * outlive every session.
 */
#include "localbackend/rooms/RoomTransport.hpp"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/rooms/RoomProtocol.hpp"
#include "localbackend/LoopbackListener.hpp"
#include "localbackend/rooms/RoomService.hpp"

namespace localbackend::rooms {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// What the service holds of a connection: a handle that reaches the session while it lives, so that the
// service's bookkeeping never keeps sockets alive (or outliving their io_context).
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Send(const RoomFrame& frame) = 0;
    virtual void Close(int code, const std::string& reason) = 0;
    virtual void Authenticated() = 0;
};

class PeerHandle final : public RoomPeer {
public:
    explicit PeerHandle(std::weak_ptr<SessionBase> session) : m_Session(std::move(session)) {}
    void Send(const RoomFrame& frame) override {
        // Once the session is gone this does nothing, so the service may use a handle late. While
        // locked, the session stays alive for the call, and its destructor may run here if this
        // was the last owner.
        if (auto s = m_Session.lock()) s->Send(frame);
    }
    void Close(int code, const std::string& reason) override {
        if (auto s = m_Session.lock()) s->Close(code, reason);
    }
    void Authenticated() override {
        if (auto s = m_Session.lock()) s->Authenticated();
    }

private:
    std::weak_ptr<SessionBase> m_Session;
};

// What the connections of one client address hold.
struct AddressUse {
    std::size_t connections = 0;  // under Shared::admitMutex
    // Atomic because sessions of one address change it under their own queue mutexes, not under a
    // common one.
    std::atomic<std::size_t> queued{0};
};

struct Shared {
    Shared(const RoomTransportOptions& o, RoomService& s) : options(o), service(s) {}

    const RoomTransportOptions& options;
    RoomService& service;
    // Start sets it before accepting; at 0 Admit would refuse every connection.
    std::size_t connectionCap = 0;
    std::atomic<std::uint64_t> nextId{1};
    std::atomic<std::size_t> queued{0};  // by every connection

    std::mutex admitMutex;
    std::size_t open = 0;
    std::map<std::string, std::shared_ptr<AddressUse>> addresses;

    // A place for a new connection from this address; null past a cap.
    std::shared_ptr<AddressUse> Admit(const std::string& address) {
        std::lock_guard lock(admitMutex);
        std::shared_ptr<AddressUse>& use = addresses[address];
        if (!use) use = std::make_shared<AddressUse>();
        if (open >= connectionCap || use->connections >= options.connectionsPerAddress) {
            // An entry made just above for a refused address is removed again, or refusals would
            // grow the map. With 384 of 384 open, a first-time address leaves no entry, while one
            // holding 64 of 64 keeps its own. The reference dangles after the erase.
            if (use->connections == 0) addresses.erase(address);
            return nullptr;
        }
        ++use->connections;
        ++open;
        return use;
    }

    // Undoes one Admit. The session's destructor calls it, so a place stays taken until the last
    // handler lets go of the session, not just until the close.
    void Leave(const std::string& address) {
        std::lock_guard lock(admitMutex);
        --open;
        auto it = addresses.find(address);
        if (it != addresses.end() && --it->second->connections == 0) addresses.erase(it);
    }
};

template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

    // The arguments build the WebSocket stream: the socket, and for TLS its context too.
    // m_Executor is initialised from m_Ws, so it must stay declared after it.
    template <class... Args>
    Session(Shared& shared, std::string address, std::shared_ptr<AddressUse> use, Args&&... streamArgs)
        : m_Shared(shared),
          m_Address(std::move(address)),
          m_Use(std::move(use)),
          m_Ws(std::forward<Args>(streamArgs)...),
          m_Executor(m_Ws.get_executor()) {}

    ~Session() override {
        // Sessions destroyed together with the io_context may not have gone through End, so their
        // bytes are given back here. After End the amount is 0 and this changes nothing.
        ReleaseQueued();
        m_Shared.Leave(m_Address);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run() {
        // One deadline covers the TLS handshake and the upgrade request together, so a client that
        // connects and stays silent cannot keep its place under the caps.
        Lowest().expires_after(m_Shared.options.handshakeTimeout);
        if constexpr (kSecure) {
            m_Ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                              [self = this->shared_from_this()](error_code ec) {
                                                  // On an error nothing new is started: the handler
                                                  // held the session, which goes away without the
                                                  // service having known it.
                                                  if (!ec) self->ReadUpgrade();
                                              });
        } else {
            ReadUpgrade();
        }
    }

    // Any thread.
    void Send(const RoomFrame& frame) override {
        bool start = false;
        std::string overflow;
        {
            std::lock_guard lock(m_QueueMutex);
            if (m_Dead || m_Closing) return;
            const std::size_t size = frame->size();
            const RoomTransportOptions& o = m_Shared.options;
            std::size_t queued = m_QueuedBytes + size;
            // The session's own cap is tested before the shared counts are touched. A sum equal to
            // the cap passes: with 8388000 of 8388608 bytes queued, a frame of 608 bytes fits and
            // one of 609 ends the connection.
            if (queued > o.sendQueueBytes) {
                overflow =
                    std::to_string(queued) + " bytes not read, over the limit of " + std::to_string(o.sendQueueBytes);
            } else if (std::size_t address = m_Use->queued += size; address > o.addressQueueBytes) {
                // The shared counts are raised first and tested after, because other sessions
                // raise them at the same time under other mutexes; testing first could let two
                // frames into the same free space. A failed test takes this frame's size back.
                m_Use->queued -= size;
                overflow = "its address has " + std::to_string(address) + " bytes not read, over the limit of " +
                           std::to_string(o.addressQueueBytes);
            } else if (std::size_t all = m_Shared.queued += size; all > o.serverQueueBytes) {
                m_Use->queued -= size;
                m_Shared.queued -= size;
                overflow = "the server has " + std::to_string(all) + " bytes not read, over the limit of " +
                           std::to_string(o.serverQueueBytes);
            }
            if (!overflow.empty()) {
                m_Dead = true;
                // The refused frame is not in m_QueuedBytes yet, so this returns just what the
                // earlier frames added.
                ReleaseQueuedLocked();
                m_Queue.clear();
            } else {
                m_QueuedBytes = queued;
                m_Queue.push_back(frame);
                // Whoever finds no writer running starts one; a running loop finds the new frame
                // by itself. Two loops would overlap their async_write calls, which the stream
                // does not allow.
                start = !std::exchange(m_Writing, true);
            }
        }
        if (!overflow.empty()) {
            Log("connection " + std::to_string(m_Id) + ": " + overflow + "; disconnected");
            // Posted, not called: socket work belongs on the strand, and Abort leads to the
            // service's Closed, which must not run inside the service's own call to Send.
            asio::post(m_Executor, [self = this->shared_from_this()] { self->Abort(); });
        } else if (start) {
            asio::post(m_Executor, [self = this->shared_from_this()] { self->WriteNext(); });
        }
    }

    // Any thread: the queued frames go out first.
    void Close(int code, const std::string& reason) override {
        bool start = false;
        {
            std::lock_guard lock(m_QueueMutex);
            if (m_Dead || m_Closing) return;
            m_Closing = true;
            m_CloseReason.code = static_cast<std::uint16_t>(code);
            // A close reason holds at most 123 bytes.
            std::string_view text = std::string_view(reason).substr(0, m_CloseReason.reason.max_size());
            m_CloseReason.reason.assign(text.data(), text.size());
            // If a write is under way nothing is posted: the loop goes on to the empty queue and
            // sends the close frame then.
            start = !std::exchange(m_Writing, true);
        }
        if (start) asio::post(m_Executor, [self = this->shared_from_this()] { self->WriteNext(); });
    }

    // On the strand (the service calls it from within Received): the frames may be as large as any now.
    void Authenticated() override { m_Ws.read_message_max(m_Shared.options.maxMessageBytes); }

private:
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(m_Ws); }

    // The caller holds m_QueueMutex. Setting the amount to 0 makes a repeated call harmless.
    void ReleaseQueuedLocked() {
        m_Use->queued -= m_QueuedBytes;
        m_Shared.queued -= m_QueuedBytes;
        m_QueuedBytes = 0;
    }
    void ReleaseQueued() {
        std::lock_guard lock(m_QueueMutex);
        ReleaseQueuedLocked();
    }
    void Log(const std::string& text) const {
        if (m_Shared.options.log) m_Shared.options.log("[rooms] " + text);
    }

    void ReadUpgrade() {
        // A parser serves one message, so it is built in place for this request. Past 8 KB of
        // header or 1 KB of body the read fails and the session ends.
        m_Parser.emplace();
        m_Parser->header_limit(8 * 1024);
        m_Parser->body_limit(1024);
        http::async_read(m_Ws.next_layer(), m_Buffer, *m_Parser,
                         [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnUpgrade(ec); });
    }

    void OnUpgrade(error_code ec) {
        if (ec) return;
        http::request<http::string_body> request = m_Parser->release();
        std::string_view target(request.target().data(), request.target().size());
        // The query takes no part in the comparison: "/rooms?x=1" gives "/rooms", and without a
        // '?' the whole target is kept. A wrong path is answered with 404 even when it asks for an
        // upgrade.
        std::string_view path = target.substr(0, target.find('?'));
        if (path != engine::rooms::kRoomServicePath || !websocket::is_upgrade(request))
            return Refuse(request, path != engine::rooms::kRoomServicePath ? http::status::not_found
                                                                           : http::status::upgrade_required);
        // The WebSocket stream's own timeouts take over here. The TCP deadline, if left on, would
        // cut the open connection once it passed.
        Lowest().expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = m_Shared.options.handshakeTimeout;  // also bounds a close we start
        timeouts.idle_timeout = websocket::stream_base::none();          // the service drops silent clients
        timeouts.keep_alive_pings = false;
        m_Ws.set_option(timeouts);
        m_Ws.read_message_max(m_Shared.options.authenticationBytes);  // Authenticated lifts it
        m_Ws.binary(true);
        m_Ws.async_accept(request,
                          [self = this->shared_from_this()](error_code acceptError) { self->OnAccept(acceptError); });
    }

    void Refuse(const http::request<http::string_body>& request, http::status status) {
        // Shared so that the handler can hold it: async_write reads the response until it
        // completes.
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "localbackend rooms");
        response->keep_alive(false);
        response->prepare_payload();
        http::async_write(m_Ws.next_layer(), *response,
                          [self = this->shared_from_this(), response](error_code, std::size_t) {
                              error_code ignored;
                              self->Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
                          });
    }

    void OnAccept(error_code ec) {
        if (ec) return;
        m_Id = m_Shared.nextId++;
        m_Opened = true;
        std::weak_ptr<SessionBase> weak = std::static_pointer_cast<SessionBase>(this->shared_from_this());
        // Must come before the first Read, so that the service knows the id when a message
        // arrives.
        m_Shared.service.Opened(m_Id, std::make_shared<PeerHandle>(weak), m_Address);
        Read();
    }

    void Read() {
        m_Ws.async_read(m_Buffer, [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(error_code ec) {
        if (ec) return End();
        auto data = m_Buffer.cdata();
        m_Shared.service.Received(m_Id, std::string_view(static_cast<const char*>(data.data()), data.size()),
                                  !m_Ws.got_text());
        // Only after Received, whose view points into this buffer. Without it the next message
        // would be appended to this one. Reading again only now also keeps the service's calls for
        // this connection one at a time.
        m_Buffer.consume(m_Buffer.size());
        Read();
    }

    // On the strand.
    void WriteNext() {
        {
            std::lock_guard lock(m_QueueMutex);
            if (m_Dead) return;
            if (m_Queue.empty()) {
                // The loop stops under the lock, so a Send right after it sees m_Writing false and
                // starts a new one. If Close was called, the close frame goes out instead, and
                // m_CloseSent keeps that to once.
                if (!m_Closing || m_CloseSent) {
                    m_Writing = false;
                    return;
                }
                m_CloseSent = true;
            } else {
                // The frame stays at the front until it is written, so its bytes still count as
                // unread. This second reference keeps it alive if the queue is cleared during the
                // write.
                m_Current = m_Queue.front();
            }
        }
        // Null means the close path, since OnWritten resets it after each frame.
        if (!m_Current) {
            m_Ws.async_close(m_CloseReason, [self = this->shared_from_this()](error_code) { self->End(); });
            return;
        }
        m_Ws.async_write(asio::buffer(*m_Current),
                         [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnWritten(ec); });
    }

    void OnWritten(error_code ec) {
        {
            std::lock_guard lock(m_QueueMutex);
            // A dead session has already returned its bytes and emptied its queue; subtracting
            // again would wrap the unsigned counts.
            if (!m_Dead) {
                m_QueuedBytes -= m_Current->size();
                m_Use->queued -= m_Current->size();
                m_Shared.queued -= m_Current->size();
                m_Queue.pop_front();
            }
        }
        m_Current.reset();
        if (ec) return End();
        WriteNext();
    }

    // A reader too slow for its queue: no close handshake (it would not read that either).
    void Abort() {
        error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        // Closing the socket makes pending reads and writes fail. Their handlers call End again,
        // which m_Ended stops.
        Lowest().socket().close(ignored);
        End();
    }

    // Once per opened connection, however it ended.
    void End() {
        // A failed read, a failed write and a finished close can each arrive here; the first one
        // counts. The service was never told of a session that did not open, so it gets no Closed
        // for it either.
        if (!m_Opened || m_Ended) return;
        m_Ended = true;
        {
            std::lock_guard lock(m_QueueMutex);
            m_Dead = true;
            ReleaseQueuedLocked();
            m_Queue.clear();
        }
        // Outside the lock: the service calls Send, which takes m_QueueMutex, so calling into it
        // with that mutex held could deadlock.
        m_Shared.service.Closed(m_Id);
    }

    Shared& m_Shared;
    const std::string m_Address;
    const std::shared_ptr<AddressUse> m_Use;
    websocket::stream<Stream> m_Ws;
    typename websocket::stream<Stream>::executor_type m_Executor;
    beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    RoomConnectionId m_Id = 0;
    bool m_Opened = false;  // strand only
    bool m_Ended = false;   // strand only
    RoomFrame m_Current;    // strand only: the frame being written

    std::mutex m_QueueMutex;  // the rest
    std::deque<RoomFrame> m_Queue;
    std::size_t m_QueuedBytes = 0;
    bool m_Writing = false;
    bool m_Closing = false;
    bool m_CloseSent = false;
    bool m_Dead = false;
    websocket::close_reason m_CloseReason;
};

class Listener final : public LoopbackListener {
public:
    Listener(asio::io_context& io, Shared& shared, asio::ssl::context* tls)
        : LoopbackListener(io), m_Shared(shared), m_Tls(tls) {}

private:
    void OnAcceptFailed(const error_code& ec) override {
        if (m_Shared.options.log) m_Shared.options.log("[rooms] accept failed: " + ec.message());
    }

    void OnConnection(tcp::socket socket) override {
        error_code ignored;
        std::string address = socket.remote_endpoint(ignored).address().to_string();
        // From here the place is taken, and the session's destructor gives it back.
        std::shared_ptr<AddressUse> use = m_Shared.Admit(address);
        if (!use) {
            // Closed at once: the client learns now, and the descriptor is free again.
            socket.close(ignored);
            return LogRefusal(address);
        }
        // Small frames go out at once instead of waiting for earlier ones to be acknowledged.
        socket.set_option(tcp::no_delay(true), ignored);
        if (m_Tls)
            std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(m_Shared, std::move(address),
                                                                            std::move(use), std::move(socket), *m_Tls)
                ->Run();
        else
            std::make_shared<Session<beast::tcp_stream>>(m_Shared, std::move(address), std::move(use),
                                                         std::move(socket))
                ->Run();
    }

    // One line a second at most: a flood of refusals must not flood the log.
    void LogRefusal(const std::string& address) {
        auto now = std::chrono::steady_clock::now();
        ++m_Refused;
        // Refusals in between are counted for the next line. With refusals at 0.0, 0.2, 0.5 and
        // 1.1 seconds, the first logs 1 and the last logs 3.
        if (now - m_LastRefusalLog < std::chrono::seconds(1)) return;
        m_LastRefusalLog = now;
        if (m_Shared.options.log)
            m_Shared.options.log("[rooms] connection cap reached: refused " + std::to_string(m_Refused) +
                                 " connection(s), the last from " + address);
        m_Refused = 0;
    }

    Shared& m_Shared;
    // Null for the plain listener.
    asio::ssl::context* m_Tls;
    // Touched by the accept handler only, which never runs twice at once.
    std::chrono::steady_clock::time_point m_LastRefusalLog{};
    std::size_t m_Refused = 0;
};

}  // namespace

struct RoomTransport::Runtime {
    Runtime(const RoomTransportOptions& options, RoomService& service)
        : shared{options, service}, io(std::max(options.threads, 1)), work(asio::make_work_guard(io)) {}
    // Declared first and so destroyed last: sessions that die with the io_context still return
    // their place and bytes to it.
    Shared shared;
    // Before the io_context: its pending sessions still hold TLS streams while it goes.
    std::optional<asio::ssl::context> tls;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::vector<std::thread> threads;
};

RoomTransport::RoomTransport(RoomTransportOptions options, RoomService& service)
    : m_Options(std::move(options)), m_Service(service) {}

RoomTransport::~RoomTransport() { Stop(); }

void RoomTransport::Start() {
    if (m_Runtime) return;
    auto runtime = std::make_unique<Runtime>(m_Options, m_Service);
    runtime->shared.connectionCap = ConnectionCapWithin(m_Options.connections, m_Options.descriptorsElsewhere);
    std::shared_ptr<Listener> plain;
    std::shared_ptr<Listener> secure;
    // A port kept from an earlier Start wins over the option, so a restart comes back where it
    // was.
    std::uint16_t port = m_Port != 0 ? m_Port : m_Options.port;
    std::uint16_t tlsPort = m_TlsPort != 0 ? m_TlsPort : m_Options.tlsPort;
    try {
        if (m_Options.tls) {
            runtime->tls.emplace(asio::ssl::context::tls_server);
            // Leaves TLS 1.2 and newer.
            runtime->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                      asio::ssl::context::no_tlsv1_1);
            runtime->tls->use_certificate_chain(asio::buffer(m_Options.tls->certificatePem));
            runtime->tls->use_private_key(asio::buffer(m_Options.tls->privateKeyPem), asio::ssl::context::pem);
        }
        plain = std::make_shared<Listener>(runtime->io, runtime->shared, nullptr);
        port = plain->Bind(port);
        if (m_Options.tls) {
            secure = std::make_shared<Listener>(runtime->io, runtime->shared, &*runtime->tls);
            tlsPort = secure->Bind(tlsPort);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("the room server cannot start on 127.0.0.1:" + std::to_string(port) + ": " + e.what());
    }
    // Stored only after both binds succeeded; a failed Start throws before this and leaves the
    // earlier values.
    m_Port = port;
    m_TlsPort = m_Options.tls ? tlsPort : 0;
    m_ConnectionCap = runtime->shared.connectionCap;
    plain->Accept();
    if (secure) secure->Accept();
    for (int i = 0; i < std::max(m_Options.threads, 1); ++i)
        runtime->threads.emplace_back([io = &runtime->io, log = m_Options.log] {
            // A handler's exception must not end a server thread.
            while (true) {
                try {
                    // After a handler's exception run() may be called again without a restart. It
                    // returns normally once Stop has stopped the io_context.
                    io->run();
                    return;
                } catch (const std::exception& e) {
                    if (log) log(std::string("[rooms] server thread caught: ") + e.what());
                }
            }
        });
    m_Runtime = std::move(runtime);
}

std::size_t RoomTransport::ConnectionCap() const { return m_ConnectionCap; }

void RoomTransport::Stop() {
    if (!m_Runtime) return;
    // Handlers still pending are dropped, not run. The threads must be joined before the runtime
    // they use is destroyed, so Stop must not be called from one of them.
    m_Runtime->io.stop();
    for (std::thread& thread : m_Runtime->threads) thread.join();
    // Destroying the io_context destroys every pending handler, and with them the sessions they own.
    m_Runtime.reset();
}

}  // namespace localbackend::rooms
