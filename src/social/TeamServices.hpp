#pragma once
// What the match flow asks of the team backend: the current team, the broadcast of the leader's match, the
// team's match start, and the widget of the start countdown. Every failure (no route, no answer, an answer
// that does not read) is "no team": the callers carry on alone.
//
//   TeamPtr team = co_await finder.Execute();   // nullptr: no team
#include <memory>
#include <string>

#include "backend/APIRequest.hpp"
#include "backend/APIResponse.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "social/Team.hpp"

namespace zk {

// The current team's answer of GET "/team/v2": {data {team {id, creator {id}}}}; other members are not read.
struct TeamPlayerData {
    std::string id;
};
ZK_JSON_RECORD(TeamPlayerData, id);
struct CurrentTeamData {
    std::string id;
    TeamPlayerData creator;
};
ZK_JSON_RECORD(CurrentTeamData, id, creator);
struct CurrentTeamBody {
    std::shared_ptr<CurrentTeamData> team;
};
ZK_JSON_RECORD(CurrentTeamBody, team);
struct CurrentTeamHttpResponse : APIResponse {
    CurrentTeamBody data;
};
ZK_JSON_RECORD(CurrentTeamHttpResponse, statusCode, success, message, data);

// GET "/team/v2" and the team it names; nullptr for no team, a team without an id, or any failure.
engine::Task<TeamPtr> RequestCurrentTeam(engine::Ref<APIRequest> request);

// The use case the game starter awaits.
class CurrentTeamFinder : public Service {
public:
    engine::Ref<APIRequest> m_Request;
    engine::Task<TeamPtr> Execute();
};

// The scene service the match loaders ask.
class GetCurrentTeamService : public Service {
public:
    engine::Ref<APIRequest> m_Request;
    engine::Task<TeamPtr> Execute();
};

// POST "/team/broadcast-match" {matchId}: the backend then tells the other members which match to enter.
// A failure is logged; the leader's own road goes on.
class BroadcastMatchIdTeamService : public Service {
public:
    engine::Ref<APIRequest> m_Request;
    engine::Task<void> Execute(std::string matchId);
};

// POST "/team/start-match" (no fields): the backend then pushes "/start-match" to every member. False (with
// a log line) when the backend did not take it.
class MatchTeamStarter : public Service {
public:
    engine::Ref<APIRequest> m_Request;
    engine::Task<bool> Execute();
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
