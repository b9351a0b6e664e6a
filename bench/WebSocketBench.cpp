// Frames per second received through the engine's WebSocket client (I/O thread, queue, main-thread drain and
// OnMessage) against bare Beast clients reading the same frames from the same loopback server: one reading
// asynchronously on its own I/O thread as the engine does (the like-for-like one), one reading synchronously on
// the calling thread. The server answers every upgrade by writing 100,000 small pre-encoded text frames at
// once, so the clients (not the server) set the pace. After the run it prints the rates and the engine's ratio
// to each bare client (medians over paired passes); the target is within 20% (ratio at least 0.8). Being under
// is reported, not a failure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/net/WebSocket.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 100000;
constexpr std::size_t kPayload = 60;  // a small JSON push

// kFrames unmasked text frames, each "{"route":"/online","n":<index>...}" padded to kPayload bytes.
const std::string& Blob() {
    static const std::string blob = [] {
        std::string out;
        out.reserve(static_cast<std::size_t>(kFrames) * (kPayload + 2));
        for (int i = 0; i < kFrames; ++i) {
            std::string payload = R"({"route":"/online","response":{"n":)" + std::to_string(i) + "}}";
            payload.resize(kPayload, ' ');
            out += static_cast<char>(0x81);
            out += static_cast<char>(kPayload);
            out += payload;
        }
        return out;
    }();
    return blob;
}

// Accepts upgrades on loopback; writes the blob to each connection, then reads until the client leaves.
class PushServer {
public:
    PushServer() : m_Acceptor(m_Io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Accept();
        m_Thread = std::thread([this] { m_Io.run(); });
    }
    ~PushServer() {
        m_Io.stop();
        m_Thread.join();
    }
    PushServer(const PushServer&) = delete;
    PushServer& operator=(const PushServer&) = delete;

    [[nodiscard]] std::uint16_t Port() const { return m_Port; }
    [[nodiscard]] std::string Url() const { return "ws://127.0.0.1:" + std::to_string(m_Port) + "/push"; }

private:
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(tcp::socket socket) : ws(std::move(socket)) {}
        void Run() {
            ws.async_accept([self = shared_from_this()](beast::error_code ec) {
                if (ec) return;
                asio::async_write(self->ws.next_layer(), asio::buffer(Blob()),
                                  [self](beast::error_code e, std::size_t) {
                                      if (!e) self->Drain();
                                  });
            });
        }
        void Drain() {
            ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->buffer.clear();
                if (!ec) self->Drain();
            });
        }
        websocket::stream<tcp::socket> ws;
        beast::flat_buffer buffer;
    };

    void Accept() {
        m_Acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (!ec) std::make_shared<Session>(std::move(socket))->Run();
            Accept();
        });
    }

    asio::io_context m_Io;
    tcp::acceptor m_Acceptor;
    std::uint16_t m_Port = m_Acceptor.local_endpoint().port();
    std::thread m_Thread;
};

PushServer& Server() {
    static PushServer server;
    return server;
}

// The main thread's wait between drains: a short frame (the game drains once per frame). It also stands for
// the bare clients' wait, so each pass ends at most about a millisecond after its last frame.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One pass of each client: the seconds from connecting to the last frame handled, or a negative value when the
// connection failed or the frames came out of order.
double EnginePass() {
    engine::WebSocketSettings settings;
    settings.idleTimeout = std::chrono::milliseconds(0);
    engine::WebSocket ws(Server().Url(), settings);
    int received = 0;
    bool good = true;
    ws.OnMessage += [&](const engine::WebSocketMessage& m) {
        // The index sits at a fixed place: a cheap order check that reads the payload.
        if (m.data.compare(35, std::to_string(received).size(), std::to_string(received)) != 0) good = false;
        ++received;
    };
    ws.OnError += [&](const std::string&) { good = false; };
    auto start = Clock::now();
    ws.Connect();
    while (received < kFrames && good) {
        Pause();
        ws.DispatchMessageQueue();
    }
    double seconds = Since(start);
    return good ? seconds : -1;
}

double BareSyncPass() {
    auto start = Clock::now();
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    beast::error_code ec;
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), Server().Port()), ec);
    if (!ec) ws.handshake("127.0.0.1:" + std::to_string(Server().Port()), "/push", ec);
    beast::flat_buffer buffer;
    int received = 0;
    while (!ec && received < kFrames) {
        ws.read(buffer, ec);
        buffer.clear();
        if (!ec) ++received;
    }
    double seconds = Since(start);
    ws.next_layer().close(ec);
    return received == kFrames ? seconds : -1;
}

// As the engine reads: an io_context on its own thread with an async_read loop; the caller waits.
double BareAsyncPass() {
    auto start = Clock::now();
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    beast::flat_buffer buffer;
    std::atomic<int> received{0};
    std::atomic<bool> failed{false};
    std::function<void()> read = [&] {
        ws.async_read(buffer, [&](beast::error_code ec, std::size_t) {
            buffer.clear();
            if (ec) {
                failed = true;
                return;
            }
            if (received.fetch_add(1) + 1 < kFrames) read();
        });
    };
    const std::string host = "127.0.0.1:" + std::to_string(Server().Port());
    ws.next_layer().async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), Server().Port()),
                                  [&](beast::error_code ec) {
                                      if (ec) {
                                          failed = true;
                                          return;
                                      }
                                      ws.async_handshake(host, "/push", [&](beast::error_code e) {
                                          if (e)
                                              failed = true;
                                          else
                                              read();
                                      });
                                  });
    std::thread thread([&] { io.run(); });
    while (received < kFrames && !failed) Pause();
    double seconds = Since(start);
    thread.join();
    return failed ? -1 : seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Each iteration runs the three clients back to back, so that the machine's load drifts alike for all of them;
// the rates and ratios are medians over the passes (a pass disturbed by another process does not decide), and
// the time of the case is the engine client's.
void BM_Receive100kFrames(benchmark::State& state) {
    std::vector<double> engineRates, asyncRates, syncRates, asyncRatios, syncRatios;
    for (auto _ : state) {
        double e = EnginePass();
        double a = BareAsyncPass();
        double s = BareSyncPass();
        if (e < 0 || a < 0 || s < 0) {
            state.SkipWithError(e < 0 ? "the engine client failed or reordered frames" : "a bare client failed");
            return;
        }
        state.SetIterationTime(e);
        engineRates.push_back(kFrames / e);
        asyncRates.push_back(kFrames / a);
        syncRates.push_back(kFrames / s);
        asyncRatios.push_back(a / e);
        syncRatios.push_back(s / e);
    }
    state.counters["engine_fps"] = Median(engineRates);
    state.counters["bare_async_fps"] = Median(asyncRates);
    state.counters["bare_sync_fps"] = Median(syncRates);
    state.counters["ratio_async"] = Median(asyncRatios);
    state.counters["ratio_sync"] = Median(syncRatios);
}
// Fixed passes, about 0.25 s each, whatever --benchmark_min_time says.
BENCHMARK(BM_Receive100kFrames)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string&, bool mean) override {
        if (run.error_occurred || (!mean && m_FromMean)) return;
        for (const char* counter : {"engine_fps", "bare_async_fps", "bare_sync_fps", "ratio_async", "ratio_sync"})
            if (auto it = run.counters.find(counter); it != run.counters.end()) m_Rates[counter] = it->second.value;
        m_FromMean = mean;
    }
    [[nodiscard]] bool PrintSummary() const {
        auto rate = [&](const char* name) {
            auto it = m_Rates.find(name);
            return it == m_Rates.end() ? 0.0 : it->second;
        };
        const double engineRate = rate("engine_fps");
        std::printf(
            "\n%d frames of %zu bytes from one loopback push, received and drained; target: the engine "
            "client within 20%% of a bare Beast client (ratio >= 0.80):\n",
            kFrames, kPayload);
        if (engineRate <= 0) {
            std::printf("  did not run\n");
            std::fflush(stdout);
            return false;
        }
        std::printf("  %-44s %10.0f frames/s\n", "engine client", engineRate);
        struct Bare {
            const char* counter;
            const char* ratio;
            const char* name;
        };
        for (const Bare& bare : {Bare{"bare_async_fps", "ratio_async", "bare Beast, async_read on its own I/O thread"},
                                 Bare{"bare_sync_fps", "ratio_sync", "bare Beast, blocking read on the caller"}}) {
            const double ratio = rate(bare.ratio);
            std::printf("  %-44s %10.0f frames/s   engine ratio %.2f  %s\n", bare.name, rate(bare.counter), ratio,
                        ratio >= 0.8 ? "OK" : "UNDER");
        }
        std::fflush(stdout);
        return true;
    }

private:
    std::map<std::string, double> m_Rates;
    bool m_FromMean = false;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
