/*
 * Runs one WebSocket connection on an I/O thread of its own and leaves what happens in a locked
 * inbox for the main thread to take. Start parses the address, prepares TLS when needed and posts
 * the session's start; the session then goes through resolve, connect, TLS and upgrade to an open
 * stream, each step begun by the completion of the one before. Sends and closes are posted to the
 * same io_context, so the session's own state needs no lock. The first end sets m_Finished, and
 * handlers that complete later return at once.
 */
#include "engine/net/WebSocketConnection.hpp"

#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

std::string Millis(std::chrono::milliseconds d) { return std::to_string(d.count()) + " ms"; }

// What the I/O thread shares with the main thread; it outlives the io_context and the session.
struct Shared {
    // The address, its parts and the settings are written before the thread exists and only read
    // afterwards, so they are used without the mutex.
    std::string url;
    WebSocketUrl parts;
    WebSocketSettings settings;
    // Set before the end is queued, so once a drain has seen the last notice, Send on the main
    // thread is already refused.
    std::atomic<bool> ended{false};

    mutable std::mutex mutex;
    WebSocketInbox inbox;

    void Push(WebSocketNotice::Kind kind, bool binary = false, int code = 0, std::string_view data = {}) {
        // No size limit here: the open and close notices get in even when the inbox is full.
        std::lock_guard lock(mutex);
        inbox.Add(kind, binary, code, data.data(), data.size());
    }
    // False, queuing nothing, when the message would take the inbox past maxInboxBytes.
    bool PushMessage(bool binary, std::string_view data) {
        std::lock_guard lock(mutex);
        std::size_t limit = settings.maxInboxBytes;
        // The notice's own size counts too, so a message of exactly maxInboxBytes is refused even
        // by an empty inbox.
        if (limit > 0 && inbox.payloadBytes + data.size() + sizeof(WebSocketNotice) > limit) return false;
        inbox.Add(WebSocketNotice::Kind::Message, binary, 0, data.data(), data.size());
        return true;
    }
    // The two notices of a failed connection, queued together so a drain never sees one without the other.
    void PushFailure(const std::string& reason) {
        std::lock_guard lock(mutex);
        inbox.Add(WebSocketNotice::Kind::Error, false, 0, reason.data(), reason.size());
        inbox.Add(WebSocketNotice::Kind::Close, false, WebSocketCloseCode::Abnormal, nullptr, 0);
    }
};

// Host names are resolved on a detached helper thread: getaddrinfo cannot be cancelled, and a resolve stuck
// on a dead DNS server must not hold up the join of the I/O thread (Asio's own resolver joins its worker
// when the io_context is destroyed). The ticket is the only link back; Cancel drops the completion.
using ResolveResult = std::variant<std::vector<tcp::endpoint>, std::string>;

// Shared by the session and the helper thread; whichever of them takes `done` first, under the
// mutex, decides whether the result is delivered.
struct ResolveTicket {
    std::mutex mutex;
    // Runs on the I/O thread; it holds a work guard so the io_context waits for it.
    std::function<void(ResolveResult)> done;

    void Cancel() {
        // Receives the function so that it is destroyed after the lock is released: it holds the
        // session and a work guard, whose destructors should not run under the mutex.
        std::function<void(ResolveResult)> dropped;
        {
            std::lock_guard lock(mutex);
            dropped = std::move(done);
            // A moved-from std::function is in an unspecified state, and the helper thread tests
            // this one for null.
            done = nullptr;
        }
    }
};

// Blocks for as long as the system's lookup takes. Returns the endpoints in the order the system
// gave them, or the reason as text when there are none.
ResolveResult ResolveNow(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Asks only for address families this machine has an address for, so no time goes into
    // connects that cannot succeed.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) return std::string(::gai_strerror(rc));
    std::vector<tcp::endpoint> endpoints;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in{};
            // Copied out rather than cast, which avoids alignment and aliasing trouble with the
            // generic sockaddr.
            std::memcpy(&in, ai->ai_addr, sizeof(in));
            asio::ip::address_v4::bytes_type bytes{};
            std::memcpy(bytes.data(), &in.sin_addr, bytes.size());
            endpoints.emplace_back(asio::ip::address_v4(bytes), port);
        } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 in6{};
            std::memcpy(&in6, ai->ai_addr, sizeof(in6));
            asio::ip::address_v6::bytes_type bytes{};
            std::memcpy(bytes.data(), &in6.sin6_addr, bytes.size());
            // The scope id names the network interface; a link-local address cannot be reached
            // without it.
            endpoints.emplace_back(asio::ip::address_v6(bytes, in6.sin6_scope_id), port);
        }
    }
    ::freeaddrinfo(list);
    if (endpoints.empty()) return std::string("no address of a supported family");
    return endpoints;
}

void StartResolve(const std::shared_ptr<ResolveTicket>& ticket, asio::any_io_executor executor, std::string host,
                  std::uint16_t port) {
    std::thread([ticket, executor = std::move(executor), host = std::move(host), port]() mutable {
        // Done before the lock is taken, so Cancel never waits for a slow lookup.
        ResolveResult result = ResolveNow(host, port);
        // Held across the post: the connection's destructor calls Cancel before the io_context
        // goes, so it waits here until the post has finished with the executor.
        std::lock_guard lock(ticket->mutex);
        if (!ticket->done) return;
        asio::post(executor,
                   [fn = std::move(ticket->done), result = std::move(result)]() mutable { fn(std::move(result)); });
        // Breaks the ring of ticket, function and session; from here the posted handler alone
        // keeps the function.
        ticket->done = nullptr;
    }).detach();
}

// A TCP socket whose WebSocket teardown closes at once. Beast's own teardown waits for the peer to close
// the TCP connection, so after a protocol error of ours (a frame header past the limit, a text frame that
// is not UTF-8) a peer that never closes held the error back until a time-out, whose "Bad file
// descriptor" then took the place of the real cause.
class Socket : public tcp::socket {
public:
    using tcp::socket::socket;
};

// Ends the TCP connection without waiting for the peer. Errors are ignored because the socket may
// already be closed. The overloads below take the Socket type exactly, which is why they are
// preferred to Beast's for tcp::socket.
void CloseNow(Socket& socket) {
    error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

// Found by argument-dependent lookup from Beast's close and failure paths, in place of its own.
[[maybe_unused]] void teardown(beast::role_type, Socket& socket, error_code& ec) {
    CloseNow(socket);
    // Success is reported so that Beast passes on the error that led to the teardown, not one from
    // closing.
    ec = {};
}

template <class Handler>
void async_teardown(beast::role_type, Socket& socket, Handler&& handler) {
    CloseNow(socket);
    // Posted, not called: a completion handler must not run inside the function that starts its
    // operation.
    asio::post(socket.get_executor(), beast::bind_front_handler(std::forward<Handler>(handler), error_code{}));
}

// Under TLS too: no close_notify exchange after the WebSocket close (or failure).
[[maybe_unused]] void teardown(beast::role_type, beast::ssl_stream<Socket>& stream, error_code& ec) {
    CloseNow(beast::get_lowest_layer(stream));
    ec = {};
}

template <class Handler>
void async_teardown(beast::role_type, beast::ssl_stream<Socket>& stream, Handler&& handler) {
    // Goes past the TLS layer straight to the TCP socket, as a TLS shutdown would wait for the
    // peer's answer.
    CloseNow(beast::get_lowest_layer(stream));
    asio::post(stream.get_executor(), beast::bind_front_handler(std::forward<Handler>(handler), error_code{}));
}

// Hides whether the session runs over TLS, so the connection can hold either kind. Start, Send and
// Close run on the I/O thread; Abandon runs on the main thread once that one has been joined.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Start() = 0;
    virtual void Send(bool binary, std::string data) = 0;
    virtual void Close(int code, std::string reason) = 0;
    // After the I/O thread has stopped: drop what keeps the session alive outside the io_context.
    virtual void Abandon() = 0;
};

// One connection from resolve to end, over TLS or plain TCP. Each pending handler holds a
// shared_ptr to the session, so it lives until the last of them has run or has been destroyed with
// the io_context.
template <bool Secure>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Secure>> {
public:
    // A bare socket under the WebSocket: the deadlines are this session's own timer and the WebSocket's
    // timeouts, and beast::tcp_stream's per-operation bookkeeping would cost a quarter of the read path.
    using Next = std::conditional_t<Secure, beast::ssl_stream<Socket>, Socket>;

    // The extra arguments go to the layer under the WebSocket: the TLS context for a secure
    // session, nothing for a plain one.
    template <class... StreamArgs>
    Session(Shared& shared, asio::io_context& io, StreamArgs&&... streamArgs)
        : m_Shared(shared), m_Timer(io), m_Ws(io, std::forward<StreamArgs>(streamArgs)...) {}

    void Start() override {
        m_Phase = Phase::Resolving;
        // One deadline for resolving and connecting together: Connect does not arm it again.
        Arm(m_Shared.settings.connectTimeout);
        const std::string& host = m_Shared.parts.host;
        error_code ec;
        // A host that is already an address needs no lookup and no helper thread.
        asio::ip::address address = asio::ip::make_address(host, ec);
        if (!ec) {
            Connect({tcp::endpoint(address, m_Shared.parts.port)});
            return;
        }
        m_Resolve = std::make_shared<ResolveTicket>();
        // The work guard matters when connectTimeout is 0: no timer is pending then, and run()
        // would return while the lookup is still going on.
        m_Resolve->done = [self = this->shared_from_this(), guard = asio::make_work_guard(m_Ws.get_executor())](
                              ResolveResult result) { self->OnResolved(std::move(result)); };
        StartResolve(m_Resolve, m_Ws.get_executor(), host, m_Shared.parts.port);
    }

    void Send(bool binary, std::string data) override {
        // Frames posted after a close or after the end are dropped here without a notice.
        if (m_Finished || m_CloseQueued) return;
        m_Queue.push_back({binary ? Outgoing::Binary : Outgoing::Text, std::move(data), 0});
        // Before that the frame stays in the queue, and OnUpgraded starts the writing.
        if (m_Phase == Phase::Open) WriteNext();
    }

    void Close(int code, std::string reason) override {
        if (m_Finished || m_CloseQueued) return;
        // Set before Finish, which reads it to report a close instead of an error.
        m_CloseQueued = true;
        if (m_Phase != Phase::Open) {
            // Nothing to close politely yet: abandon the attempt.
            Finish({});
            return;
        }
        // The close takes its place in the frame queue: with A in flight and B waiting the queue
        // is A, B, close, and B still goes out first.
        m_Queue.push_back({Outgoing::CloseFrame, std::move(reason), code});
        WriteNext();
    }

    void Abandon() override {
        // Frees the function that holds the session; otherwise the two would keep each other
        // alive.
        if (m_Resolve) m_Resolve->Cancel();
    }

private:
    enum class Phase { Resolving, Connecting, Tls, Upgrade, Open };
    struct Outgoing {
        enum Kind { Text, Binary, CloseFrame } kind;
        std::string data;  // the payload, or the close reason
        int code;
    };

    // What every handler captures, so an operation cannot outlive the session it reports to.
    std::shared_ptr<Session> Self() { return this->shared_from_this(); }
    tcp::socket& Tcp() { return beast::get_lowest_layer(m_Ws); }

    // Arms the deadline of the current phase (0 = none).
    void Arm(std::chrono::milliseconds limit) {
        // Cancelling does not reach a wait whose handler is already queued without an error. The
        // counter does: a handler armed as 1 finds 2 here and returns.
        ++m_Deadline;
        m_Timer.cancel();
        // Comes after the cancel, so a limit of 0 also switches off the previous phase's deadline.
        if (limit.count() <= 0) return;
        m_Timer.expires_after(limit);
        m_Timer.async_wait([self = Self(), deadline = m_Deadline](error_code ec) {
            if (ec || deadline != self->m_Deadline || self->m_Finished) return;
            // The phase at this moment decides which time-out text Describe gives.
            self->Finish(beast::error::timeout);
        });
    }

    void OnResolved(ResolveResult result) {
        if (m_Finished) return;
        if (auto* reason = std::get_if<std::string>(&result)) {
            Fail("could not resolve '" + m_Shared.parts.host + "' for " + m_Shared.url + ": " + *reason);
            return;
        }
        Connect(std::get<std::vector<tcp::endpoint>>(std::move(result)));
    }

    void Connect(std::vector<tcp::endpoint> endpoints) {
        m_Phase = Phase::Connecting;
        m_Endpoints = std::move(endpoints);
        // Tries the endpoints in turn until one accepts; the error is the last one's, so a host
        // with a dead IPv6 address still connects over IPv4.
        asio::async_connect(Tcp(), m_Endpoints,
                            [self = Self()](error_code ec, const tcp::endpoint&) { self->OnConnected(ec); });
    }

    void OnConnected(error_code ec) {
        if (m_Finished) return;
        if (ec) return Finish(ec);
        error_code ignored;
        // Sends small frames at once instead of holding them back to fill a packet. The connection
        // also works without it, so a failure is ignored.
        Tcp().set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
            m_Phase = Phase::Tls;
            Arm(m_Shared.settings.handshakeTimeout);
            SSL* handle = m_Ws.next_layer().native_handle();
            const std::string& host = m_Shared.parts.host;
            error_code addressError;
            // Only the error is of interest: it is set when the host is a name and not an address.
            asio::ip::make_address(host, addressError);
            // Peer verification alone checks the certificate chain; the host set here makes
            // OpenSSL also check, during the handshake, that the certificate was issued for it.
            X509_VERIFY_PARAM* param = SSL_get0_param(handle);
            // Allows a wildcard only as a whole label: '*.host' can match, 'w*.host' cannot.
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            bool named = true;
            if (addressError) {
                // SNI carries names only, never an address literal (SSL_set_tlsext_host_name, minus the C cast).
                named = SSL_ctrl(handle, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                                 const_cast<char*>(host.c_str())) == 1 &&
                        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
            } else {
                // An address is compared with the IP entries of the certificate, not with its DNS
                // names.
                named = X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
            }
            // Going on would mean a handshake that does not check who the certificate belongs to.
            if (!named) return Fail("could not set the TLS host name '" + host + "' for " + m_Shared.url);
            m_Ws.next_layer().async_handshake(ssl::stream_base::client,
                                              [self = Self()](error_code e) { self->OnTls(e); });
        } else {
            Upgrade();
        }
    }

    void OnTls(error_code ec) {
        if (m_Finished) return;
        if (ec) return Finish(ec);
        Upgrade();
    }

    // Reached from OnConnected without TLS and from OnTls with it; either way the HTTP upgrade
    // gets a handshakeTimeout of its own.
    void Upgrade() {
        m_Phase = Phase::Upgrade;
        Arm(m_Shared.settings.handshakeTimeout);
        m_Ws.set_option(
            websocket::stream_base::decorator([headers = m_Shared.settings.headers](websocket::request_type& req) {
                // Set first, so a User-Agent among the caller's headers replaces it.
                req.set(beast::http::field::user_agent, "zentrik-engine");
                for (const auto& [name, value] : headers) req.set(name, value);
            }));
        m_Ws.read_message_max(m_Shared.settings.maxMessageBytes);
        // The response is a member because it must last until the handler runs, and Describe reads
        // the HTTP status from it when the upgrade is declined.
        m_Ws.async_handshake(m_Response, m_Shared.parts.HostHeader(), m_Shared.parts.target,
                             [self = Self()](error_code ec) { self->OnUpgraded(ec); });
    }

    void OnUpgraded(error_code ec) {
        if (m_Finished) return;
        if (ec) return Finish(ec);
        m_Phase = Phase::Open;
        // Ends this session's own deadline; from here Beast's timeouts watch the stream.
        Arm(std::chrono::milliseconds(0));
        websocket::stream_base::timeout timeouts{};
        const auto& s = m_Shared.settings;
        timeouts.handshake_timeout = s.handshakeTimeout.count() > 0
                                         ? websocket::stream_base::duration(s.handshakeTimeout)
                                         : websocket::stream_base::none();
        timeouts.idle_timeout = s.idleTimeout.count() > 0 ? websocket::stream_base::duration(s.idleTimeout)
                                                          : websocket::stream_base::none();
        // Beast sends a ping when half the idle time has passed in silence, so a quiet but live
        // server is not taken for a dead one.
        timeouts.keep_alive_pings = true;
        m_Ws.set_option(timeouts);
        // Queued before the first read starts, so Open always comes ahead of any message in the
        // inbox.
        m_Shared.Push(WebSocketNotice::Kind::Open);
        Read();
        // Sends what was queued while the connection was being made.
        WriteNext();
    }

    void Read() {
        // Completes with one whole message in the buffer. OnRead starts the next read, so there is
        // never more than one at a time.
        m_Ws.async_read(m_Buffer, [self = Self()](error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(error_code ec) {
        if (m_Finished) return;
        if (ec) return Finish(ec);
        // A flat_buffer keeps its content in one piece, so one pointer covers the message.
        const auto* bytes = static_cast<const char*>(m_Buffer.cdata().data());
        if (!m_Shared.PushMessage(!m_Ws.got_text(), std::string_view(bytes, m_Buffer.size()))) return Overflow();
        // A read appends to the buffer; without this the next message would begin with the bytes
        // of this one.
        m_Buffer.clear();
        Read();
    }

    // Nobody drained while the inbox filled: close with 1009 rather than buffer without end.
    void Overflow() {
        // Comes first, so the session counts as finished and its other handlers queue nothing
        // after the failure.
        End();
        m_Shared.PushFailure("more than " + std::to_string(m_Shared.settings.maxInboxBytes) + " bytes from " +
                             m_Shared.url +
                             " waited for a drain; the connection was closed (close code 1009)");
        m_Buffer.clear();
        websocket::close_reason reason(websocket::close_code::too_big, "inbox full");
        // The socket is dropped only when the close has completed or failed; dropping it now would
        // lose the close frame.
        m_Ws.async_close(reason, [self = Self()](error_code) { self->DropSocket(); });
    }

    // Beast allows one write at a time: the queue's front is in flight while m_Writing.
    void WriteNext() {
        // Called after each change that may allow a write, so it has to do nothing when one is in
        // flight or the stream is not open.
        if (m_Writing || m_Queue.empty() || m_Finished || m_Phase != Phase::Open) return;
        m_Writing = true;
        Outgoing& item = m_Queue.front();
        if (item.kind == Outgoing::CloseFrame) {
            websocket::close_reason reason(static_cast<websocket::close_code>(item.code), item.data);
            // m_Writing stays true after this, so nothing is ever written behind the close frame.
            m_Ws.async_close(reason, [self = Self()](error_code ec) { self->OnClosed(ec); });
            return;
        }
        m_Ws.binary(item.kind == Outgoing::Binary);
        // The write reads the item's own string. Adding to the back of a deque leaves references
        // to its elements valid, so Send may queue more meanwhile.
        m_Ws.async_write(asio::buffer(item.data), [self = Self()](error_code ec, std::size_t) { self->OnWritten(ec); });
    }

    void OnWritten(error_code ec) {
        m_Writing = false;
        if (m_Finished) return;
        if (ec) return Finish(ec);
        // Removed only now, as the write was reading from it until this handler ran.
        m_Queue.pop_front();
        WriteNext();
    }

    void OnClosed(error_code ec) {
        // The read loop normally reports the end first (with the server's close frame).
        Finish(ec ? ec : error_code(websocket::error::closed));
    }

    // For failures that have a text of their own instead of an error code: a failed lookup or TLS
    // host name.
    void Fail(const std::string& reason) {
        if (m_Finished) return;
        End();
        m_Shared.PushFailure(reason);
        DropSocket();
    }

    // The one end of the session: a close notice, or an error notice and then a close notice.
    void Finish(error_code ec) {
        // The read loop, a write, the close and the deadline can all report the same end; the
        // first one decides the notices.
        if (m_Finished) return;
        End();
        if (ec == websocket::error::closed) {
            // A close frame without a code leaves 0 here, reported as 1005; a peer's 1001 is
            // passed on as it is.
            int code = m_Ws.reason().code;
            m_Shared.Push(WebSocketNotice::Kind::Close, false, code == 0 ? WebSocketCloseCode::NoStatus : code);
            return;  // Beast has done (or is doing) the closing handshake and the TCP teardown.
        }
        if (m_CloseQueued) {
            // Asked to close: however it ended, that is a close, not an error.
            m_Shared.Push(WebSocketNotice::Kind::Close, false, WebSocketCloseCode::Abnormal);
        } else {
            m_Shared.PushFailure(Describe(ec));
        }
        // Closing the socket makes the operations still pending complete with an error; their
        // handlers then find m_Finished set.
        DropSocket();
    }

    void End() {
        m_Finished = true;
        m_Shared.ended = true;
        // Makes a deadline handler that is already queued out of date, as in Arm.
        ++m_Deadline;
        m_Timer.cancel();
        // A write in flight still reads the front item until its handler runs.
        m_Queue.erase(m_Writing ? std::next(m_Queue.begin()) : m_Queue.begin(), m_Queue.end());
        // The lookup itself cannot be stopped, but its result is no longer delivered and the
        // session is released.
        if (m_Resolve) m_Resolve->Cancel();
    }

    void DropSocket() {
        error_code ignored;
        Tcp().shutdown(tcp::socket::shutdown_both, ignored);
        Tcp().close(ignored);
    }

    // Turns the error into the text of the Error notice. The same code means different things at
    // different stages, so the phase, which End leaves alone, is looked at first.
    std::string Describe(error_code ec) {
        const std::string& url = m_Shared.url;
        const auto& s = m_Shared.settings;
        const bool timedOut = ec == beast::error::timeout;
        switch (m_Phase) {
            case Phase::Resolving:
            case Phase::Connecting:
                if (timedOut) return "connecting to " + url + " timed out after " + Millis(s.connectTimeout);
                return "could not connect to " + url + ": " + ec.message();
            case Phase::Tls: {
                if (timedOut) return "the TLS handshake with " + url + " timed out after " + Millis(s.handshakeTimeout);
                std::string text = "the TLS handshake with " + url + " failed: " + ec.message();
                if constexpr (Secure) {
                    // The handshake error only says that verification failed; OpenSSL keeps the
                    // reason, such as an expired certificate, separately.
                    long verify = SSL_get_verify_result(m_Ws.next_layer().native_handle());
                    if (verify != X509_V_OK)
                        text += std::string(" (certificate: ") + X509_verify_cert_error_string(verify) + ")";
                }
                return text;
            }
            case Phase::Upgrade:
                if (timedOut)
                    return "the WebSocket handshake with " + url + " timed out after " + Millis(s.handshakeTimeout);
                if (ec == websocket::error::upgrade_declined)
                    return "the server at " + url + " refused the WebSocket upgrade with HTTP " +
                           std::to_string(m_Response.result_int());
                return "the WebSocket handshake with " + url + " failed: " + ec.message();
            case Phase::Open:
                break;
        }
        // With the stream open this means silence: a close that times out has m_CloseQueued set
        // and never gets here.
        if (timedOut) return "nothing received from " + url + " for " + Millis(s.idleTimeout) + " (idle time-out)";
        if (ec == websocket::error::message_too_big)
            return "a message from " + url + " is larger than the limit of " + std::to_string(s.maxMessageBytes) +
                   " bytes; the connection was failed (close code 1009)";
        if (ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == asio::error::connection_reset)
            return "the connection to " + url + " was lost without a close frame (" + ec.message() + ")";
        // Compared before the general protocol condition below, so it gets its more exact text.
        if (ec == websocket::error::bad_frame_payload)
            return "a frame from " + url + " carries an invalid payload (a text frame that is not UTF-8, or a bad close"
                   " frame); the connection was failed (close code 1007)";
        if (ec == websocket::condition::protocol_violation)
            return "protocol error from " + url + ": " + ec.message() + " (close code 1002)";
        return "the connection to " + url + " failed: " + ec.message();
    }

    // A reference into the connection's Impl, where `shared` is the first member and so is
    // destroyed last.
    Shared& m_Shared;
    asio::steady_timer m_Timer;
    std::uint64_t m_Deadline = 0;
    websocket::stream<Next> m_Ws;
    websocket::response_type m_Response;
    beast::flat_buffer m_Buffer;
    std::vector<tcp::endpoint> m_Endpoints;
    std::shared_ptr<ResolveTicket> m_Resolve;
    std::deque<Outgoing> m_Queue;
    Phase m_Phase = Phase::Resolving;
    // True from the start of a write to its handler, and for good once the close frame has been
    // started.
    bool m_Writing = false;
    bool m_CloseQueued = false;
    bool m_Finished = false;
};

}  // namespace

// The order of the members matters: they are destroyed from the last to the first, so the
// io_context and the handlers it still holds go before the TLS context and the shared data those
// use.
struct WebSocketConnection::Impl {
    Shared shared;
    std::optional<ssl::context> tls;
    // One thread runs every socket and timer operation (the main thread only posts and stops): no locking
    // in the reactor.
    asio::io_context io{BOOST_ASIO_CONCURRENCY_HINT_UNSAFE_IO};
    std::shared_ptr<SessionBase> session;
    std::thread thread;
    bool started = false;
};

WebSocketConnection::WebSocketConnection(std::string url, const WebSocketSettings& settings)
    : m_Impl(std::make_unique<Impl>()) {
    m_Impl->shared.url = std::move(url);
    m_Impl->shared.settings = settings;
}

WebSocketConnection::~WebSocketConnection() {
    Impl& impl = *m_Impl;
    // Makes run() return after the handler it is in, without waiting for pending network
    // operations.
    impl.io.stop();
    if (impl.thread.joinable()) impl.thread.join();
    // The thread is gone: cut the resolver's link, then let the io_context destroy the session's handlers
    // (and with them the session and its sockets) before the rest.
    if (impl.session) impl.session->Abandon();
    impl.session.reset();
}

void WebSocketConnection::Start() {
    Impl& impl = *m_Impl;
    // A connection is used once; WebSocket::Connect makes a new object for each attempt.
    if (impl.started) return;
    impl.started = true;
    std::string error;
    if (!WebSocketUrl::Parse(impl.shared.url, impl.shared.parts, error)) {
        // No session and no thread exist after a bad address; the two queued notices are all the
        // client gets.
        impl.shared.ended = true;
        impl.shared.PushFailure(error);
        return;
    }
    try {
        if (impl.shared.parts.secure) {
            impl.tls.emplace(ssl::context::tls_client);
            SSL_CTX_set_min_proto_version(impl.tls->native_handle(), TLS1_2_VERSION);
            impl.tls->set_default_verify_paths();
            const WebSocketSettings& s = impl.shared.settings;
            if (!s.extraCaFile.empty()) {
                error_code ec;
                impl.tls->load_verify_file(s.extraCaFile, ec);
                if (ec)
                    throw std::runtime_error("could not load the extra certificate authority file '" + s.extraCaFile +
                                             "': " + ec.message());
            }
            if (!s.extraCaPem.empty()) {
                error_code ec;
                impl.tls->add_certificate_authority(asio::buffer(s.extraCaPem), ec);
                if (ec) throw std::runtime_error("could not add the extra certificate authority: " + ec.message());
            }
            // This and the certificate settings above come before the session is made, because its
            // TLS stream takes them from the context on creation.
            impl.tls->set_verify_mode(ssl::verify_peer);
            impl.session = std::make_shared<Session<true>>(impl.shared, impl.io, *impl.tls);
        } else {
            impl.session = std::make_shared<Session<false>>(impl.shared, impl.io);
        }
        // Posted before the thread starts: run() returns at once when it finds no work.
        asio::post(impl.io, [session = impl.session] { session->Start(); });
        // The reference to Impl stays valid because it lives on the heap and the destructor joins
        // this thread before freeing it.
        impl.thread = std::thread([&impl] {
            try {
                impl.io.run();
            } catch (const std::exception& e) {
                // An exception thrown by a handler ends the loop. The exchange keeps a failure
                // from being added when the session has already reported its end.
                if (!impl.shared.ended.exchange(true))
                    impl.shared.PushFailure("internal error on the connection to " + impl.shared.url + ": " + e.what());
            }
        });
    } catch (const std::exception& e) {
        impl.shared.ended = true;
        // Without a session Send returns false and Close does nothing, for example when the thread
        // could not be created.
        impl.session.reset();
        impl.shared.PushFailure(std::string("could not start the connection to ") + impl.shared.url + ": " + e.what());
    }
}

bool WebSocketConnection::Send(bool binary, std::string data) {
    Impl& impl = *m_Impl;
    // True means only that the frame was handed over: if the connection ends before the posted
    // call runs, the session drops it.
    if (!impl.session || impl.shared.ended) return false;
    asio::post(impl.io, [session = impl.session, binary, data = std::move(data)]() mutable {
        session->Send(binary, std::move(data));
    });
    return true;
}

void WebSocketConnection::Close(int code, std::string reason) {
    Impl& impl = *m_Impl;
    // Nothing to do after the end, as the notice of it is already queued or about to be.
    if (!impl.session || impl.shared.ended) return;
    asio::post(impl.io, [session = impl.session, code, reason = std::move(reason)]() mutable {
        session->Close(code, std::move(reason));
    });
}

void WebSocketConnection::TakeNotices(WebSocketInbox& out) {
    Shared& shared = m_Impl->shared;
    std::lock_guard lock(shared.mutex);
    // Whatever `out` held becomes the new inbox, so it must come in empty; its buffers are then
    // reused by the I/O thread. Only a swap happens under the lock, so the I/O thread is hardly
    // held up.
    std::swap(out, shared.inbox);
}

std::size_t WebSocketConnection::QueuedCount() const {
    Shared& shared = m_Impl->shared;
    // The I/O thread may be adding a notice at this moment, so even reading the size needs the
    // lock.
    std::lock_guard lock(shared.mutex);
    return shared.inbox.notices.size();
}

}  // namespace engine
