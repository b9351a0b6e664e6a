// The stateful mode's state without HTTP: password hashes, session expiry and renewal on a moved clock,
// renewals racing on server threads, random tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "localbackend/state/GameState.hpp"
#include "localbackend/state/PasswordHash.hpp"
#include "localbackend/state/SecureRandom.hpp"
#include "localbackend/state/Sessions.hpp"

namespace backendtest {
namespace {

using namespace localbackend;
using namespace std::chrono_literals;

StatefulOptions FastOptions() {
    StatefulOptions options;
    options.passwordIterations = 1000;  // the cost is not what these tests check
    return options;
}

// Hashing one password twice gives different salts and so different keys. Verification therefore
// has to derive the key again with the salt and the iteration count kept in the record, which the
// damaged copies below rely on.
TEST(StatefulState, PasswordsAreKeptAsSaltedHashesComparedWithTheSameDerivation) {
    PasswordHash first = HashPassword("correct horse", 1000);
    PasswordHash second = HashPassword("correct horse", 1000);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.key, second.key);
    EXPECT_EQ(first.key.find("correct"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("correct horse", first));
    EXPECT_TRUE(VerifyPassword("correct horse", second));
    // Near misses: one letter in another case, a trailing space, nothing at all, and a mere
    // beginning of the password.
    for (const char* wrong : {"correct horsE", "correct horse ", "", "correct"})
        EXPECT_FALSE(VerifyPassword(wrong, first)) << wrong;
    // A damaged record verifies nothing.
    PasswordHash damaged = first;
    // A key one byte short must fail on its length and not be compared over the bytes that remain.
    damaged.key.pop_back();
    EXPECT_FALSE(VerifyPassword("correct horse", damaged));
    damaged = first;
    // 999 rounds derive another key than the 1000 it was made with, which shows that the count is
    // taken from the record.
    damaged.iterations = 999;
    EXPECT_FALSE(VerifyPassword("correct horse", damaged));
}

// Sessions last 10 minutes and refresh tokens 1 hour, on a clock the test moves by hand, so no
// waiting is needed.
TEST(StatefulState, ASessionDiesAtItsExpiryAndItsRefreshTokenLivesOnUntilItsOwn) {
    StateClock::time_point now = StateClock::now();
    Sessions sessions(10min, 1h);
    // The clock holds `now` by reference: each later change is seen at once, and `now` must
    // outlive the sessions, hence its earlier declaration.
    sessions.SetClock([&now] { return now; });
    SessionTokens tokens = sessions.Issue("u1");
    EXPECT_EQ(sessions.UserOf(tokens.session), "u1");
    now += 10min - 1s;
    EXPECT_TRUE(sessions.IsLive(tokens.session));
    // The expiry moment itself is already too late: live at 9:59, dead at exactly 10:00.
    // LiveCount() leaves the expired session out as well.
    now += 1s;
    EXPECT_FALSE(sessions.IsLive(tokens.session));
    EXPECT_EQ(sessions.LiveCount(), 0u);

    // The refresh token is 10 minutes into its hour, so it still renews the dead session. It is
    // spent by that, and its second use below fails.
    std::optional<SessionTokens> renewed = sessions.Renew(tokens.refreshToken);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->userId, "u1");
    EXPECT_TRUE(sessions.IsLive(renewed->session));
    EXPECT_FALSE(sessions.Renew(tokens.refreshToken));

    // An expired refresh token is refused, and spent by the attempt.
    now += 1h;
    // Renewed at 0:10 with an hour to live, this token is refused at exactly 1:10.
    EXPECT_FALSE(sessions.Renew(renewed->refreshToken));
    // The clock goes back to a time at which the token would still be valid. The refusal that
    // follows shows that the failed attempt had spent it.
    now -= 1h;
    EXPECT_FALSE(sessions.Renew(renewed->refreshToken));
}

// Two sessions of one user and one of another tell the two calls apart: End() removes a single
// session with its refresh token, and EndAllOf() removes what the user has left. The other user's
// session survives both.
TEST(StatefulState, EndingSessionsEndsTheirRefreshTokensAndNoOneElses) {
    Sessions sessions(1h, 2h);
    SessionTokens a = sessions.Issue("u1");
    SessionTokens b = sessions.Issue("u1");
    SessionTokens c = sessions.Issue("u2");
    EXPECT_TRUE(sessions.End(a.session));
    // A session can be ended once; the second call finds nothing and returns false.
    EXPECT_FALSE(sessions.End(a.session));
    EXPECT_FALSE(sessions.Renew(a.refreshToken));
    EXPECT_TRUE(sessions.IsLive(b.session));
    sessions.EndAllOf("u1");
    EXPECT_FALSE(sessions.IsLive(b.session));
    EXPECT_FALSE(sessions.Renew(b.refreshToken));
    EXPECT_TRUE(sessions.IsLive(c.session));
    EXPECT_EQ(sessions.LiveCount(), 1u);
}

// Eight threads spin on `go` and then present the same refresh token. Looking it up and spending
// it must be one step, or two threads could both find it unspent and both get a session.
TEST(StatefulState, OneRefreshTokenRenewsOnceWhenManyThreadsTryAtOnce) {
    GameState state(FastOptions());
    SignInResult guest = state.SignUpGuest();
    ASSERT_TRUE(guest);
    constexpr int kThreads = 8;
    std::atomic<int> renewed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            if (state.Renew(guest.tokens.refreshToken)) ++renewed;
        });
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(renewed, 1);
    // One live session is left, not two: the renewal replaced the guest's first session instead of
    // adding to it.
    EXPECT_EQ(state.LiveSessionCount(), 1u);
    EXPECT_FALSE(state.IsLiveSession(guest.tokens.session));
}

// Each of the eight threads signs up its own guest and then tries for one shared address. That
// makes eight guests and one registered account, nine in all.
TEST(StatefulState, ConcurrentSignUpsMakeDistinctAccountsAndOneWinsARaceForAnEmail) {
    GameState state(FastOptions());
    constexpr int kThreads = 8;
    std::vector<std::string> users(kThreads);
    std::atomic<int> registered{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // The vector has its full size before the threads start and each writes its own slot,
            // so no lock is needed.
            users[static_cast<std::size_t>(i)] = state.SignUpGuest().tokens.userId;
            if (state.SignUpWithEmail("race@example.com", "pw", "Racer") == Refusal::None) ++registered;
        });
    for (std::thread& thread : threads) thread.join();
    // A set drops duplicates, so a size of eight means eight different user ids.
    EXPECT_EQ(std::set<std::string>(users.begin(), users.end()).size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(state.AccountCount(), static_cast<std::size_t>(kThreads) + 1);
    EXPECT_TRUE(state.SignInWithEmail("race@example.com", "pw"));
}

// The first half checks what a sign-up creates, the second that deletion takes all of it away,
// sessions and refresh tokens included.
TEST(StatefulState, ANewAccountGetsTheStarterLoadoutAndADeletedOneLosesEverything) {
    GameState state(FastOptions());
    SignInResult guest = state.SignUpGuest();
    const std::string user = guest.tokens.userId;
    std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> heroes = state.Heroes(user);
    ASSERT_TRUE(heroes);
    EXPECT_EQ(heroes->size(), kStarterHeroes.size());
    std::optional<SelectedHeroesData> selected = state.SelectedHeroes(user);
    ASSERT_TRUE(selected);
    // The four numbers in kStarterLoadout are positions in the account's hero list, in the order
    // character, weapon, secondary, complement. Changing the order of the starter heroes therefore
    // changes which ones are equipped.
    EXPECT_EQ(selected->character.id, (*heroes)[kStarterLoadout[0]].id);
    EXPECT_EQ(selected->weapon.id, (*heroes)[kStarterLoadout[1]].id);
    EXPECT_EQ(selected->secondary.id, (*heroes)[kStarterLoadout[2]].id);
    EXPECT_EQ(selected->complement.id, (*heroes)[kStarterLoadout[3]].id);
    ASSERT_TRUE(state.Profile(user));
    EXPECT_EQ(state.Profile(user)->profile.id, user);

    EXPECT_TRUE(state.DeleteAccount(user));
    // The second deletion finds no account and returns false. The getters below then give empty
    // results instead of throwing.
    EXPECT_FALSE(state.DeleteAccount(user));
    EXPECT_FALSE(state.HasAccount(user));
    EXPECT_FALSE(state.Heroes(user));
    EXPECT_FALSE(state.SelectedHeroes(user));
    EXPECT_FALSE(state.Profile(user));
    EXPECT_FALSE(state.IsLiveSession(guest.tokens.session));
    EXPECT_FALSE(state.Renew(guest.tokens.refreshToken));
}

// With room for two, recording a, b and c drops the oldest and leaves b, c in that order. A
// capacity of 0 records nothing.
TEST(StatefulState, DiagnosticEventsKeepTheNewestUpToTheirCapacity) {
    StatefulOptions options = FastOptions();
    options.maxRecordedEvents = 2;
    GameState state(options);
    for (const char* id : {"a", "b", "c"}) state.RecordEvent({id, "", ""});
    std::vector<DiagnosticEvent> events = state.DiagnosticEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "b");
    EXPECT_EQ(events[1].event, "c");
    options.maxRecordedEvents = 0;
    GameState silent(options);
    silent.RecordEvent({"a", "", ""});
    EXPECT_TRUE(silent.DiagnosticEvents().empty());
}

// The argument counts bytes, and each byte takes two hex digits: 32 bytes make 64 characters.
TEST(StatefulState, RandomTokensAreHexOfTheAskedLengthAndDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string token = RandomHex(32);
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_TRUE(seen.insert(token).second);
    }
    std::set<std::uint32_t> values;
    // Values below 3 are 0, 1 and 2. Over 500 draws the chance of missing one of them is about 3 *
    // (2/3)^500, too small to make the test unsteady.
    for (int i = 0; i < 500; ++i) {
        std::uint32_t value = RandomBelow(3);
        ASSERT_LT(value, 3u);
        values.insert(value);
    }
    EXPECT_EQ(values.size(), 3u);
}

}  // namespace
}  // namespace backendtest
