// From start-up to the lobby as a player plays it: the content's scenes, the local backend and its room server
// over real sockets, a real preferences file, the virtual clock.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/AuthenticationService.hpp"
#include "backend/AutomaticSignIn.hpp"
#include "backend/LoadingService.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/WSClient.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "engine/Preferences.hpp"
#include "engine/Time.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/LanguageController.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "localbackend/Response.hpp"
#include "signin/RoadFixture.hpp"

namespace {

using localbackend::Response;
namespace keys = zk::PreferenceKeys;

// A key that is absent and one stored as an empty string both read as "" here; Has tells them
// apart.
std::string Stored(const char* key) { return engine::Preferences::GetString(key, ""); }
bool Has(const char* key) { return engine::Preferences::HasKey(key); }
int Count(const std::vector<std::string>& items, const std::string& item) {
    int n = 0;
    for (const std::string& i : items) n += i == item;
    return n;
}

// The backend's error envelope.
Response ErrorAnswer(int status) {
    // The status goes both into the response and into its body. ErrorAnswer(503) answers 503 with
    // "statusCode":503, and a notice then reads "The server answered 503: scripted refusal".
    return Response::Json(
        status, R"({"statusCode":)" + std::to_string(status) + R"(,"success":false,"message":"scripted refusal"})");
}

// A loopback port nothing listens on.
std::uint16_t ClosedPort() {
    // Binding to port 0 makes the system choose a free port. The acceptor closes when the function
    // returns, which leaves the number without a listener, so a connection to it is refused.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// Adds ways into "Auth" and a switch of the room server's port to the fixture. The helpers assert
// on their own steps, but a failed ASSERT ends the helper and not the test that called it.
class SignInRoadTest : public testsupport::RoadFixture {
protected:
    // "Auth" with the first run done: the e-mail form typed in and sent.
    void SignInByEmail(const std::string& email, const std::string& password) {
        // Begins at the choice of modes, so a test that sends the form twice has to go back there
        // in between. It returns as soon as the form is sent, without waiting for an answer.
        ASSERT_TRUE(Click("Canvas/Modes/Email"));
        ASSERT_TRUE(Type("Canvas/Form/Email", email));
        ASSERT_TRUE(Type("Canvas/Form/Password", password));
        ASSERT_TRUE(Click("Canvas/Form/SignIn"));
    }
    void ToAuthAfterFirstRun() {
        // No session is stored, so "Auth" stays open with its forms instead of signing in by
        // itself.
        engine::Preferences::SetInt("has_initial", 1);
        engine::Preferences::SetString(keys::Server, "127.0.0.1");
        engine::Preferences::SetString(keys::Region, "local");
        StartUp();
        ASSERT_TRUE(UntilScene("Auth"));
    }
    void UseRoomPort(std::uint16_t port) {
        // The settings are replaced as a whole, so the other values repeat those of SetUp and the
        // port alone differs. It has to run before the connection that should use it.
        zk::EndpointSettings settings{Backend().BaseUrl(), Backend().WebSocketUrl(), "1", "", std::to_string(port),
                                      "127.0.0.1"};
        zk::ZentrikEnvironment::Use(settings);
    }
};

TEST_F(SignInRoadTest, AFirstLaunchPlaysAGuestIntoTheLobby) {
    StartUp();
    ASSERT_TRUE(UntilScene("Initial"));
    ASSERT_TRUE(Click("Canvas/Language/English"));
    ASSERT_TRUE(Click("Canvas/Language/Continue"));
    ASSERT_TRUE(UntilScene("Auth"));
    EXPECT_EQ(Stored("language"), "en");
    EXPECT_EQ(Stored(keys::Server), "127.0.0.1") << "the local backend's one region answered the ping";
    EXPECT_NE(Stored(keys::Region), "");
    EXPECT_EQ(engine::Preferences::GetInt("has_initial", 0), 1);

    ASSERT_TRUE(Click("Canvas/Modes/Guest"));
    // Checked without a frame in between: the click itself must swap the forms for the waiting
    // sign, which keeps the player from sending a second sign-in.
    EXPECT_TRUE(Shown("Canvas/SigningIn"));
    EXPECT_FALSE(Shown("Canvas/Modes"));
    // Waiting for "Loading" first proves that the road leads through it. The scene is looked at
    // before every frame, so even a short stay is noticed.
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilScene("Main"));

    // The session is kept and the whole sequence ran: profile, content, rooms, channel, data, heroes, army.
    const std::string session = Stored(keys::Session);
    ASSERT_FALSE(session.empty());
    EXPECT_FALSE(Stored(keys::RefreshToken).empty());
    EXPECT_EQ(engine::Preferences::GetInt(keys::Remember, 0), 1);
    EXPECT_EQ(zk::APIRequest::m_Cookie, "session=" + session);
    auto& rooms = engine::rooms::RoomClient::Default();
    EXPECT_TRUE(rooms.IsConnectedAndReady());
    // A session the backend does not know gives "?", which fails the comparison instead of reading
    // an empty optional.
    EXPECT_EQ(rooms.UserId(), state->SessionUser(session).value_or("?")) << "custom authentication by the session";
    EXPECT_TRUE(zk::WSClient::Connected);
    // Exactly one request each: a step that was skipped shows as 0 and one that ran twice as 2.
    for (const char* path : {"/auth/signup/guest", "/profile/full", "/heroes/all", "/heroes/selected"})
        EXPECT_EQ(RequestsTo(path), 1) << path;
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), 0);
    int registrations = 0;
    for (const auto& e : analytics->Events()) registrations += e.name == "user_registration";
    EXPECT_EQ(registrations, 1);
    EXPECT_NE(TextAt("Canvas/Player"), "");
    // The message after an expectation is built when it fails, so front() is read when the list
    // has an entry.
    EXPECT_TRUE(notices.empty()) << notices.front();
}

TEST_F(SignInRoadTest, TheManualServerChoiceListsEveryRegionWithItsPingAndAPickGoesOn) {
    // Two regions, both this machine's room server: one by its address alone, one with the port.
    const std::string flag = Backend().BaseUrl() + "/static/flags/AR.png";
    const std::string withPort = "127.0.0.1:" + std::to_string(services->Rooms().Port());
    Backend().Script("GET", "/regions",
                     Response::Json(200, R"({"flags":[{"flag":")" + flag + R"(","ip":"127.0.0.1","key":"AR"},)" +
                                             R"({"flag":")" + flag + R"(","ip":")" + withPort + R"(","key":"LH"}]})"));
    StartUp();
    ASSERT_TRUE(UntilScene("Initial"));
    ASSERT_TRUE(Click("Canvas/Language/English"));
    ASSERT_TRUE(Click("Canvas/Language/ChooseServer"));
    // True once a slot shows a measured time. "ms" alone has two characters and is still waiting,
    // while "12ms" has four and passes. TextAt's marker for a missing widget ends in ">", so it
    // does not pass either.
    auto pinged = [](const std::string& slot) {
        const std::string ping = TextAt(slot + "/Ping");
        return Shown(slot) && ping.size() > 2 && ping.ends_with("ms");
    };
    ASSERT_TRUE(UntilIo([&] { return pinged("Canvas/Regions/Slot AR") && pinged("Canvas/Regions/Slot LH"); }));
    EXPECT_EQ(TextAt("Canvas/Regions/Slot AR/Key"), "AR");
    EXPECT_EQ(TextAt("Canvas/Regions/Slot LH/Key"), "LH");
    EXPECT_FALSE(Shown("Canvas/Regions/Slot")) << "the template itself stays hidden";
    EXPECT_FALSE(Logged("cannot copy"));

    ASSERT_TRUE(Click("Canvas/Regions/Slot LH"));
    ASSERT_TRUE(UntilScene("Auth"));
    // The server is stored just as the region list gave it, port included, unlike the automatic
    // choice, which stored the bare address.
    EXPECT_EQ(Stored(keys::Server), withPort);
    EXPECT_EQ(Stored(keys::Region), "LH");
    EXPECT_EQ(engine::Preferences::GetInt("has_initial", 0), 1) << "the first run is over";
}

TEST_F(SignInRoadTest, TheFirstRunsLanguageScreenHasNoWayBack) {
    StartUp();
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_FALSE(zk::LanguageController::CanBack) << "no language was stored yet";
    EXPECT_FALSE(Shown("Canvas/Language/Back"));
    EXPECT_TRUE(Shown("Canvas/Language/Continue"));
}

TEST_F(SignInRoadTest, AVisitToInitialWithALanguageStoredKeepsTheWayBack) {
    StoreReturningGuest();
    // The session stays, so the player is signed in as usual and "Loading" then finds no server
    // and goes to "Initial". The language stored by the helper is what sets this visit apart from
    // a first run.
    engine::Preferences::DeleteKey(keys::Server);
    StartUp();
    ASSERT_TRUE(UntilScene("Initial", 12000));
    EXPECT_TRUE(zk::LanguageController::CanBack);
    EXPECT_TRUE(Shown("Canvas/Language/Back"));
}

TEST_F(SignInRoadTest, TheLoadingBarOnlyMovesForwardOnTheWayToTheLobby) {
    StoreReturningGuest();
    StartUp();
    ASSERT_TRUE(UntilScene("Loading"));
    // Inside this test the name hides the fixture's Shown function.
    struct Shown {
        std::string text;
        float value;
    };
    std::vector<Shown> frames;
    // Handed to UntilIo as its condition, so it looks at the bar before each frame. It adds an
    // entry when the text or the value has changed, which makes the list the bar's distinct states
    // in order; the wait ends on "Main".
    auto record = [&] {
        engine::GameObject* bar = engine::InputDriver::FindObject("Canvas/Bar");
        auto* slider = bar ? bar->GetComponent<engine::Slider>() : nullptr;
        // The empty test comes first, because back() may not be called on an empty list.
        if (slider && (frames.empty() || frames.back().value != slider->Value() ||
                       frames.back().text != TextAt("Canvas/Bar/Helper")))
            frames.push_back({TextAt("Canvas/Bar/Helper"), slider->Value()});
        return Active() == "Main";
    };
    ASSERT_TRUE(UntilIo(record, 12000));
    // The loop below compares neighbours, so with fewer entries it would pass without showing
    // much.
    ASSERT_GE(frames.size(), 3u);
    std::string shown;
    for (const Shown& f : frames) shown += f.text + " " + std::to_string(f.value) + "; ";
    bool downloading = false;
    float sequence = 0;  // the highest value of the sequence's own steps so far
    // Download fractions are kept apart from the sequence's own steps. With steps at 0.2,
    // downloads at 0.1 and 0.6 and then a step at 0.3, the last is compared with 0.2 and passes,
    // though it is below 0.6. A step at 0.1 would fail.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const Shown& before = frames[i - 1];
        const Shown& now = frames[i];
        const bool nowDownloading = now.text.starts_with("Downloading");
        if (nowDownloading) {
            // The current label's own fraction: forward while the label stays.
            if (before.text == now.text) {
                EXPECT_GE(now.value, before.value) << shown;
            }
            downloading = true;
            continue;
        }
        // Once a download label has been seen, the text of the earlier check may not come back,
        // whatever its value.
        if (downloading) {
            EXPECT_NE(now.text, "Checking...") << "the crawl came back over the download: " << shown;
        }
        EXPECT_GE(now.value, sequence) << now.text << " went back: " << shown;
        sequence = std::max(sequence, now.value);
    }
    EXPECT_FLOAT_EQ(frames.back().value, 0.99f) << shown;
}

TEST_F(SignInRoadTest, AReturningPlayerIsSignedInThroughTheRefreshTokenAndGoesStraightToLoading) {
    StoreReturningGuest();
    // Read before the launch, because the renewal writes the new session over it.
    const std::string oldSession = Stored(keys::Session);
    StartUp();
    ASSERT_TRUE(UntilScene("Auth"));
    // The scene is active before its automatic sign-in shows, so two frames pass before the screen
    // is checked.
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/SigningIn"));
    EXPECT_FALSE(Shown("Canvas/Modes")) << "the forms stay hidden";
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilScene("Main"));
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), 1);
    EXPECT_NE(Stored(keys::Session), oldSession) << "a renewed session";
    EXPECT_FALSE(state->SessionUser(oldSession)) << "the old one ended with the renewal";
    EXPECT_TRUE(engine::rooms::RoomClient::Default().IsConnectedAndReady());
}

TEST_F(SignInRoadTest, ARefusedStoredSessionIsForgottenWithOneNoticeAndTheFormsComeBack) {
    StoreReturningGuest();
    // The stored session itself is still good in the backend. Spoiling the refresh token alone
    // shows that the renewal decides the outcome.
    engine::Preferences::SetString(keys::RefreshToken, "not-a-token");
    engine::Preferences::SetString(keys::Ws, "ws-token");
    StartUp();
    ASSERT_TRUE(UntilScene("Auth"));
    ASSERT_TRUE(UntilIo([] { return Shown("Canvas/Modes"); }));
    // One more second lets a second renewal or a second notice turn up before both are ruled out.
    IoSeconds(1);
    EXPECT_EQ(Active(), "Auth");
    EXPECT_TRUE(Shown("Canvas/Modes"));
    EXPECT_FALSE(Shown("Canvas/SigningIn"));
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), 1) << "a refused sign-in is not renewed again";
    // Kept, they would be sent again at every launch and refused again.
    for (const char* key : {keys::Remember, keys::RefreshToken, keys::Session, keys::Ws}) EXPECT_FALSE(Has(key)) << key;
    EXPECT_TRUE(Has(keys::Server)) << "the region choice stays";
    EXPECT_EQ(notices, std::vector<std::string>{zk::ReloginService::kSessionEndedTitle});
}

TEST_F(SignInRoadTest, AStoredSessionThatCannotBeRenewedForAnotherReasonIsKept) {
    StoreReturningGuest();
    // A 500 says nothing about whether the token is good, so the stored values must outlive it,
    // unlike after the refusal in the case above.
    Backend().Script("POST", "/auth/signin/refresh", ErrorAnswer(500));
    StartUp();
    ASSERT_TRUE(UntilScene("Auth"));
    // Both conditions are needed: the request proves that the renewal was tried, the forms that
    // its failure has been dealt with.
    ASSERT_TRUE(UntilIo([&] { return RequestsTo("/auth/signin/refresh") == 1 && Shown("Canvas/Modes"); }));
    IoSeconds(0.5f);
    for (const char* key : {keys::Remember, keys::RefreshToken, keys::Session}) EXPECT_TRUE(Has(key)) << key;
    // Counts this one title and not the whole list, so a notice about the server's failure would
    // be allowed.
    EXPECT_EQ(Count(notices, zk::ReloginService::kSessionEndedTitle), 0);
}

TEST_F(SignInRoadTest, EmailSignInAnswersEachRefusalWithItsNoticeAndStaysOnAuth) {
    ToAuthAfterFirstRun();
    struct Case {
        int status;
        const char* notice;
    };
    // 401 and 402 have notices of their own, while 500 stands for any other failure and gets the
    // general text.
    const Case cases[] = {{401, "Invalid credentials"}, {402, "User banned"}, {500, "Unkown error: 08"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Cleared before the form is sent, or the notice of the round before would end the wait at
        // once.
        notices.clear();
        Backend().Script("POST", "/auth/signin", ErrorAnswer(c.status));
        SignInByEmail("ada@example.com", "secret-1");
        ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        IoSeconds(1);
        EXPECT_EQ(Active(), "Auth") << "nothing loads after a refusal";
        EXPECT_FALSE(Has(keys::Session));
        EXPECT_EQ(RequestsTo("/auth/signin/refresh"), 0) << "a refused sign-in never falls back to a refresh";
        // Goes back to the choice of modes, where SignInByEmail begins in the next round.
        ASSERT_TRUE(Click("Canvas/Form/Back"));
    }
    EXPECT_EQ(DiagnosticCount("authenticate_error"), 1) << "only the unknown failure is reported";

    // The same form signs a real account in.
    Backend().Unscript("POST", "/auth/signin");
    ASSERT_EQ(state->SignUpWithEmail("ada@example.com", "secret-1", "Ada"), localbackend::Refusal::None);
    SignInByEmail("ada@example.com", "secret-1");
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilScene("Main"));
}

TEST_F(SignInRoadTest, TwoRefusedSessionsInOneFrameGiveOneNoticeAndOneRenewal) {
    StoreReturningGuest();
    StartUp();
    ASSERT_TRUE(UntilScene("Main"));
    // The launch may have renewed the session already, so the expectation at the end is relative
    // to this number.
    const int refreshes = RequestsTo("/auth/signin/refresh");
    Backend().Script("GET", "/profile/expired", ErrorAnswer(401));
    // Takes the request component that the lobby scene itself uses, so the refusals go through the
    // client's normal handling.
    auto* request = Scenes().FindObjectOfType<zk::APIRequest>();
    ASSERT_NE(request, nullptr);
    // Both requests start before a frame is stepped, so both are under way when the first 401
    // arrives. Handled one by one, they would give two notices and two renewals.
    engine::Task<std::shared_ptr<zk::APIResponse>> first = request->Get<zk::APIResponse>("/profile/expired");
    engine::Task<std::shared_ptr<zk::APIResponse>> second = request->Get<zk::APIResponse>("/profile/expired");
    // Both tasks must complete although they were refused; one left open would keep its caller
    // waiting for good.
    ASSERT_TRUE(UntilIo([&] { return first.IsCompleted() && second.IsCompleted(); }));
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilScene("Main"));
    EXPECT_EQ(Count(notices, "session_expired_notification_title"), 1);
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), refreshes + 1);
}

TEST_F(SignInRoadTest, RoomServiceDropsAreRetriedFiveTimesThreeSecondsApartThenTheNoticeAndAuth) {
    StoreReturningGuest();
    // Comes before the start-up, so that the very first room connection already meets the closed
    // port.
    UseRoomPort(ClosedPort());
    std::vector<double> drops;
    // Takes the listener off when the test ends, also when an ASSERT leaves it early. The room
    // client lives as long as the process, and the listener refers to a local list. The
    // subscription is declared after that list, so it is destroyed before it.
    struct Subscription {
        engine::Event<engine::rooms::DisconnectCause>& event;
        engine::EventToken token;
        ~Subscription() { event.Remove(token); }
    };
    auto& onDisconnected = engine::rooms::RoomClient::Default().OnDisconnected;
    const Subscription subscription{onDisconnected, onDisconnected.Add([&drops](engine::rooms::DisconnectCause) {
                                        // The virtual clock is what the waits between attempts run
                                        // on, so the gaps do not depend on real time.
                                        drops.push_back(engine::Time::UnscaledTime());
                                    })};
    StartUp();
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilIo([&] { return Count(notices, "Unknown error: M01") == 1; }, 12000));
    ASSERT_TRUE(UntilScene("Auth"));
    ASSERT_EQ(drops.size(), 6u) << "the first attempt and five retries";
    // Six drops give five gaps. Each must be at least the full three seconds, with half a second
    // allowed for the attempt itself: drops at 10.0 and 13.1 pass, at 10.0 and 13.6 they do not.
    for (std::size_t i = 1; i < drops.size(); ++i) {
        EXPECT_GE(drops[i] - drops[i - 1], 3.0) << i;
        EXPECT_LT(drops[i] - drops[i - 1], 3.5) << i;
    }
    // Diagnostics are counted where the backend receives them, so the last may still be on its way
    // when the scene has changed.
    ASSERT_TRUE(UntilIo([&] { return DiagnosticCount("retry_on_connected") == 6; }));
    EXPECT_EQ(Stored(keys::Server), "127.0.0.1") << "the region choice stays";

    // The forms stay with the notice: no automatic sign-in takes the player back into the same failure.
    const int refreshes = RequestsTo("/auth/signin/refresh");
    IoSeconds(5);
    EXPECT_EQ(Active(), "Auth");
    EXPECT_TRUE(Shown("Canvas/Modes"));
    EXPECT_FALSE(Shown("Canvas/SigningIn"));
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), refreshes);
    EXPECT_EQ(Count(notices, "Unknown error: M01"), 1);
    EXPECT_TRUE(Has(keys::Remember)) << "the next launch still signs in by itself";

    // The player tries again once the room service is back.
    UseRoomPort(services->Rooms().Port());
    ASSERT_TRUE(Click("Canvas/Modes/TryAgain"));
    ASSERT_TRUE(UntilScene("Loading"));
    ASSERT_TRUE(UntilScene("Main", 12000));
    EXPECT_TRUE(engine::rooms::RoomClient::Default().IsConnectedAndReady());
    EXPECT_EQ(Count(notices, "Unknown error: M01"), 1);
}

TEST_F(SignInRoadTest, AnUnreachableRegionServerIsReplacedForThisRunOnlyAndTheAttemptCounts) {
    StoreReturningGuest();
    // A region named by host: its connection is encrypted, which the local plain room port refuses, so the
    // loopback fallback stands in.
    engine::Preferences::SetString(keys::Server, "localhost");
    StartUp();
    ASSERT_TRUE(UntilScene("Main", 12000));
    EXPECT_EQ(Stored(keys::Server), "localhost") << "the player's region is kept";
    // The failed attempt on the stored server is reported once; the connection that then succeeds
    // adds nothing.
    ASSERT_TRUE(UntilIo([&] { return DiagnosticCount("retry_on_connected") == 1; }));
    EXPECT_TRUE(Logged("wss://localhost:")) << "the room connection off loopback is encrypted";
    // A search limited to position 0 gives 0 only if the address begins with this text. The port
    // is left open, as it changes from run to run.
    EXPECT_EQ(engine::rooms::RoomClient::Default().ServerAddress().rfind("127.0.0.1:", 0), 0u);
}

TEST_F(SignInRoadTest, TheLobbyOpensWithoutTheChannelWhenTheWebSocketNeverAnswers) {
    StoreReturningGuest();
    // Silent, not refused: with no error to react to, the client's own time limit has to end the
    // wait.
    Backend().SetWebSocketFault(localbackend::WebSocketFault::Silent);
    StartUp();
    ASSERT_TRUE(UntilScene("Loading"));
    const double start = engine::Time::UnscaledTime();
    ASSERT_TRUE(UntilScene("Main", 12000));
    // Measured from the arrival in "Loading" on the virtual clock, so a lobby that opened without
    // trying the channel would be too early.
    EXPECT_GE(engine::Time::UnscaledTime() - start, zk::WSClient::kConnectTimeoutSeconds);
    EXPECT_FALSE(zk::WSClient::Connected);
    EXPECT_TRUE(Logged("the lobby opens without the WebSocket channel"));
}

TEST_F(SignInRoadTest, AGamesServicesSignInReplacesACookieLeftByAnEarlierSessionOfThisRun) {
    ToAuthAfterFirstRun();
    // What a refused renewal or Loading's 401 route leaves behind: the cookie of the refused session, which
    // every request would prefer to the stored new one.
    zk::APIRequest::m_Cookie = "session=refused-earlier";
    ASSERT_TRUE(Click("Canvas/Modes/Google"));
    ASSERT_TRUE(UntilScene("Main", 12000));
    const std::string session = Stored(keys::Session);
    EXPECT_EQ(zk::APIRequest::m_Cookie, "session=" + session);
    EXPECT_EQ(engine::Preferences::GetInt(keys::RememberGoogle, 0), 1);
    // Looks at the header that was really sent. The static value checked above could have been put
    // right after the profile had been asked for with the old cookie.
    for (const auto& request : Backend().Requests()) {
        if (request.path == "/profile/full") {
            EXPECT_EQ(request.Header("cookie"), "session=" + session);
        }
    }
}

// ---- Loading's failure routing

struct RouteCase {
    // Becomes the last part of the test's name, so it must be unique within the list and made of
    // letters, digits or underscores.
    const char* name;
    const char* method;  // scripted route; none: "server" is deleted instead
    // Set together with the method; both are null in the case that deletes the server.
    const char* path;
    int status;  // 0 with a method: an answer that does not read
    const char* scene;
    const char* notice;  // what the one notice says, or none
};

// The second base brings the parameter to a fixture that already exists, so each case runs with
// its own backend and preferences.
class LoadingRouteTest : public SignInRoadTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LoadingRouteTest, AFailingStepSendsThePlayerWhereItCanBeMended) {
    const RouteCase& c = GetParam();
    StoreReturningGuest();
    if (!c.method)
        engine::Preferences::DeleteKey(keys::Server);
    else if (c.status == 0)
        Backend().Script(c.method, c.path, Response::Json(200, "<html>not the profile</html>"));
    else
        Backend().Script(c.method, c.path, ErrorAnswer(c.status));
    StartUp();
    ASSERT_TRUE(UntilScene("Loading"));
    // What older sign-in screens and the games-services sign-in leave behind.
    engine::Preferences::SetString(keys::Email, "ada@example.com");
    engine::Preferences::SetString(keys::Password, "kept-by-older-screens");
    engine::Preferences::SetInt(keys::RememberGoogle, 1);
    ASSERT_TRUE(UntilScene(c.scene, 12000));
    IoSeconds(0.5f);
    EXPECT_EQ(Active(), c.scene);

    // Three outcomes. A 401 drops the session and its flags, a server error or an unreadable
    // answer drops the flags and typed credentials but keeps the tokens, and the remaining cases,
    // the two 404s and the missing region, keep everything checked here.
    if (c.status == 401) {
        for (const char* key : {keys::RememberGoogle, keys::Remember, keys::Session, keys::RefreshToken})
            EXPECT_FALSE(Has(key)) << key;
        EXPECT_TRUE(Has(keys::Email)) << "the 401 route forgets the session only";
    } else if (c.status == 500 || (c.method && c.status == 0)) {
        for (const char* key : {keys::Email, keys::Password, keys::Remember, keys::RememberGoogle})
            EXPECT_FALSE(Has(key)) << key;
        EXPECT_TRUE(Has(keys::Session)) << "the session stays";
        EXPECT_TRUE(Has(keys::RefreshToken));
        // A 500 and an unreadable answer are both reported as a failure of the loading itself,
        // which the 401 branch does not expect.
        ASSERT_TRUE(UntilIo([&] { return DiagnosticCount("runtime_error_on_loading") == 1; }));
    } else {
        for (const char* key : {keys::Remember, keys::Session, keys::RefreshToken, keys::Email})
            EXPECT_TRUE(Has(key)) << key;
    }
    // Picks out the scripted 401 and 500. A 404 here means that the player has no heroes or no
    // army yet, and a status of 0 stands for no HTTP error at all.
    if (c.status >= 400 && c.status != 404) {
        ASSERT_TRUE(UntilIo([&] { return DiagnosticCount("http_error_on_loading") == 1; }));
    }
    if (c.notice) {
        ASSERT_EQ(notices, std::vector<std::string>{zk::LoadingService::kFailureTitle});
        // Searched for as a part, since the message may say more than the expected text. front()
        // is there to read because the list of titles was just found to have one entry and both
        // lists grow together.
        EXPECT_NE(noticeMessages.front().find(c.notice), std::string::npos) << noticeMessages.front();
    } else {
        EXPECT_TRUE(notices.empty()) << notices.front();
    }
}

// Each row breaks one step and leaves those before it working. In HeroesServerError the profile
// loads, "/heroes/all" answers 500 and the player lands on "Auth" with a message about the heroes.
// The same path with 404 leads to "Teaser" and gives no notice.
INSTANTIATE_TEST_SUITE_P(
    Routes, LoadingRouteTest,
    ::testing::Values(RouteCase{"NoRegion", nullptr, nullptr, 0, "Initial", nullptr},
                      RouteCase{"NoHeroes", "GET", "/heroes/all", 404, "Teaser", nullptr},
                      RouteCase{"NoArmy", "GET", "/heroes/selected", 404, "Heros", nullptr},
                      RouteCase{"SessionRefused", "GET", "/profile/full", 401, "Auth",
                                "Could not load the profile. The server answered 401: scripted refusal"},
                      RouteCase{"ServerError", "GET", "/profile/full", 500, "Auth",
                                "Could not load the profile. The server answered 500: scripted refusal"},
                      RouteCase{"UnreadableProfile", "GET", "/profile/full", 0, "Auth",
                                "Could not load the profile. The server's answer could not be read."},
                      RouteCase{"HeroesServerError", "GET", "/heroes/all", 500, "Auth",
                                "Could not load the heroes. The server answered 500: scripted refusal"}),
    [](const ::testing::TestParamInfo<RouteCase>& param) { return std::string(param.param.name); });

TEST_F(SignInRoadTest, AFailedGuestSignUpSaysWhatTheServerAnswered) {
    ToAuthAfterFirstRun();
    Backend().Script("POST", "/auth/signup/guest", ErrorAnswer(503));
    ASSERT_TRUE(Click("Canvas/Modes/Guest"));
    ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
    // Half a second more, so that a second notice or a late change of scene would still be caught.
    IoSeconds(0.5f);
    EXPECT_EQ(notices, std::vector<std::string>{zk::AuthenticationService::kGuestFailedTitle});
    EXPECT_EQ(noticeMessages.front(), "The server answered 503: scripted refusal");
    EXPECT_EQ(Active(), "Auth");
    EXPECT_TRUE(Shown("Canvas/Modes")) << "the forms come back";
    EXPECT_FALSE(Shown("Canvas/SigningIn"));

    // Without an answer at all.
    notices.clear();
    // Both lists are emptied together, so that front() below is the message of the new notice and
    // not the one about the 503.
    noticeMessages.clear();
    // The scripted 503 is taken away first, so that the second attempt meets the broken connection
    // and not the old answer.
    Backend().Unscript("POST", "/auth/signup/guest");
    Backend().ScriptFault("POST", "/auth/signup/guest", localbackend::Fault::CloseMidBody);
    ASSERT_TRUE(Click("Canvas/Modes/Guest"));
    ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{zk::AuthenticationService::kGuestFailedTitle});
    // With the connection cut in the middle of the body there is no server text to quote, so the
    // check asks for some explanation and not for its exact words.
    EXPECT_FALSE(noticeMessages.front().empty());
}

}  // namespace
