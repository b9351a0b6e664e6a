/*
 * Runs the team operations as tasks: each use case passes its call to the TeamRepository it holds,
 * while the finder, the match starter and the two facades go to the REST client when their usual
 * route is absent. Inviting and leaving take several steps, since both need the current team's id
 * before they can post. They run as static coroutines over engine::Ref arguments and test those
 * again after waiting, as the object may be gone by then. Failures travel up through the tasks,
 * except for the match start and broadcast, which turn them into a logged bool.
 */
#include "social/TeamServices.hpp"

#include <exception>
#include <optional>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "framework/Params.hpp"
#include "social/SocialSupport.hpp"

namespace zk {

engine::Task<TeamPtr> CurrentTeamFinder::Execute() {
    if (TeamRepository* repository = m_Repository.Get()) return repository->Current();
    return RequestCurrentTeam(m_Request);
}

engine::Task<PendingTeamRequestsPtr> PendingTeamRequestsFinder::Execute() {
    return ForwardTo(m_Repository, "PendingTeamRequestsFinder.m_Repository",
                     [](TeamRepository& r) { return r.Pending(); });
}

engine::Task<std::string> TeamCreator::Execute() {
    return ForwardTo(m_Repository, "TeamCreator.m_Repository", [](TeamRepository& r) { return r.Create(); });
}

// The coroutine gets a Ref to this service instead of a bare `this`, so it can notice after a wait
// that the service is gone.
engine::Task<void> TeamInvitator::Execute(Zentrik::FriendPtr m_Friend) {
    return Run(engine::Ref<TeamInvitator>(this), std::move(m_Friend));
}

// The first caller finds or makes the team, and callers arriving meanwhile queue for its result.
// Say A and B invite at once without a team: A raises the flag, B queues, Create answers "t7", and
// both invite into "t7" after a single Create.
engine::Task<std::string> TeamInvitator::TeamForInvitation(engine::Ref<TeamInvitator> self) {
    if (self->m_FindingTeam) {
        engine::TaskCompletionSource<std::string> waiting;
        self->m_WaitingForTeam.push_back(waiting);
        engine::Task<std::string> team = waiting.Task();
        std::string id = co_await team;
        co_return id;
    }
    engine::Ref<TeamRepository> repository = self->m_Repository;
    RequireReference(repository, "TeamInvitator.m_Repository");
    // Raised after the repository check, so a throw there cannot leave the flag up with nobody to
    // lower it, and before the first co_await, so the next caller already sees it.
    self->m_FindingTeam = true;
    std::optional<std::string> teamId;
    std::exception_ptr failure;
    try {
        engine::Task<TeamPtr> current = repository->Current();
        TeamPtr team = co_await current;
        if (!IsNoTeam(team)) {
            teamId = team->TeamId();
        } else {
            // The repository is checked a second time because it may have gone while the current
            // team was awaited.
            engine::Task<std::string> created = RequireReference(repository, "TeamInvitator.m_Repository").Create();
            teamId = co_await created;
        }
    } catch (...) {
        // Kept instead of passed on at once, because the queued callers must be told of the same
        // failure first.
        failure = std::current_exception();
    }
    if (self) {
        // The flag is lowered and the queue moved to a local before anyone is completed: a resumed
        // caller may invite again and must not touch the list being walked. The clear() gives the
        // moved-from vector a known empty state.
        self->m_FindingTeam = false;
        std::vector<engine::TaskCompletionSource<std::string>> waiting = std::move(self->m_WaitingForTeam);
        self->m_WaitingForTeam.clear();
        for (engine::TaskCompletionSource<std::string>& other : waiting) {
            if (failure)
                other.TrySetException(failure);
            else
                other.TrySetResult(*teamId);
        }
    }
    // Past this line teamId holds a value, because the try block either filled it or left an
    // exception in `failure`.
    if (failure) std::rethrow_exception(failure);
    co_return *teamId;
}

engine::Task<void> TeamInvitator::Run(engine::Ref<TeamInvitator> self, Zentrik::FriendPtr invited) {
    engine::Task<std::string> team = TeamForInvitation(self);
    const std::string teamId = co_await team;
    // If the service vanished while the team was sought, the task completes normally and no
    // invitation is sent.
    if (!self) co_return;
    TeamRepository& repository = RequireReference(self->m_Repository, "TeamInvitator.m_Repository");
    engine::Task<void> invitation = repository.Invite(std::move(invited), teamId);
    co_await invitation;
}

engine::Task<void> TeamAccepter::Execute(std::string m_TeamId) {
    // The lambda refers to Execute's own parameter, so ForwardTo has to call it before Execute
    // returns; the same holds for the other forwards that move an argument.
    return ForwardTo(m_Repository, "TeamAccepter.m_Repository",
                     [&](TeamRepository& r) { return r.Accept(std::move(m_TeamId)); });
}

engine::Task<void> TeamRequestCanceler::Execute(std::string m_TeamId) {
    return ForwardTo(m_Repository, "TeamRequestCanceler.m_Repository",
                     [&](TeamRepository& r) { return r.Cancel(std::move(m_TeamId)); });
}

engine::Task<void> TeamExiter::Execute() { return Run(m_Repository); }

engine::Task<void> TeamExiter::Run(engine::Ref<TeamRepository> repository) {
    TeamRepository& teams = RequireReference(repository, "TeamExiter.m_Repository");
    engine::Task<TeamPtr> current = teams.Current();
    TeamPtr team = co_await current;
    // The repository is tested again after the wait, and a team with an empty id counts as none,
    // so no exit is posted without an id.
    if (IsNoTeam(team) || !repository) co_return;
    engine::Task<void> exit = repository->Exit(team->TeamId());
    co_await exit;
}

engine::Task<void> MatchBroadcaster::Execute(std::string m_MatchId) {
    return ForwardTo(m_Repository, "MatchBroadcaster.m_Repository",
                     [&](TeamRepository& r) { return r.BroadcastMatch(std::move(m_MatchId)); });
}

namespace {

// Awaits a team POST; false (with a log line) when it failed.
engine::Task<bool> Succeeded(engine::Task<void> post, std::string what) {
    engine::Task<std::optional<std::string>> step = social::FailureOf(std::move(post), "[team]", std::move(what));
    const std::optional<std::string> failure = co_await step;
    co_return !failure;
}

}  // namespace

engine::Task<bool> MatchTeamStarter::Execute() {
    if (TeamRepository* repository = m_Repository.Get()) return Succeeded(repository->StartMatch(), "the team start");
    return Succeeded(PostTeamForm(m_Request, "/team/start-match", std::nullopt), "the team start");
}

engine::Task<TeamPtr> GetCurrentTeamService::Execute() {
    // Both the injector and the finder it yields must be there; if either is missing, the REST
    // client is asked directly.
    if (DependencyInjector* injector = m_DependencyInjector.Get())
        if (CurrentTeamFinder* finder = injector->Get<CurrentTeamFinder>()) return finder->Execute();
    return RequestCurrentTeam(m_Request);
}

namespace {

// Drops the bool to fit a Task<void>; Succeeded has already logged a failure.
engine::Task<void> Discard(engine::Task<bool> pending) { co_await pending; }

}  // namespace

engine::Task<void> BroadcastMatchIdTeamService::Execute(std::string matchId) {
    if (DependencyInjector* injector = m_DependencyInjector.Get())
        if (MatchBroadcaster* broadcaster = injector->Get<MatchBroadcaster>())
            return Discard(Succeeded(broadcaster->Execute(std::move(matchId)), "the match broadcast"));
    engine::WebForm form;
    form.AddField("matchId", matchId);
    return Discard(Succeeded(PostTeamForm(m_Request, "/team/broadcast-match", std::move(form)), "the match broadcast"));
}

void TeamMatchStartCountdownController::Initialize(const ParamsPtr& params) {
    // The cast gives null for null params as well as for another type, and the widget is then not
    // activated here. A count of 3 shows "Starting match on 3"; without m_Text the widget still
    // activates.
    const auto count = std::dynamic_pointer_cast<NativeTypeControllerParams<int>>(params);
    if (!count) {
        engine::Log::Error("[team] the start countdown widget takes a number");
        return;
    }
    if (m_Text) m_Text->SetText(kPrefix + std::to_string(count->Param()));
    Activate();
}

}  // namespace zk
