// Scripted HTTP answers and the records of what the local backend received, over real loopback sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "BeastClient.hpp"
#include "localbackend/Envelope.hpp"
#include "localbackend/LocalBackend.hpp"

namespace backendtest {
namespace {

using localbackend::LocalBackend;
using localbackend::Request;
using localbackend::Response;

// Googletest builds a new fixture object for each test, so scripts and recorded requests don't
// carry over from one test to the next. There is no TearDown: the running server ends with the
// destructor of m_Backend.
class LocalBackendHttp : public ::testing::Test {
protected:
    void SetUp() override { m_Backend.Start(); }

    // Opens a connection for this one request and drops it on return, so two Get calls don't share
    // a connection. Tests that need one connection for several requests, or separate write and
    // read steps, make their own HttpClient.
    ClientResponse Get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpClient client(m_Backend.Port());
        return client.Send({"GET", target, std::move(headers), {}});
    }

    LocalBackend m_Backend;
};

TEST_F(LocalBackendHttp, ScriptedGetAndPostAreAnsweredAndRecordedWithFormAndCookie) {
    std::string heroes = R"({"statusCode":200,"success":true,"message":"","data":[{"id":1}]})";
    m_Backend.Script("GET", "/heroes/all", {200, heroes});
    // The braces fill status, body, content type and extra headers in that order. The script above
    // leaves out the last two and so gets the default content type checked below.
    m_Backend.Script("POST", "/auth/login",
                     {201, R"({"ok":true})", "application/json", {{"Set-Cookie", "session=abc"}}});

    HttpClient client(m_Backend.Port());
    ClientResponse got = client.Send({"GET", "/heroes/all?page=2&sort=name+asc", {{"Cookie", "session=tok123"}}, {}});
    ASSERT_FALSE(got.error) << got.error.message();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, heroes);
    EXPECT_EQ(got.Header("content-type"), "application/json; charset=utf-8");

    // The body covers the decoding cases: %40 becomes "@", "+" becomes a space and %26 becomes
    // "&". Pairs have to be split at "&" before decoding, or "p+w%26rd" would break into "p w" and
    // "rd". The last field has a name but no value.
    ClientResponse posted =
        client.Send({"POST",
                     "/auth/login",
                     {{"Content-Type", "application/x-www-form-urlencoded"}, {"cookie", "a=1; session=tok123"}},
                     "email=ann%40example.com&password=p+w%26rd&empty="});
    ASSERT_FALSE(posted.error) << posted.error.message();
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.Header("set-cookie"), "session=abc");

    // Send returns with the answer, so the GET is recorded before the POST goes out and the
    // indexes below are certain. The vector is a local, which keeps the reference taken from it
    // further down valid.
    std::vector<Request> requests = m_Backend.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/heroes/all");
    // The query stays as it was sent, while queryParams holds the decoded values: "name+asc" here,
    // "name asc" there.
    EXPECT_EQ(requests[0].query, "page=2&sort=name+asc");
    EXPECT_EQ(requests[0].queryParams.at("sort"), "name asc");
    EXPECT_EQ(requests[0].Header("cookie"), "session=tok123");
    EXPECT_EQ(requests[0].Cookie("session"), "tok123");

    const Request& login = requests[1];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.body, "email=ann%40example.com&password=p+w%26rd&empty=");
    EXPECT_EQ(login.form.at("email"), "ann@example.com");
    EXPECT_EQ(login.form.at("password"), "p w&rd");
    EXPECT_EQ(login.form.at("empty"), "");
    // The header went out as "cookie" and is found as "COOKIE", so lookup ignores case. Cookie()
    // then has to find session behind "a=1; ", and gives an empty string for a name that isn't
    // there.
    EXPECT_EQ(login.headers.Get("COOKIE"), "a=1; session=tok123");
    EXPECT_EQ(login.Cookie("session"), "tok123");
    EXPECT_EQ(login.Cookie("missing"), "");
    // Both went over one kept-alive connection.
    EXPECT_EQ(requests[0].connection, login.connection);
    EXPECT_FALSE(login.secure);
}

TEST_F(LocalBackendHttp, RawBodiesAreKeptAsTextWithoutAForm) {
    m_Backend.Script("PUT", "/profile/name", {200, "{}"});
    HttpClient client(m_Backend.Port());
    // The JSON text holds both "=" and "&", so parsing it as a form whatever its content type
    // would leave entries in form.
    ClientResponse put =
        client.Send({"PUT", "/profile/name", {{"Content-Type", "application/json"}}, R"({"name":"a=b&c"})"});
    ASSERT_FALSE(put.error);
    // The argument is a count starting at 1, so this yields the first recorded request.
    std::optional<Request> request = m_Backend.WaitForRequest(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, R"({"name":"a=b&c"})");
    EXPECT_TRUE(request->form.empty());
}

TEST_F(LocalBackendHttp, UnscriptedRoutesGetA404ErrorEnvelopeUntilADefaultIsSet) {
    ClientResponse missing = Get("/nowhere");
    ASSERT_FALSE(missing.error);
    EXPECT_EQ(missing.status, 404);
    nlohmann::json body = nlohmann::json::parse(missing.body);
    EXPECT_EQ(body["statusCode"], 404);
    EXPECT_EQ(body["success"], false);
    EXPECT_EQ(body["data"]["error"], "no route for GET /nowhere");

    // The default replaces the 404 envelope for requests that no script matches; the same path now
    // gets 503.
    m_Backend.SetDefault(Response{503, "down"});
    EXPECT_EQ(Get("/nowhere").status, 503);
}

TEST_F(LocalBackendHttp, HandlersSeeRouteParametersAndRunPerRequest) {
    // The handler runs on a server thread while the test thread reads the count, hence the atomic.
    // It is captured by reference, so no request may reach this route once the test body has
    // ended.
    std::atomic<int> calls{0};
    m_Backend.Script("GET", "/heroes/:heroId/skins/:skin", [&calls](const Request& request) {
        ++calls;
        return localbackend::EnvelopeResponse(
            {{"hero", request.params.at("heroId")}, {"skin", request.params.at("skin")}});
    });
    // Parameters are decoded after matching: "gold%20rush" fills :skin as "gold rush". The
    // recorded request keeps the parameters too, as the last check shows.
    ClientResponse got = Get("/heroes/7/skins/gold%20rush");
    ASSERT_FALSE(got.error);
    nlohmann::json body = nlohmann::json::parse(got.body);
    EXPECT_EQ(body["data"]["hero"], "7");
    EXPECT_EQ(body["data"]["skin"], "gold rush");
    EXPECT_EQ(Get("/heroes/8/skins/x").status, 200);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(m_Backend.Requests()[0].params.at("heroId"), "7");
}

TEST_F(LocalBackendHttp, AThrowingHandlerAnswers500AndTheServerGoesOn) {
    // The return type must be spelled out: a lambda that only throws would be deduced as void and
    // would not fit a handler returning Response.
    m_Backend.Script("GET", "/boom", [](const Request&) -> Response { throw std::runtime_error("broken handler"); });
    ClientResponse boom = Get("/boom");
    ASSERT_FALSE(boom.error);
    EXPECT_EQ(boom.status, 500);
    EXPECT_EQ(nlohmann::json::parse(boom.body)["data"]["error"], "broken handler");
    EXPECT_EQ(Get("/other").status, 404);
}

TEST_F(LocalBackendHttp, ADelayedAnswerArrivesAfterTheRequestWasRecorded) {
    m_Backend.Script("GET", "/slow", {200, "late"}, 300ms);
    HttpClient client(m_Backend.Port());
    // Connect, Write and Read are separate steps here because Send would block until the answer
    // came, leaving no moment to look at the record.
    ASSERT_FALSE(client.Connect());
    ASSERT_FALSE(client.Write({"GET", "/slow", {}, {}}));
    // Recorded on arrival, while the answer is still held back.
    ASSERT_TRUE(m_Backend.WaitForRequest(1));
    // 50 ms is well inside the 300 ms delay, so this read has to run out of time.
    ClientResponse early = client.Read(50ms);
    EXPECT_EQ(early.error, boost::asio::error::timed_out);

    // A new connection, so that the held-back answer to the first request can't be taken for the
    // answer to this one.
    HttpClient again(m_Backend.Port());
    ClientResponse late = again.Send({"GET", "/slow", {}, {}});
    ASSERT_FALSE(late.error);
    EXPECT_EQ(late.body, "late");
}

TEST_F(LocalBackendHttp, WaitForRequestWakesOnArrivalFromAnotherThreadAndTimesOutOtherwise) {
    EXPECT_FALSE(m_Backend.WaitForRequest(1, 20ms));
    // The port is copied into the lambda, so the thread doesn't touch the fixture. Each Send waits
    // for its answer, which fixes the order of arrival as /n/0, /n/1, /n/2.
    std::thread sender([port = m_Backend.Port()] {
        HttpClient client(port);
        for (int i = 0; i < 3; ++i) client.Send({"GET", "/n/" + std::to_string(i), {}, {}});
    });
    std::optional<Request> third = m_Backend.WaitForRequest(3);
    // Join before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole process.
    sender.join();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->path, "/n/2");
    // Clearing also restarts the count, so waiting for request 1 means a new arrival and times out
    // here.
    m_Backend.ClearRequests();
    EXPECT_EQ(m_Backend.RequestCount(), 0u);
    EXPECT_FALSE(m_Backend.WaitForRequest(1, 1ms));
}

TEST_F(LocalBackendHttp, ScriptsMatchByMethodAndPatternWithLiteralsFirst) {
    // The pattern is scripted first and also fits /shop/special, so a plain first-match search in
    // script order would answer "pattern" there.
    m_Backend.Script("GET", "/shop/:id", {200, "pattern"});
    m_Backend.Script("GET", "/shop/special", {200, "literal"});
    m_Backend.Script("*", "/any", {200, "any method"});
    EXPECT_EQ(Get("/shop/special").body, "literal");
    EXPECT_EQ(Get("/shop/42").body, "pattern");
    HttpClient client(m_Backend.Port());
    EXPECT_EQ(client.Send({"DELETE", "/any", {}, {}}).body, "any method");
    // The path is scripted for GET alone, and a method mismatch counts as no match: 404.
    EXPECT_EQ(client.Send({"POST", "/shop/special", {}, "x"}).status, 404);

    // The same method and pattern replace the earlier script instead of adding a second one.
    // Unscript then removes just the literal, and the request falls through to /shop/:id again.
    m_Backend.Script("GET", "/shop/special", {200, "replaced"});
    EXPECT_EQ(Get("/shop/special").body, "replaced");
    m_Backend.Unscript("GET", "/shop/special");
    EXPECT_EQ(Get("/shop/special").body, "pattern");
    m_Backend.ClearScripts();
    EXPECT_EQ(Get("/shop/42").status, 404);
}

TEST_F(LocalBackendHttp, LargeBodiesWithExpectContinueAreReadWithoutStalling) {
    // Answers with the number of body bytes received, so a body cut short would show as a number
    // below 200000.
    m_Backend.Script("POST", "/upload", [](const Request& request) {
        return Response{200, std::to_string(request.body.size())};
    });
    std::string big(200000, 'z');
    HttpClient client(m_Backend.Port());
    ASSERT_FALSE(client.Connect());
    ASSERT_FALSE(client.Write({"POST", "/upload", {{"Expect", "100-continue"}}, big}));
    // The interim answer first, then the real one.
    ClientResponse interim = client.Read();
    ASSERT_FALSE(interim.error);
    EXPECT_EQ(interim.status, 100);
    ClientResponse answer = client.Read();
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.body, "200000");
}

TEST_F(LocalBackendHttp, AMalformedRequestGets400AndOtherConnectionsAreServed) {
    m_Backend.Script("GET", "/fine", {200, "fine"});
    HttpClient bad(m_Backend.Port());
    ASSERT_FALSE(bad.Connect());
    // A header line without a colon.
    ASSERT_FALSE(bad.Write({"GET", "/x", {{"Broken header", "value"}}, {}}));
    // The refusal arrives as a readable HTTP answer, not just a dropped connection. The client
    // stays open while Get connects separately.
    ClientResponse refused = bad.Read();
    ASSERT_FALSE(refused.error) << refused.error.message();
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(Get("/fine").body, "fine");
}

TEST_F(LocalBackendHttp, HeadAnswersCarryTheLengthButNoBody) {
    m_Backend.Script("HEAD", "/file", {200, "0123456789"});
    m_Backend.Script("GET", "/after", {200, "after"});
    HttpClient client(m_Backend.Port());
    ClientResponse head = client.Send({"HEAD", "/file", {}, {}});
    ASSERT_FALSE(head.error) << head.error.message();
    // The length is that of the scripted ten-character body, though those bytes aren't sent. If
    // they were, the client would take them for the start of the next answer.
    EXPECT_EQ(head.Header("content-length"), "10");
    // The connection is still in step: the next answer is the next request's.
    EXPECT_EQ(client.Send({"GET", "/after", {}, {}}).body, "after");
}

}  // namespace
}  // namespace backendtest
