// The engine web request against broken servers: silence, time-outs, abort, a body cut short, a slow drip,
// a proxy's error page, and the engine going away with requests in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "HttpFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Task.hpp"
#include "engine/net/WebRequestDriver.hpp"
#include "localbackend/Faults.hpp"

namespace nettest {
namespace {

using engine::HttpSettings;
using engine::WebRequest;
using engine::WebRequestResult;
using localbackend::Fault;

using HttpFault = HttpFixture;

TEST_F(HttpFault, ASilentServerDoesNotHoldTheFrameLoopAndTheTimeOutEndsTheRequest) {
    backend.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    // The setting is changed before the request is sent, and it is the only thing that can end the
    // exchange, as the server never answers.
    HttpSettings::SetTimeoutSeconds(0.3);
    auto request = WebRequest::Get(Url("/silent"));
    auto op = request->SendWebRequest();

    // Taken after sending, so only frames that ran during the wait are counted.
    const std::int64_t firstFrame = engine::Time::FrameCount();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(UntilIo([&] { return op->IsDone(); }));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout was reached"), std::string::npos) << request->Error();
    // Leaves 50 ms of slack below the 0.3 s set, while still catching a request that fails at
    // once.
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    // Frames went on all along: about one per millisecond of waiting.
    EXPECT_GT(engine::Time::FrameCount() - firstFrame, 50);
    // The server did receive the request, so it was the missing answer that timed out and not a
    // failed connection.
    ASSERT_TRUE(backend.WaitForRequest(1));
}

TEST_F(HttpFault, APerRequestTimeOutTakesThePlaceOfTheSetting) {
    backend.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    // Far longer than the request's own 0.2 s, so a time-out here shows that the request's value
    // was the one used.
    HttpSettings::SetTimeoutSeconds(60);
    auto request = WebRequest::Get(Url("/silent"));
    request->SetTimeoutSeconds(0.2);
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout was reached"), std::string::npos) << request->Error();
}

TEST_F(HttpFault, WithoutATimeOutARequestWaitsAndDisposeEndsIt) {
    backend.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    auto request = WebRequest::Get(Url("/silent"));
    auto op = request->SendWebRequest();
    int notices = 0;
    // Two ways of waiting are attached, a listener and a task. Both have to be released by the
    // Dispose below.
    op->Completed.Add([&](engine::AsyncOperation&) { ++notices; });
    engine::Task<void> task = op->AsTask();
    // The engine moves the exchange on only as frames run.
    ASSERT_TRUE(UntilIo([&] { return backend.RequestCount() == 1; }));
    // The condition never holds, so this only keeps frames running up to the limit of 200. Its
    // false result is expected and dropped.
    UntilIo([] { return false; }, 200);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(engine::WebRequestDriver::Find()->InFlightCount(), 1u);

    // Dispose settles the request on the spot: result, error, empty text, no handler, and nothing
    // left in flight. The listener is told later, when frames run, so code that calls Dispose is
    // not re-entered from its own call.
    request->Dispose();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsDisposed());
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(request->Text(), "");
    EXPECT_EQ(request->GetDownloadHandler(), nullptr);
    EXPECT_EQ(notices, 0);  // never from inside Dispose
    EXPECT_EQ(engine::WebRequestDriver::Find()->InFlightCount(), 0u);

    Frames(2);
    EXPECT_EQ(notices, 1);
    // The task ends as successful although the request failed. Whoever awaits it has to read the
    // request's result to see the error.
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    request->Dispose();  // twice is harmless
    Frames(1);
    EXPECT_EQ(notices, 1);
}

TEST_F(HttpFault, AbortingOneRequestLeavesTheOthersRunning) {
    backend.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    // The delay of 50 ms keeps this request open while the other one is aborted.
    backend.Script("GET", "/ok", {200, "ok"}, std::chrono::milliseconds(50));
    auto silent = WebRequest::Get(Url("/silent"));
    auto ok = WebRequest::Get(Url("/ok"));
    silent->SendWebRequest();
    ok->SendWebRequest();
    // No frame has run since the two sends, so this also covers an abort right at the start.
    silent->Abort();
    // Both operations have to finish: the aborted one must not stay pending, and the other must
    // not be pulled down with it.
    ASSERT_TRUE(UntilIo([&] { return ok->Operation()->IsDone() && silent->Operation()->IsDone(); }));
    EXPECT_EQ(ok->Result(), WebRequestResult::Success);
    EXPECT_EQ(silent->Error(), "Request aborted");
}

TEST_F(HttpFault, AConnectTimeOutEndsATlsHandshakeThatNeverComes) {
    localbackend::BackendOptions options;
    options.https = localbackend::TestCertificates::Shared().Server();
    localbackend::LocalBackend held(options);
    // The fault is set before the server starts, so it applies from the first connection.
    held.SetFault(Fault::HoldConnection);
    held.Start();
    // With the test authority accepted, a failed certificate check cannot be the reason the
    // request ends.
    ASSERT_TRUE(HttpSettings::SetExtraCertificateAuthorityPem(localbackend::TestCertificates::Shared().CaPem()));
    // Only the connect limit is set in this test. The handshake counts as part of connecting, so
    // this limit has to end the wait.
    HttpSettings::SetConnectTimeoutSeconds(0.3);

    auto request = WebRequest::Get(held.HttpsBaseUrl() + "/x");
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout was reached"), std::string::npos) << request->Error();
}

TEST_F(HttpFault, ABodyCutShortIsAConnectionError) {
    backend.Script("GET", "/cut", {200, std::string(4000, 'x')}, Fault::CloseMidBody);
    auto request = WebRequest::Get(Url("/cut"));
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    // The status line came in before the connection broke, so the code reads 200 even though the
    // request failed. Success has to be judged by the result and not by the code.
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_LT(request->Text().size(), 4000u);
    EXPECT_NE(request->Error().find("Transferred a partial file"), std::string::npos) << request->Error();
}

TEST_F(HttpFault, ASlowDripArrivesWhole) {
    const std::string body = "0123456789abcdefghijklmnopqrstuvwxyz";
    backend.Script("GET", "/drip", {200, body}, Fault::SlowDrip);
    auto request = WebRequest::Get(Url("/drip"));
    auto op = request->SendWebRequest();
    // A value of -1 means no sample yet. The progress is taken once, at the first moment when some
    // text has arrived but the operation is still open.
    float midway = -1;
    ASSERT_TRUE(UntilIo([&] {
        if (!request->Text().empty() && !op->IsDone() && midway < 0) midway = op->Progress();
        return op->IsDone();
    }));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->Text(), body);
    // Also fails if no sample was taken, since -1 is not above 0. A body that arrived in one piece
    // would be caught here.
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
}

TEST_F(HttpFault, AProxyErrorPageIsAProtocolErrorWithThePage) {
    backend.ScriptFault("GET", "/api", Fault::HtmlError502);
    auto request = WebRequest::Get(Url("/api"));
    ASSERT_TRUE(Finish(request));
    // The exchange itself was complete, so this is a protocol error and not a connection error,
    // and the page stays readable as text.
    EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), 502);
    EXPECT_NE(request->Text().find("502 Bad Gateway"), std::string::npos);
    // A missing header becomes an empty string, so the check fails plainly instead of reading an
    // empty optional.
    EXPECT_NE(request->GetResponseHeader("content-type").value_or("").find("text/html"), std::string::npos);
}

TEST_F(HttpFault, DestroyingTheDriverEndsItsRequestsAndTheNextSendMakesANewOne) {
    backend.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    backend.Script("GET", "/ok", {200, "ok"});
    auto silent = WebRequest::Get(Url("/silent"));
    silent->SendWebRequest();
    engine::WebRequestDriver* driver = engine::WebRequestDriver::Find();
    ASSERT_NE(driver, nullptr);
    engine::Destroy(&driver->GetGameObject());
    // The destruction is carried out by the time this frame is over, and the request has to be
    // finished along with its driver.
    Frames(1);
    EXPECT_EQ(engine::WebRequestDriver::Find(), nullptr);
    EXPECT_TRUE(silent->IsDone());
    EXPECT_EQ(silent->Result(), WebRequestResult::ConnectionError);

    // No driver exists at this point, so the send has to create one before the request can run.
    auto ok = WebRequest::Get(Url("/ok"));
    ASSERT_TRUE(Finish(ok));
    EXPECT_EQ(ok->Text(), "ok");
}

// Held by a coroutine waiting on a request; says when the coroutine's frame goes.
struct FrameGuard {
    std::shared_ptr<bool> gone;
    explicit FrameGuard(std::shared_ptr<bool> flag) : gone(std::move(flag)) {}
    // A copy would set the flag when it went away, while the coroutine's own guard was still
    // alive.
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { *gone = true; }
};

// The parameters are taken by value, so they live in the coroutine's frame. The request therefore
// stays alive for as long as the coroutine waits on it.
engine::Task<void> AwaitForever(std::shared_ptr<WebRequest> request, std::shared_ptr<bool> gone,
                                std::shared_ptr<bool> resumed) {
    // A local of the coroutine, so its destructor runs when the frame is destroyed, even if the
    // wait never ends. The resumed flag is set only after the wait.
    FrameGuard guard(std::move(gone));
    co_await request->SendAsync();
    *resumed = true;
}

// No fixture: this test destroys its engine itself, with a coroutine waiting on a request in flight.
TEST(HttpShutdown, TheEngineGoingAwayEndsRequestsInFlightAndFreesWhatWaitsOnThem) {
    // The server, the flags and the kept request are declared outside the inner block, so they
    // outlive the engine and can be examined after it is gone.
    localbackend::LocalBackend server;
    server.ScriptFault("GET", "/silent", Fault::NeverAnswer);
    server.Start();
    auto gone = std::make_shared<bool>(false);
    auto resumed = std::make_shared<bool>(false);
    std::shared_ptr<WebRequest> kept = WebRequest::Get(server.BaseUrl() + "/silent");
    {
        engine::Engine engine;
        // The task is let go at once, so nothing in the test holds the coroutine and the engine's
        // end has to free it.
        engine::Forget(AwaitForever(WebRequest::Get(server.BaseUrl() + "/silent"), gone, resumed));
        kept->SendWebRequest();
        // Steps the engine until both requests have reached the server, so the shutdown meets
        // exchanges that are truly under way. The limit of 5000 steps keeps a failure from hanging
        // the test.
        for (int i = 0; i < 5000 && server.RequestCount() < 2; ++i) {
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(server.RequestCount(), 2u);
        EXPECT_FALSE(*gone);
    }
    EXPECT_TRUE(*gone);  // the waiting coroutine was destroyed, not leaked
    EXPECT_FALSE(*resumed);
    EXPECT_TRUE(kept->IsDone());
    EXPECT_EQ(kept->Result(), WebRequestResult::ConnectionError);
    // The longer text tells an engine shutdown apart from a plain Dispose or Abort, which gives
    // only "Request aborted".
    EXPECT_EQ(kept->Error(), "Request aborted: the engine shut down");
    kept->Dispose();  // after the engine: harmless
}

}  // namespace
}  // namespace nettest
