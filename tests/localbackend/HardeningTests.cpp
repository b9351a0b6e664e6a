// Hostile clients against the local backend, over loopback: descriptor hogs (from addresses of their own in
// 127.0.0.0/8), password guessing (and players sharing an address with the guessers), guest and e-mail sign-up
// floods, slow password hashing, upgrades on stray paths, silent WebSocket clients and a games-services sign-in
// that claims another player's name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <boost/beast/websocket/error.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "BeastClient.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/UrlEncoding.hpp"
#include "localbackend/routes/StatefulRoutes.hpp"
#include "localbackend/state/GameState.hpp"
#include "support/LoopbackSocket.hpp"

namespace backendtest {
namespace {

using localbackend::BackendOptions;
using localbackend::GameState;
using localbackend::LocalBackend;
using Form = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

using testsupport::RawSocket;

ClientRequest Get(const std::string& target) { return {"GET", target, {}, ""}; }

ClientRequest FormPost(const std::string& path, const Form& form) {
    // No Content-Length here: HttpClient::Write adds it to a POST. StatusFrom sends raw text and
    // has to write it out itself.
    return {"POST", path, {{"Content-Type", "application/x-www-form-urlencoded"}}, localbackend::EncodeForm(form)};
}

// The status of a form POST sent from this loopback address (0 without an answer).
int StatusFrom(const char* from, std::uint16_t port, const std::string& path, const Form& form) {
    RawSocket socket(from, port);
    std::string body = localbackend::EncodeForm(form);
    if (!socket.Connected() || !socket.Send("POST " + path +
                                            " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                            std::to_string(body.size()) + "\r\n\r\n" + body))
        return 0;
    std::string head = socket.ReadWithin(5s);
    // "HTTP/1.1 " takes 9 characters and the status the next 3, so at least 12 are needed:
    // "HTTP/1.1 429 ..." gives 429.
    if (head.rfind("HTTP/1.1 ", 0) != 0 || head.size() < 12) return 0;
    return std::stoi(head.substr(9, 3));
}

TEST(ConnectionCaps, AnAddressHoldingItsShareIsRefusedAtOnceWhileOthersAreServed) {
    BackendOptions options;
    options.maxConnectionsPerAddress = 4;
    LocalBackend backend(options);
    backend.Start();
    std::vector<std::unique_ptr<RawSocket>> hogs;
    for (int i = 0; i < 4; ++i) {
        hogs.push_back(std::make_unique<RawSocket>("127.0.0.2", backend.Port()));
        ASSERT_TRUE(hogs.back()->Connected());
    }
    // A TCP connect can complete before the backend has accepted it, so the test waits until all
    // four are counted before it tries a fifth.
    ASSERT_TRUE(backend.WaitUntil([&] { return backend.OpenConnectionCount() == 4; }));

    RawSocket onePast("127.0.0.2", backend.Port());
    EXPECT_TRUE(onePast.ClosedWithin(2s)) << "a fifth connection from one address is held, not refused";
    HttpClient other(backend.Port());
    EXPECT_EQ(other.Send(Get("/anything"), 2s).status, 404);

    // A place given back is taken again.
    hogs.pop_back();
    // Four hogs and the kept-alive `other` made five, so a count of 4 means that the backend has
    // noticed the hog that left.
    ASSERT_TRUE(backend.WaitUntil([&] { return backend.OpenConnectionCount() == 4; }));  // the hogs and `other`
    other.Close();
    ASSERT_TRUE(backend.WaitUntil([&] { return backend.OpenConnectionCount() == 3; }));
    RawSocket again("127.0.0.2", backend.Port());
    ASSERT_TRUE(again.Send("GET /x HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_NE(again.ReadWithin(2s).find("HTTP/1.1 404"), std::string::npos);
}

TEST(ConnectionCaps, TwoAddressesCannotHoldEveryPlace) {
    // Room for the hogs' own ends and the backend's whole cap.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Both ends of each connection live in this process, so every one costs two descriptors.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 4096) GTEST_SKIP() << "too few descriptors allowed";
    rlimit raised = saved;
    // Only the soft limit is raised, and a current value above 4096 is kept.
    raised.rlim_cur = std::max<rlim_t>(saved.rlim_cur, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    // A scope guard: shared_ptr runs its deleter even for a null pointer, so the limit is restored
    // on each way out, failed assertions included. Being declared before the backend and the hogs,
    // it is destroyed after them, when their descriptors are closed.
    std::shared_ptr<void> restore(nullptr, [&saved](void*) { ::setrlimit(RLIMIT_NOFILE, &saved); });
    BackendOptions defaults;
    LocalBackend backend(defaults);
    backend.Start();
    // Each opens as many as the total cap allows: the per-address cap stops both far under it.
    std::vector<std::unique_ptr<RawSocket>> hogs;
    // With a cap of 100 this is 58 connections per address and 116 together, so without the
    // per-address cap the two would fill every place.
    const std::size_t each = backend.ConnectionCap() / 2 + 8;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        for (std::size_t i = 0; i < each; ++i) hogs.push_back(std::make_unique<RawSocket>(from, backend.Port()));
    // The count settles at exactly two full shares; the connections beyond them were turned away.
    ASSERT_TRUE(
        backend.WaitUntil([&] { return backend.OpenConnectionCount() == 2 * defaults.maxConnectionsPerAddress; }));
    // With the default options it takes at least four addresses to fill the backend.
    EXPECT_LE(defaults.maxConnectionsPerAddress * 4, backend.ConnectionCap());
    RawSocket other("127.0.0.4", backend.Port());
    ASSERT_TRUE(other.Send("GET /x HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_NE(other.ReadWithin(2s).find("HTTP/1.1 404"), std::string::npos);
}

TEST(ConnectionCaps, PastTheTotalCapANewConnectionIsClosedAtOnceNotStalled) {
    BackendOptions options;
    options.maxConnections = 6;
    LocalBackend backend(options);
    backend.Start();
    std::vector<std::unique_ptr<RawSocket>> hogs;
    // One connection from each of six addresses, so that the total cap is reached and not the
    // per-address one.
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"})
        hogs.push_back(std::make_unique<RawSocket>(from, backend.Port()));
    ASSERT_TRUE(backend.WaitUntil([&] { return backend.OpenConnectionCount() == 6; }));
    RawSocket late("127.0.0.8", backend.Port());
    // ClosedWithin would accept up to 2 s, so the time is measured separately to show that the
    // close comes promptly.
    auto start = Clock::now();
    EXPECT_TRUE(late.ClosedWithin(2s));
    EXPECT_LT(Clock::now() - start, 1s);
    hogs.clear();
    ASSERT_TRUE(backend.WaitUntil([&] { return backend.OpenConnectionCount() == 0; }));
    HttpClient client(backend.Port());
    EXPECT_EQ(client.Send(Get("/x"), 2s).status, 404);
}

// A stateful backend on a state of the test's own, with a clock the test moves.
class HostileSignIn : public ::testing::Test {
protected:
    // Sets things up in a fixed order: the state gets its clock and the backend its routes before
    // it starts, and the client comes last because it needs the port of the running backend.
    void Start(localbackend::StatefulOptions settings, const BackendOptions& options = {}) {
        // Keeps hashing cheap, so that tests with many sign-ins stay fast; a lower setting is left
        // alone.
        settings.passwordIterations = std::min(settings.passwordIterations, 1000);
        m_State = std::make_shared<GameState>(settings);
        // The state asks for the time through m_Now, so a test moves the clock forward between
        // requests and need not sleep.
        m_State->SetClock([this] { return m_Now; });
        m_Backend = std::make_unique<LocalBackend>(options);
        localbackend::InstallStatefulMode(*m_Backend, m_State);
        m_Backend->Start();
        m_Client = std::make_unique<HttpClient>(m_Backend->Port());
    }
    ClientResponse Post(const std::string& path, const Form& form) { return m_Client->Send(FormPost(path, form), 5s); }
    int SignIn(const std::string& email, const std::string& password) {
        return Post("/auth/signin", {{"email", email}, {"password", password}}).status;
    }
    void SignUp(const std::string& email) {
        // Gives each account the password "right", which the tests sign in with later. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(Post("/auth/signup/", {{"email", email}, {"password", "right"}, {"nickname", "n"}}).status, 200);
    }

    // A state of its own whose password hashes take hundreds of ms, installed over the fixture's.
    void InstallSlowHashing(int iterations) {
        // The new state starts without accounts, runs on the real clock and bypasses the cap of
        // 1000 iterations in Start. From then on m_State and m_Now no longer influence the
        // answers.
        localbackend::StatefulOptions slow;
        slow.passwordIterations = iterations;
        localbackend::InstallStatefulMode(*m_Backend, std::make_shared<GameState>(slow));
    }

    // The state's clock reads this member through the fixture, so it is declared first and
    // outlives the state and the backend.
    localbackend::StateClock::time_point m_Now = localbackend::StateClock::now();
    std::shared_ptr<GameState> m_State;
    std::unique_ptr<LocalBackend> m_Backend;
    std::unique_ptr<HttpClient> m_Client;
};

TEST_F(HostileSignIn, GuessesAtOneAccountWaitADoublingDelayAnsweredWithoutHashing) {
    Start({});
    SignUp("ann@example.com");
    // Five failures are free; the fifth starts the first delay of 1 s.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SignIn("ann@example.com", "guess"), 401) << i;
    // Even the right password waits now, and the refusal says how long.
    ClientResponse refused = Post("/auth/signin", {{"email", "ANN@example.com"}, {"password", "right"}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Header("Retry-After"), "1");
    EXPECT_EQ(nlohmann::json::parse(refused.body)["data"]["error"], "too many sign-in attempts; try again in 1 s");

    m_Now += 1s;
    // The delay is over, so this guess is checked again, and as the sixth failure it doubles the
    // delay to 2 s.
    EXPECT_EQ(SignIn("ann@example.com", "guess"), 401);
    EXPECT_EQ(Post("/auth/signin", {{"email", "ann@example.com"}, {"password", "right"}}).Header("Retry-After"), "2");
    m_Now += 1s;
    // One of the two seconds has passed. Refused attempts do not extend the wait: after one more
    // second the right password is accepted, in spite of two refusals.
    EXPECT_EQ(SignIn("ann@example.com", "right"), 429);
    m_Now += 1s;
    EXPECT_EQ(SignIn("ann@example.com", "right"), 200);
    // A success starts the account's count again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SignIn("ann@example.com", "guess"), 401) << i;
    EXPECT_EQ(SignIn("ann@example.com", "guess"), 429);
}

TEST_F(HostileSignIn, PlayersSigningInRightBehindOneAddressNeverWait) {
    localbackend::StatefulOptions settings;
    // All accounts are created from one address, so the burst has to cover every player: 40 is
    // enough while freeFailuresPerAddress is at most 30.
    settings.signInLimits.signUpBurstPerAddress = 40;
    Start(settings);
    // Ten more than the failures an address has free, so a brake that counted successes or kept
    // forgiven typos would show up as a 429.
    const int players = settings.signInLimits.freeFailuresPerAddress + 10;
    for (int i = 0; i < players; ++i) SignUp("p" + std::to_string(i) + "@example.com");
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < players; ++i)
            EXPECT_EQ(SignIn("p" + std::to_string(i) + "@example.com", "right"), 200) << i;
    // A typo each, made good by the right password at once, does not add up either.
    for (int i = 0; i < players; ++i) {
        // The typos alone would exceed the address's allowance by ten; the success that follows
        // each one takes it back.
        EXPECT_EQ(SignIn("p" + std::to_string(i) + "@example.com", "typo"), 401) << i;
        EXPECT_EQ(SignIn("p" + std::to_string(i) + "@example.com", "right"), 200) << i;
    }
}

TEST_F(HostileSignIn, AStrangerGuessingElsewhereDoesNotLockTheOwnerOut) {
    Start({});
    SignUp("ann@example.com");
    const std::uint16_t port = m_Backend->Port();
    const Form guess{{"email", "ann@example.com"}, {"password", "guess"}};
    const Form right{{"email", "ann@example.com"}, {"password", "right"}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StatusFrom("127.0.0.2", port, "/auth/signin", guess), 401) << i;
    EXPECT_EQ(StatusFrom("127.0.0.2", port, "/auth/signin", guess), 429);
    for (int minute = 0; minute < 5; ++minute) {
        // A minute outlasts the guesser's current delay, so each round adds a checked failure,
        // after which the owner must still get in.
        m_Now += std::chrono::minutes(1);
        EXPECT_EQ(StatusFrom("127.0.0.2", port, "/auth/signin", guess), 401);
        EXPECT_EQ(StatusFrom("127.0.0.1", port, "/auth/signin", right), 200) << "the owner is locked out";
    }
    // The clock has not moved since the last guess, so the delay still runs: the owner's successes
    // did not clear the failures of the guesser's address.
    EXPECT_EQ(StatusFrom("127.0.0.2", port, "/auth/signin", right), 429) << "the guesser's pair is not braked";
    // Guesses from many places brake the account as a whole, far above one place's.
    const int accountWide = m_State->Limiter().Limits().freeFailuresPerAccount;
    for (int i = 0; i < accountWide; ++i) {
        std::string from = "127.0." + std::to_string(1 + i / 4) + "." + std::to_string(10 + i % 4);
        StatusFrom(from.c_str(), port, "/auth/signin", guess);
    }
    EXPECT_EQ(StatusFrom("127.0.0.1", port, "/auth/signin", right), 429);
}

TEST_F(HostileSignIn, OneAddressGuessingAtManyAccountsIsSlowedToo) {
    localbackend::StatefulOptions settings;
    // Below the five free failures of a single account seen in the tests above, so the address's
    // limit is the one that is reached.
    settings.signInLimits.freeFailuresPerAddress = 3;
    Start(settings);
    SignUp("bob@example.com");
    for (const char* email : {"a@example.com", "b@example.com", "c@example.com"})
        EXPECT_EQ(SignIn(email, "guess"), 401) << email;
    // This account has no failures yet; the three on the other accounts, all from this address,
    // cause the refusal. The right password for bob is held up in the same way until the first
    // delay of 1 s is over.
    EXPECT_EQ(SignIn("d@example.com", "guess"), 429);
    EXPECT_EQ(SignIn("bob@example.com", "right"), 429);
    m_Now += 1s;
    EXPECT_EQ(SignIn("bob@example.com", "right"), 200);
}

TEST_F(HostileSignIn, GuestSignUpsFromOneAddressComeOutOfABucket) {
    localbackend::StatefulOptions settings;
    settings.signInLimits.guestBurstPerAddress = 3;
    // One place comes back every 10 s, so an empty bucket on a clock that stands still gives
    // "Retry-After: 10".
    settings.signInLimits.guestRefill = 10s;
    Start(settings);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post("/auth/signup/guest", {}).status, 200) << i;
    ClientResponse refused = Post("/auth/signup/guest", {});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Header("Retry-After"), "10");
    // The refused request did not create an account.
    EXPECT_EQ(m_State->AccountCount(), 3u);
    // Brings back exactly one place: the next sign-up takes it and the one after that is refused
    // again.
    m_Now += 10s;
    EXPECT_EQ(Post("/auth/signup/guest", {}).status, 200);
    EXPECT_EQ(Post("/auth/signup/guest", {}).status, 429);
}

TEST_F(HostileSignIn, EmailSignUpsFromOneAddressComeOutOfABucket) {
    localbackend::StatefulOptions settings;
    settings.signInLimits.signUpBurstPerAddress = 3;
    settings.signInLimits.signUpRefill = 10s;
    Start(settings);
    for (int i = 0; i < 3; ++i) SignUp("s" + std::to_string(i) + "@example.com");
    // The three sign-ups above emptied the bucket, so this valid form with an unused e-mail is
    // refused on account of its address alone.
    ClientResponse refused = Post("/auth/signup/", {{"email", "s3@example.com"}, {"password", "p"}, {"nickname", "n"}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Header("Retry-After"), "10");
    EXPECT_EQ(m_State->AccountCount(), 3u);
    // Another address has its own bucket.
    EXPECT_EQ(StatusFrom("127.0.0.2", m_Backend->Port(), "/auth/signup/",
                         {{"email", "s4@example.com"}, {"password", "p"}, {"nickname", "n"}}),
              200);
    m_Now += 10s;
    SignUp("s5@example.com");
}

TEST_F(HostileSignIn, ParallelSignUpsLeaveSignInItsShareOfTheHashing) {
    localbackend::StatefulOptions settings;
    BackendOptions options;
    // A single worker with a short queue, so that ten sign-ups are more than it can take in.
    options.workerThreads = 1;
    options.maxQueuedWork = 8;
    Start(settings, options);
    // So that the sign-ups are all still waiting when the sign-in comes.
    InstallSlowHashing(200000);
    std::vector<std::unique_ptr<HttpClient>> signUps;
    for (int i = 0; i < 10; ++i) {
        signUps.push_back(std::make_unique<HttpClient>(m_Backend->Port()));
        ASSERT_FALSE(signUps.back()->Connect());
        // Only written, not read, so that all ten requests are pending together; each needs a
        // client of its own for that.
        ASSERT_FALSE(signUps.back()->Write(
            FormPost("/auth/signup/",
                     {{"email", "u" + std::to_string(i) + "@example.com"}, {"password", "p"}, {"nickname", "n"}})));
    }
    // All ten have to be received before the sign-in is sent, or it might find the queue still
    // empty.
    ASSERT_TRUE(m_Backend->WaitForRequest(10));
    // 401 means that the password check was really done, although nobody has signed up under this
    // address; a full queue would have given 503.
    EXPECT_EQ(SignIn("who@example.com", "x"), 401) << "the sign-in found the worker queue full of sign-ups";
    int busy = 0;
    for (auto& client : signUps) busy += client->Read(10s).status == 503 ? 1 : 0;
    // Six or more refusals leave at most four of the ten sign-ups taken in, although the queue
    // allows 8, so they cannot use up all its places.
    EXPECT_GE(busy, 6);
}

TEST_F(HostileSignIn, PasswordHashingLeavesTheOnlyIoThreadFreeForOthers) {
    localbackend::StatefulOptions settings;
    BackendOptions options;
    // With one I/O thread, a hash computed on it would hold up every other connection.
    options.threads = 1;
    Start(settings, options);
    // Slow enough to show a stalled I/O thread.
    InstallSlowHashing(600000);

    HttpClient guesser(m_Backend->Port());
    auto start = Clock::now();
    ASSERT_FALSE(guesser.Connect());
    // The new state has no such account, so the test also depends on an unknown e-mail taking as
    // long as a full hash.
    ASSERT_FALSE(guesser.Write(FormPost("/auth/signin", {{"email", "who@example.com"}, {"password", "x"}})));
    // Makes sure the sign-in is under way before the second client asks for something cheap.
    ASSERT_TRUE(m_Backend->WaitForRequest(1));
    HttpClient other(m_Backend->Port());
    EXPECT_EQ(other.Send(Get("/regions"), 5s).status, 200);
    auto otherDone = Clock::now() - start;
    EXPECT_EQ(guesser.Read(10s).status, 401);
    auto guessDone = Clock::now() - start;
    // A ratio keeps the check independent of the machine's speed: if the guess is answered after
    // 900 ms, the other request must be done in under 300 ms.
    EXPECT_LT(otherDone * 3, guessDone) << "the other request waited for the password hash";
}

TEST(ServerBusy, WorkerRoutesPastTheQueueAreAnswered503AtOnce) {
    BackendOptions options;
    options.workerThreads = 1;
    // The handler that is running counts too: with one place allowed, the first request takes it
    // and the second is refused, not queued.
    options.maxQueuedWork = 1;
    LocalBackend backend(options);
    std::atomic<bool> release{false};
    localbackend::RouteOptions worker;
    worker.worker = true;
    // Occupies the only worker until the test sets release, so the overload lasts exactly as long
    // as the test needs it.
    backend.Script("GET", "/slow", localbackend::Handler([&release](const localbackend::Request&) {
                       while (!release) std::this_thread::yield();
                       return localbackend::Response{200, "{}"};
                   }),
                   worker);
    backend.Start();
    HttpClient first(backend.Port());
    ASSERT_FALSE(first.Connect());
    ASSERT_FALSE(first.Write(Get("/slow")));
    // Without this wait the second request could reach the worker first.
    ASSERT_TRUE(backend.WaitForRequest(1));
    HttpClient second(backend.Port());
    EXPECT_EQ(second.Send(Get("/slow"), 2s).status, 503);
    release = true;
    EXPECT_EQ(first.Read(5s).status, 200);
    // The place is free again, and the 503 did not cost the second client its connection.
    EXPECT_EQ(second.Send(Get("/slow"), 5s).status, 200);
}

TEST_F(HostileSignIn, GamesSignInPicksTheAccountByTheCodesSubjectNotTheNickname) {
    localbackend::StatefulOptions settings;
    // Turns a sign-in code into the player it belongs to; nullopt marks a code that is not valid
    // and leads to the 400 at the end of the test.
    settings.gamesCodeSubject = [](std::string_view code) -> std::optional<std::string> {
        if (code.rfind("code-", 0) != 0) return std::nullopt;
        // For "code-alice.1" the dot is at index 10, so 10 - 5 = 5 characters from index 5 give
        // "alice".
        return std::string(code.substr(5, code.find('.') - 5));  // "code-<player>.<n>"
    };
    Start(settings);
    auto signIn = [&](const std::string& code, const std::string& nickname) {
        ClientResponse answer = Post("/auth/signin/google", {{"token", code}, {"nickname", nickname}});
        EXPECT_EQ(answer.status, 200) << answer.body;
        nlohmann::json data = nlohmann::json::parse(answer.body)["data"];
        // Looks up the account through the session the server issued, so the comparison is between
        // real accounts and not names in the answer; an unknown session gives "".
        return std::make_pair(m_State->SessionUser(data["session"].get<std::string>()).value_or(""),
                              data["newUser"].get<bool>());
    };
    auto [alice, aliceNew] = signIn("code-alice.1", "Alice");
    EXPECT_TRUE(aliceNew);
    // Same nickname but another subject, so a new account must come out and not Alice's.
    auto [mallory, malloryNew] = signIn("code-mallory.1", "Alice");
    EXPECT_TRUE(malloryNew);
    EXPECT_NE(mallory, alice);
    // The reverse case: a new code and a new nickname with the same subject lead back to the first
    // account.
    EXPECT_EQ(signIn("code-alice.2", "Renamed").first, alice);
    EXPECT_EQ(Post("/auth/signin/google", {{"token", "stolen-name"}, {"nickname", "Alice"}}).status, 400);
}

TEST(PushChannel, UpgradesAreTakenOnlyOnTheChannelsPath) {
    BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    LocalBackend backend(options);
    backend.Start();
    // Stays open during the whole test, so the count of 1 at the end shows that none of the stray
    // upgrades was kept.
    WebSocketClient channel(backend.Port());
    EXPECT_FALSE(channel.Connect("/"));
    for (const char* path : {"/ws", "/rooms", "/auth/signin", "/anything/else"}) {
        WebSocketClient stray(backend.Port());
        EXPECT_EQ(stray.Connect(path), boost::beast::websocket::error::upgrade_declined) << path;
        // The upgrade gets an ordinary HTTP answer, whose status Connect keeps although it returns
        // an error.
        EXPECT_EQ(stray.HandshakeStatus(), 404) << path;
    }
    EXPECT_EQ(backend.OpenWebSocketCount(), 1u);
}

TEST(PushChannel, AClientThatOnlyAnswersPingsIsClosedUnlessItConnectsInTime) {
    BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    // Far shorter than the idle limit below, so a client that answers pings but never sends
    // /connect is closed by this limit and not for being idle.
    options.webSocketConnectTimeout = 300ms;
    options.webSocketIdleTimeout = 2s;  // pings every second, which the silent client's read answers
    LocalBackend backend(options);
    backend.Start();
    WebSocketClient silent(backend.Port());
    ASSERT_FALSE(silent.Connect("/"));
    WebSocketClient talker(backend.Port());
    ASSERT_FALSE(talker.Connect("/"));
    // The attempt to connect is enough: the answer is an error, yet the checks below find this
    // client still being served after the silent one is gone.
    ASSERT_FALSE(talker.SendText("{\"route\":\"/connect\",\"body\":{\"userId\":\"u\"}}"));
    ASSERT_FALSE(talker.Read(2s).error);  // answered (an error: no such session)
    // Its read answers the server's pings; it ends when the server closes the connection.
    EXPECT_TRUE(silent.Read(3s).error);
    EXPECT_TRUE(backend.WaitUntil([&] { return backend.OpenWebSocketCount() == 1; }, 3s));
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(talker.SendText("{}"));
        ASSERT_FALSE(talker.Read(2s).error);
    }
    EXPECT_EQ(backend.OpenWebSocketCount(), 1u);
}

TEST(PushChannel, AClientThatAnswersNothingIsClosedAfterTheIdleLimit) {
    BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    options.webSocketIdleTimeout = 300ms;
    LocalBackend backend(options);
    backend.Start();
    // Upgraded, then never a byte more: no frame, and no pong for the server's ping.
    RawSocket silent("127.0.0.1", backend.Port());
    ASSERT_TRUE(
        silent.Send("GET / HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    EXPECT_NE(silent.ReadWithin(2s).find("101"), std::string::npos);
    // Taken before the second client connects, so the id belongs to the silent one.
    std::optional<localbackend::ConnectionId> id = backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    // A client that talks stays.
    WebSocketClient talker(backend.Port());
    ASSERT_FALSE(talker.Connect("/"));
    // Eight rounds with 100 ms pauses last at least 800 ms, well past the limit of 300 ms, while
    // the gap between two messages stays below it. The silent client has meanwhile sent nothing.
    for (int i = 0; i < 8; ++i) {
        ASSERT_FALSE(talker.SendText("{}"));
        ASSERT_FALSE(talker.Read(2s).error);  // the channel's error answer
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(backend.WaitForWebSocketClose(*id, 3s));
    EXPECT_TRUE(silent.ClosedWithin(2s));
    // The one connection left is the talker's.
    EXPECT_EQ(backend.OpenWebSocketCount(), 1u);
}

}  // namespace
}  // namespace backendtest
