/*
 * Decides whether a sign-in or sign-up may go on now or how long it has to wait, from counters and
 * token buckets held in memory. A sign-in goes through AdmitSignIn before the password check, and
 * then Succeeded or Failed reports the outcome. AdmitSignIn counts the attempt in advance for the
 * pair and the account, Succeeded takes that back, and Failed adds the address. Sign-ups need one
 * call, which takes a token from the address's bucket. One mutex guards all the maps and the
 * clock, and methods ending in Locked expect it to be held.
 */
#include "localbackend/state/SignInLimits.hpp"

#include <algorithm>
#include <cmath>

namespace localbackend {

SignInLimiter::SignInLimiter(SignInLimits limits) : m_Limits(limits) {}

void SignInLimiter::SetClock(std::function<LimitClock::time_point()> now) {
    std::lock_guard lock(m_Mutex);
    m_Now = std::move(now);
}

LimitClock::time_point SignInLimiter::NowLocked() const { return m_Now ? m_Now() : LimitClock::now(); }

// With 5 free failures and the default delays, a count of 4 gives no wait, 5 gives 1 s from the
// last failure, 6 gives 2 s and 14 gives 512 s. At 15 the doubled value of 1024 s passes maxDelay,
// so the wait is 15 minutes.
std::optional<std::chrono::milliseconds> SignInLimiter::WaitLocked(const Failures& failures, int free,
                                                                   LimitClock::time_point now) const {
    if (failures.count < std::max(free, 0)) return std::nullopt;
    int past = failures.count - std::max(free, 0) + 1;  // 1 once the free failures are spent
    // firstDelay, doubled for each failure after it, up to maxDelay.
    std::chrono::milliseconds delay = m_Limits.maxDelay;
    // Keeps the exponent small however high the count climbs; beyond it, delay stays at maxDelay.
    if (past <= 40) {
        double grown = static_cast<double>(m_Limits.firstDelay.count()) * std::ldexp(1.0, past - 1);
        if (grown < static_cast<double>(m_Limits.maxDelay.count()))
            delay = std::chrono::milliseconds(static_cast<long long>(grown));
    }
    auto ready = failures.last + delay;
    if (now >= ready) return std::nullopt;
    // Rounded up, so a caller who waits exactly this long finds the delay over.
    return std::chrono::ceil<std::chrono::milliseconds>(ready - now);
}

// Finds the key's entry or makes one with a count of 0. The reference stays valid while other keys
// are added, as std::map does not move its nodes, but not once the entry itself is erased.
SignInLimiter::Failures& SignInLimiter::EntryLocked(FailureMap& map, std::string_view key, LimitClock::time_point now) {
    auto it = map.find(key);
    if (it != map.end()) {
        if (now - it->second.last >= m_Limits.forgetAfter) it->second = Failures{};
        return it->second;
    }
    if (map.size() >= m_Limits.maxTracked) {
        // Stale entries are swept only when the map is full, so the cost of the scan is not paid
        // on ordinary calls.
        std::erase_if(map, [&](const auto& entry) { return now - entry.second.last >= m_Limits.forgetAfter; });
        // Still full of live entries: the oldest goes (an attacker cycling keys only forgets its own).
        if (map.size() >= m_Limits.maxTracked)
            map.erase(std::min_element(map.begin(), map.end(),
                                       [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
    }
    return map.emplace(std::string(key), Failures{}).first->second;
}

std::string SignInLimiter::PairKey(std::string_view account, std::string_view address) {
    std::string key(address);
    key += '\n';  // in neither an address nor a normalised e-mail
    key += account;
    return key;
}

std::optional<std::chrono::milliseconds> SignInLimiter::AdmitSignIn(std::string_view account,
                                                                    std::string_view address) {
    std::lock_guard lock(m_Mutex);
    LimitClock::time_point now = NowLocked();
    // The three entries are in different maps, so making room in one cannot invalidate the
    // references into the others.
    Failures& byPair = EntryLocked(m_Pairs, PairKey(account, address), now);
    Failures& byAccount = EntryLocked(m_Accounts, account, now);
    Failures& byAddress = EntryLocked(m_Addresses, address, now);
    std::optional<std::chrono::milliseconds> wait;
    for (auto [failures, allowed] :
         {std::pair{&byPair, m_Limits.freeFailuresPerPair}, std::pair{&byAccount, m_Limits.freeFailuresPerAccount},
          std::pair{&byAddress, m_Limits.freeFailuresPerAddress}}) {
        std::optional<std::chrono::milliseconds> own = WaitLocked(*failures, allowed, now);
        // The longest of the three waits is the one reported, since a shorter one would end in
        // another refusal.
        if (own && (!wait || *own > *wait)) wait = own;
    }
    // A refused attempt returns before anything is counted, so retrying early neither lengthens
    // the delay nor restarts it.
    if (wait) return wait;
    for (Failures* failures : {&byPair, &byAccount}) {
        ++failures->count;
        failures->last = now;
    }
    return std::nullopt;
}

void SignInLimiter::Succeeded(std::string_view account, std::string_view address) {
    std::lock_guard lock(m_Mutex);
    if (auto it = m_Pairs.find(PairKey(account, address)); it != m_Pairs.end()) m_Pairs.erase(it);
    // Undoes the one that AdmitSignIn added: a count of 1 falls to 0 and the entry goes, while 7
    // becomes 6 and keeps the failures of others.
    if (auto it = m_Accounts.find(account); it != m_Accounts.end() && --it->second.count <= 0) m_Accounts.erase(it);
    // A right password makes good one failure of its address (a typo behind a shared address): players there
    // never add up to a lock-out. Only one, so a guesser's own account cannot wash a run of guesses away.
    if (auto it = m_Addresses.find(address); it != m_Addresses.end() && --it->second.count <= 0) m_Addresses.erase(it);
}

// Counts the address only, because AdmitSignIn has already counted this attempt for the pair and
// the account.
void SignInLimiter::Failed(std::string_view address) {
    std::lock_guard lock(m_Mutex);
    LimitClock::time_point now = NowLocked();
    Failures& byAddress = EntryLocked(m_Addresses, address, now);
    ++byAddress.count;
    byAddress.last = now;
}

std::optional<std::chrono::milliseconds> SignInLimiter::AdmitGuestSignUp(std::string_view address) {
    std::lock_guard lock(m_Mutex);
    return TakeTokenLocked(m_Guests, address, m_Limits.guestBurstPerAddress, m_Limits.guestRefill);
}

std::optional<std::chrono::milliseconds> SignInLimiter::AdmitEmailSignUp(std::string_view address) {
    std::lock_guard lock(m_Mutex);
    return TakeTokenLocked(m_SignUps, address, m_Limits.signUpBurstPerAddress, m_Limits.signUpRefill);
}

std::optional<std::chrono::milliseconds> SignInLimiter::TakeTokenLocked(BucketMap& buckets, std::string_view address,
                                                                        int burstTokens,
                                                                        std::chrono::milliseconds refill) {
    LimitClock::time_point now = NowLocked();
    // Both settings are held to at least 1: a smaller burst would never hold a whole token, and a
    // refill of 0 would divide by zero.
    const double burst = std::max(burstTokens, 1);
    const double refillMs = static_cast<double>(std::max<long long>(refill.count(), 1));
    auto it = buckets.find(address);
    if (it == buckets.end()) {
        if (buckets.size() >= m_Limits.maxTracked) {
            // A full bucket is as good as none: those are forgotten first.
            std::erase_if(buckets, [&](const auto& entry) {
                double ms = std::chrono::duration<double, std::milli>(now - entry.second.refilled).count();
                return entry.second.tokens + ms / refillMs >= burst;
            });
            if (buckets.size() >= m_Limits.maxTracked) buckets.clear();
        }
        it = buckets.emplace(std::string(address), Bucket{burst, now}).first;
    }
    Bucket& bucket = it->second;
    double elapsedMs = std::chrono::duration<double, std::milli>(now - bucket.refilled).count();
    // Tokens come back in fractions, up to the burst. A system clock that was set back gives a
    // negative elapsed time, which counts as 0 so that no tokens are lost.
    bucket.tokens = std::min(burst, bucket.tokens + std::max(elapsedMs, 0.0) / refillMs);
    bucket.refilled = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    // The time until the missing fraction is back: with 0.25 tokens and a refill of 2000 ms, 0.75
    // is missing and the wait is 1500 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil((1.0 - bucket.tokens) * refillMs)));
}

}  // namespace localbackend
