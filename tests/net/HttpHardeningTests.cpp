// The engine web request against hostile servers on loopback: a server that stalls, bodies past the cap
// (announced or streamed), redirects that would leave https or carry a body, a cookie or credentials to
// another origin, and TLS connections that must not pay the full set-up each time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "HttpFixture.hpp"
#include "localbackend/TestCertificates.hpp"

namespace nettest {
namespace {

using engine::HttpSettings;
using engine::WebForm;
using engine::WebRequest;
using engine::WebRequestResult;
using localbackend::Fault;
using localbackend::Response;
using Clock = std::chrono::steady_clock;

// One connection accepted on a loopback port; the head (and body) written raw, then held open until the
// client goes or the server is destroyed.
class RawHttpServer {
public:
    // Binds with port 0, left so by the zeroed address, so the system picks a free port and
    // parallel runs do not collide; getsockname then writes the picked port back into the same
    // struct. If a step of the chain fails, the constructor returns with m_Port at 0 and no thread
    // started.
    explicit RawHttpServer(std::string answer) : m_Answer(std::move(answer)) {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof(address);
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_Listener, 4) != 0 ||
            ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        // Started last, once the listener and the answer are set, because Serve reads both from
        // the new thread.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~RawHttpServer() {
        // The flag goes up first so that the send and hold loops see it at their next check. On
        // Linux the shutdown wakes an accept that still waits. The descriptor is closed only after
        // the join, so that Serve cannot use a number the system has since given to another
        // socket.
        m_Stop = true;
        ::shutdown(m_Listener, SHUT_RDWR);
        if (m_Thread.joinable()) m_Thread.join();
        ::close(m_Listener);
    }
    // The object owns a descriptor and a thread that holds its this pointer, so a copy would close
    // the listener twice.
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

private:
    void Serve() {
        int client = ::accept(m_Listener, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        std::string request;
        // TCP may split the head anywhere, even inside the blank line that ends it, so the search
        // runs over all that has arrived and not just the last piece.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t sent = 0;
        // send may take only part of a large answer, so sent tracks where to go on. MSG_NOSIGNAL
        // turns a write to a client that has gone into an error return; the default SIGPIPE would
        // end the whole test program.
        while (sent < m_Answer.size() && !m_Stop) {
            ssize_t n = ::send(client, m_Answer.data() + sent, m_Answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Held: only the client's own limits end the exchange.
        while (!m_Stop && ::recv(client, buffer, sizeof(buffer), 0) > 0) {
        }
        ::close(client);
    }

    std::string m_Answer;
    int m_Listener = -1;
    std::uint16_t m_Port = 0;
    // Set by the thread that destroys the server and read by Serve on its own thread, hence
    // atomic.
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

using HttpLimits = HttpFixture;

TEST_F(HttpLimits, EveryWaitIsBoundedByDefaultAndNegativeValuesAreRefused) {
    EXPECT_EQ(HttpSettings::TimeoutSeconds(), HttpSettings::kDefaultTimeoutSeconds);
    EXPECT_EQ(HttpSettings::ConnectTimeoutSeconds(), HttpSettings::kDefaultConnectTimeoutSeconds);
    EXPECT_EQ(HttpSettings::LowSpeedTimeoutSeconds(), HttpSettings::kDefaultLowSpeedSeconds);
    EXPECT_EQ(HttpSettings::MaxBodyBytes(), HttpSettings::kDefaultMaxBodyBytes);
    for (double limit : {HttpSettings::TimeoutSeconds(), HttpSettings::ConnectTimeoutSeconds(),
                         HttpSettings::LowSpeedTimeoutSeconds()}) {
        EXPECT_GT(limit, 0);
        EXPECT_LE(limit, 60);
    }
    HttpSettings::SetTimeoutSeconds(2.5);
    // The 2.5 above is taken, while -1 is refused with a log line and the limit keeps the value it
    // had, here the default.
    HttpSettings::SetLowSpeedTimeoutSeconds(-1);
    HttpSettings::SetConnectTimeoutSeconds(-1);
    EXPECT_TRUE(Logged("[http] the low-speed time-out must be 0 or more seconds"));
    EXPECT_EQ(HttpSettings::TimeoutSeconds(), 2.5);
    EXPECT_EQ(HttpSettings::LowSpeedTimeoutSeconds(), HttpSettings::kDefaultLowSpeedSeconds);
    HttpSettings::Reset();
    EXPECT_EQ(HttpSettings::TimeoutSeconds(), HttpSettings::kDefaultTimeoutSeconds);
}

TEST_F(HttpLimits, AServerThatStallsIsGivenUpByTheLowSpeedLimitWithoutATotalTimeOut) {
    backend.ScriptFault("GET", "/stall", Fault::NeverAnswer);
    // 0 turns the total time-out off, so the 1 s low-speed limit has to end the wait. The error
    // text checked below is the one libcurl gives for that limit.
    HttpSettings::SetTimeoutSeconds(0);
    HttpSettings::SetLowSpeedTimeoutSeconds(1);
    auto request = WebRequest::Get(Url("/stall"));
    auto start = Clock::now();
    // 10000 frames with a pause of 1 ms last at least 10 s, so a limit that acts late shows up in
    // the 5 s check below and not as an unfinished request.
    ASSERT_TRUE(Finish(request, 10000));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->Error().find("Operation too slow"), std::string::npos) << request->Error();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpLimits, ABodyPastTheCapFailsWithAClearErrorAndKeepsNothing) {
    backend.Script("GET", "/big", {200, std::string(4096, 'x')});
    backend.Script("GET", "/small", {200, std::string(1024, 'x')});
    // The cap is inclusive: the body of 1024 bytes passes and the one of 4096 fails. The failed
    // request has an empty Text, not the first 1024 bytes.
    HttpSettings::SetMaxBodyBytes(1024);
    auto big = WebRequest::Get(Url("/big"));
    auto small = WebRequest::Get(Url("/small"));
    ASSERT_TRUE(Finish(big));
    ASSERT_TRUE(Finish(small));
    EXPECT_EQ(big->Result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(big->Error(), "the answer's body is larger than the limit of 1024 bytes");
    EXPECT_EQ(big->Text(), "");
    EXPECT_TRUE(Logged("[http] GET " + Url("/big") + ": the answer's body is larger than the limit of 1024 bytes"));
    EXPECT_EQ(small->Result(), WebRequestResult::Success);
    EXPECT_EQ(small->Text().size(), 1024u);

    // The request's own cap takes the place of the setting.
    auto own = WebRequest::Get(Url("/big"));
    // 8192 is above the 4096 bytes of /big while the setting is still 1024, so success here can
    // come only from the request's own cap.
    own->SetMaxBodyBytes(8192);
    ASSERT_TRUE(Finish(own));
    EXPECT_EQ(own->Result(), WebRequestResult::Success);
}

TEST_F(HttpLimits, AHugeAnnouncedLengthFailsAtOnceAndAStreamedBodyIsCutAtTheCap) {
    // 1 << 20 is 1048576, the number the error texts below must show.
    HttpSettings::SetMaxBodyBytes(1 << 20);
    // Announces 2^31 bytes, one more than a signed 32-bit integer can hold, but sends four. The
    // connection then stays open, so a failure within 2 s has to come from the announced length
    // and not from counting received bytes.
    RawHttpServer liar("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nxxxx");
    auto announced = WebRequest::Get(liar.Url());
    auto start = Clock::now();
    ASSERT_TRUE(Finish(announced));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(announced->Result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(announced->Error(), "the answer's body is larger than the limit of 1048576 bytes");

    // No length at all: the body runs until the connection closes, which it never does.
    RawHttpServer endless("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(3 << 20, 'y'));
    // The answer is 3 MiB against a cap of 1 MiB, and without a length the client can only count
    // the bytes as they come. The part already received must not show in Text.
    auto streamed = WebRequest::Get(endless.Url());
    ASSERT_TRUE(Finish(streamed));
    EXPECT_EQ(streamed->Result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(streamed->Error(), "the answer's body is larger than the limit of 1048576 bytes");
    EXPECT_EQ(streamed->Text(), "");
}

// An HTTPS backend (the fixture's plain one is the other origin).
class HttpRedirects : public HttpFixture {
protected:
    // The base SetUp comes first because it resets the settings, and the test certificate
    // authority is added after that. The tests then have three origins: secure over https, and
    // backend and other over plain http.
    void SetUp() override {
        HttpFixture::SetUp();
        localbackend::BackendOptions options;
        options.https = localbackend::TestCertificates::Shared().Server();
        secure = std::make_unique<localbackend::LocalBackend>(options);
        secure->Start();
        ASSERT_TRUE(HttpSettings::SetExtraCertificateAuthorityPem(localbackend::TestCertificates::Shared().CaPem()));
        other = std::make_unique<localbackend::LocalBackend>();
        // Both plain servers echo the method and the body as "METHOD:body", so the client's Text
        // shows what reached the landing page after a redirect.
        other->Script("*", "/landing", Handler([](const localbackend::Request& r) {
                          return Response{200, r.method + ":" + r.body};
                      }));
        backend.Script("*", "/landing", Handler([](const localbackend::Request& r) {
                           return Response{200, r.method + ":" + r.body};
                       }));
        other->Start();
    }
    using Handler = localbackend::Handler;
    // The location may be absolute, to reach another server, or a bare path, which stays on the
    // same origin.
    static Response MovedTo(int status, const std::string& location) {
        return Response{status, "", "text/plain", {{"Location", location}}};
    }
    // Builds a POST with both a body and a cookie, the things a redirect could leak. It is
    // returned unsent so that a test can still add headers.
    std::shared_ptr<WebRequest> SignInForm(const std::string& url) {
        WebForm form;
        form.AddField("email", "ann@example.com");
        form.AddField("password", "secret");
        auto request = WebRequest::Post(url, form);
        request->SetRequestHeader("Cookie", "session=abc");
        return request;
    }

    std::unique_ptr<localbackend::LocalBackend> secure;
    std::unique_ptr<localbackend::LocalBackend> other;
};

TEST_F(HttpRedirects, AnHttpsRequestIsNeverFollowedToPlainHttp) {
    // The pair shows that leaving https is refused whether or not there is something to carry: a
    // POST whose 307 would repeat its body, and a plain GET with a 302.
    secure->Script("*", "/auth/signin", MovedTo(307, backend.BaseUrl() + "/landing"));
    secure->Script("GET", "/page", MovedTo(302, backend.BaseUrl() + "/landing"));
    for (auto request : {SignInForm(secure->HttpsBaseUrl() + "/auth/signin"),
                         WebRequest::Get(secure->HttpsBaseUrl() + "/page")}) {
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError) << request->Url();
        EXPECT_EQ(request->Error(),
                  "redirect to " + backend.BaseUrl() + "/landing not followed: it leaves https for plain http");
    }
    // A count of 0 proves that the refusal comes before the plain server gets a request, not
    // after.
    EXPECT_EQ(backend.RequestCount(), 0u);
    EXPECT_TRUE(Logged("not followed: it leaves https for plain http"));
}

TEST_F(HttpRedirects, ABodyIsNeverSentAgainToAnotherOrigin) {
    // 307 and 308 both require the method and the body to be kept, so the client cannot fall back
    // to a GET and the request fails instead.
    backend.Script("POST", "/keep", MovedTo(307, other->BaseUrl() + "/landing"));
    backend.Script("POST", "/permanent", MovedTo(308, other->BaseUrl() + "/landing"));
    for (const char* path : {"/keep", "/permanent"}) {
        auto request = SignInForm(Url(path));
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError) << path;
        EXPECT_EQ(request->Error(), "redirect to " + other->BaseUrl() +
                                        "/landing not followed: it would send the request's body to another origin");
    }
    EXPECT_EQ(other->RequestCount(), 0u);
}

TEST_F(HttpRedirects, ToAnotherOriginAPostGoesOnAsAGetWithoutBodyCookieOrCredentials) {
    // Unlike 307, a 302 lets a POST go on as a GET, so there is no body left to refuse and the
    // redirect is followed.
    backend.Script("POST", "/found", MovedTo(302, other->BaseUrl() + "/landing"));
    auto request = SignInForm(Url("/found"));
    request->SetRequestHeader("Authorization", "Bearer token");
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    // Nothing after the colon means that the landing page received an empty body.
    EXPECT_EQ(request->Text(), "GET:");
    auto landed = other->WaitForRequest(1);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->body, "");
    EXPECT_FALSE(landed->headers.Has("cookie"));
    EXPECT_FALSE(landed->headers.Has("authorization"));
}

TEST_F(HttpRedirects, WithinOneOriginA307KeepsTheMethodAndTheBody) {
    // A bare path is resolved against the request's own address, so the origin stays the same and
    // the form and the cookie may go along.
    backend.Script("POST", "/again", MovedTo(307, "/landing"));
    auto request = SignInForm(Url("/again"));
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    EXPECT_EQ(request->Text(), "POST:email=ann%40example.com&password=secret");
    // Request 1 is the POST to /again; request 2 is the one that followed the redirect.
    auto landed = backend.WaitForRequest(2);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->Cookie("session"), "abc");
    EXPECT_EQ(request->EffectiveUrl(), Url("/landing"));
}

TEST_F(HttpRedirects, NewTlsConnectionsResumeTheSessionOfAnEarlierOne) {
    secure->Script("GET", "/fresh", {200, "ok"});
    backend.ScriptFault("GET", "/hold", Fault::NeverAnswer);
    auto fresh = [&] {
        auto request = WebRequest::Get(secure->HttpsBaseUrl() + "/fresh");
        request->SetRequestHeader("Connection", "close");  // the next one needs a new connection
        EXPECT_TRUE(Finish(request));
        EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
        // One new connection for each call proves that no open connection was reused, without
        // which the resumption checks below would say nothing.
        EXPECT_EQ(request->NewConnections(), 1);
    };
    fresh();
    // The first one's libcurl handle is busy with another request: the next HTTPS one gets another handle,
    // and still resumes the TLS session.
    auto hold = WebRequest::Get(Url("/hold"));
    hold->SendWebRequest();
    fresh();
    fresh();
    // The server does not answer /hold, so the request is ended here by hand.
    hold->Dispose();
    std::vector<localbackend::Request> seen = secure->Requests();
    ASSERT_EQ(seen.size(), 3u);
    // The first connection has no earlier session to resume and pays the full handshake; the two
    // after it must not.
    EXPECT_FALSE(seen[0].tlsResumed);
    EXPECT_TRUE(seen[1].tlsResumed);
    EXPECT_TRUE(seen[2].tlsResumed);
}

}  // namespace
}  // namespace nettest
