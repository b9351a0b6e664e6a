/*
 * Holds the empty defaults of the push callbacks and ties route handlers to WSClient: a handler
 * wraps its payload with BuildBody, then passes the resulting text to Send.
 */
#include "backend/WebsocketCallbacks.hpp"

#include "backend/WSClient.hpp"

namespace zk {

// Empty bodies instead of pure virtuals let a subclass override just the pushes it needs.
void TeamCallbacks::OnEnterTeam(const std::string& /*m_UserId*/, const std::string& /*m_TeamId*/) {}
void TeamCallbacks::OnPlayerEnterTeam(const std::string& /*m_UserId*/) {}
void TeamCallbacks::OnExitTeam(const std::string& /*m_UserId*/) {}
void TeamCallbacks::OnPlayerExitTeam(const std::string& /*m_UserId*/) {}
void TeamCallbacks::OnTeamRequest(const std::string& /*m_UserId*/, const std::string& /*m_UserNickname*/,
                                  const std::string& /*m_TeamId*/) {}
void TeamCallbacks::OnEnterMatch(const std::string& /*m_MatchId*/) {}
void TeamCallbacks::OnStartMatch(std::int32_t /*m_Countdown*/, bool /*m_Start*/) {}
void TeamCallbacks::OnUserReady(const std::string& /*m_UserId*/, bool /*m_Ready*/) {}
void TeamCallbacks::OnUserChangeEquipment() {}

void FriendCallbacks::OnMessage(const std::string& /*m_FromUserId*/) {}
void FriendCallbacks::OnFriendRequest(const std::string& /*m_FriendRelationId*/,
                                      const std::string& /*m_RequesterUserId*/,
                                      const std::string& /*m_RequesterNickname*/) {}
void FriendCallbacks::OnFriendConnected(const std::string& /*m_FriendConnected*/, bool /*m_Online*/) {}

void Caller::ForzeAdd() { WSClient::Callers.emplace_back(this); }

// Route() is virtual, so the frame carries the concrete handler's own route, the one its answers
// are matched by.
std::string Caller::BuildBody(const JsonBuilder::Value& body) const {
    return JsonBuilder::BuildJson({{"route", Route()}, {"body", body}});
}

// The text goes out as it stands, with no route added, so pass the result of BuildBody, not a bare
// body.
void Caller::Send(const std::string& body) const {
    if (WSClient::instance) WSClient::Send(body);
}

}  // namespace zk
