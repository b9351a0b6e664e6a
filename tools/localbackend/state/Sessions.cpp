#include "localbackend/state/Sessions.hpp"

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr std::size_t kTokenBytes = 32;
}

Sessions::Sessions(std::chrono::seconds sessionLifetime, std::chrono::seconds refreshLifetime)
    : m_SessionLifetime(sessionLifetime), m_RefreshLifetime(refreshLifetime) {}

void Sessions::SetClock(std::function<StateClock::time_point()> now) {
    std::lock_guard lock(m_Mutex);
    m_Now = std::move(now);
}

StateClock::time_point Sessions::NowLocked() const { return m_Now ? m_Now() : StateClock::now(); }

SessionTokens Sessions::Issue(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    SweepLocked();
    return IssueLocked(userId);
}

SessionTokens Sessions::IssueLocked(const std::string& userId) {
    SessionTokens tokens{userId, RandomHex(kTokenBytes), RandomHex(kTokenBytes), RandomHex(kTokenBytes)};
    const StateClock::time_point now = NowLocked();
    m_Sessions[tokens.session] = Session{userId, tokens.refreshToken, tokens.wsToken, now + m_SessionLifetime};
    m_Refresh[tokens.refreshToken] = Refresh{userId, tokens.session, now + m_RefreshLifetime};
    return tokens;
}

std::optional<std::string> Sessions::UserOf(std::string_view session) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Sessions.find(session);
    if (it == m_Sessions.end() || NowLocked() >= it->second.expires) return std::nullopt;
    return it->second.userId;
}

bool Sessions::HoldsWsToken(const std::string& userId, std::string_view wsToken) const {
    if (wsToken.empty()) return false;
    std::lock_guard lock(m_Mutex);
    const StateClock::time_point now = NowLocked();
    for (const auto& [token, session] : m_Sessions)
        if (session.userId == userId && now < session.expires && session.wsToken == wsToken) return true;
    return false;
}

std::optional<SessionTokens> Sessions::Renew(std::string_view refreshToken) {
    std::optional<SessionTokens> tokens;
    std::vector<std::string> ended;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Refresh.find(refreshToken);
        if (it == m_Refresh.end()) return std::nullopt;
        Refresh spent = std::move(it->second);
        m_Refresh.erase(it);  // spent either way
        if (NowLocked() >= spent.expires) return std::nullopt;
        if (m_Sessions.erase(spent.session) != 0) ended.push_back(spent.session);
        tokens = IssueLocked(spent.userId);
    }
    TellEnded(ended);
    return tokens;
}

bool Sessions::End(std::string_view session) {
    bool live = false;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Sessions.find(session);
        if (it == m_Sessions.end()) return false;
        live = NowLocked() < it->second.expires;
        m_Refresh.erase(it->second.refreshToken);
        m_Sessions.erase(it);
    }
    TellEnded({std::string(session)});
    return live;
}

void Sessions::EndAllOf(const std::string& userId) {
    std::vector<std::string> ended;
    {
        std::lock_guard lock(m_Mutex);
        for (const auto& [token, entry] : m_Sessions)
            if (entry.userId == userId) ended.push_back(token);
        std::erase_if(m_Sessions, [&](const auto& entry) { return entry.second.userId == userId; });
        std::erase_if(m_Refresh, [&](const auto& entry) { return entry.second.userId == userId; });
    }
    TellEnded(ended);
}

std::size_t Sessions::AddEndListener(EndListener listener) {
    std::lock_guard lock(m_ListenerMutex);
    m_Listeners[m_NextListener] = std::move(listener);
    return m_NextListener++;
}

void Sessions::RemoveEndListener(std::size_t id) {
    std::lock_guard lock(m_ListenerMutex);
    m_Listeners.erase(id);
}

void Sessions::TellEnded(const std::vector<std::string>& sessions) const {
    if (sessions.empty()) return;
    std::vector<EndListener> listeners;
    {
        std::lock_guard lock(m_ListenerMutex);
        for (const auto& [id, listener] : m_Listeners) listeners.push_back(listener);
    }
    for (const std::string& session : sessions)
        for (const EndListener& listener : listeners) listener(session);
}

std::size_t Sessions::LiveCount() const {
    std::lock_guard lock(m_Mutex);
    const StateClock::time_point now = NowLocked();
    std::size_t count = 0;
    for (const auto& [token, session] : m_Sessions)
        if (now < session.expires) ++count;
    return count;
}

void Sessions::SweepLocked() {
    // Keeps a long run's maps bounded: what has expired can never be used again.
    const StateClock::time_point now = NowLocked();
    std::erase_if(m_Sessions, [&](const auto& entry) { return now >= entry.second.expires; });
    std::erase_if(m_Refresh, [&](const auto& entry) { return now >= entry.second.expires; });
}

}  // namespace localbackend
