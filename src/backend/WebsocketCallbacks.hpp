#pragma once
// The receivers of the WebSocket channel's pushes: callback components (TeamCallbacks, FriendCallbacks) with
// one virtual operation per pushed route, and route handlers (Caller) that each take one route's raw answer.
// Both are ordinary scene components; WSClient lists the active ones of the loaded scenes at every scene load
// and forgets them at every unload. Main thread only.
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/JsonBuilder.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"

namespace zk {

// The connection failed, or was closed, before the server answered "/connect", or no answer came in time.
class WebsocketError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "[websocket] the channel did not connect"; }
};

// The one base of both callback kinds, so that one list holds them.
class WebsocketCallbacks : public Core {};

// Team pushes; each operation is empty unless a subclass overrides it.
class TeamCallbacks : public WebsocketCallbacks {
public:
    // "/enter-team"
    virtual void OnEnterTeam(const std::string& m_UserId, const std::string& m_TeamId);
    // "/player-enter-team": the player who entered.
    virtual void OnPlayerEnterTeam(const std::string& m_UserId);
    // "/exit-team"
    virtual void OnExitTeam(const std::string& m_UserId);
    // "/player-exit-team": the player who left.
    virtual void OnPlayerExitTeam(const std::string& m_UserId);
    // "/invite-team"
    virtual void OnTeamRequest(const std::string& m_UserId, const std::string& m_UserNickname,
                               const std::string& m_TeamId);
    // "/enter-match"
    virtual void OnEnterMatch(const std::string& m_MatchId);
    // "/start-match"
    virtual void OnStartMatch(std::int32_t m_Countdown, bool m_Start);
    // No route calls it.
    virtual void OnUserReady(const std::string& m_UserId, bool m_Ready);
    // "/user-changed"
    virtual void OnUserChangeEquipment();
};

// Friend and chat pushes; each operation is empty by default.
class FriendCallbacks : public WebsocketCallbacks {
public:
    // "/send-message": the sender of a chat message.
    virtual void OnMessage(const std::string& m_FromUserId);
    // "/friend-request"
    virtual void OnFriendRequest(const std::string& m_FriendRelationId, const std::string& m_RequesterUserId,
                                 const std::string& m_RequesterNickname);
    // "/friend-connected": the friend's user id and whether it is online now.
    virtual void OnFriendConnected(const std::string& m_FriendConnected, bool m_Online);
};

// A handler of one route: every frame of that route but "/connect" reaches OnResponse with its "response".
class Caller : public Controller {
public:
    // Appends this handler to WSClient::Callers (a second call lists it twice). No code calls it.
    virtual void ForzeAdd();
    // The route handled, compared exactly.
    [[nodiscard]] virtual std::string Route() const = 0;
    virtual void OnResponse(const nlohmann::json& response) = 0;

    // The client frame {"route": Route(), "body": body}.
    [[nodiscard]] std::string BuildBody(const JsonBuilder::Value& body) const;
    // Hands the text to WSClient::Send when a WSClient instance exists (dropped otherwise, and while not
    // connected).
    void Send(const std::string& body) const;
};

}  // namespace zk
