#pragma once
// Brakes on guessing passwords and on making accounts: failed sign-ins are counted per account and client
// address together, per account and per address, and past the free ones of any every further attempt waits a
// delay that doubles each time. Only failures count: players behind one address (a campus, a carrier's NAT)
// never lock each other out, and a stranger's guesses lock out the owner's own address only once they are far
// more than the pair's. Guest and e-mail sign-ups take a token from their address's buckets. Refused attempts
// cost the server nothing (no password is hashed for them). Thread-safe.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace localbackend {

using LimitClock = std::chrono::system_clock;  // the sessions' clock too (GameState::SetClock moves both)

// The numbers (also in docs/localbackend.md).
struct SignInLimits {
    int freeFailuresPerPair = 5;       // failed sign-ins of one account from one address before the delay starts
    int freeFailuresPerAccount = 100;  // the same for one account from any address (guesses from many places)
    int freeFailuresPerAddress = 20;   // the same for one client address, whatever the accounts
    std::chrono::milliseconds firstDelay{1000};  // the wait after the first failure past the free ones
    std::chrono::milliseconds maxDelay{std::chrono::minutes(15)};  // doubling stops here
    // Counts are forgotten once nothing failed for this long.
    std::chrono::milliseconds forgetAfter{std::chrono::hours(1)};
    int guestBurstPerAddress = 30;                // guest sign-ups at once from one address
    std::chrono::milliseconds guestRefill{2000};  // then one more per this time
    int signUpBurstPerAddress = 30;               // the same for e-mail sign-ups
    std::chrono::milliseconds signUpRefill{2000};
    std::size_t maxTracked = 100000;  // pairs, accounts and addresses remembered, each
};

class SignInLimiter {
public:
    explicit SignInLimiter(SignInLimits limits = {});

    // For tests that move time on; the system clock by default.
    void SetClock(std::function<LimitClock::time_point()> now);
    const SignInLimits& Limits() const { return m_Limits; }

    // Before checking a password: nullopt lets the attempt go on (it counts against the account and the pair
    // as failed until Succeeded, so that guesses racing on several threads are all counted); else the wait
    // left before this account from this address may try again.
    std::optional<std::chrono::milliseconds> AdmitSignIn(std::string_view account, std::string_view address);
    // The password was right: the pair's count starts again, the account's loses this attempt and the
    // address's one failure.
    void Succeeded(std::string_view account, std::string_view address);
    // The password was wrong: the address counts it.
    void Failed(std::string_view address);
    // Before making a guest, or an account with an e-mail: nullopt takes a token; else the wait until one is back.
    std::optional<std::chrono::milliseconds> AdmitGuestSignUp(std::string_view address);
    std::optional<std::chrono::milliseconds> AdmitEmailSignUp(std::string_view address);

private:
    struct Failures {
        int count = 0;
        LimitClock::time_point last{};
    };
    struct Bucket {
        double tokens = 0;
        LimitClock::time_point refilled{};
    };
    using FailureMap = std::map<std::string, Failures, std::less<>>;
    using BucketMap = std::map<std::string, Bucket, std::less<>>;

    LimitClock::time_point NowLocked() const;
    // The wait left for this entry, past its free failures.
    std::optional<std::chrono::milliseconds> WaitLocked(const Failures& failures, int free,
                                                        LimitClock::time_point now) const;
    Failures& EntryLocked(FailureMap& map, std::string_view key, LimitClock::time_point now);
    std::optional<std::chrono::milliseconds> TakeTokenLocked(BucketMap& buckets, std::string_view address, int burst,
                                                             std::chrono::milliseconds refill);
    static std::string PairKey(std::string_view account, std::string_view address);

    const SignInLimits m_Limits;
    mutable std::mutex m_Mutex;
    std::function<LimitClock::time_point()> m_Now;
    FailureMap m_Pairs;
    FailureMap m_Accounts;
    FailureMap m_Addresses;
    BucketMap m_Guests;
    BucketMap m_SignUps;
};

}  // namespace localbackend
