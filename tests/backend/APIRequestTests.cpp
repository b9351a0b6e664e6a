// The REST client end to end against the local backend on loopback: the cookie, the three verbs, the
// envelope and error rules, the invalid-session event, the listeners and the callback form, and answers
// that do not read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
#include "backend/LoadingCanvas.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameDataManager.hpp"
#include "localbackend/ClosedPort.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "support/BackendFixture.hpp"

namespace {

using engine::json::JsonReadError;
using localbackend::Fault;
using zk::APIRequest;
using zk::APIResponse;
using zk::HttpException;
using zk::RequestFailed;

// Shared success body for tests where the content hardly matters. The POST test relies on its
// message being "fine", and the callback test compares the raw text with this constant byte for
// byte.
constexpr const char* kOk = R"({"statusCode":200,"success":true,"message":"fine","data":{}})";

class APIRequestTest : public testsupport::BackendFixture {
protected:
    // The base set-up runs first, then the empty scene must be active before the component can be
    // created in it. OnInvalidSession is static while the listener captures this fixture, so it
    // must not be raised once the fixture is gone.
    void SetUp() override {
        BackendFixture::SetUp();
        EmptyScene();
        request = &Scenes().GetActiveScene()->CreateGameObject("API").AddComponent<APIRequest>();
        invalidSessions = 0;
        APIRequest::OnInvalidSession.Add([this] { ++invalidSessions; });
    }

    // The one request the backend received (a test failure when there is none).
    localbackend::Request Received() {
        // The argument counts requests from one: the PUT test passes 2 to get its second request.
        // ASSERT_TRUE needs a void function, so a missing request is recorded here and an empty
        // Request returned, which keeps the caller from reading an empty optional.
        std::optional<localbackend::Request> sent = backend.WaitForRequest(1);
        EXPECT_TRUE(sent);
        return sent.value_or(localbackend::Request{});
    }

    // Belongs to the scene's "API" object, not to the fixture. A test that destroys that object
    // must not use this pointer afterwards.
    APIRequest* request = nullptr;
    int invalidSessions = 0;
};

// ---- The cookie: the session-wide token first (even empty), then m_Cookie, then the stored "session".

struct CookieCase {
    const char* name;
    // Absent and empty differ here: nullopt lets the next source be tried, while an empty string
    // is used and stops the search.
    std::optional<std::string> sessionWide;
    std::string cookie;
    std::optional<std::string> stored;
    // The whole Cookie header, name included, not just the token.
    std::string expected;
};

class CookieOrder : public APIRequestTest, public testing::WithParamInterface<CookieCase> {};

TEST_P(CookieOrder, PicksTheFirstSource) {
    const CookieCase& c = GetParam();
    // All three sources are set before the request goes out, so a row can hold several and show
    // which one wins. In the first row "session=abc" and "stored" are both present, yet the empty
    // session-wide token gives "session=".
    zk::GameDataManager::session = c.sessionWide;
    APIRequest::m_Cookie = c.cookie;
    // Left unwritten for nullopt, so the last row covers a missing key rather than a stored empty
    // string.
    if (c.stored) engine::Preferences::SetString("session", *c.stored);
    backend.Script("GET", "/echo", {200, kOk});
    (void)Await(request->Get<APIResponse>("/echo"));
    EXPECT_EQ(Received().Header("cookie"), c.expected);
}

// The tokens from the session-wide value and the preferences get "session=" put in front, as
// "wide" becomes "session=wide". The m_Cookie text is already a full header and passes unchanged,
// further pairs such as "x=1" included.
const CookieCase kCookieCases[] = {
    {"EmptySessionWideTokenWins", std::string(), "session=abc", std::string("stored"), "session="},
    {"SessionWideToken", std::string("wide"), "session=abc", std::nullopt, "session=wide"},
    {"CookieTextAsItIs", std::nullopt, "session=abc; x=1", std::string("stored"), "session=abc; x=1"},
    {"StoredSession", std::nullopt, "", std::string("stored"), "session=stored"},
    {"NothingAtAll", std::nullopt, "", std::nullopt, "session="},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(APIRequest, CookieOrder, testing::ValuesIn(kCookieCases),
                         [](const testing::TestParamInfo<CookieCase>& row) { return std::string(row.param.name); });

// ---- The three verbs against the stateful backend.

TEST_F(APIRequestTest, GetReadsTheProfileTheBackendHolds) {
    // Signing in this way leaves no request behind, so the first one received below is the profile
    // GET. The token ends up in the fixture's session member, which the cookie check at the end
    // uses.
    const std::string user = SignInGuest();
    auto answer = Await(request->Get<zk::ProfileHttpResponse>("/profile/full"));
    ASSERT_TRUE(answer);
    // The expected values come from the backend's own state, so the test holds whatever nickname,
    // tag and balance the new guest was given.
    std::optional<zk::ProfileHttpResponseData> held = state->Profile(user);
    ASSERT_TRUE(held);
    EXPECT_EQ(answer->statusCode, 200);
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->data.profile.id, user);
    EXPECT_EQ(answer->data.profile.nickname, held->profile.nickname);
    EXPECT_EQ(answer->data.profile.tag, held->profile.tag);
    EXPECT_DOUBLE_EQ(answer->data.profile.wallet.balances.gems, held->profile.wallet.balances.gems);
    localbackend::Request sent = Received();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/profile/full");
    EXPECT_EQ(sent.Cookie("session"), session);
}

TEST_F(APIRequestTest, PostSendsTheFormEncodedAndAPutSendsEmptyWithoutTheForm) {
    backend.Script("POST", "/form", {200, kOk});
    // The ":x" segment is a placeholder, which is how the request to "/put/a" finds this script.
    backend.Script("PUT", "/put/:x", {200, kOk});
    engine::WebForm form;
    // The values hold characters that have a meaning in a form body. Unescaped, the "&" would
    // split the name in two and the "=" would read as a separator; the check mark adds a
    // multi-byte UTF-8 character.
    form.AddField("name", "Ann & Bo");
    form.AddField("emoji", "\xE2\x9C\x93=");
    auto posted = Await(request->Post<APIResponse>("/form", form));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->message, "fine");
    localbackend::Request post = Received();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.form.at("name"), "Ann & Bo");
    EXPECT_EQ(post.form.at("emoji"), "\xE2\x9C\x93=");
    // Searched for rather than compared, so a charset parameter after the media type is accepted.
    EXPECT_NE(post.Header("content-type").find("application/x-www-form-urlencoded"), std::string::npos);

    (void)Await(request->Put<APIResponse>("/put/a", form));
    std::optional<localbackend::Request> put = backend.WaitForRequest(2);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->method, "PUT");
    // The form is passed to Put as well, but the body is the literal word "empty" and none of the
    // fields travel.
    EXPECT_EQ(put->body, "empty");
    EXPECT_TRUE(put->form.empty());
}

// An empty body with status 200 is a success with a null record, so callers must check the
// pointer. The same empty body with status 500 throws RequestFailed, as a later test shows.
TEST_F(APIRequestTest, AnEmptySuccessBodyGivesNoRecord) {
    backend.Script("GET", "/nothing", {200, ""});
    EXPECT_EQ(Await(request->Get<APIResponse>("/nothing")), nullptr);
}

TEST_F(APIRequestTest, ADestroyedComponentDoesNotStopAnAwaitableRequest) {
    // The delay keeps the request in flight while its component is destroyed. The awaitable form
    // still delivers its record; the callback form, tested further down, goes silent in the same
    // situation.
    backend.Script("GET", "/slow", {200, kOk}, std::chrono::milliseconds(50));
    auto task = request->Get<APIResponse>("/slow");
    engine::Destroy(&request->GetGameObject());
    ASSERT_TRUE(Await(task));
}

// ---- Error answers.

TEST_F(APIRequestTest, AnErrorBodyBecomesAnHttpExceptionWithTheBodysStatus) {
    backend.Script("GET", "/missing", {404, R"({"statusCode":404,"success":false,"message":"Not here"})"});
    backend.Script("PUT", "/missing", {404, R"({"statusCode":404,"success":false,"message":"Not here"})"});
    // The HTTP status and the body's statusCode differ on purpose, 418 against 200, so the check
    // below can tell which of the two the exception carries.
    backend.Script("POST", "/teapot",
                   {418, R"({"statusCode":200,"message":"odd","data":{"error":"brewing","stack":"s"}})"});
    // All three requests are started before any is awaited. Each failure stays with its own task
    // and surfaces only when that task is awaited.
    auto get = request->Get<APIResponse>("/missing");
    auto put = request->Put<APIResponse>("/missing");
    auto post = request->Post<APIResponse>("/teapot", engine::WebForm{});
    try {
        (void)Await(get);
        FAIL() << "GET did not fail";
    } catch (const HttpException& e) {
        EXPECT_STREQ(e.what(), "Not here");
        EXPECT_EQ(e.Error(), "");  // GET and POST: empty when the body has no data.error
        EXPECT_EQ(e.StatusCode(), 404);
    }
    try {
        (void)Await(put);
        FAIL() << "PUT did not fail";
    } catch (const HttpException& e) {
        // For the very same body GET leaves the error text empty while PUT fills in this fixed
        // text, so code that tests for an empty error must know which verb was used.
        EXPECT_EQ(e.Error(), "null error registered");
        EXPECT_EQ(e.StatusCode(), 404);
    }
    try {
        (void)Await(post);
        FAIL() << "POST did not fail";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.Error(), "brewing");
        EXPECT_EQ(e.StatusCode(), 200);  // the body's statusCode, not the HTTP status line
    }
    // Neither the 404 nor the 418 counts as an invalid session.
    EXPECT_EQ(invalidSessions, 0);
}

struct SessionCase {
    const char* name;
    const char* method;
    const char* path;
    int expectedEvents;
};

class InvalidSession : public APIRequestTest, public testing::WithParamInterface<SessionCase> {};

TEST_P(InvalidSession, OnlyAwaitableGetAndPostOutsideAuthRaiseIt) {
    const SessionCase& c = GetParam();
    // Every row gets the same 401 answer, so only the verb and the path can account for a
    // different number of events.
    backend.Script(c.method, c.path, {401, R"({"statusCode":401,"success":false,"message":"Unauthorized"})"});
    const std::string method = c.method;
    // Any method other than GET and POST falls through to Put, so a row with a new verb needs its
    // own branch here.
    engine::Task<std::shared_ptr<APIResponse>> task = method == "GET" ? request->Get<APIResponse>(c.path)
                                                      : method == "POST"
                                                          ? request->Post<APIResponse>(c.path, engine::WebForm{})
                                                          : request->Put<APIResponse>(c.path);
    // The event comes first, then the failure.
    int eventsWhenFailed = -1;
    EXPECT_TRUE(UntilIo([&] {
        // Takes the count at the first poll that sees the task completed and then keeps it. An
        // event raised after the failure would leave this at 0 while invalidSessions went on to 1,
        // and the last check would fail.
        if (task.IsCompleted() && eventsWhenFailed < 0) eventsWhenFailed = invalidSessions;
        return task.IsCompleted();
    }));
    EXPECT_THROW((void)task.Result(), HttpException);
    EXPECT_EQ(invalidSessions, c.expectedEvents);
    EXPECT_EQ(eventsWhenFailed, c.expectedEvents);
}

// A 401 under "/auth/" is the answer to a sign-in attempt, not the end of a session, so it raises
// nothing. The last row shows that the path decides this and not the particular operation, and
// that it holds for GET too.
const SessionCase kSessionCases[] = {
    {"Get", "GET", "/profile/full", 1},          {"Post", "POST", "/heroes/select", 1},
    {"Put", "PUT", "/profile/nickname/x", 0},    {"RefusedPasswordSignIn", "POST", "/auth/signin", 0},
    {"AnyAuthPath", "GET", "/auth/anything", 0},
};

INSTANTIATE_TEST_SUITE_P(APIRequest, InvalidSession, testing::ValuesIn(kSessionCases),
                         [](const testing::TestParamInfo<SessionCase>& row) { return std::string(row.param.name); });

TEST_F(APIRequestTest, AnExpiredSessionOfTheStatefulBackendRaisesTheEventOnce) {
    // The backend has never issued this token, so the 401 comes from its own session check instead
    // of a script.
    APIRequest::m_Cookie = "session=unknown";
    EXPECT_THROW((void)Await(request->Get<zk::ProfileHttpResponse>("/profile/full")), HttpException);
    EXPECT_EQ(invalidSessions, 1);
}

// ---- Failures without an answer to read, and answers that do not read.

TEST_F(APIRequestTest, NoConnectionIsARequestFailedNotAnHttpException) {
    localbackend::ClosedPort closed;
    // The component was created in SetUp with the old address in force, so this also depends on
    // the base address being looked up when a request is sent.
    zk::ZentrikEnvironment::Use({closed.BaseUrl(), "", "", ""});
    EXPECT_THROW((void)Await(request->Get<APIResponse>("/x")), RequestFailed);
    EXPECT_THROW((void)Await(request->Post<APIResponse>("/x", engine::WebForm{})), RequestFailed);
    EXPECT_EQ(invalidSessions, 0);
}

TEST_F(APIRequestTest, AnAnswerCutShortOrAnEmptyErrorIsARequestFailed) {
    // The padding is JSON whitespace, so the part that arrives may already hold a complete record.
    // The request must therefore fail because the transfer was cut, not because the text would not
    // parse.
    backend.Script("GET", "/cut", {200, std::string(kOk) + std::string(4000, ' ')}, Fault::CloseMidBody);
    backend.Script("GET", "/bare", {500, ""});
    EXPECT_THROW((void)Await(request->Get<APIResponse>("/cut")), RequestFailed);
    try {
        (void)Await(request->Get<APIResponse>("/bare"));
        FAIL() << "did not fail";
    } catch (const RequestFailed& e) {
        // With no body to build an HttpException from, the status line is the only information
        // left, and RequestFailed keeps it.
        EXPECT_EQ(e.ResponseCode(), 500);
    }
}

struct UnreadableCase {
    const char* name;
    int status;
    std::string body;
};

class UnreadableAnswer : public APIRequestTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableAnswer, FailsWithTheReadersErrorAndLogsIt) {
    const UnreadableCase& c = GetParam();
    backend.Script("GET", "/bad", {c.status, c.body});
    // The reader's error wins whatever the HTTP status: the 502 page and the 401 row end here too,
    // not in an HttpException.
    EXPECT_THROW((void)Await(request->Get<zk::ProfileHttpResponse>("/bad")), JsonReadError);
    EXPECT_TRUE(Logged("[api] GET /bad")) << "no log line for the bad answer";
    // The caller reports the failure; an error line here would become a second diagnostic.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // Matters for the 401 row: a body that does not read raises no invalid-session event, even
    // outside "/auth/".
    EXPECT_EQ(invalidSessions, 0);
}

// Gives balanced, well-formed arrays: a depth of 2 gives "[[]]".
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The rows fail for different reasons. "TooDeep" is valid JSON refused only for its nesting,
// "WrongNestedType" has one bad value two objects down inside data, and "ErrorBodyWithWrongTypes"
// has the right keys with the wrong kinds of value.
const UnreadableCase kUnreadableCases[] = {
    {"NotJson", 200, "<html>hello</html>"},
    {"WrongTypes", 200, R"({"statusCode":"two hundred","data":{}})"},
    {"WrongNestedType", 200, R"({"data":{"profile":{"level":"high"}}})"},
    {"ArrayAtTheRoot", 200, "[]"},
    {"Truncated", 200, R"({"data":{"profile":)"},
    {"TooDeep", 200, R"({"data":)" + Nested(5000) + "}"},
    {"HtmlErrorPage", 502, "<html><body>502 Bad Gateway</body></html>"},
    {"ErrorBodyWithWrongTypes", 401, R"({"statusCode":"401","message":7})"},
};

INSTANTIATE_TEST_SUITE_P(APIRequest, UnreadableAnswer, testing::ValuesIn(kUnreadableCases),
                         [](const testing::TestParamInfo<UnreadableCase>& row) { return std::string(row.param.name); });

TEST_F(APIRequestTest, AnAnswerOverTheSizeLimitIsRefusedUnread) {
    // The message alone fills the limit, and the 12 characters before it and 2 after it put the
    // answer 14 bytes over. The text is valid JSON, so only its size can be the reason for the
    // refusal.
    backend.Script("GET", "/huge", {200, R"({"message":")" + std::string(APIRequest::kMaxAnswerBytes, 'x') + R"("})"});
    try {
        (void)Await(request->Get<APIResponse>("/huge"));
        FAIL() << "did not fail";
    } catch (const JsonReadError& e) {
        // Malformed text throws the same type, so the message is checked to be sure the size limit
        // was the cause.
        EXPECT_NE(std::string(e.what()).find("over the limit"), std::string::npos) << e.what();
    }
}

TEST_F(APIRequestTest, AnUnreadablePostAnswerIsReportedWithItsTokensRedacted) {
    SignInGuest();
    // The statusCode is a string, which makes the answer unreadable, while the tokens beside it
    // are intact and would end up in a report that quoted the raw text.
    backend.Script("POST", "/auth/signin/refresh",
                   {200, R"({"statusCode":"OK","data":{"session":"S3CRET","wsToken":"W5","refreshToken":"R9"}})"});
    EXPECT_THROW((void)Await(request->Post<APIResponse>("/auth/signin/refresh", engine::WebForm{})), JsonReadError);
    // The report is a post of its own and may arrive after the failure has reached the caller,
    // hence the wait.
    ASSERT_TRUE(UntilIo([&] { return !state->DiagnosticEvents().empty(); }));
    const localbackend::DiagnosticEvent event = state->DiagnosticEvents().front();
    EXPECT_EQ(event.event, "json_parsing_error");
    // A find result of 0 means that the description starts with this text.
    EXPECT_EQ(event.description.find("2.4.3 - Error for result text: {"), 0u) << event.description;
    for (const char* secret : {"S3CRET", "W5", "R9"})
        EXPECT_EQ(event.description.find(secret), std::string::npos) << event.description;
    // The key stays and only its value is replaced, so the report still shows which fields the
    // answer had.
    EXPECT_NE(event.description.find(R"("session":"[redacted]")"), std::string::npos) << event.description;
}

// ---- Diagnostics of the sign-in POST, listeners, the callback form.

TEST_F(APIRequestTest, ASignInPostWithoutAFormIsReportedAndStillSent) {
    // The POST to "/other" also goes without a form. Only one event is expected at the end, which
    // shows that the report is tied to the sign-in path and not to every missing form.
    backend.Script("POST", "/auth/signin", {200, kOk});
    backend.Script("POST", "/other", {200, kOk});
    (void)Await(request->Post<APIResponse>("/other", std::nullopt));
    (void)Await(request->Post<APIResponse>("/auth/signin", std::nullopt));
    ASSERT_TRUE(UntilIo([&] { return !state->DiagnosticEvents().empty(); }));
    std::vector<std::string> paths;
    // The reports arrive at the same backend as the game's requests, so their path is filtered out
    // before the order is compared.
    for (const localbackend::Request& sent : backend.Requests())
        if (sent.path != "/register-event") paths.push_back(sent.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/other", "/auth/signin"}));
    std::vector<localbackend::DiagnosticEvent> events = state->DiagnosticEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "null_on_post_/auth/signin");
    EXPECT_EQ(events[0].description, "2.4.3 - 2 - m_Form is null");
}

TEST_F(APIRequestTest, FinishListenersRunPerVerbAndOneThatThrowsFailsTheRequest) {
    // The "*" stands for any verb, so one script answers all three requests.
    backend.Script("*", "/x", {200, kOk});
    std::vector<std::string> ran;
    for (const char* verb : {"GET", "POST", "PUT"}) {
        APIRequest::AddOnFinishListener(verb, [&ran, verb] { ran.push_back(verb); });
        APIRequest::AddOnLoadListener(verb, [&ran] { ran.push_back("start"); });  // callback form only
    }
    (void)Await(request->Get<APIResponse>("/x"));
    (void)Await(request->Post<APIResponse>("/x", engine::WebForm{}));
    (void)Await(request->Put<APIResponse>("/x"));
    EXPECT_EQ(ran, (std::vector<std::string>{"GET", "POST", "PUT"}));

    // Joins the GET listener added above. Its exception reaches the awaiting caller even though
    // the answer itself was a success.
    APIRequest::AddOnFinishListener("GET", [] { throw std::runtime_error("listener broke"); });
    EXPECT_THROW((void)Await(request->Get<APIResponse>("/x")), std::runtime_error);
    APIRequest::Dispose();
    // Both maps are static and shared by all requests; Dispose empties them for every verb at
    // once.
    EXPECT_TRUE(APIRequest::onLoad.empty());
    EXPECT_TRUE(APIRequest::onFinish.empty());
}

TEST_F(APIRequestTest, TheCallbackFormHandsOverTheTextBetweenItsListeners) {
    backend.Script("GET", "/text", {200, kOk});
    backend.Script("POST", "/refused", {400, R"({"statusCode":400,"message":"no"})"});
    std::vector<std::string> ran;
    APIRequest::AddOnLoadListener("GET", [&ran] { ran.push_back("start"); });
    APIRequest::AddOnFinishListener("GET", [&ran] { ran.push_back("finish"); });
    // The first callback receives the text of a success and the second that of a failure; just one
    // of them runs. With the two listeners that makes three entries: start, response, finish.
    request->GET(
        "/text", [&ran](const std::string& text) { ran.push_back("response " + text); },
        [&ran](const std::string& text) { ran.push_back("error " + text); });
    EXPECT_EQ(ran, std::vector<std::string>{"start"});  // before anything is sent
    ASSERT_TRUE(UntilIo([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran[1], std::string("response ") + kOk);
    EXPECT_EQ(ran[2], "finish");

    std::string error;
    engine::WebForm form;
    form.AddField("a", "1");
    // A refusal in the callback form does not throw. The error callback gets the raw body,
    // unparsed.
    request->POST(
        "/refused", form, [](const std::string&) { FAIL() << "not a success"; },
        [&error](const std::string& text) { error = text; });
    ASSERT_TRUE(UntilIo([&] { return !error.empty(); }));
    EXPECT_EQ(error, R"({"statusCode":400,"message":"no"})");
    EXPECT_EQ(backend.Requests().back().form.at("a"), "1");
}

TEST_F(APIRequestTest, ACallbackRequestOfADestroyedComponentNeverCallsBack) {
    backend.Script("GET", "/slow", {200, kOk}, std::chrono::milliseconds(100));
    bool called = false;
    request->GET(
        "/slow", [&called](const std::string&) { called = true; }, [&called](const std::string&) { called = true; });
    // Waits until the request has reached the backend, so the component is destroyed in mid-flight
    // with the 100 ms answer still pending. The 300 ms wait at the end then outlasts that delay.
    ASSERT_TRUE(UntilIo([&] { return backend.RequestCount() == 1; }));
    engine::Destroy(&request->GetGameObject());
    Frames(2);
    // Long enough for the answer to have come back had the request lived on.
    EXPECT_FALSE(UntilIo([&] { return called; }, 300));
}

TEST_F(APIRequestTest, LoadingCanvasShowsOnACallbackStartAndDestroyingOneDropsEveryListener) {
    backend.Script("GET", "/x", {200, kOk}, std::chrono::milliseconds(30));
    engine::Scene& scene = *Scenes().GetActiveScene();
    auto& image = scene.CreateGameObject("Busy").AddComponent<engine::Image>();
    image.SetEnabled(false);
    auto& canvas = scene.CreateGameObject("Canvas").AddComponent<zk::LoadingCanvas>();
    canvas.m_Image = &image;
    // This canvas gets no image, yet its listeners run on the GET below too, so they have to cope
    // with the unset reference.
    auto& other = scene.CreateGameObject("Other").AddComponent<zk::LoadingCanvas>();
    // The canvases have added their listeners by the end of this frame: one each per verb, so two
    // canvases give the counts of 2.
    Frames(1);
    EXPECT_EQ(APIRequest::onLoad.at("GET").size(), 2u);
    EXPECT_EQ(APIRequest::onFinish.at("POST").size(), 2u);

    bool done = false;
    request->GET(
        "/x", [&done](const std::string&) { done = true; }, [&done](const std::string&) { done = true; });
    // Checked without running a frame, because the start listeners run inside the GET call itself.
    EXPECT_TRUE(image.Enabled());
    ASSERT_TRUE(UntilIo([&] { return done; }));
    // The response callback sets done before the finish listeners run. This check relies on both
    // happening before UntilIo looks at the flag again.
    EXPECT_FALSE(image.Enabled());

    // The canvas with the image is still alive, but its listeners go as well: the maps are
    // emptied, not just relieved of the destroyed canvas's own entries.
    engine::Destroy(&other.GetGameObject());
    Frames(1);
    EXPECT_TRUE(APIRequest::onLoad.empty());
    EXPECT_TRUE(APIRequest::onFinish.empty());
}

// ---- Ping and the static probe.

TEST_F(APIRequestTest, GetStaticTimesASuccessAndGivesMinusOneOtherwise) {
    backend.Script("GET", "/probe", {200, "ok"});
    backend.Script("GET", "/hang", {200, "late"}, Fault::NeverAnswer);
    backend.Script("GET", "/gone", {404, "no"});
    // Takes a full address and a time limit, and does not use the component. A loopback answer can
    // take less than a millisecond, so 0 is a valid time and only a negative value means failure.
    EXPECT_GE(Await(APIRequest::GetStatic(backend.BaseUrl() + "/probe", 5000)), 0);
    EXPECT_EQ(Await(APIRequest::GetStatic(backend.BaseUrl() + "/hang", 200)), -1);
    // An answer did arrive here, but a 404 does not count as a success, so no time is given.
    EXPECT_EQ(Await(APIRequest::GetStatic(backend.BaseUrl() + "/gone", 5000)), -1);
    // No cookie on the probe.
    EXPECT_FALSE(backend.Requests().front().headers.Has("cookie"));
}

TEST_F(APIRequestTest, GetPingAsyncTimesAnAnswerAndGivesMinusOneForNone) {
    localbackend::ClosedPort closed;
    // Takes host and port without a scheme, unlike GetStatic above.
    EXPECT_GE(Await(APIRequest::GetPingAsync("127.0.0.1:" + std::to_string(backend.Port()), 5.0f)), 0);
    EXPECT_EQ(Await(APIRequest::GetPingAsync("127.0.0.1:" + std::to_string(closed.Port()), 5.0f)), -1);
}

}  // namespace
