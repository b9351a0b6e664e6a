/*
 * Tracks which user each connection speaks for and delivers JSON frames through a sender supplied
 * from outside. Two maps hold the same relation in opposite directions, and Bind and Unbind change
 * both under one lock so they stay in step. A user's entry is removed with its last connection,
 * which lets IsOnline test for the key alone. Sending copies what it needs under the lock and
 * calls the sender after releasing it.
 */
#include "localbackend/state/PushChannels.hpp"

#include <utility>

namespace localbackend {

void PushChannels::SetSender(Sender sender) {
    std::lock_guard lock(m_Mutex);
    m_Sender = std::move(sender);
}

bool PushChannels::Bind(ConnectionId connection, const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    auto previous = m_UserOf.find(connection);
    if (previous != m_UserOf.end()) {
        // Binding again to the same user changes nothing and is not reported as coming online.
        if (previous->second == userId) return false;
        auto owned = m_Connections.find(previous->second);
        if (owned != m_Connections.end()) {
            owned->second.erase(connection);
            // If connection 5 was user A's only one and now moves to B, A's entry must go as well,
            // or IsOnline would still find A through an empty set.
            if (owned->second.empty()) m_Connections.erase(owned);
        }
    }
    m_UserOf[connection] = userId;
    std::set<ConnectionId>& connections = m_Connections[userId];
    connections.insert(connection);
    return connections.size() == 1;
}

std::optional<std::string> PushChannels::Unbind(ConnectionId connection) {
    std::lock_guard lock(m_Mutex);
    auto it = m_UserOf.find(connection);
    if (it == m_UserOf.end()) return std::nullopt;
    // Taken out before the erase, which destroys the string the iterator points to.
    std::string userId = std::move(it->second);
    m_UserOf.erase(it);
    auto owned = m_Connections.find(userId);
    if (owned == m_Connections.end()) return std::nullopt;
    owned->second.erase(connection);
    if (!owned->second.empty()) return std::nullopt;
    m_Connections.erase(owned);
    return userId;
}

std::optional<std::string> PushChannels::UserOf(ConnectionId connection) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_UserOf.find(connection);
    if (it == m_UserOf.end()) return std::nullopt;
    return it->second;
}

bool PushChannels::IsOnline(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    return m_Connections.contains(userId);
}

bool PushChannels::SendTo(ConnectionId connection, const std::string& text) const {
    Sender sender;
    {
        std::lock_guard lock(m_Mutex);
        // The mutex is not recursive, so a sender that called back into this class while it was
        // held would deadlock.
        sender = m_Sender;
    }
    return sender && sender(connection, text);
}

std::size_t PushChannels::Push(const std::string& userId, const std::string& route,
                               const engine::json::JsonWriter& response) {
    const std::string frame = engine::json::JsonWriter().Add("route", route).Add("response", response).ToString();
    std::vector<ConnectionId> targets;
    Sender sender;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Connections.find(userId);
        if (it == m_Connections.end() || !m_Sender) return 0;
        targets.assign(it->second.begin(), it->second.end());
        sender = m_Sender;
    }
    // Sent outside the lock: the sender posts to the connections' strands.
    std::size_t sent = 0;
    for (ConnectionId id : targets) sent += sender(id, frame) ? 1 : 0;
    return sent;
}

void PushChannels::PushAll(const std::vector<std::string>& userIds, const std::string& route,
                           const engine::json::JsonWriter& response) {
    for (const std::string& userId : userIds) Push(userId, route, response);
}

}  // namespace localbackend
