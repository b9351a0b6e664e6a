/*
 * Makes tokens in threes, stores one row for the session and one for its refresh token, and
 * answers later calls by hashing the token given and looking up the digest. Issue and Renew both
 * end in IssueLocked, inside their own transaction. As the rows hold digests only, Issue, Renew
 * and UserOf also fill an in-memory map from digest to token, which Forget empties, so that end
 * listeners can be handed the token itself. Renew, End and EndAllOf change the rows first and call
 * the listeners after the transaction. The clock, the map and the listeners each have their own
 * mutex.
 */
#include "localbackend/state/Sessions.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr std::size_t kTokenBytes = 32;
}

// Two hex digits per digest byte, so the 32 bytes of SHA-256 give 64 characters. Stored rows are
// found by this exact text, so changing the hash or the letter case would orphan every session
// already in the database.
std::string TokenDigest(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("[state] SHA-256 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}

Sessions::Sessions(std::chrono::seconds sessionLifetime, std::chrono::seconds refreshLifetime,
                   std::shared_ptr<Database> db)
    : m_SessionLifetime(sessionLifetime), m_RefreshLifetime(refreshLifetime), m_Db(std::move(db)) {
    // The two rows name each other: refresh_digest lets End delete the refresh token along with
    // the session, and session_digest lets Renew end the session that the refresh token came with.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS sessions (digest TEXT PRIMARY KEY NOT NULL, user_id TEXT NOT NULL,"
        " ws_digest TEXT NOT NULL, refresh_digest TEXT NOT NULL, expires INTEGER NOT NULL)");
    m_Db->Exec("CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions (user_id)");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS refresh_tokens (digest TEXT PRIMARY KEY NOT NULL, user_id TEXT NOT NULL,"
        " session_digest TEXT NOT NULL, expires INTEGER NOT NULL)");
}

void Sessions::SetClock(std::function<StateClock::time_point()> now) {
    std::lock_guard lock(m_ClockMutex);
    m_Now = std::move(now);
}

std::int64_t Sessions::NowMs() const {
    StateClock::time_point now;
    {
        // The clock function runs with m_ClockMutex held, so it must not call back into SetClock
        // or NowMs.
        std::lock_guard lock(m_ClockMutex);
        now = m_Now ? m_Now() : StateClock::now();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

void Sessions::Remember(const std::string& digest, std::string_view token) const {
    std::lock_guard lock(m_KnownMutex);
    // emplace leaves an existing entry alone, so checking the same session again with UserOf
    // changes nothing.
    m_Known.emplace(digest, std::string(token));
}

std::vector<std::string> Sessions::Forget(const std::vector<std::string>& digests) const {
    std::vector<std::string> tokens;
    std::lock_guard lock(m_KnownMutex);
    for (const std::string& digest : digests) {
        auto it = m_Known.find(digest);
        // A digest this process has not seen since it started has no token to report, so it is
        // skipped and the result can be shorter than the input.
        if (it == m_Known.end()) continue;
        tokens.push_back(std::move(it->second));
        m_Known.erase(it);
    }
    return tokens;
}

SessionTokens Sessions::Issue(const std::string& userId) {
    return m_Db->Transact([&] {
        // Keeps a long run's tables bounded: what has expired can never be used again.
        const std::int64_t now = NowMs();
        std::vector<std::string> expired;
        m_Db->Query("SELECT digest FROM sessions WHERE expires <= ?1",
                    [&expired](const ResultRow& row) { expired.push_back(row.Text(0)); }, now);
        // The digests are read before the rows go, because afterwards nothing would say which map
        // entries to drop. The returned tokens are ignored: an expiry is not announced.
        Forget(expired);
        m_Db->Exec("DELETE FROM sessions WHERE expires <= ?1", now);
        m_Db->Exec("DELETE FROM refresh_tokens WHERE expires <= ?1", now);
        return IssueLocked(userId);
    });
}

// Both callers run this inside their transaction, so the session row and the refresh row appear
// together, and in Renew together with the removal of the old ones.
SessionTokens Sessions::IssueLocked(const std::string& userId) {
    SessionTokens tokens{userId, RandomHex(kTokenBytes), RandomHex(kTokenBytes), RandomHex(kTokenBytes)};
    const std::int64_t now = NowMs();
    const std::string session = TokenDigest(tokens.session);
    const std::string refresh = TokenDigest(tokens.refreshToken);
    m_Db->Exec("INSERT INTO sessions (digest, user_id, ws_digest, refresh_digest, expires) VALUES (?1, ?2, ?3, ?4, ?5)",
               session, userId, TokenDigest(tokens.wsToken), refresh,
               now + std::chrono::duration_cast<std::chrono::milliseconds>(m_SessionLifetime).count());
    m_Db->Exec("INSERT INTO refresh_tokens (digest, user_id, session_digest, expires) VALUES (?1, ?2, ?3, ?4)", refresh,
               userId, session, now + std::chrono::duration_cast<std::chrono::milliseconds>(m_RefreshLifetime).count());
    Remember(session, tokens.session);
    return tokens;
}

std::optional<std::string> Sessions::UserOf(std::string_view session) const {
    const std::string digest = TokenDigest(session);
    // A session whose expiry equals the present millisecond is already dead here, which matches
    // the <= used by the clean-up in Issue.
    std::optional<std::string> user =
        m_Db->QueryText("SELECT user_id FROM sessions WHERE digest = ?1 AND expires > ?2", digest, NowMs());
    if (user) Remember(digest, session);
    return user;
}

bool Sessions::HoldsWsToken(const std::string& userId, std::string_view wsToken) const {
    // An empty token is refused before any hashing or query.
    if (wsToken.empty()) return false;
    return m_Db
        ->QueryInt("SELECT 1 FROM sessions WHERE user_id = ?1 AND ws_digest = ?2 AND expires > ?3", userId,
                   TokenDigest(wsToken), NowMs())
        .has_value();
}

std::optional<SessionTokens> Sessions::Renew(std::string_view refreshToken) {
    std::vector<std::string> ended;
    std::optional<SessionTokens> tokens = m_Db->Transact([&]() -> std::optional<SessionTokens> {
        const std::string digest = TokenDigest(refreshToken);
        std::optional<std::string> user;
        std::string session;
        std::int64_t expires = 0;
        m_Db->Query("SELECT user_id, session_digest, expires FROM refresh_tokens WHERE digest = ?1",
                    [&](const ResultRow& row) {
                        user = row.Text(0);
                        session = row.Text(1);
                        expires = row.Int(2);
                    },
                    digest);
        // Nothing was found, so the token is unknown or was spent by an earlier Renew, End or
        // EndAllOf.
        if (!user) return std::nullopt;
        m_Db->Exec("DELETE FROM refresh_tokens WHERE digest = ?1", digest);  // spent either way
        if (NowMs() >= expires) return std::nullopt;
        // The session may have expired and been cleaned up before its refresh token was used. Then
        // no row is deleted and nobody is told, but the user still gets a new session.
        if (m_Db->Exec("DELETE FROM sessions WHERE digest = ?1", session) != 0) ended.push_back(session);
        return IssueLocked(*user);
    });
    TellEnded(Forget(ended));
    return tokens;
}

bool Sessions::End(std::string_view session) {
    const std::string digest = TokenDigest(session);
    std::optional<std::int64_t> expires = m_Db->Transact([&]() -> std::optional<std::int64_t> {
        std::optional<std::int64_t> found;
        std::string refresh;
        m_Db->Query("SELECT expires, refresh_digest FROM sessions WHERE digest = ?1",
                    [&](const ResultRow& row) {
                        found = row.Int(0);
                        refresh = row.Text(1);
                    },
                    digest);
        // Unlike UserOf, the query does not look at the expiry, so an expired row that is still
        // stored is removed too.
        if (!found) return std::nullopt;
        m_Db->Exec("DELETE FROM refresh_tokens WHERE digest = ?1", refresh);
        m_Db->Exec("DELETE FROM sessions WHERE digest = ?1", digest);
        return found;
    });
    if (!expires) return false;
    Forget({digest});
    // The caller supplied the token, so the listeners can be told even when the map did not hold
    // it.
    TellEnded({std::string(session)});
    // An expired session has been deleted and announced by now, yet the answer is false because it
    // was no longer live.
    return NowMs() < *expires;
}

void Sessions::EndAllOf(const std::string& userId) {
    std::vector<std::string> ended;
    m_Db->Transact([&] {
        m_Db->Query("SELECT digest FROM sessions WHERE user_id = ?1",
                    [&ended](const ResultRow& row) { ended.push_back(row.Text(0)); }, userId);
        m_Db->Exec("DELETE FROM sessions WHERE user_id = ?1", userId);
        // Deleting by user rather than by session also catches refresh tokens whose session has
        // already expired and gone.
        m_Db->Exec("DELETE FROM refresh_tokens WHERE user_id = ?1", userId);
    });
    TellEnded(Forget(ended));
}

std::size_t Sessions::AddEndListener(EndListener listener) {
    std::lock_guard lock(m_ListenerMutex);
    m_Listeners[m_NextListener] = std::move(listener);
    // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove
    // a newer listener.
    return m_NextListener++;
}

void Sessions::RemoveEndListener(std::size_t id) {
    std::lock_guard lock(m_ListenerMutex);
    m_Listeners.erase(id);
}

void Sessions::TellEnded(const std::vector<std::string>& sessions) const {
    if (sessions.empty()) return;
    // The listeners are copied and called without the mutex, so one may add or remove listeners
    // from inside its call without a deadlock. One removed during the loop is still called from
    // the copy.
    std::vector<EndListener> listeners;
    {
        std::lock_guard lock(m_ListenerMutex);
        for (const auto& [id, listener] : m_Listeners) listeners.push_back(listener);
    }
    for (const std::string& session : sessions)
        for (const EndListener& listener : listeners) listener(session);
}

std::size_t Sessions::LiveCount() const {
    // Expired rows stay in the table until the next Issue, hence the filter on the expiry.
    return static_cast<std::size_t>(
        m_Db->QueryInt("SELECT count(*) FROM sessions WHERE expires > ?1", NowMs()).value_or(0));
}

}  // namespace localbackend
