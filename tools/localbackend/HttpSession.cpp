/*
 * Serves one connection as a chain of asynchronous steps: TLS handshake if any, header, 100
 * Continue if asked for, body, plan from BackendCore, handler, answer, then the next header while
 * keep-alive holds. Each pending operation owns a shared pointer to the session, so a step that
 * starts nothing further ends it and thereby closes the socket. The steps follow one another,
 * which lets them share the parser and output buffers without a lock. Handlers of worker routes
 * run on the thread pool and post their answer back to the stream's executor. An accepted
 * WebSocket upgrade takes the stream away.
 */
#include "localbackend/HttpSession.hpp"

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/Log.hpp"
#include "localbackend/Envelope.hpp"
#include "localbackend/UrlEncoding.hpp"
#include "localbackend/WebSocketSession.hpp"

namespace localbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

Request MakeRequest(const http::request<http::string_body>& message, ConnectionId id, bool secure) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    // "/a/b?x=1" gives path "/a/b" and query "x=1", while target keeps the whole text. Without a
    // question mark find returns npos, so path is the whole target and query stays empty.
    std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);
    request.queryParams = ParseForm(request.query);
    for (const auto& field : message) request.headers.Add(std::string(field.name_string()), std::string(field.value()));
    request.body = message.body();
    std::string type = ToLower(request.headers.Get("content-type"));
    // Matched as a prefix so that a parameter after the media type, as in "; charset=utf-8", does
    // not prevent the form from being parsed.
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) request.form = ParseForm(request.body);
    request.secure = secure;
    request.upgrade = beast::websocket::is_upgrade(message);
    request.connection = id;
    request.version = message.version();
    return request;
}

namespace {

// HTTP gives 1xx, 204 and 304 answers no body. Bytes sent after one of them would be read as the
// start of the next answer on a kept connection.
bool HasBody(int status) { return !(status / 100 == 1 || status == 204 || status == 304); }

// The status line and header block of an answer announcing contentLength body bytes.
std::string Head(const Response& response, bool keepAlive, std::size_t contentLength) {
    // A status Beast does not know, such as 299, yields "<unknown-status>" and goes out as
    // "HTTP/1.1 299 Unknown".
    auto obsolete = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(response.status)));
    std::string_view reason(obsolete.data(), obsolete.size());
    if (reason == "<unknown-status>") reason = "Unknown";
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason) + "\r\n";
    head += "Server: localbackend\r\n";
    bool ownType = false;
    for (const auto& [name, value] : response.headers) {
        // These three describe the framing and the connection's fate, which are decided here. A
        // handler's own copy could contradict the bytes really sent and leave the client waiting
        // or out of step.
        if (EqualsIgnoreCase(name, "content-length") || EqualsIgnoreCase(name, "connection") ||
            EqualsIgnoreCase(name, "transfer-encoding"))
            continue;
        if (EqualsIgnoreCase(name, "content-type")) ownType = true;
        head.append(name).append(": ").append(value).append("\r\n");
    }
    // A Content-Type among the handler's headers wins over response.contentType, so the header is
    // not sent twice.
    if (!ownType && !response.contentType.empty() && HasBody(response.status))
        head += "Content-Type: " + response.contentType + "\r\n";
    if (HasBody(response.status)) head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    // Used with if constexpr, so the plain instantiation never compiles calls to handshake or
    // shutdown members that tcp_stream lacks.
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;

    template <class... Args>
    HttpSession(std::shared_ptr<BackendCore> core, asio::thread_pool::executor_type workers, ConnectionSlot slot,
                std::string remoteAddress, Args&&... streamArgs)
        : m_Stream(std::forward<Args>(streamArgs)...),
          m_Core(std::move(core)),
          m_Workers(std::move(workers)),
          m_Slot(std::move(slot)),
          m_RemoteAddress(std::move(remoteAddress)),
          m_Timer(m_Stream.get_executor()),
          m_Id(m_Core->NextConnectionId()) {}

    // Runs the first step on the connection's strand.
    void Run() { asio::dispatch(m_Stream.get_executor(), beast::bind_front_handler(&HttpSession::OnRun, Self())); }

private:
    std::shared_ptr<HttpSession> Self() { return this->shared_from_this(); }
    // The deadlines belong to the tcp_stream, which lies under the TLS layer when there is one.
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(m_Stream); }
    const BackendOptions& Options() const { return m_Core->Options(); }

    void OnRun() {
        // Checked before the handshake and before any read, so a held client gets no reply even to
        // its TLS hello.
        if (m_Core->ServerFault() == Fault::HoldConnection) return Discard();
        if constexpr (kSecure) {
            Lowest().expires_after(Options().readTimeout);
            m_Stream.async_handshake(asio::ssl::stream_base::server,
                                     beast::bind_front_handler(&HttpSession::OnHandshake, Self()));
        } else {
            ReadHeader();
        }
    }

    // A failed handshake is the client's refusal of the certificate (or a plain client): nothing to log.
    void OnHandshake(error_code ec) {
        if (!ec) ReadHeader();
    }

    void ReadHeader() {
        // A parser takes one message only, so each request needs a new one. m_Buffer is kept,
        // because it may already hold the start of the next request.
        m_Parser.emplace();
        m_Parser->body_limit(Options().maxBodyBytes);
        // On a kept connection this deadline also limits how long the client may stay idle before
        // its next request.
        Lowest().expires_after(Options().readTimeout);
        http::async_read_header(m_Stream, m_Buffer, *m_Parser,
                                beast::bind_front_handler(&HttpSession::OnHeader, Self()));
    }

    void OnHeader(error_code ec, std::size_t) {
        if (ec) return OnReadError(ec);
        // libcurl waits for this before it sends a larger body.
        auto expect = m_Parser->get()[http::field::expect];
        if (EqualsIgnoreCase(std::string_view(expect.data(), expect.size()), "100-continue")) {
            // Kept in a member because the buffer must outlive this function, until OnContinue is
            // called.
            m_Out = "HTTP/1.1 100 Continue\r\n\r\n";
            Lowest().expires_after(Options().writeTimeout);
            asio::async_write(m_Stream, asio::buffer(m_Out),
                              beast::bind_front_handler(&HttpSession::OnContinue, Self()));
            return;
        }
        ReadBody();
    }

    void OnContinue(error_code ec, std::size_t) {
        if (!ec) ReadBody();
    }

    void ReadBody() {
        // A new deadline, so the body does not have to arrive in what is left of the header's
        // time. The same parser goes on from the header it already holds.
        Lowest().expires_after(Options().readTimeout);
        http::async_read(m_Stream, m_Buffer, *m_Parser, beast::bind_front_handler(&HttpSession::OnRead, Self()));
    }

    void OnReadError(error_code ec) {
        // The peer closed between two requests, which is the normal end of a kept connection.
        if (ec == http::error::end_of_stream) return Shutdown();
        // Comparing categories separates Beast's HTTP parse errors from socket errors.
        // partial_message has the HTTP category too, but means that the peer left in the middle of
        // a message, so no answer is tried.
        if (ec.category() == error_code(http::error::end_of_stream).category() && ec != http::error::partial_message) {
            // The request itself is malformed (a closed or timed-out connection is not).
            engine::Log::Error("[localbackend] connection " + std::to_string(m_Id) + ": bad request: " + ec.message());
            bool tooLarge = ec == http::error::body_limit || ec == http::error::header_limit;
            // After a parse error the start of the next request can't be found, so the connection
            // can't be kept. m_Head is reset because it still describes the previous request:
            // after a HEAD, the error body would be left out.
            m_KeepAlive = false;
            m_Head = false;
            return Answer(tooLarge ? ErrorResponse(413, "Payload Too Large", ec.message())
                                   : ErrorResponse(400, "Bad Request", ec.message()),
                          RouteOptions{}, false);
        }
        // Time-outs, resets and aborts: the connection is simply over.
    }

    void OnRead(error_code ec, std::size_t) {
        if (ec) return OnReadError(ec);
        http::request<http::string_body> message = m_Parser->release();
        Request request = MakeRequest(message, m_Id, kSecure);
        request.remoteAddress = m_RemoteAddress;
        if constexpr (kSecure) request.tlsResumed = SSL_session_reused(m_Stream.native_handle()) == 1;
        m_KeepAlive = message.keep_alive();
        m_Head = request.method == "HEAD";
        BackendCore::HttpPlan plan;
        if (request.upgrade) {
            BackendCore::UpgradePlan upgrade = m_Core->PlanUpgrade(request);
            if (upgrade.accept) {
                // Recorded before the moves below empty request. The slot moves along with the
                // stream, so the connection still counts against the cap after this session is
                // gone.
                m_Core->RecordRequest(request);
                // The stream moves to the WebSocket session; this session ends here.
                StartWebSocketSession(std::move(m_Stream), m_Core, std::move(request), std::move(message),
                                      std::move(upgrade), std::move(m_Slot));
                return;
            }
            // A refused upgrade is answered as ordinary HTTP, through the same steps as any other
            // request.
            plan = std::move(upgrade.http);
        } else {
            plan = m_Core->PlanHttp(request);
        }
        // The params come from the plan, so they must be filled in before recording for the
        // recorded request to show them.
        request.params = std::move(plan.params);
        m_Core->RecordRequest(request);

        Fault fault = plan.options.fault;
        // These faults and HtmlError502 leave before the handler runs, so its side effects do not
        // happen. SlowDrip and CloseMidBody let it run and are applied to its response in Answer.
        if (fault == Fault::NeverAnswer || fault == Fault::HoldConnection) return Discard();
        if (fault == Fault::HtmlError502) return Answer(Response::BadGatewayPage(), plan.options, true);
        if (plan.options.worker) return RunOnWorker(std::move(plan), std::move(request));
        Answer(RunHandler(plan.handler, request), plan.options, true);
    }

    // The handler runs on a worker thread; the answer comes back to this connection's strand. Nothing
    // else is read meanwhile (HTTP/1.1 answers in order).
    void RunOnWorker(BackendCore::HttpPlan plan, Request request) {
        std::shared_ptr<WorkShare> share = plan.options.workShare;
        // The job counts itself first and steps back if that was too many. With part 0.5 and
        // maxQueuedWork 10 the limit is 5, so a sixth job sees 6 > 5 and is refused. A product
        // below 1 is raised to 1, so that a small share can still run one job.
        if (share && ++share->queued > std::max<std::size_t>(1, static_cast<std::size_t>(
                                                                    share->part * m_Core->Options().maxQueuedWork))) {
            --share->queued;
            return Busy(plan, request, "its routes' share of the worker queue is full");
        }
        if (!m_Core->TakeWork()) {
            // The share's place was taken above and has no guard yet, so this exit must give it
            // back by hand.
            if (share) --share->queued;
            return Busy(plan, request, "the worker threads are busy");
        }
        // Given back however the job ends, also when a stop drops it unrun.
        std::shared_ptr<void> work(nullptr, [core = m_Core, share](void*) {
            core->WorkDone();
            if (share) --share->queued;
        });
        asio::post(m_Workers, [self = Self(), plan = std::move(plan), request = std::move(request),
                               work = std::move(work)]() mutable {
            Response response = self->RunHandler(plan.handler, request);
            // Returned before the answer is posted, so a route delay or a slow client does not
            // occupy a place in the queue. A client that has its answer can also count on the
            // place being free again.
            work.reset();
            // The stream and the timer are not safe for use from several threads, so the worker
            // leaves them to the connection's own executor.
            asio::post(self->m_Stream.get_executor(),
                       [self, response = std::move(response), options = plan.options]() mutable {
                           self->Answer(response, options, true);
                       });
        });
    }

    void Busy(const BackendCore::HttpPlan& plan, const Request& request, const std::string& why) {
        engine::Log::Warning("[localbackend] " + request.method + " " + request.path + ": " + why + "; answered 503");
        // The route's options still apply, so its delay and fault shape the 503 as well.
        Answer(ErrorResponse(503, "Service Unavailable", "the server is busy; try again later"), plan.options, true);
    }

    // Runs on the connection's strand or on a worker thread. Exceptions become a 500 here, because
    // one that escaped a thread_pool job would end the process.
    Response RunHandler(const Handler& handler, const Request& request) {
        std::string where = request.method + " " + request.path;
        try {
            if (!handler) return ErrorResponse(404, "Not Found", "no route for " + where);
            return handler(request);
        } catch (const std::exception& e) {
            engine::Log::Error("[localbackend] handler for " + where + " threw: " + e.what());
            return ErrorResponse(500, "Internal Server Error", e.what());
        } catch (...) {
            engine::Log::Error("[localbackend] handler for " + where + " threw an unknown exception");
            return ErrorResponse(500, "Internal Server Error", "unknown exception");
        }
    }

    void Answer(const Response& response, const RouteOptions& options, bool mayKeepAlive) {
        // Kept in a member because the write steps look at it after options is gone.
        m_Fault = options.fault;
        if (m_Fault == Fault::CloseMidBody || !mayKeepAlive) m_KeepAlive = false;
        bool sendBody = !m_Head && HasBody(response.status);
        std::string body = sendBody ? response.body : std::string();
        // An empty body could not be cut short. "{}" announces 2 bytes and sends 1.
        if (m_Fault == Fault::CloseMidBody && sendBody && body.empty()) body = "{}";
        // A HEAD answer announces the length the GET body would have.
        m_Out = Head(response, m_KeepAlive, sendBody ? body.size() : response.body.size());
        // Must follow the call to Head, which announces the full length: a 10-byte body goes out
        // as Content-Length 10 and 5 bytes.
        if (m_Fault == Fault::CloseMidBody) body.resize(body.size() / 2);
        if (m_Fault == Fault::SlowDrip) {
            // m_Out then holds the head alone, and OnWritten starts on the body once the head has
            // gone out.
            m_Drip = std::move(body);
            m_DripSent = 0;
        } else {
            m_Out += body;
        }
        // Waiting on a timer leaves the server thread free for other connections.
        if (options.delay.count() > 0) {
            m_Timer.expires_after(options.delay);
            m_Timer.async_wait(beast::bind_front_handler(&HttpSession::OnDelay, Self()));
        } else {
            Write();
        }
    }

    void OnDelay(error_code ec) {
        if (!ec) Write();
    }

    void Write() {
        Lowest().expires_after(Options().writeTimeout);
        asio::async_write(m_Stream, asio::buffer(m_Out), beast::bind_front_handler(&HttpSession::OnWritten, Self()));
    }

    void OnWritten(error_code ec, std::size_t) {
        if (ec) return;
        // An empty drip body, as for HEAD or 204, goes straight to AfterAnswer.
        if (m_Fault == Fault::SlowDrip && m_DripSent < m_Drip.size()) return DripNext();
        AfterAnswer();
    }

    void DripNext() {
        // A dripBytes of 0 is raised to 1, or the drip would never advance. With 4, a 10-byte body
        // goes out as 4, 4 and 2.
        std::size_t count = std::min(std::max<std::size_t>(Options().dripBytes, 1), m_Drip.size() - m_DripSent);
        // Renewed for each piece, so the drip as a whole may last longer than writeTimeout.
        Lowest().expires_after(Options().writeTimeout);
        asio::async_write(m_Stream, asio::buffer(m_Drip.data() + m_DripSent, count),
                          beast::bind_front_handler(&HttpSession::OnDripWritten, Self()));
    }

    void OnDripWritten(error_code ec, std::size_t count) {
        if (ec) return;
        m_DripSent += count;
        // Tested before the timer is set, so no pause follows the last piece.
        if (m_DripSent >= m_Drip.size()) return AfterAnswer();
        m_Timer.expires_after(Options().dripPause);
        m_Timer.async_wait(beast::bind_front_handler(&HttpSession::OnDripPause, Self()));
    }

    void OnDripPause(error_code ec) {
        if (!ec) DripNext();
    }

    void AfterAnswer() {
        if (m_Fault == Fault::CloseMidBody) {
            // No TLS close_notify either: the connection just breaks.
            error_code ignored;
            Lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            Lowest().socket().close(ignored);
            return;
        }
        if (m_KeepAlive) return ReadHeader();
        Shutdown();
    }

    void Shutdown() {
        if constexpr (kSecure) {
            // A TLS shutdown waits for the peer's close_notify. Without a deadline, a peer that
            // never sends one would keep the session and its slot alive.
            Lowest().expires_after(std::chrono::seconds(2));
            m_Stream.async_shutdown(beast::bind_front_handler(&HttpSession::OnShutdown, Self()));
        } else {
            error_code ignored;
            // Nothing asynchronous is started here, so the session ends when the current handler
            // returns.
            Lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        }
    }

    // The error is ignored because many peers close without a close_notify, and the socket is shut
    // down either way.
    void OnShutdown(error_code) {
        error_code ignored;
        Lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    }

    // Holds the connection: reads and drops whatever comes until the peer goes or the server stops.
    void Discard() {
        // Clears the deadline left by the last read, which would otherwise end the held
        // connection.
        Lowest().expires_never();
        // Reads below the TLS layer, so it works before a handshake as well. Without a pending
        // read, the peer's departure would go unnoticed and the slot would stay taken.
        Lowest().async_read_some(asio::buffer(m_Scratch), beast::bind_front_handler(&HttpSession::OnDiscard, Self()));
    }

    void OnDiscard(error_code ec, std::size_t) {
        if (!ec) Discard();
    }

    // Must stay ahead of m_Timer, which is built from this stream's executor. In the same way
    // m_Core must precede m_Id.
    Stream m_Stream;
    std::shared_ptr<BackendCore> m_Core;
    asio::thread_pool::executor_type m_Workers;
    ConnectionSlot m_Slot;
    std::string m_RemoteAddress;
    asio::steady_timer m_Timer;
    ConnectionId m_Id;
    beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    std::string m_Out;
    std::string m_Drip;
    std::size_t m_DripSent = 0;
    std::array<char, 4096> m_Scratch{};
    Fault m_Fault = Fault::None;
    bool m_KeepAlive = true;
    bool m_Head = false;
};

}  // namespace

void StartHttpSession(asio::ip::tcp::socket socket, std::shared_ptr<BackendCore> core, asio::ssl::context* tls,
                      asio::thread_pool::executor_type workers, ConnectionSlot slot, std::string remoteAddress) {
    if (tls) {
        // This shared_ptr is a temporary: the session survives the statement through the reference
        // that Run binds into its first handler. Run can't move into the constructor, since
        // shared_from_this needs an existing owner.
        std::make_shared<HttpSession<beast::ssl_stream<beast::tcp_stream>>>(
            std::move(core), std::move(workers), std::move(slot), std::move(remoteAddress), std::move(socket), *tls)
            ->Run();
    } else {
        std::make_shared<HttpSession<beast::tcp_stream>>(std::move(core), std::move(workers), std::move(slot),
                                                         std::move(remoteAddress), std::move(socket))
            ->Run();
    }
}

}  // namespace localbackend
