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

std::optional<std::chrono::milliseconds> SignInLimiter::WaitLocked(const Failures& failures, int free,
                                                                   LimitClock::time_point now) const {
    if (failures.count < std::max(free, 0)) return std::nullopt;
    int past = failures.count - std::max(free, 0) + 1;  // 1 once the free failures are spent
    // firstDelay, doubled for each failure after it, up to maxDelay.
    std::chrono::milliseconds delay = m_Limits.maxDelay;
    if (past <= 40) {
        double grown = static_cast<double>(m_Limits.firstDelay.count()) * std::ldexp(1.0, past - 1);
        if (grown < static_cast<double>(m_Limits.maxDelay.count()))
            delay = std::chrono::milliseconds(static_cast<long long>(grown));
    }
    auto ready = failures.last + delay;
    if (now >= ready) return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(ready - now);
}

SignInLimiter::Failures& SignInLimiter::EntryLocked(FailureMap& map, std::string_view key,
                                                    LimitClock::time_point now) {
    auto it = map.find(key);
    if (it != map.end()) {
        if (now - it->second.last >= m_Limits.forgetAfter) it->second = Failures{};
        return it->second;
    }
    if (map.size() >= m_Limits.maxTracked) {
        std::erase_if(map, [&](const auto& entry) { return now - entry.second.last >= m_Limits.forgetAfter; });
        // Still full of live entries: the oldest goes (an attacker cycling keys only forgets its own).
        if (map.size() >= m_Limits.maxTracked)
            map.erase(std::min_element(map.begin(), map.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            }));
    }
    return map.emplace(std::string(key), Failures{}).first->second;
}

std::optional<std::chrono::milliseconds> SignInLimiter::AdmitSignIn(std::string_view account,
                                                                    std::string_view address) {
    std::lock_guard lock(m_Mutex);
    LimitClock::time_point now = NowLocked();
    Failures& byAccount = EntryLocked(m_Accounts, account, now);
    Failures& byAddress = EntryLocked(m_Addresses, address, now);
    std::optional<std::chrono::milliseconds> wait = WaitLocked(byAccount, m_Limits.freeFailuresPerAccount, now);
    std::optional<std::chrono::milliseconds> addressWait = WaitLocked(byAddress, m_Limits.freeFailuresPerAddress, now);
    if (addressWait && (!wait || *addressWait > *wait)) wait = addressWait;
    if (wait) return wait;
    // Counted before the password is checked, so attempts racing on several threads are all counted.
    for (Failures* failures : {&byAccount, &byAddress}) {
        ++failures->count;
        failures->last = now;
    }
    return std::nullopt;
}

void SignInLimiter::Succeeded(std::string_view account) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Accounts.find(account);
    if (it != m_Accounts.end()) m_Accounts.erase(it);
}

std::optional<std::chrono::milliseconds> SignInLimiter::AdmitGuestSignUp(std::string_view address) {
    std::lock_guard lock(m_Mutex);
    LimitClock::time_point now = NowLocked();
    const double burst = std::max(m_Limits.guestBurstPerAddress, 1);
    const double refillMs = static_cast<double>(std::max<long long>(m_Limits.guestRefill.count(), 1));
    auto it = m_Guests.find(address);
    if (it == m_Guests.end()) {
        if (m_Guests.size() >= m_Limits.maxTracked) {
            // A full bucket is as good as none: those are forgotten first.
            std::erase_if(m_Guests, [&](const auto& entry) {
                double ms = std::chrono::duration<double, std::milli>(now - entry.second.refilled).count();
                return entry.second.tokens + ms / refillMs >= burst;
            });
            if (m_Guests.size() >= m_Limits.maxTracked) m_Guests.clear();
        }
        it = m_Guests.emplace(std::string(address), Bucket{burst, now}).first;
    }
    Bucket& bucket = it->second;
    double elapsedMs = std::chrono::duration<double, std::milli>(now - bucket.refilled).count();
    bucket.tokens = std::min(burst, bucket.tokens + std::max(elapsedMs, 0.0) / refillMs);
    bucket.refilled = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<long long>(std::ceil((1.0 - bucket.tokens) * refillMs)));
}

}  // namespace localbackend
