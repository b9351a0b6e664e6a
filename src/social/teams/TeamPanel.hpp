#pragma once
// The lobby's team panel: the members of the player's team, the online friends who can be invited, and the
// invitations waiting for the player; the exit button and the team button. The services fill the widgets at
// scene start (TeamObserverService hands every TeamReceiver the current team once) and again on every team
// push. A service whose scene has gone touches no widget when its answer arrives.
#include <string>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "social/Team.hpp"
#include "social/friends/Friend.hpp"

namespace zk {

// Takes the team the observer read when the scene started (nullptr or an empty id: no team).
class TeamReceiver {
public:
    virtual ~TeamReceiver() = default;
    virtual void SetTeam(TeamPtr m_CurrentTeam) = 0;
};

// Reads the current team once at creation and hands it to every TeamReceiver of the loaded scenes (inactive
// ones too), unless destroyed first.
class TeamObserverService : public Core {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // designer-set
    void Trigger();

protected:
    void Start() override;

private:
    static engine::FireAndForget Run(engine::Ref<TeamObserverService> self, std::vector<engine::Ref<Core>> receivers);
};

// The panel's tabs: one page shows, its tab with the active sprite.
class TeamSwitchController : public Core {
public:
    // Designer-set.
    std::string m_ActiveTabSprite;
    std::string m_UnactiveTabSprite;
    std::vector<engine::Ref<engine::Image>> m_Tabs;
    std::vector<engine::Ref<engine::GameObject>> m_Childs;
    int m_Index = 0;  // the open tab

    // For the tab buttons; an index outside the tabs is an error line and changes nothing.
    void Change(int index);

protected:
    void Awake() override;

private:
    void Show(int index, bool open);
};

class TeamListItemController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a TeamPlayer
};

// The members, one item each (copies of the template); the placeholder when none shows.
class TeamListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ListItemController;  // the template item
    engine::Ref<engine::GameObject> m_Placeholder;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Team
};

class InviteTeamListItemController : public Controller {
public:
    static inline engine::Event<const Zentrik::FriendPtr&> OnFriendSelected;

    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<Controller> m_FriendStatusController;  // the online badge
    Zentrik::FriendPtr m_Friend;
    bool Online = false;

    using Controller::Initialize;
    // A Friend: shown only while online.
    void Initialize(const ParamsPtr& params) override;
    void Select();
    [[nodiscard]] const Zentrik::FriendPtr& Friend() const { return m_Friend; }
};

class InviteTeamListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_FriendItem;  // the template item
    std::vector<engine::Ref<engine::GameObject>> m_FriendsToInvite;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a FriendList
    // No item shows.
    [[nodiscard]] bool Empty() const;
};

class PendingTeamListItemController : public Controller {
public:
    static inline engine::Event<const TeamPtr&> OnAcceptPendingTeamRequest;
    static inline engine::Event<const TeamPtr&> OnCancelPendingTeamRequest;

    engine::Ref<engine::Text> m_Nickname;
    TeamPtr m_Team;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Team: the inviting creator's nickname
    void Accept();
    void Cancel();
};

class PendingTeamListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_PendingTeamListItemController;  // the template item
    engine::Ref<engine::GameObject> m_Placeholder;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingTeamRequests
};

// The member list: shown for a team, hidden behind its placeholder for none.
class FindCurrentTeam : public TeamCallbacks, public TeamReceiver {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<TeamListController> m_TeamListController;
    engine::Ref<engine::GameObject> m_PlaceHolder;

    void Execute();
    void SetTeam(TeamPtr m_CurrentTeam) override;
    void OnEnterTeam(const std::string&, const std::string&) override { Execute(); }
    void OnPlayerEnterTeam(const std::string&) override { Execute(); }
    void OnExitTeam(const std::string&) override { Execute(); }
    void OnPlayerExitTeam(const std::string&) override { Execute(); }

private:
    static engine::FireAndForget Run(engine::Ref<FindCurrentTeam> self);
};

// The friends not in the team (only the online ones show).
class FindFriendsToInvite : public FriendCallbacks, public TeamReceiver {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<InviteTeamListController> m_InviteTeamListController;
    engine::Ref<engine::GameObject> m_PlaceHolder;

    void Execute();
    void SetTeam(TeamPtr m_CurrentTeam) override;
    void OnFriendConnected(const std::string&, bool) override { Execute(); }

private:
    static engine::FireAndForget Run(engine::Ref<FindFriendsToInvite> self, bool askTeam, TeamPtr team);
};

// Reloads the invite list on the membership pushes.
class RefreshFriendsToInviteOnPlayerEnteredTeam : public TeamCallbacks {
public:
    engine::Ref<FindFriendsToInvite> m_FindFriendsToInvite;
    void OnEnterTeam(const std::string&, const std::string&) override { Refresh(); }
    void OnPlayerEnterTeam(const std::string&) override { Refresh(); }
    void OnExitTeam(const std::string&) override { Refresh(); }
    void OnPlayerExitTeam(const std::string&) override { Refresh(); }

private:
    void Refresh();
};

class FindPendingTeamRequests : public TeamCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PendingTeamListController> m_PendingTeamListController;

    void Execute();
    void OnTeamRequest(const std::string&, const std::string&, const std::string&) override { Execute(); }
    void OnEnterTeam(const std::string&, const std::string&) override { Execute(); }
    void OnPlayerEnterTeam(const std::string&) override { Execute(); }

protected:
    void Start() override { Execute(); }

private:
    static engine::FireAndForget Run(engine::Ref<FindPendingTeamRequests> self);
};

// Invites the friend an invite item selected.
class InviteTeamService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

class AcceptPendingTeamRequestService : public TeamCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    void Execute(std::string m_TeamId);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

// Declines, then reloads the pending list.
class CancelPendingTeamRequestService : public TeamCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FindPendingTeamRequests> m_FindPendingTeamRequests;
    void Execute(std::string m_TeamId);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

// Leaves the team, then reloads the member list and makes the mode and play buttons usable.
class ExitTeamService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FindCurrentTeam> m_FindCurrentTeam;
    engine::Ref<engine::Button> m_ChangeModeButton;
    engine::Ref<engine::Button> m_PlayButton;
    void Execute();

private:
    static engine::FireAndForget Run(engine::Ref<ExitTeamService> self);
};

// The team button shows exactly while the player is in a team.
class TeamButtonStatusOnTeam : public TeamCallbacks, public TeamReceiver {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::GameObject> m_TeamButton;

    void CheckIfTeam();
    void SetTeam(TeamPtr m_CurrentTeam) override;
    void OnEnterTeam(const std::string&, const std::string&) override { Show(true); }
    void OnExitTeam(const std::string&) override { Show(false); }

private:
    void Show(bool inTeam);
    static engine::FireAndForget Run(engine::Ref<TeamButtonStatusOnTeam> self);
};

}  // namespace zk
