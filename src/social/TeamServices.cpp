#include "social/TeamServices.hpp"

#include <exception>
#include <optional>

#include "engine/Log.hpp"
#include "framework/Params.hpp"

namespace zk {

namespace {

constexpr const char* kCurrentTeamPath = "/team/v2";

}  // namespace

engine::Task<TeamPtr> RequestCurrentTeam(engine::Ref<APIRequest> request) {
    if (!request) {
        engine::Log::Warning("[team] no REST client to ask for the current team: no team");
        co_return nullptr;
    }
    std::optional<std::string> failure;
    std::shared_ptr<CurrentTeamHttpResponse> answer;
    try {
        engine::Task<std::shared_ptr<CurrentTeamHttpResponse>> pending =
            request->Get<CurrentTeamHttpResponse>(kCurrentTeamPath);
        answer = co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        engine::Log::Info(std::string("[team] GET /team/v2 failed (") + *failure + "): no team");
        co_return nullptr;
    }
    if (!answer || !answer->data.team || answer->data.team->id.empty()) co_return nullptr;
    co_return std::make_shared<Team>(answer->data.team->id, TeamMember{answer->data.team->creator.id});
}

engine::Task<TeamPtr> CurrentTeamFinder::Execute() { return RequestCurrentTeam(m_Request); }

engine::Task<TeamPtr> GetCurrentTeamService::Execute() { return RequestCurrentTeam(m_Request); }

namespace {

// One team POST; false (with a log line) when there is no REST client or the backend did not take it.
engine::Task<bool> PostToTeam(engine::Ref<APIRequest> request, std::string path, std::optional<engine::WebForm> form) {
    if (!request) {
        engine::Log::Warning("[team] no REST client for POST " + path);
        co_return false;
    }
    std::optional<std::string> failure;
    try {
        engine::Task<std::shared_ptr<APIResponse>> pending = request->Post<APIResponse>(path, form);
        co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        engine::Log::Warning("[team] POST " + path + " failed: " + *failure);
        co_return false;
    }
    co_return true;
}

}  // namespace

engine::Task<void> BroadcastMatchIdTeamService::Execute(std::string matchId) {
    engine::WebForm form;
    form.AddField("matchId", matchId);
    engine::Task<bool> pending = PostToTeam(m_Request, "/team/broadcast-match", std::move(form));
    co_await pending;
}

engine::Task<bool> MatchTeamStarter::Execute() { return PostToTeam(m_Request, "/team/start-match", std::nullopt); }

void TeamMatchStartCountdownController::Initialize(const ParamsPtr& params) {
    const auto count = std::dynamic_pointer_cast<NativeTypeControllerParams<int>>(params);
    if (!count) {
        engine::Log::Error("[team] the start countdown widget takes a number");
        return;
    }
    if (m_Text) m_Text->SetText(kPrefix + std::to_string(count->Param()));
    Activate();
}

}  // namespace zk
