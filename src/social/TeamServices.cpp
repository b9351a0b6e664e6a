#include "social/TeamServices.hpp"

#include <exception>

#include "engine/Log.hpp"
#include "framework/Params.hpp"

namespace zk {

namespace {

constexpr const char* kCurrentTeamPath = "/team/v2";

std::string Reason(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

engine::Task<TeamPtr> RequestCurrentTeam(engine::Ref<APIRequest> request) {
    if (!request) {
        engine::Log::Warning("[team] no REST client to ask for the current team: no team");
        co_return nullptr;
    }
    std::exception_ptr failure;
    std::shared_ptr<CurrentTeamHttpResponse> answer;
    try {
        engine::Task<std::shared_ptr<CurrentTeamHttpResponse>> pending =
            request->Get<CurrentTeamHttpResponse>(kCurrentTeamPath);
        answer = co_await pending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Info(std::string("[team] GET /team/v2 failed (") + Reason(failure) + "): no team");
        co_return nullptr;
    }
    if (!answer || !answer->data.team || answer->data.team->id.empty()) co_return nullptr;
    co_return std::make_shared<Team>(answer->data.team->id, TeamMember{answer->data.team->creator.id});
}

engine::Task<TeamPtr> CurrentTeamFinder::Execute() { return RequestCurrentTeam(m_Request); }

engine::Task<TeamPtr> GetCurrentTeamService::Execute() { return RequestCurrentTeam(m_Request); }

engine::Task<void> BroadcastMatchIdTeamService::Execute(std::string matchId) {
    engine::Ref<APIRequest> request = m_Request;
    if (!request) {
        engine::Log::Warning("[team] no REST client to broadcast the match with");
        co_return;
    }
    std::exception_ptr failure;
    try {
        engine::WebForm form;
        form.AddField("matchId", matchId);
        engine::Task<std::shared_ptr<APIResponse>> pending =
            request->Post<APIResponse>("/team/broadcast-match", std::move(form));
        co_await pending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) engine::Log::Warning("[team] POST /team/broadcast-match failed: " + Reason(failure));
}

engine::Task<bool> MatchTeamStarter::Execute() {
    engine::Ref<APIRequest> request = m_Request;
    if (!request) {
        engine::Log::Warning("[team] no REST client to start the team's match with");
        co_return false;
    }
    std::exception_ptr failure;
    try {
        engine::Task<std::shared_ptr<APIResponse>> pending =
            request->Post<APIResponse>("/team/start-match", std::nullopt);
        co_await pending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Warning("[team] POST /team/start-match failed: " + Reason(failure));
        co_return false;
    }
    co_return true;
}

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
