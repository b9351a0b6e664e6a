#pragma once
// The team use cases (one operation each, over a TeamRepository) and the two facades through which the match
// loaders reach them, plus the widget of the start countdown. Lobby services fetch the use cases from their
// scene's injector; the loaders hold the facades.
//
//   TeamPtr team = co_await finder.Execute();   // nullptr: no team
//
// A use case without its repository falls back to the REST client in `m_Request` (scenes wired before the
// repository existed); a facade without its injector does the same.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/APIResponse.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "social/Team.hpp"
#include "social/teams/TeamRepository.hpp"

namespace zk {

// The current team, or nullptr (no team, or any failure).
class CurrentTeamFinder : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Ref<APIRequest> m_Request;
    engine::Task<TeamPtr> Execute();
};

class PendingTeamRequestsFinder : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<PendingTeamRequestsPtr> Execute();
};

// No scene fetches it: inviting makes the team.
class TeamCreator : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<std::string> Execute();
};

// Invites a friend into the current team, making a team first when the player is in none. Invitations
// started while another one is still finding or making the team wait for that team: two at once make one.
class TeamInvitator : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<void> Execute(Zentrik::FriendPtr m_Friend);

private:
    static engine::Task<void> Run(engine::Ref<TeamInvitator> self, Zentrik::FriendPtr invited);
    static engine::Task<std::string> TeamForInvitation(engine::Ref<TeamInvitator> self);

    bool m_FindingTeam = false;
    std::vector<engine::TaskCompletionSource<std::string>> m_WaitingForTeam;
};

class TeamAccepter : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<void> Execute(std::string m_TeamId);
};

class TeamRequestCanceler : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<void> Execute(std::string m_TeamId);
};

// Leaves the current team; in none, completes without a request.
class TeamExiter : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<void> Execute();

private:
    static engine::Task<void> Run(engine::Ref<TeamRepository> repository);
};

class MatchBroadcaster : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Task<void> Execute(std::string m_MatchId);
};

// POST "/team/start-match": the backend then pushes "/start-match" to every member. False (with a log line)
// when the backend did not take it.
class MatchTeamStarter : public Service {
public:
    engine::Ref<TeamRepository> m_Repository;
    engine::Ref<APIRequest> m_Request;
    engine::Task<bool> Execute();
};

// The loaders' facade of CurrentTeamFinder.
class GetCurrentTeamService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<APIRequest> m_Request;
    engine::Task<TeamPtr> Execute();
};

// The loaders' facade of MatchBroadcaster; a failure is logged and the leader's road goes on.
class BroadcastMatchIdTeamService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<APIRequest> m_Request;
    engine::Task<void> Execute(std::string matchId);
};

// "Starting match on N".
class TeamMatchStartCountdownController : public Controller {
public:
    static constexpr const char* kPrefix = "Starting match on ";

    engine::Ref<engine::Text> m_Text;  // designer-set

    // NativeTypeControllerParams<int>: shows the number and activates itself; anything else is an error line.
    void Initialize(const ParamsPtr& params) override;
    using Controller::Initialize;
};

}  // namespace zk
