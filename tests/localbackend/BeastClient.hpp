#pragma once
// A plain Boost.Beast client for the local backend's own tests (the engine's clients are tested elsewhere).
// Every call runs the client's io_context for at most its time-out; on time-out the socket is closed and
// the call returns boost::asio::error::timed_out.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backendtest {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
using boost::system::error_code;

// Verify the server against this authority and host name (SNI and the name check, as libcurl does).
struct TlsTarget {
    std::string caPem;
    std::string hostName = "localhost";
};

struct ClientRequest {
    std::string method = "GET";
    std::string target = "/";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct ClientResponse {
    error_code error;
    int status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(const std::string& name) const;  // case-insensitive, "" when missing
};

class HttpClient {
public:
    explicit HttpClient(std::uint16_t port, std::optional<TlsTarget> tls = std::nullopt);
    ~HttpClient();

    error_code Connect(Millis timeout = 5s);
    error_code Write(const ClientRequest& request, Millis timeout = 5s);
    ClientResponse Read(Millis timeout = 5s);
    // Connects first when not connected.
    ClientResponse Send(const ClientRequest& request, Millis timeout = 5s);
    // Reads the head, then the body with one read per arrival; bodyReads counts them.
    ClientResponse ReadCountingBodyReads(int& bodyReads, Millis timeout = 5s);
    bool Connected() const { return m_Connected; }
    void Close();
    // OpenSSL's verification result of the last handshake (X509_V_OK, X509_V_ERR_CERT_HAS_EXPIRED, ...).
    long VerifyResult();

private:
    template <class F>
    error_code Run(F&& start, Millis timeout);
    boost::beast::tcp_stream& Lowest();

    std::uint16_t m_Port;
    std::optional<TlsTarget> m_TlsTarget;
    boost::asio::io_context m_Io;
    boost::asio::ssl::context m_Ssl;
    std::optional<boost::beast::tcp_stream> m_Plain;
    std::optional<boost::beast::ssl_stream<boost::beast::tcp_stream>> m_Secure;
    boost::beast::flat_buffer m_Buffer;
    bool m_Connected = false;
    bool m_HeadRequest = false;  // the answer to a HEAD has no body to read
};

class WebSocketClient {
public:
    explicit WebSocketClient(std::uint16_t port, std::optional<TlsTarget> tls = std::nullopt);
    ~WebSocketClient();

    // TCP, TLS and the upgrade. A refused upgrade gives websocket::error::upgrade_declined, with the
    // answer's status in HandshakeStatus().
    error_code Connect(const std::string& path = "/", Millis timeout = 5s);
    error_code SendText(const std::string& text, Millis timeout = 5s);
    error_code SendBinary(const std::string& bytes, Millis timeout = 5s);
    error_code Ping(Millis timeout = 5s);
    struct Message {
        error_code error;
        bool binary = false;
        std::string data;
    };
    Message Read(Millis timeout = 5s);
    // Sends a close frame and waits for the server's.
    error_code Close(int code = 1000, Millis timeout = 5s);

    void SetReadMessageMax(std::size_t bytes);
    int HandshakeStatus() const { return m_HandshakeStatus; }
    int PongCount() const { return m_Pongs; }
    // The close code the server sent (after a read ended with websocket::error::closed).
    int CloseCode() const;
    std::string CloseReasonText() const;

private:
    template <class F>
    error_code Run(F&& start, Millis timeout);
    template <class F>
    decltype(auto) With(F&& f);
    boost::beast::tcp_stream& Lowest();
    error_code Write(bool binary, const std::string& data, Millis timeout);

    std::uint16_t m_Port;
    std::optional<TlsTarget> m_TlsTarget;
    boost::asio::io_context m_Io;
    boost::asio::ssl::context m_Ssl;
    std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> m_Plain;
    std::optional<boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>> m_Secure;
    boost::beast::flat_buffer m_Buffer;
    std::size_t m_ReadMessageMax = 16 * 1024 * 1024;
    int m_HandshakeStatus = 0;
    int m_Pongs = 0;
};

}  // namespace backendtest
