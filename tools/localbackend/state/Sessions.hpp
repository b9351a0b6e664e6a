#pragma once
// Signed-in sessions: a session token (the REST cookie), a WebSocket token and a refresh token, each a
// random token. A session lives until it expires, is signed out or is renewed; its refresh token renews
// it once. Kept in the state database as SHA-256 digests of the tokens (never the tokens themselves), with
// their expiry on the system clock, so a restarted backend keeps every live session. Thread-safe.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localbackend/state/Database.hpp"

namespace localbackend {

// Wall time, so that an expiry written before a restart means the same after it.
using StateClock = std::chrono::system_clock;

struct SessionTokens {
    std::string userId;
    std::string session;
    std::string wsToken;
    std::string refreshToken;
};

class Sessions {
public:
    Sessions(std::chrono::seconds sessionLifetime, std::chrono::seconds refreshLifetime,
             std::shared_ptr<Database> db = Database::InMemory());

    // For tests that move time on; the system clock by default.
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
    // an expiry tells nobody. A session is told by its token when this process has seen it (issued it, or
    // checked it since the start), which every session a connection of this process holds has been.
    using EndListener = std::function<void(const std::string& session)>;
    std::size_t AddEndListener(EndListener listener);
    void RemoveEndListener(std::size_t id);

private:
    std::int64_t NowMs() const;
    SessionTokens IssueLocked(const std::string& userId);
    void Remember(const std::string& digest, std::string_view token) const;
    // The tokens of these session digests that this process knows, forgotten now.
    std::vector<std::string> Forget(const std::vector<std::string>& digests) const;
    void TellEnded(const std::vector<std::string>& sessions) const;

    const std::chrono::seconds m_SessionLifetime;
    const std::chrono::seconds m_RefreshLifetime;
    std::shared_ptr<Database> m_Db;
    mutable std::mutex m_ClockMutex;
    std::function<StateClock::time_point()> m_Now;
    // Session digest -> token, for the end notices (the database holds digests only).
    mutable std::mutex m_KnownMutex;
    mutable std::map<std::string, std::string, std::less<>> m_Known;
    mutable std::mutex m_ListenerMutex;
    std::map<std::size_t, EndListener> m_Listeners;
    std::size_t m_NextListener = 1;
};

// The SHA-256 digest of a token, in hex: what the state database keeps of it.
std::string TokenDigest(std::string_view token);

}  // namespace localbackend
