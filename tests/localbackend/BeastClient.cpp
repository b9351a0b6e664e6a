/*
 * Blocking HTTP and WebSocket test clients are built here on Beast's asynchronous operations: a
 * call starts an operation, runs the client's own io_context until it completes or the time-out
 * passes, and hands back the error_code. Each client holds either a plain or a TLS stream, chosen
 * in Connect by whether a TlsTarget was given, and Lowest, With and Run spare the callers most of
 * that difference. Connect creates the stream, so it comes before reads and writes;
 * HttpClient::Send does it by itself when needed. Bytes that arrive beyond one HTTP answer wait in
 * m_Buffer for the next read on the same connection.
 */
#include "BeastClient.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "localbackend/Request.hpp"

namespace backendtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

asio::ip::tcp::endpoint Loopback(std::uint16_t port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

// Name checks as libcurl sets them up: SNI and the host name for a name, the address for an IP.
void PrepareTls(SSL* ssl, const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    if (!ec) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
        return;
    }
    SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str()));
    SSL_set1_host(ssl, host.c_str());
}

void SetUpContext(asio::ssl::context& context, const std::optional<TlsTarget>& target) {
    // Without a target the context stays unused, because Connect then builds a plain stream.
    if (!target) return;
    context.set_verify_mode(asio::ssl::verify_peer);
    context.add_certificate_authority(asio::buffer(target->caPem));
}

// Runs io until the started operation completes or timeout passes; on time-out closes the socket so the
// operation ends, and reports timed_out.
template <class F, class Close>
error_code RunFor(asio::io_context& io, F&& start, Millis timeout, Close&& close) {
    // Stays empty while the operation is pending, which is how a time-out is told from a
    // completion. The handler writes to it by reference, so this function must not return before
    // the handler has run.
    std::optional<error_code> result;
    start([&result](error_code ec, auto&&...) { result = ec; });
    // An io_context that ran out of work is stopped, and without a restart the next run would
    // return at once without doing anything.
    io.restart();
    io.run_for(timeout);
    if (result) return *result;
    // Closing cancels the pending operation, but its handler still has to be delivered. The second
    // run waits for that, since the operation refers to result and to the caller's message or
    // parser, which are gone once the call returns.
    close();
    io.restart();
    io.run();
    return asio::error::timed_out;
}

}  // namespace

std::string ClientResponse::Header(const std::string& name) const {
    // With a repeated header the first match is returned.
    for (const auto& [key, value] : headers)
        if (localbackend::EqualsIgnoreCase(key, name)) return value;
    return {};
}

// ---- HttpClient

HttpClient::HttpClient(std::uint16_t port, std::optional<TlsTarget> tls)
    : m_Port(port), m_TlsTarget(std::move(tls)), m_Ssl(asio::ssl::context::tls_client) {
    SetUpContext(m_Ssl, m_TlsTarget);
}

HttpClient::~HttpClient() { Close(); }

// Needs an existing stream: call it after Connect has created one, or check both optionals first
// as Close does.
beast::tcp_stream& HttpClient::Lowest() {
    if (m_Secure) return beast::get_lowest_layer(*m_Secure);
    return *m_Plain;
}

template <class F>
error_code HttpClient::Run(F&& start, Millis timeout) {
    // Adds one thing to RunFor: a time-out has closed the socket, so m_Connected is cleared and
    // the next Send connects again. Other errors leave the flag as it is.
    error_code ec = RunFor(m_Io, std::forward<F>(start), timeout, [this] {
        error_code ignored;
        Lowest().socket().close(ignored);
    });
    if (ec == asio::error::timed_out) m_Connected = false;
    return ec;
}

error_code HttpClient::Connect(Millis timeout) {
    // A TLS stream cannot be used for a second connection, so the old stream is dropped and a new
    // one is built each time.
    Close();
    if (m_TlsTarget) {
        m_Secure.emplace(m_Io, m_Ssl);
        // Must come before the handshake, which sends the SNI name and checks the certificate.
        PrepareTls(m_Secure->native_handle(), m_TlsTarget->hostName);
    } else {
        m_Plain.emplace(m_Io);
    }
    error_code ec = Run([&](auto handler) { Lowest().async_connect(Loopback(m_Port), std::move(handler)); }, timeout);
    // The TCP connect and the TLS handshake each get the full timeout, so a TLS connect can take
    // up to twice the given value.
    if (!ec && m_Secure)
        ec = Run([&](auto handler) { m_Secure->async_handshake(asio::ssl::stream_base::client, std::move(handler)); },
                 timeout);
    m_Connected = !ec;
    return ec;
}

error_code HttpClient::Write(const ClientRequest& request, Millis timeout) {
    http::request<http::string_body> message;
    message.method_string(request.method);
    message.target(request.target);
    message.version(11);
    message.set(http::field::host, "127.0.0.1:" + std::to_string(m_Port));
    message.set(http::field::user_agent, "backendtest");
    // insert adds a field and does not replace one, so a Host header given by the caller goes out
    // in addition to the one set above.
    for (const auto& [name, value] : request.headers) message.insert(name, value);
    message.body() = request.body;
    // Kept for Read, because nothing in the answer itself tells the parser that it belongs to a
    // HEAD.
    m_HeadRequest = request.method == "HEAD";
    // Sets Content-Length from the body. An empty POST or PUT thus says "Content-Length: 0", while
    // a GET without a body sends no length at all.
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT") message.prepare_payload();
    if (m_Secure) return Run([&](auto handler) { http::async_write(*m_Secure, message, std::move(handler)); }, timeout);
    return Run([&](auto handler) { http::async_write(*m_Plain, message, std::move(handler)); }, timeout);
}

namespace {
ClientResponse FromParser(http::response_parser<http::string_body>& parser, error_code ec) {
    ClientResponse response;
    response.error = ec;
    // A fresh Beast response already reads as status 200, so without this check a time-out before
    // the header would look like a success. The status stays 0 instead.
    if (parser.is_header_done()) {
        response.status = static_cast<int>(parser.get().result_int());
        for (const auto& field : parser.get())
            response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    response.body = parser.get().body();
    return response;
}
}  // namespace

ClientResponse HttpClient::Read(Millis timeout) {
    http::response_parser<http::string_body> parser;
    // Raises Beast's default limit for responses to 67,108,864 bytes; a longer body ends the read
    // with http::error::body_limit.
    parser.body_limit(64 * 1024 * 1024);
    // Has to be set before parsing starts. Otherwise a HEAD answer with "Content-Length: 72" would
    // keep the read waiting for 72 bytes that do not come.
    parser.skip(m_HeadRequest);
    error_code ec;
    if (m_Secure)
        ec = Run([&](auto handler) { http::async_read(*m_Secure, m_Buffer, parser, std::move(handler)); }, timeout);
    else
        ec = Run([&](auto handler) { http::async_read(*m_Plain, m_Buffer, parser, std::move(handler)); }, timeout);
    return FromParser(parser, ec);
}

// Body bytes that arrived together with the header are parsed from m_Buffer and count as one read
// too. A read that fails is counted as well, and an answer without a body gives 0. The timeout
// applies to each step, not to the whole answer.
ClientResponse HttpClient::ReadCountingBodyReads(int& bodyReads, Millis timeout) {
    http::response_parser<http::string_body> parser;
    bodyReads = 0;
    auto step = [&](bool header) {
        return Run(
            [&](auto handler) {
                if (m_Secure) {
                    if (header)
                        http::async_read_header(*m_Secure, m_Buffer, parser, std::move(handler));
                    else
                        http::async_read_some(*m_Secure, m_Buffer, parser, std::move(handler));
                } else {
                    if (header)
                        http::async_read_header(*m_Plain, m_Buffer, parser, std::move(handler));
                    else
                        http::async_read_some(*m_Plain, m_Buffer, parser, std::move(handler));
                }
            },
            timeout);
    };
    error_code ec = step(true);
    while (!ec && !parser.is_done()) {
        ec = step(false);
        ++bodyReads;
    }
    return FromParser(parser, ec);
}

ClientResponse HttpClient::Send(const ClientRequest& request, Millis timeout) {
    // The connection is reused from call to call. A failed connect or write returns its error with
    // status 0.
    if (!m_Connected) {
        if (error_code ec = Connect(timeout)) return ClientResponse{ec, 0, {}, {}};
    }
    if (error_code ec = Write(request, timeout)) return ClientResponse{ec, 0, {}, {}};
    return Read(timeout);
}

void HttpClient::Close() {
    // The socket is closed while its stream still exists, then the buffer is emptied so that
    // leftovers of this connection are not parsed as the start of the next answer. Repeated calls
    // do no harm, as both optionals are checked.
    if (m_Plain || m_Secure) {
        error_code ignored;
        Lowest().socket().close(ignored);
    }
    m_Secure.reset();
    m_Plain.reset();
    m_Buffer.clear();
    m_Connected = false;
}

// The result lives in the TLS stream, so read it before Close; afterwards, and for plain
// connections, it is X509_V_OK.
long HttpClient::VerifyResult() { return m_Secure ? SSL_get_verify_result(m_Secure->native_handle()) : X509_V_OK; }

// ---- WebSocketClient

WebSocketClient::WebSocketClient(std::uint16_t port, std::optional<TlsTarget> tls)
    : m_Port(port), m_TlsTarget(std::move(tls)), m_Ssl(asio::ssl::context::tls_client) {
    SetUpContext(m_Ssl, m_TlsTarget);
}

// Drops the TCP connection without a WebSocket closing handshake; call Close first when the server
// should see a close frame.
WebSocketClient::~WebSocketClient() {
    if (m_Plain || m_Secure) {
        error_code ignored;
        Lowest().socket().close(ignored);
    }
}

beast::tcp_stream& WebSocketClient::Lowest() {
    if (m_Secure) return beast::get_lowest_layer(*m_Secure);
    return beast::get_lowest_layer(*m_Plain);
}

template <class F>
decltype(auto) WebSocketClient::With(F&& f) {
    // f is a generic lambda compiled for both stream types, and both calls must return the same
    // type for the deduced return type to work.
    if (m_Secure) return f(*m_Secure);
    return f(*m_Plain);
}

template <class F>
error_code WebSocketClient::Run(F&& start, Millis timeout) {
    return RunFor(m_Io, std::forward<F>(start), timeout, [this] {
        error_code ignored;
        Lowest().socket().close(ignored);
    });
}

error_code WebSocketClient::Connect(const std::string& path, Millis timeout) {
    if (m_TlsTarget) {
        m_Secure.emplace(m_Io, m_Ssl);
        PrepareTls(m_Secure->next_layer().native_handle(), m_TlsTarget->hostName);
    } else {
        m_Plain.emplace(m_Io);
    }
    With([&](auto& ws) {
        ws.read_message_max(m_ReadMessageMax);
        // Ping only sends. The pong is noticed while a later operation such as Read is reading
        // from the stream, so PongCount does not move before that.
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong) ++m_Pongs;
        });
    });
    error_code ec = Run([&](auto handler) { Lowest().async_connect(Loopback(m_Port), std::move(handler)); }, timeout);
    if (!ec && m_Secure)
        ec = Run(
            [&](auto handler) {
                m_Secure->next_layer().async_handshake(asio::ssl::stream_base::client, std::move(handler));
            },
            timeout);
    if (ec) return ec;
    websocket::response_type response;
    ec = With([&](auto& ws) {
        return Run(
            [&](auto handler) {
                ws.async_handshake(response, "127.0.0.1:" + std::to_string(m_Port), path, std::move(handler));
            },
            timeout);
    });
    // Taken over even when ec is set, so that a declined upgrade leaves its status, such as 404. A
    // failure in the TCP or TLS step returns earlier and keeps the previous value.
    m_HandshakeStatus = static_cast<int>(response.result_int());
    return ec;
}

error_code WebSocketClient::Write(bool binary, const std::string& data, Millis timeout) {
    return With([&](auto& ws) {
        // The setting stays on the stream for later messages, so it is made anew before each
        // write.
        ws.binary(binary);
        return Run([&](auto handler) { ws.async_write(asio::buffer(data), std::move(handler)); }, timeout);
    });
}

error_code WebSocketClient::SendText(const std::string& text, Millis timeout) { return Write(false, text, timeout); }
error_code WebSocketClient::SendBinary(const std::string& bytes, Millis timeout) { return Write(true, bytes, timeout); }

error_code WebSocketClient::Ping(Millis timeout) {
    return With([&](auto& ws) { return Run([&](auto handler) { ws.async_ping({}, std::move(handler)); }, timeout); });
}

WebSocketClient::Message WebSocketClient::Read(Millis timeout) {
    Message message;
    message.error = With([&](auto& ws) {
        error_code ec = Run([&](auto handler) { ws.async_read(m_Buffer, std::move(handler)); }, timeout);
        message.binary = !ws.got_text();
        return ec;
    });
    // On an error this may hold part of a message, so look at error first. The buffer is cleared
    // next because Beast appends to it, and the following message would otherwise begin with this
    // one.
    message.data = beast::buffers_to_string(m_Buffer.data());
    m_Buffer.clear();
    return message;
}

error_code WebSocketClient::Close(int code, Millis timeout) {
    websocket::close_reason reason;
    reason.code = static_cast<std::uint16_t>(code);
    return With(
        [&](auto& ws) { return Run([&](auto handler) { ws.async_close(reason, std::move(handler)); }, timeout); });
}

void WebSocketClient::SetReadMessageMax(std::size_t bytes) {
    // Remembered for the stream Connect will create, and applied at once to one that exists.
    m_ReadMessageMax = bytes;
    if (m_Plain || m_Secure) With([&](auto& ws) { ws.read_message_max(bytes); });
}

int WebSocketClient::CloseCode() const {
    // Gives 0 before Connect and also while no close frame has arrived, since that is the initial
    // code in Beast's close_reason.
    return m_Secure ? m_Secure->reason().code : m_Plain ? m_Plain->reason().code : 0;
}

std::string WebSocketClient::CloseReasonText() const {
    // Needs an earlier Connect, unlike CloseCode, which also handles a client without a stream.
    const websocket::close_reason& reason = m_Secure ? m_Secure->reason() : m_Plain->reason();
    return std::string(reason.reason.data(), reason.reason.size());
}

}  // namespace backendtest
