#pragma once
// The push channel's connections by account: a connection belongs to the user whose "/connect" carried the
// WebSocket token of that user's live session, and only that user's pushes go to it. A user may hold several
// connections (one per signed-in device). Thread-safe: routes push from any thread.
//
//   pushes.Push(friendId, "/send-message", engine::json::JsonWriter().Add("from", userId));
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/json/JsonWriter.hpp"
#include "localbackend/Request.hpp"

namespace localbackend {

class PushChannels {
public:
    // Writes one text frame to a connection; false when it is gone.
    using Sender = std::function<bool(ConnectionId, const std::string&)>;

    // The backend that owns the connections (InstallStatefulMode); without one nothing is sent.
    void SetSender(Sender sender);

    // The connection now speaks for the user (a second "/connect" on it moves it to the new user). True when
    // the user had no connection before: it has come online.
    bool Bind(ConnectionId connection, const std::string& userId);
    // The connection has closed: the user it spoke for when that was the user's last one (gone offline).
    std::optional<std::string> Unbind(ConnectionId connection);
    std::optional<std::string> UserOf(ConnectionId connection) const;
    bool IsOnline(const std::string& userId) const;

    // One frame to one connection.
    bool SendTo(ConnectionId connection, const std::string& text) const;
    // {"route", "response"} to every connection of the user; the number of connections written to.
    std::size_t Push(const std::string& userId, const std::string& route, const engine::json::JsonWriter& response);
    // The same frame to each of the users.
    void PushAll(const std::vector<std::string>& userIds, const std::string& route,
                 const engine::json::JsonWriter& response);

private:
    mutable std::mutex m_Mutex;
    Sender m_Sender;
    std::map<ConnectionId, std::string> m_UserOf;
    std::map<std::string, std::set<ConnectionId>, std::less<>> m_Connections;
};

}  // namespace localbackend
