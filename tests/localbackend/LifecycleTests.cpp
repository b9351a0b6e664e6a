// Starting, stopping and restarting the local backend, its ports and its modes.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "BeastClient.hpp"
#include "localbackend/ClosedPort.hpp"
#include "localbackend/Envelope.hpp"
#include "localbackend/LocalBackend.hpp"

namespace backendtest {
namespace {

using localbackend::BackendMode;
using localbackend::BackendOptions;
using localbackend::Fault;
using localbackend::LocalBackend;

TEST(LocalBackendLifecycle, StopWithOpenConnectionsReturnsAndEveryClientSeesItsConnectionEnd) {
    LocalBackend backend;
    backend.ScriptFault("GET", "/hang", Fault::NeverAnswer);
    // The delay is far longer than a test can run, so Stop has to abandon the pending answer;
    // waiting it out would hang here.
    backend.Script("GET", "/later", {200, "x"}, std::chrono::hours(1));
    backend.Script("GET", "/drip", {200, std::string(4000, 'd')}, Fault::SlowDrip);
    backend.Start();

    HttpClient idle(backend.Port());
    ASSERT_FALSE(idle.Connect());
    // The clients are kept in this vector so that their connections are still open when Stop runs;
    // a client local to the loop body would be gone by then.
    std::vector<std::unique_ptr<HttpClient>> waiting;
    for (const char* path : {"/hang", "/later", "/drip"}) {
        waiting.push_back(std::make_unique<HttpClient>(backend.Port()));
        ASSERT_FALSE(waiting.back()->Connect());
        ASSERT_FALSE(waiting.back()->Write({"GET", path, {}, {}}));
    }
    WebSocketClient socket(backend.Port());
    ASSERT_FALSE(socket.Connect("/ws"));
    std::optional<localbackend::ConnectionId> socketId = backend.WaitForWebSocket(1);
    ASSERT_TRUE(socketId);
    // Four requests: the three paths above plus the WebSocket upgrade. The idle client sends
    // nothing and doesn't count. Without this wait, Stop could run before some of them had
    // arrived, and the count at the end would vary.
    ASSERT_TRUE(backend.WaitForRequest(4));

    backend.Stop();
    EXPECT_FALSE(backend.Running());
    // Each client learns at once (an error, not its own 10 s time-out).
    for (auto& client : waiting) {
        // The /drip client may already hold part of its 4000 characters, but an incomplete body
        // still ends in an error.
        ClientResponse got = client->Read(10s);
        EXPECT_TRUE(got.error);
        EXPECT_NE(got.error, boost::asio::error::timed_out);
    }
    EXPECT_NE(idle.Read(10s).error, boost::asio::error::timed_out);
    WebSocketClient::Message end = socket.Read(10s);
    EXPECT_TRUE(end.error);
    EXPECT_NE(end.error, boost::asio::error::timed_out);
    EXPECT_EQ(backend.OpenWebSocketCount(), 0u);
    // The record of the socket outlives the connection and can still be looked up by id. Its close
    // code is the abnormal one, and sending to that id reports false.
    EXPECT_EQ(backend.WebSocketConnection(*socketId)->closeCode, localbackend::kAbnormalClose);
    EXPECT_FALSE(backend.SendText(*socketId, "after stop"));
    // Records survive the stop.
    EXPECT_EQ(backend.RequestCount(), 4u);
}

TEST(LocalBackendLifecycle, ARestartServesOnTheSamePortAndStopTwiceIsHarmless) {
    LocalBackend backend;
    // The port is 0 until the first Start has picked one.
    EXPECT_EQ(backend.Port(), 0);
    backend.Start();
    std::uint16_t port = backend.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(backend.BaseUrl(), "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(backend.WebSocketUrl("/ws"), "ws://127.0.0.1:" + std::to_string(port) + "/ws");
    backend.Script("GET", "/up", {200, "up"});

    backend.Stop();
    backend.Stop();
    // A refused connection shows that the listening socket is really closed, not merely left
    // unserved.
    HttpClient down(port);
    EXPECT_EQ(down.Connect(), boost::asio::error::connection_refused);

    // The port picked by the first Start is kept, so URLs handed out earlier stay valid. The
    // script set before the stop is still in place as well.
    backend.Start();
    EXPECT_EQ(backend.Port(), port);
    HttpClient up(port);
    EXPECT_EQ(up.Send({"GET", "/up", {}, {}}).body, "up");
}

TEST(LocalBackendLifecycle, AGivenPortIsUsedAndABusyOneFailsStartClearly) {
    LocalBackend first;
    first.Start();
    BackendOptions options;
    // The first backend is still listening on this port, so the second can't bind it. Start
    // reports that by throwing and leaves Running() false.
    options.port = first.Port();
    LocalBackend second(options);
    EXPECT_THROW(second.Start(), std::runtime_error);
    EXPECT_FALSE(second.Running());

    std::uint16_t freePort = 0;
    {
        // The inner scope ends the probe before the number is used, so it no longer holds the port
        // when the last backend binds it.
        localbackend::ClosedPort probe;
        freePort = probe.Port();
    }
    options.port = freePort;
    LocalBackend given(options);
    given.Start();
    EXPECT_EQ(given.Port(), freePort);
}

TEST(LocalBackendLifecycle, TheDestructorStopsARunningServerWithOpenConnections) {
    auto backend = std::make_unique<LocalBackend>();
    backend->ScriptFault("GET", "/hang", Fault::NeverAnswer);
    backend->Start();
    HttpClient client(backend->Port());
    ASSERT_FALSE(client.Connect());
    ASSERT_FALSE(client.Write({"GET", "/hang", {}, {}}));
    // Wait for the arrival, so that the destructor meets a request still open and not just a
    // connection.
    ASSERT_TRUE(backend->WaitForRequest(1));
    // The unique_ptr lets the test destroy the backend here while the client lives on to see its
    // connection end.
    backend.reset();
    EXPECT_NE(client.Read(10s).error, boost::asio::error::timed_out);
}

TEST(LocalBackendLifecycle, TheStatefulModeServesItsRouteTableBehindTheScripts) {
    BackendOptions options;
    options.mode = BackendMode::Stateful;
    LocalBackend backend(options);
    EXPECT_EQ(backend.GetMode(), BackendMode::Stateful);
    // Routes are tried after the scripts. With no script set, /profile/12 reaches this one with id
    // "12", and a path found in neither gets 404.
    backend.AddRoute("GET", "/profile/:id", [](const localbackend::Request& request) {
        return localbackend::EnvelopeResponse({{"id", request.params.at("id")}});
    });
    backend.Start();
    HttpClient client(backend.Port());
    ClientResponse got = client.Send({"GET", "/profile/12", {}, {}});
    ASSERT_FALSE(got.error);
    EXPECT_EQ(nlohmann::json::parse(got.body)["data"]["id"], "12");
    EXPECT_EQ(client.Send({"GET", "/unknown", {}, {}}).status, 404);
    // A script on the same path wins, for tests that break one stateful route.
    backend.ScriptFault("GET", "/profile/:id", Fault::HtmlError502);
    EXPECT_EQ(client.Send({"GET", "/profile/12", {}, {}}).status, 502);
}

TEST(LocalBackendLifecycle, ManyClientsAtOnceAreAllServed) {
    BackendOptions options;
    options.threads = 4;
    LocalBackend backend(options);
    // The form is filled because the clients send the form content type; without that header
    // at("n") would throw.
    backend.Script("POST", "/echo", [](const localbackend::Request& request) {
        return localbackend::Response{200, request.form.at("n")};
    });
    backend.Start();
    constexpr int kThreads = 8;
    constexpr int kEach = 10;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    std::atomic<int> good{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before those locals go
        // away.
        threads.emplace_back([&, t] {
            HttpClient client(backend.Port());
            for (int i = 0; i < kEach; ++i) {
                // Since i stays below 10, no two requests share a number: thread 7 sends 700 to
                // 709. An answer delivered to the wrong client would therefore not match.
                std::string n = std::to_string(t * 100 + i);
                ClientResponse got =
                    client.Send({"POST", "/echo", {{"Content-Type", "application/x-www-form-urlencoded"}}, "n=" + n});
                if (!got.error && got.body == n) ++good;
            }
        });
    }
    // The totals are final only after the joins: 8 threads with 10 requests each make 80 good
    // answers and 80 records.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good.load(), kThreads * kEach);
    EXPECT_EQ(backend.RequestCount(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace backendtest
