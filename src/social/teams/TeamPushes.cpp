/*
 * Turns team pushes into notices, list reloads and a room property. An invitation comes in by the
 * OnTeamRequest callback or as the "/invite-team" answer; both paths end in
 * SendTeamInvitationNotice, whose button starts AcceptInvitation. The accept and exit callers
 * share a refresher that reloads the invite and member lists next to their notices. The listeners
 * that outlive a scene keep one static instance each, settled in Awake.
 */
#include "social/teams/TeamPushes.hpp"

#include <exception>

#include "backend/WSClient.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/NotificationBridge.hpp"
#include "match/flow/RoomController.hpp"
#include "social/SocialSupport.hpp"
#include "social/SocialText.hpp"
#include "social/TeamServices.hpp"
#include "social/teams/TeamPanel.hpp"

namespace zk {

namespace {

// The id is taken by value so that the coroutine frame owns it across the await, whatever happens
// to the button's closure.
engine::FireAndForget AcceptInvitation(std::string teamId) {
    TeamAccepter* accepter = social::FindInLoadedScenes<TeamAccepter>();
    if (!accepter) {
        engine::Log::Error("[team] no team accepter in the loaded scenes: the invitation of " + teamId + " stays open");
        co_return;
    }
    std::optional<std::string> failure;
    try {
        // Both the call and the await stay inside the try, so a failure raised at either point
        // ends as one warning.
        engine::Task<void> accepted = accepter->Execute(teamId);
        co_await accepted;
    } catch (const std::exception& e) {
        // Copies the text because what() is valid only as long as the exception object.
        failure = e.what();
    }
    if (failure) engine::Log::Warning("[team] accepting the invitation of " + teamId + " failed: " + *failure);
}

// Reads one string field without throwing: a missing key, or a value of another type such as a
// number, gives an empty string.
std::string Text(const nlohmann::json& response, const char* key) {
    auto it = response.find(key);
    return it != response.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Newest wins: an earlier instance's object goes.
template <typename T>
void TakeOver(engine::Ref<T>& instance, T& self) {
    // Comparing with self keeps an object that is already registered from destroying itself.
    if (T* earlier = instance.Get(); earlier && earlier != &self) engine::Destroy(&earlier->GetGameObject());
    instance = engine::Ref<T>(&self);
    engine::DontDestroyOnLoad(self.GetGameObject());
}

// Clears the instance only if it still points at self. An earlier object destroyed by TakeOver may
// reach this after its successor has registered, and must not wipe that reference. The callback
// entry goes by identity, so other listeners stay on the channel.
template <typename T>
void LetGo(engine::Ref<T>& instance, T& self) {
    if (instance.Get() == &self) instance = engine::Ref<T>();
    std::erase_if(WSClient::Callbacks, [&self](const engine::Ref<WebsocketCallbacks>& c) { return c.Get() == &self; });
}

}  // namespace

// The button's closure holds its own copy of the team id, since the press can come long after this
// call has returned.
void SendTeamInvitationNotice(const std::string& nickname, const std::string& teamId) {
    NotificationBridge::Instance().Send(
        "Team request", PlainText(nickname) + " has invited you to a team",
        std::make_shared<NotificationAction>("ACCEPT", [teamId](const std::any&) { AcceptInvitation(teamId); }));
}

void NotificationOnTeamRequest::OnTeamRequest(const std::string&, const std::string& m_UserNickname,
                                              const std::string& m_TeamId) {
    SendTeamInvitationNotice(m_UserNickname, m_TeamId);
}

void NotificationOnTeamRequest::Awake() { TakeOver(s_Instance, *this); }
void NotificationOnTeamRequest::OnDestroy() { LetGo(s_Instance, *this); }

void InviteTeamCaller::Execute(const std::string& userId) {
    // The nested braces make one key and value pair, so user id "u1" is sent as the object
    // {"userId":"u1"}.
    Send(BuildBody(JsonBuilder::Value(nlohmann::json{{"userId", userId}})));
}

void InviteTeamCaller::OnResponse(const nlohmann::json& response) {
    const std::string teamId = Text(response, "teamId");
    // Catches a missing, non-text or empty id alike, as Text reads them all as empty. A missing
    // nickname does not stop the notice.
    if (teamId.empty()) {
        engine::Log::Error("[team] an invitation push without a team id: left out");
        return;
    }
    SendTeamInvitationNotice(Text(response, "senderNickname"), teamId);
}

// Without a list to refresh the push is still handled; only the reload is skipped.
void TeamListRefresher::RefreshInviteTable() {
    if (FindFriendsToInvite* invite = m_FindFriendsToInvite.Get()) invite->Execute();
}

void TeamListRefresher::RefreshTeamTable() {
    if (FindCurrentTeam* members = m_FindCurrentTeam.Get()) members->Execute();
}

void AcceptTeamCaller::OnResponse(const nlohmann::json& response) {
    NotificationBridge::Instance().Send(
        "Friend entered", PlainText(Text(response, "playerEnteredNickname")) + " has entered to the team");
    RefreshInviteTable();
    RefreshTeamTable();
}

void ExitTeamCaller::OnResponse(const nlohmann::json& response) {
    engine::Log::Info("Exit team called!");
    RefreshInviteTable();
    RefreshTeamTable();
    const std::string leaver = Text(response, "playerExitedUserId");
    // The player's own exit reloads both lists but sends no notice.
    if (leaver != RoomController::Client().UserId())
        NotificationBridge::Instance().Send(
            "Friend exited", PlainText(Text(response, "playerExitedNickname")) + " has exited from team");
}

namespace {

// Needs a local player for the actor number; without one it returns before building or sending any
// property.
void SetTeamProperty(engine::rooms::RoomValue value) {
    engine::rooms::RoomClient& client = RoomController::Client();
    const engine::rooms::Player* local = client.LocalPlayer();
    if (!local) {
        engine::Log::Info("[team] not in a room: the team property waits for the next one");
        return;
    }
    engine::rooms::RoomMap properties;
    properties.emplace(SetRoomTeamIdOnEnterTeam::kProperty, std::move(value));
    client.SetPlayerProperties(local->actorNumber, properties);
}

}  // namespace

void SetRoomTeamIdOnEnterTeam::OnEnterTeam(const std::string&, const std::string& m_TeamId) {
    SetTeamProperty(engine::rooms::RoomValue(m_TeamId));
}

// Leaving sends a default-constructed RoomValue, not an empty string, in place of the team id.
void SetRoomTeamIdOnEnterTeam::OnExitTeam(const std::string&) { SetTeamProperty(engine::rooms::RoomValue{}); }

void SetRoomTeamIdOnEnterTeam::Awake() { TakeOver(s_Instance, *this); }
void SetRoomTeamIdOnEnterTeam::OnDestroy() { LetGo(s_Instance, *this); }

void EnterMatchOnTeamEnterMatch::Awake() {
    // The reverse of TakeOver: a later duplicate removes its own object and returns early, so it
    // is neither registered nor kept across scene loads.
    if (s_Instance && s_Instance.Get() != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    s_Instance = engine::Ref<EnterMatchOnTeamEnterMatch>(this);
    engine::DontDestroyOnLoad(GetGameObject());
}

}  // namespace zk
