// The local backend's fault modes, each met by a real client over a real socket.
#include <gtest/gtest.h>

#include <boost/beast/http/error.hpp>

#include "BeastClient.hpp"
#include "localbackend/ClosedPort.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/TestCertificates.hpp"

namespace backendtest {
namespace {

using localbackend::BackendOptions;
using localbackend::Fault;
using localbackend::LocalBackend;

// Gives each test a running plain-HTTP backend with one healthy route, /data. Tests that need
// HTTPS build a second backend of their own, because the certificate is part of the options given
// at construction.
class LocalBackendFaults : public ::testing::Test {
protected:
    void SetUp() override {
        m_Backend.Script("GET", "/data", {200, kBody});
        m_Backend.Start();
    }

    // 72 bytes long; the tests compare lengths against it and rely on it being long enough to be
    // cut or split.
    static constexpr const char* kBody = R"({"statusCode":200,"success":true,"message":"","data":"0123456789abcdef"})";
    LocalBackend m_Backend;
};

TEST_F(LocalBackendFaults, AClosedPortRefusesTheConnection) {
    localbackend::ClosedPort closed;
    ASSERT_NE(closed.Port(), 0);
    HttpClient client(closed.Port());
    // The refusal comes from the TCP connect itself, before any HTTP is sent.
    EXPECT_EQ(client.Connect(), boost::asio::error::connection_refused);
}

TEST_F(LocalBackendFaults, ANeverAnsweredRouteHoldsTheConnectionUntilTheClientGivesUp) {
    m_Backend.ScriptFault("GET", "/hang", Fault::NeverAnswer);
    HttpClient client(m_Backend.Port());
    ASSERT_FALSE(client.Connect());
    ASSERT_FALSE(client.Write({"GET", "/hang", {}, {}}));
    // Waiting here proves that the request arrived, so the time-out below means a silent server
    // and not a lost request.
    std::optional<localbackend::Request> request = m_Backend.WaitForRequest(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/hang");
    // No answer and no close: only the client's own time-out ends the wait.
    ClientResponse got = client.Read(200ms);
    EXPECT_EQ(got.error, boost::asio::error::timed_out);
    // 0 shows that not even a header came, as FromParser fills in the status only after a complete
    // one.
    EXPECT_EQ(got.status, 0);
    // Other routes are unaffected.
    HttpClient other(m_Backend.Port());
    EXPECT_EQ(other.Send({"GET", "/data", {}, {}}).status, 200);
}

TEST_F(LocalBackendFaults, AHeldConnectionIsAcceptedButNeverReadNorHandshaken) {
    BackendOptions options;
    options.https = localbackend::TestCertificates::Shared().Server();
    LocalBackend backend(options);
    // Set before Start, so that no connection can be handled normally first.
    backend.SetFault(Fault::HoldConnection);
    backend.Start();

    HttpClient plain(backend.Port());
    // The kernel completes the TCP connect and buffers the small request, so it is the wait for an
    // answer that times out.
    EXPECT_EQ(plain.Send({"GET", "/data", {}, {}}, 200ms).error, boost::asio::error::timed_out);
    HttpClient secure(backend.HttpsPort(), TlsTarget{localbackend::TestCertificates::Shared().CaPem()});
    // The TCP connect succeeds; the TLS handshake never gets an answer.
    EXPECT_EQ(secure.Connect(200ms), boost::asio::error::timed_out);
    // Neither the sent request nor the TLS hello was taken in as a request.
    EXPECT_EQ(backend.RequestCount(), 0u);

    backend.SetFault(Fault::None);
    HttpClient after(backend.Port());
    // This backend has no scripted routes, so a 404 is its normal answer and shows that clearing
    // the fault works while it runs.
    EXPECT_EQ(after.Send({"GET", "/anything", {}, {}}).status, 404);
}

TEST_F(LocalBackendFaults, ASlowDripDeliversTheWholeBodyInManyPieces) {
    m_Backend.Script("GET", "/drip", {200, kBody}, Fault::SlowDrip);
    HttpClient client(m_Backend.Port());
    ASSERT_FALSE(client.Connect());
    // Written and read in separate calls, because Send would read the whole answer at once and
    // hide the pieces.
    ASSERT_FALSE(client.Write({"GET", "/drip", {}, {}}));
    int reads = 0;
    ClientResponse got = client.ReadCountingBodyReads(reads);
    ASSERT_FALSE(got.error) << got.error.message();
    EXPECT_EQ(got.body, kBody);
    EXPECT_EQ(got.Header("content-length"), std::to_string(std::string(kBody).size()));
    // 4 bytes per piece with pauses between: the client had to come back many times.
    EXPECT_GE(reads, 5);
    // The connection stays usable afterwards.
    EXPECT_EQ(client.Send({"GET", "/data", {}, {}}).body, kBody);
}

TEST_F(LocalBackendFaults, ACloseInTheMiddleOfTheBodyIsAShortReadAtTheClient) {
    m_Backend.ScriptFault("GET", "/cut", Fault::CloseMidBody);
    m_Backend.Script("GET", "/cut-long", {200, kBody}, Fault::CloseMidBody);
    HttpClient client(m_Backend.Port());
    ClientResponse got = client.Send({"GET", "/cut-long", {}, {}});
    // Beast reports this when the connection ends before Content-Length is met. Status, headers
    // and the part of the body received are still filled in, which the next checks use.
    EXPECT_EQ(got.error, boost::beast::http::error::partial_message) << got.error.message();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.Header("content-length"), std::to_string(std::string(kBody).size()));
    EXPECT_LT(got.body.size(), std::string(kBody).size());

    // A new client is needed: the server closed the first connection, and HttpClient clears
    // m_Connected only on a time-out or Close, so the first client would not reconnect by itself.
    HttpClient again(m_Backend.Port());
    EXPECT_EQ(again.Send({"GET", "/cut", {}, {}}).error, boost::beast::http::error::partial_message);
}

TEST_F(LocalBackendFaults, ACloseInTheMiddleOfAnHttpsBodyIsATruncatedStream) {
    BackendOptions options;
    options.https = localbackend::TestCertificates::Shared().Server();
    LocalBackend backend(options);
    backend.Script("GET", "/cut", {200, kBody}, Fault::CloseMidBody);
    backend.Start();
    HttpClient client(backend.HttpsPort(), TlsTarget{localbackend::TestCertificates::Shared().CaPem()});
    ClientResponse got = client.Send({"GET", "/cut", {}, {}});
    ASSERT_TRUE(got.error);
    // Over TLS the exact error depends on how the stream ended, so the test only demands that the
    // server's close, and not the client's time-out, ended the read.
    EXPECT_NE(got.error, boost::asio::error::timed_out) << got.error.message();
    EXPECT_EQ(got.status, 200);
    EXPECT_LT(got.body.size(), std::string(kBody).size());
}

TEST_F(LocalBackendFaults, AnHtmlErrorPageWith502ReplacesTheRoutesAnswer) {
    m_Backend.Script("GET", "/gateway", {200, kBody}, Fault::HtmlError502);
    HttpClient client(m_Backend.Port());
    ClientResponse got = client.Send({"GET", "/gateway", {}, {}});
    ASSERT_FALSE(got.error);
    EXPECT_EQ(got.status, 502);
    EXPECT_EQ(got.Header("content-type"), "text/html");
    EXPECT_NE(got.body.find("<html>"), std::string::npos);
    EXPECT_NE(got.body.find("502 Bad Gateway"), std::string::npos);
}

TEST_F(LocalBackendFaults, AServerWideFaultOverridesEveryRouteUntilCleared) {
    m_Backend.SetFault(Fault::HtmlError502);
    HttpClient client(m_Backend.Port());
    EXPECT_EQ(client.Send({"GET", "/data", {}, {}}).status, 502);
    // A route that was never scripted would normally give 404, so the 502 shows that the fault is
    // applied whether or not a route matches.
    EXPECT_EQ(client.Send({"POST", "/unscripted", {}, "x"}).status, 502);
    m_Backend.SetFault(Fault::None);
    EXPECT_EQ(client.Send({"GET", "/data", {}, {}}).body, kBody);
}

}  // namespace
}  // namespace backendtest
