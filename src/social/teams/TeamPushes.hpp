#pragma once
// The components that exist to react to team pushes: the two invitation notices, the callers of "/accept-team"
// and "/exit-team", the setter of the room team property and an empty listener of "/enter-match".
//
// A notice's button finds its use case when it is pressed, among the loaded scenes' injectors: the persistent
// notice outlives the scene it was made in, so it never keeps that scene's injector.
#include <string>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Object.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk {

class FindCurrentTeam;
class FindFriendsToInvite;

// The notice with an "ACCEPT" button that runs TeamAccepter for the team; pressed with no accepter in the loaded
// scenes it only writes an error line.
void SendTeamInvitationNotice(const std::string& nickname, const std::string& teamId);

// Process-wide (the newest wins); off the channel's list when destroyed.
class NotificationOnTeamRequest : public TeamCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // designer-set; the button does not use it

    void OnTeamRequest(const std::string& m_UserId, const std::string& m_UserNickname,
                       const std::string& m_TeamId) override;

    static inline engine::Ref<NotificationOnTeamRequest> s_Instance;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class InviteTeamCaller : public Caller {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // designer-set

    // Asks the backend, over the channel, to invite the friend of that user id (dropped while not connected).
    void Execute(const std::string& userId);
    [[nodiscard]] std::string Route() const override { return "/invite-team"; }
    void OnResponse(const nlohmann::json& response) override;
};

// The refreshes both member callers run.
class TeamListRefresher : public Caller {
public:
    engine::Ref<FindCurrentTeam> m_FindCurrentTeam;  // designer-set
    engine::Ref<FindFriendsToInvite> m_FindFriendsToInvite;

    void RefreshInviteTable();
    void RefreshTeamTable();
};

// "Friend entered", then the invite list and the member list.
class AcceptTeamCaller : public TeamListRefresher {
public:
    [[nodiscard]] std::string Route() const override { return "/accept-team"; }
    void OnResponse(const nlohmann::json& response) override;
};

// The lists again, then "Friend exited" when someone else left.
class ExitTeamCaller : public TeamListRefresher {
public:
    [[nodiscard]] std::string Route() const override { return "/exit-team"; }
    void OnResponse(const nlohmann::json& response) override;
};

// The local player's room property "custom_team": the team's id while in one. A plain set: no expected values.
class SetRoomTeamIdOnEnterTeam : public TeamCallbacks {
public:
    static constexpr const char* kProperty = "custom_team";
    static inline engine::Ref<SetRoomTeamIdOnEnterTeam> s_Instance;

    void OnEnterTeam(const std::string& m_UserId, const std::string& m_TeamId) override;
    void OnExitTeam(const std::string& m_UserId) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

// Process-wide (the first wins); reacts to nothing.
class EnterMatchOnTeamEnterMatch : public TeamCallbacks {
public:
    static inline engine::Ref<EnterMatchOnTeamEnterMatch> s_Instance;

protected:
    void Awake() override;
};

}  // namespace zk
