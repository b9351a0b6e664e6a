// Feeds arbitrary bytes to the engine's WebSocket client as the server's side of an open connection: a
// loopback server in this process accepts the client's upgrade, writes the input raw on the TCP stream
// (frames or not), and half-closes. The client's I/O thread reads, queues, fails or closes; the main thread
// drains until Closed. A crash, a leak, undefined behaviour, a client that never reaches Closed, or notices
// out of their order (open first, close last, error only just before the close) is a finding.
//
// The first input byte picks the settings: bits 0-1 the message limit (64 B, 1 KiB, 64 KiB, 16 MiB), bit 2
// whether the client sends a frame of its own first, bit 3 whether the main thread drains at every turn of
// its wait or only at every 20th (notices pile up in the queue meanwhile).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/WebSocket.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

struct Server {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::string url = "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/fuzz";
};

Server& TheServer() {
    static Server* server = new Server();  // never destroyed: libFuzzer exits without unwinding
    return *server;
}

volatile std::size_t g_Sink = 0;

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "websocket fuzz finding: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::size_t limits[] = {64, 1024, 64 * 1024, 16 * 1024 * 1024};
    engine::WebSocketSettings settings;
    settings.maxMessageBytes = limits[options & 3];
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.handshakeTimeout = std::chrono::milliseconds(2000);
    settings.idleTimeout = std::chrono::milliseconds(0);
    const bool clientSpeaksFirst = (options & 4) != 0;
    const int drainEvery = (options & 8) != 0 ? 1 : 20;

    Server& server = TheServer();
    engine::WebSocket ws(server.url, settings);
    int opens = 0;
    int closes = 0;
    int errors = 0;
    bool outOfOrder = false;
    std::size_t bytesSeen = 0;
    ws.OnOpen += [&] {
        if (opens++ || closes || errors) outOfOrder = true;
    };
    ws.OnMessage += [&](const engine::WebSocketMessage& m) {
        if (!opens || closes || errors) outOfOrder = true;
        if (m.data.size() > settings.maxMessageBytes) outOfOrder = true;
        for (std::uint8_t b : m.Bytes()) bytesSeen += b;
    };
    ws.OnError += [&](const std::string& e) {
        if (errors++ || closes || e.empty()) outOfOrder = true;
    };
    ws.OnClose += [&](int) {
        if (closes++) outOfOrder = true;
    };
    ws.Connect();
    if (clientSpeaksFirst) ws.SendText("hello");

    // The server side runs asynchronously on this thread: io_context retries the system calls that libFuzzer's
    // timer signal interrupts, where blocking calls would fail with EINTR.
    beast::websocket::stream<tcp::socket> peer(server.io);
    bool served = false;
    std::string failure;
    server.acceptor.async_accept(peer.next_layer(), [&](boost::system::error_code ec) {
        if (ec) {
            failure = "the loopback accept failed: " + ec.message();
            return;
        }
        peer.async_accept([&](boost::system::error_code e) {
            if (e) {
                failure = "the client's upgrade request was refused: " + e.message();
                return;
            }
            // The client may fail before every byte is out: whatever happens to this write is fine.
            asio::async_write(peer.next_layer(), asio::buffer(data + 1, size - 1),
                              [&](boost::system::error_code, std::size_t) {
                                  boost::system::error_code ignored;
                                  peer.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
                                  served = true;
                              });
        });
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int turn = 1; !served || ws.State() != engine::WebSocketState::Closed; ++turn) {
        server.io.poll();
        server.io.restart();
        if (!failure.empty()) Finding(failure.c_str());
        if (turn % drainEvery == 0) ws.DispatchMessageQueue();
        if (std::chrono::steady_clock::now() > deadline)
            Finding(served ? "the client never reached Closed" : "the server never finished writing");
        std::this_thread::yield();
    }
    if (closes != 1 || errors > 1 || outOfOrder) Finding("notices out of order");
    boost::system::error_code ignored;
    peer.next_layer().close(ignored);
    server.io.poll();  // lets the cancelled operations of this input finish
    server.io.restart();
    g_Sink = bytesSeen;  // keeps the reads of the payload
    return 0;
}
