// The engine web request against the local backend: methods, headers, forms, redirects, statuses, the
// completion notice and the task form.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HttpFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/Task.hpp"
#include "engine/Time.hpp"
#include "engine/net/WebRequestDriver.hpp"
#include "localbackend/ClosedPort.hpp"

namespace nettest {
namespace {

using engine::WebRequest;
using engine::WebRequestResult;
using localbackend::Response;

using HttpRequest = HttpFixture;

TEST_F(HttpRequest, GetSendsTheCookieHeaderAndReadsTheAnswer) {
    backend.Script("GET", "/heroes/all", Response{200, R"({"ok":true})", Response::kJson, {{"X-Served-By", "local"}}});
    // The server matches the script on the path alone and hands the query over apart, as page = 2.
    auto request = WebRequest::Get(Url("/heroes/all?page=2"));
    request->SetRequestHeader("cookie", "session=tok-1");
    request->SetRequestHeader("Cookie", "session=tok-2");  // same name in another case: replaces

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), R"({"ok":true})");
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->GetResponseHeader("x-served-by"), "local");

    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "GET");
    EXPECT_EQ(sent->path, "/heroes/all");
    EXPECT_EQ(sent->queryParams.at("page"), "2");
    // Comparing the whole list shows that one cookie header went out, with the second value, and
    // not two.
    EXPECT_EQ(sent->headers.GetAll("cookie"), std::vector<std::string>{"session=tok-2"});
    EXPECT_EQ(sent->body, "");
    EXPECT_TRUE(Errors().empty());
}

// Reserved characters in a value must be escaped or the server would split the form wrongly: a
// bare & would start a new field and a bare + would read as a space. The password "p&ss=w rd/é"
// goes out as p%26ss%3Dw%20rd%2F%C3%A9, with é as its two UTF-8 bytes. Fields keep the order they
// were added in.
TEST_F(HttpRequest, PostSendsTheFormUrlEncoded) {
    backend.Script("POST", "/auth/signin", {200, "{}"});
    engine::WebForm form;
    form.AddField("email", "ann+bob@example.com");
    form.AddField("password", "p&ss=w rd/é");
    form.AddField("remember", 1);
    auto request = WebRequest::Post(Url("/auth/signin"), form);
    // A cookie with an empty value must still be sent. The empty string read back below would not
    // prove that alone, hence the extra check that the header is there.
    request->SetRequestHeader("cookie", "session=");

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent->Cookie("session"), "");
    EXPECT_TRUE(sent->headers.Has("cookie"));
    EXPECT_EQ(sent->body, "email=ann%2Bbob%40example.com&password=p%26ss%3Dw%20rd%2F%C3%A9&remember=1");
    EXPECT_EQ(sent->form.at("email"), "ann+bob@example.com");
    EXPECT_EQ(sent->form.at("password"), "p&ss=w rd/é");
    EXPECT_EQ(sent->form.at("remember"), "1");
}

// A POST without fields still announces a length of 0, so the server knows not to wait for a body,
// and it carries no content type because there is nothing to describe.
TEST_F(HttpRequest, PostOfAnEmptyFormSendsNoBody) {
    backend.Script("POST", "/match/leave", {200, "{}"});
    auto request = WebRequest::Post(Url("/match/leave"), engine::WebForm{});

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->body, "");
    EXPECT_EQ(sent->headers.Get("content-length"), "0");
    EXPECT_FALSE(sent->headers.Has("content-type"));
    EXPECT_TRUE(sent->form.empty());
}

TEST_F(HttpRequest, PutSendsTheRawBody) {
    backend.Script("PUT", "/profile/name", {200, R"({"name":"x"})"});
    // The body is the literal word "empty", sent as it stands. No content type is given, so the
    // default for raw bytes, application/octet-stream, is expected.
    auto request = WebRequest::Put(Url("/profile/name"), "empty");

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->Text(), R"({"name":"x"})");
    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, "PUT");
    EXPECT_EQ(sent->body, "empty");
    EXPECT_EQ(sent->Header("content-type"), "application/octet-stream");
}

TEST_F(HttpRequest, OtherMethodsSendTheirOwnVerbAndBody) {
    // The echo tells the two verbs apart: "DELETE:" for a request without a body, and the JSON
    // after the colon for the PATCH.
    backend.Script("*", "/items/7", [](const localbackend::Request& r) {
        return Response{200, r.method + ":" + r.body};
    });
    auto remove = WebRequest::Create("DELETE", Url("/items/7"));
    auto patch = WebRequest::Create("PATCH", Url("/items/7"));
    patch->SetUploadBody(R"({"n":1})", "application/json");
    ASSERT_TRUE(Finish(remove));
    ASSERT_TRUE(Finish(patch));
    EXPECT_EQ(remove->Text(), "DELETE:");
    EXPECT_EQ(patch->Text(), R"(PATCH:{"n":1})");
    // Finish runs the requests one after the other, so the second one received is the PATCH.
    auto sent = backend.WaitForRequest(2);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Header("content-type"), "application/json");
}

TEST_F(HttpRequest, RedirectsAreFollowed) {
    // The location is a bare path with a query. The client has to resolve it against the first
    // address, and EffectiveUrl then gives the final address, not the one asked for.
    backend.Script("GET", "/old", Response{302, "", "text/plain", {{"Location", "/new?from=old"}}});
    backend.Script("GET", "/new", {200, "arrived"});
    auto request = WebRequest::Get(Url("/old"));

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), "arrived");
    EXPECT_EQ(request->EffectiveUrl(), Url("/new?from=old"));
    // Asserted, not just expected, because the next line reads the second element.
    ASSERT_EQ(backend.RequestCount(), 2u);
    EXPECT_EQ(backend.Requests()[1].target, "/new?from=old");
}

TEST_F(HttpRequest, ARedirectIsTheAnswerWhenTheLimitIsZero) {
    backend.Script("GET", "/old", Response{302, "moved", "text/plain", {{"Location", "/new"}}});
    auto request = WebRequest::Get(Url("/old"));
    // With a limit of 0 the redirect is not an error: the 302 comes back as a success with its
    // headers, and the server sees a single request.
    request->SetRedirectLimit(0);

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 302);
    EXPECT_EQ(request->GetResponseHeader("location"), "/new");
    EXPECT_EQ(backend.RequestCount(), 1u);
}

// An answer with an error status did arrive, so it differs from a failed connection: the code and
// the body stay readable, and Error carries the status line.
TEST_F(HttpRequest, ErrorStatusesAreProtocolErrorsThatKeepTheBody) {
    struct Case {
        int status;
        const char* body;
        const char* statusText;
    };
    const std::vector<Case> cases = {
        {400, R"({"statusCode":400,"message":"bad"})", "400 Bad Request"},
        {401, R"({"statusCode":401,"message":"session"})", "401 Unauthorized"},
        {404, R"({"statusCode":404,"message":"Not Found"})", "404 Not Found"},
        {500, R"({"statusCode":500,"message":"boom"})", "500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        // Names the status in a failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.status);
        const std::string path = "/status/" + std::to_string(c.status);
        backend.Script("GET", path, {c.status, c.body});
        auto request = WebRequest::Get(Url(path));
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
        EXPECT_EQ(request->ResponseCode(), c.status);
        EXPECT_EQ(request->Text(), c.body);
        // Looks for a part only, because Error holds the whole status line with the protocol
        // version in front.
        EXPECT_NE(request->Error().find(c.statusText), std::string::npos) << request->Error();
    }
    EXPECT_TRUE(Errors().empty());  // an error status is the caller's business, not a log error
}

TEST_F(HttpRequest, AClosedPortIsAConnectionError) {
    localbackend::ClosedPort closed;
    auto request = WebRequest::Get(closed.BaseUrl() + "/x");

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    // No answer arrived, so there is no status and the code stays 0. In contrast to an error
    // status, this failure is also logged.
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_EQ(request->Text(), "");
    EXPECT_NE(request->Error().find("Couldn't connect"), std::string::npos) << request->Error();
    EXPECT_TRUE(Logged("[http] GET " + closed.BaseUrl() + "/x failed"));
}

TEST_F(HttpRequest, ABadAddressFailsWithAnErrorLineAndItsNoticeComesFromTheNextFrame) {
    // Three ways to be unsendable: text without a scheme, a scheme that is not http or https, and
    // nothing at all.
    for (const std::string url : {"not an address", "ftp://127.0.0.1/file", ""}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        int notices = 0;
        auto op = request->SendWebRequest();
        op->Completed.Add([&](engine::AsyncOperation&) { ++notices; });
        // The request is done as soon as it is sent, but its operation is not. The delay to the
        // next frame lets a caller add a handler after SendWebRequest returns and still get the
        // notice, the same as for a request that goes out.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
        EXPECT_FALSE(op->IsDone());
        EXPECT_EQ(notices, 0);
        // One frame is enough, since there is no socket to wait for.
        Frames(1);
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(notices, 1);
        EXPECT_TRUE(Logged("[http] GET " + url + " cannot be sent"));
    }
    EXPECT_EQ(backend.RequestCount(), 0u);
}

TEST_F(HttpRequest, CompletedIsRaisedOnceFromTheFramePumpOnTheMainThread) {
    backend.Script("GET", "/x", {200, "x"});
    auto request = WebRequest::Get(Url("/x"));
    auto op = request->SendWebRequest();
    EXPECT_EQ(request->SendWebRequest(), op);  // a second send gives the same operation
    EXPECT_EQ(op->Request(), request);

    // Raised only around Step in the loop below, so the handler can tell whether it runs inside a
    // frame. This is why the loop is written out here and UntilIo is not used.
    bool inStep = false;
    std::vector<std::int64_t> frames;
    op->Completed.Add([&](engine::AsyncOperation& done) {
        EXPECT_TRUE(inStep);
        EXPECT_TRUE(Engine().IsMainThread());
        EXPECT_EQ(&done, op.get());
        EXPECT_TRUE(request->IsDone());
        // The result must be readable by the time the handler runs.
        EXPECT_EQ(request->Text(), "x");
        frames.push_back(engine::Time::FrameCount());
    });
    for (int i = 0; i < 5000 && !op->IsDone(); ++i) {
        inStep = true;
        Engine().Step(kFrame);
        inStep = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->IsDone());
    // The notice is raised inside a frame step, never from the code that polls or sends.
    Frames(3);
    // Three more frames have passed since completion, so a notice raised again would have added a
    // second entry.
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
}

// Sends, awaits and hands back the body; a free function (never a capturing lambda coroutine).
engine::Task<std::string> FetchText(std::shared_ptr<WebRequest> request) {
    // The request is passed by value, so the coroutine's frame holds a share of it across the wait
    // and the caller may pass a temporary.
    co_await request->SendAsync();
    if (request->Result() != WebRequestResult::Success) co_return "failed: " + request->Error();
    co_return request->Text();
}

TEST_F(HttpRequest, SendAsyncGivesATaskThatCompletesOnTheMainThread) {
    backend.Script("GET", "/hello", {200, "hello"});
    backend.Script("GET", "/missing", {404, "no"});
    // Both coroutines are started before a frame is stepped, so the two requests are in flight
    // together.
    engine::Task<std::string> ok = FetchText(WebRequest::Get(Url("/hello")));
    engine::Task<std::string> missing = FetchText(WebRequest::Get(Url("/missing")));
    ASSERT_TRUE(UntilIo([&] { return ok.IsCompleted() && missing.IsCompleted(); }));
    EXPECT_EQ(ok.Result(), "hello");
    EXPECT_EQ(missing.Result(), "failed: HTTP/1.1 404 Not Found");  // a failure completes the task, never faults it
}

// The notice has been raised already, so a task that waited for it would not complete. No frame is
// stepped between AsTask and the check.
TEST_F(HttpRequest, AsTaskOfADoneRequestIsCompletedAlready) {
    backend.Script("GET", "/x", {200, "x"});
    auto request = WebRequest::Get(Url("/x"));
    ASSERT_TRUE(Finish(request));
    engine::Task<void> task = request->Operation()->AsTask();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(HttpRequest, ManyRequestsRunAtOnceWithoutQueueing) {
    backend.Script(
        "GET", "/slow/:n",
        [](const localbackend::Request& r) {
            return Response{200, r.params.at("n")};
        },
        std::chrono::milliseconds(200));
    std::vector<std::shared_ptr<WebRequest>> requests;
    // The requests are sent without stepping a frame in between, so all eight are under way before
    // the first wait.
    for (int i = 0; i < 8; ++i) {
        requests.push_back(WebRequest::Get(Url("/slow/" + std::to_string(i))));
        requests.back()->SendWebRequest();
    }
    // They do not queue behind each other: the server holds each answer 200 ms, and by the time the first
    // answer arrives it has received all eight.
    std::size_t receivedAtFirstAnswer = 0;
    ASSERT_TRUE(UntilIo([&] {
        bool all = true;
        for (auto& r : requests) {
            // 0 stands for "not recorded yet", which works because at least one request has been
            // received once an answer is in. If the client ran two at a time, for example, the
            // count at the first answer would be about 2, not 8.
            if (r->Operation()->IsDone() && receivedAtFirstAnswer == 0) receivedAtFirstAnswer = backend.RequestCount();
            all = all && r->Operation()->IsDone();
        }
        return all;
    }));
    EXPECT_EQ(receivedAtFirstAnswer, 8u);
    // Each answer echoes the number in its path, so this also shows that answers are not swapped
    // between requests.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(requests[static_cast<std::size_t>(i)]->Text(), std::to_string(i));
}

TEST_F(HttpRequest, WaitForActivityReturnsAtOnceWhenIdleAndWakesForAnAnswer) {
    backend.Script("GET", "/later", {200, "later"}, std::chrono::milliseconds(100));
    auto request = WebRequest::Get(Url("/later"));
    auto op = request->SendWebRequest();
    // Looked up after the first send, and asserted because the loop below calls through the
    // pointer.
    engine::WebRequestDriver* driver = engine::WebRequestDriver::Find();
    ASSERT_NE(driver, nullptr);
    // A loop that waits on the sockets between frames in place of a busy loop; 30 s is never reached.
    const auto start = std::chrono::steady_clock::now();
    // The 20 s bound keeps the loop from running on when no answer comes. Each wait is followed by
    // a frame because the operation becomes done in a frame step.
    while (!op->IsDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        driver->WaitForActivity(30);
        Frames(1);
    }
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(request->Text(), "later");
    const auto idle = std::chrono::steady_clock::now();
    driver->WaitForActivity(30);  // nothing in flight
    // With nothing in flight there is no socket to wake the wait, so it has to return by itself;
    // 10 s is far below the 30 s it was given.
    EXPECT_LT(std::chrono::steady_clock::now() - idle, std::chrono::seconds(10));
}

// The first request opens a connection and the next two open none, so the counts read 1, 0, 0. The
// server's own connection numbers confirm it from the other side.
TEST_F(HttpRequest, SequentialRequestsReuseTheConnection) {
    backend.Script("GET", "/x", {200, "x"});
    std::vector<long> opened;
    for (int i = 0; i < 3; ++i) {
        auto request = WebRequest::Get(Url("/x"));
        ASSERT_TRUE(Finish(request));
        opened.push_back(request->NewConnections());
        // Each request is disposed before the next one starts, and the connection must outlive it
        // to be reused.
        request->Dispose();
    }
    EXPECT_EQ(opened, (std::vector<long>{1, 0, 0}));
    auto requests = backend.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].connection, requests[2].connection);
}

TEST_F(HttpRequest, DroppedRequestsStillCompleteAndAHandlerMaySendTheNextOne) {
    backend.Script("GET", "/first", {200, "1"});
    backend.Script("GET", "/second", {200, "2"});
    std::shared_ptr<WebRequest> second;
    {
        auto first = WebRequest::Get(Url("/first"));
        // The operation is not kept either, so when the block ends the test holds nothing of the
        // first request. The handler gets it back from the operation and sends the next request
        // while the notice is still being raised, which must not upset the driver.
        first->SendWebRequest()->Completed.Add([&](engine::AsyncOperation& op) {
            auto* done = static_cast<engine::WebRequestAsyncOperation&>(op).Request().get();
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->Text(), "1");
            second = WebRequest::Get(Url("/second"));
            second->SendWebRequest();
        });
    }  // the engine holds the first until it is done
    // second is null until the first request's handler has run, so it is tested before it is used.
    ASSERT_TRUE(UntilIo([&] { return second && second->Operation()->IsDone(); }));
    EXPECT_EQ(second->Text(), "2");
    // Both requests must have left the driver once they are done, or they would be kept alive for
    // good.
    EXPECT_EQ(engine::WebRequestDriver::Find()->InFlightCount(), 0u);
}

// The task is made after the throwing handler was added, so the exception must be caught and
// logged for each handler on its own and must not keep the task from completing. The request's
// result does not change either.
TEST_F(HttpRequest, AThrowingHandlerIsLoggedAndTheTaskStillCompletes) {
    backend.Script("GET", "/x", {200, "x"});
    auto request = WebRequest::Get(Url("/x"));
    auto op = request->SendWebRequest();
    op->Completed.Add([](engine::AsyncOperation&) { throw std::runtime_error("handler broke"); });
    engine::Task<void> task = op->AsTask();
    ASSERT_TRUE(UntilIo([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(Logged("threw: handler broke"));
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
}

TEST_F(HttpRequest, SettingsAfterSendingAreIgnoredWithAnErrorLine) {
    backend.Script("GET", "/x", {200, "x"});
    auto request = WebRequest::Get(Url("/x"));
    // A line break inside a header name would start a new header line on the wire, so the name is
    // refused with a log line and the request can still be sent.
    request->SetRequestHeader("bad\r\nname", "v");
    EXPECT_TRUE(Logged("bad request header"));
    request->SendWebRequest();
    // No frame has been stepped since the send, yet the header is already too late: the settings
    // are fixed by SendWebRequest itself.
    request->SetRequestHeader("cookie", "late");
    EXPECT_TRUE(Logged("SetRequestHeader after the request was sent"));
    // Finish calls SendWebRequest again, which gives the same operation, so this only waits and
    // sends nothing twice.
    ASSERT_TRUE(Finish(request));
    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->headers.Has("cookie"));
}

// Needs no engine or backend, as both functions work on text alone, so it is a plain TEST.
TEST(HttpEscape, EscapeURLKeepsOnlyTheUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const std::vector<Case> cases = {
        {"", ""},         {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"}, {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
        {"+%", "%2B%25"}, {"é", "%C3%A9"},
        {"..", ".."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebRequest::EscapeURL(c.text), c.escaped) << c.text;
        // Each case is also read back. The round trip holds for + and for a space because escaping
        // writes them as %2B and %20, leaving no bare + to be read as a space.
        EXPECT_EQ(WebRequest::UnEscapeURL(c.escaped), c.text) << c.escaped;
    }
    EXPECT_EQ(WebRequest::UnEscapeURL("a+b%2"), "a b%2");  // '+' is a space; a cut escape stays
    // Two characters follow the % but they are not hex digits, so the text stays as it is.
    EXPECT_EQ(WebRequest::UnEscapeURL("%zz"), "%zz");
}

}  // namespace
}  // namespace nettest
