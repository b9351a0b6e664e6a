#pragma once
// Signed-in sessions: a session token (the REST cookie), a WebSocket token and a refresh token, each a
// random token. A session lives until it expires, is signed out or is renewed; its refresh token renews
// it once. Thread-safe.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace localbackend {

using StateClock = std::chrono::steady_clock;

struct SessionTokens {
    std::string userId;
    std::string session;
    std::string wsToken;
    std::string refreshToken;
};

class Sessions {
public:
    Sessions(std::chrono::seconds sessionLifetime, std::chrono::seconds refreshLifetime);

    // For tests that move time on; the steady clock by default.
    void SetClock(std::function<StateClock::time_point()> now);

    SessionTokens Issue(const std::string& userId);
    // The user of a live session; nullopt when unknown, expired or ended.
    std::optional<std::string> UserOf(std::string_view session) const;
    bool IsLive(std::string_view session) const { return UserOf(session).has_value(); }
    // Whether a live session of this user was issued with this WebSocket token.
    bool HoldsWsToken(const std::string& userId, std::string_view wsToken) const;
    // Spends a refresh token: a new session for its user, and the session it came with ends.
    // nullopt when the token is unknown, already spent or expired.
    std::optional<SessionTokens> Renew(std::string_view refreshToken);
    // Ends a session and its refresh token; false when it was not live.
    bool End(std::string_view session);
    // Ends every session of a user (a deleted account).
    void EndAllOf(const std::string& userId);
    std::size_t LiveCount() const;

    // Told of each session that End, Renew or EndAllOf ends (on that caller's thread, outside the lock);
    // an expiry tells nobody.
    using EndListener = std::function<void(const std::string& session)>;
    std::size_t AddEndListener(EndListener listener);
    void RemoveEndListener(std::size_t id);

private:
    struct Session {
        std::string userId;
        std::string refreshToken;
        std::string wsToken;
        StateClock::time_point expires;
    };
    struct Refresh {
        std::string userId;
        std::string session;
        StateClock::time_point expires;
    };

    StateClock::time_point NowLocked() const;
    SessionTokens IssueLocked(const std::string& userId);
    void SweepLocked();
    void TellEnded(const std::vector<std::string>& sessions) const;

    const std::chrono::seconds m_SessionLifetime;
    const std::chrono::seconds m_RefreshLifetime;
    mutable std::mutex m_Mutex;
    std::function<StateClock::time_point()> m_Now;
    std::map<std::string, Session, std::less<>> m_Sessions;
    std::map<std::string, Refresh, std::less<>> m_Refresh;
    mutable std::mutex m_ListenerMutex;
    std::map<std::size_t, EndListener> m_Listeners;
    std::size_t m_NextListener = 1;
};

}  // namespace localbackend
