#pragma once
// Brakes on guessing passwords and on making accounts: failed sign-ins are counted per account and per
// client address, and past a few free ones every further attempt waits a delay that doubles each time;
// guest sign-ups take a token from their address's bucket. Refused attempts cost the server nothing (no
// password is hashed for them). Thread-safe.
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
    int freeFailuresPerAccount = 5;   // failed sign-ins before the delay starts, per account
    int freeFailuresPerAddress = 20;  // the same per client address (many accounts from one place)
    std::chrono::milliseconds firstDelay{1000};  // the wait after the first failure past the free ones
    std::chrono::milliseconds maxDelay{std::chrono::minutes(15)};  // doubling stops here
    // Counts are forgotten once nothing failed for this long.
    std::chrono::milliseconds forgetAfter{std::chrono::hours(1)};
    int guestBurstPerAddress = 30;                  // guest sign-ups at once from one address
    std::chrono::milliseconds guestRefill{2000};    // then one more per this time
    std::size_t maxTracked = 100000;                // accounts and addresses remembered, each
};

class SignInLimiter {
public:
    explicit SignInLimiter(SignInLimits limits = {});

    // For tests that move time on; the system clock by default.
    void SetClock(std::function<LimitClock::time_point()> now);
    const SignInLimits& Limits() const { return m_Limits; }

    // Before checking a password: nullopt lets the attempt go on (it counts as failed until Succeeded);
    // else the wait left before this account or address may try again.
    std::optional<std::chrono::milliseconds> AdmitSignIn(std::string_view account, std::string_view address);
    // The password was right: the account's count starts again (the address keeps its own).
    void Succeeded(std::string_view account);
    // Before making a guest: nullopt takes a token; else the wait until one is back.
    std::optional<std::chrono::milliseconds> AdmitGuestSignUp(std::string_view address);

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

    LimitClock::time_point NowLocked() const;
    // The wait left for this entry, past its free failures.
    std::optional<std::chrono::milliseconds> WaitLocked(const Failures& failures, int free,
                                                        LimitClock::time_point now) const;
    Failures& EntryLocked(FailureMap& map, std::string_view key, LimitClock::time_point now);

    const SignInLimits m_Limits;
    mutable std::mutex m_Mutex;
    std::function<LimitClock::time_point()> m_Now;
    FailureMap m_Accounts;
    FailureMap m_Addresses;
    std::map<std::string, Bucket, std::less<>> m_Guests;
};

}  // namespace localbackend
