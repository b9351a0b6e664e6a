/*
 * Converts the backend's team records into Team objects and sends the team commands as form posts.
 * Reads pass through ReadOrNull, which turns failures into null; commands pass through
 * PostTeamForm, or CreateTeam where the answer's id is needed, and let exceptions reach whoever
 * awaits them. Conversion throws on an incomplete member, so within a read one such member makes
 * the whole answer null. The coroutines take the client reference and path by value, because they
 * go on using them after the calling method has returned.
 */
#include "social/teams/TeamRepository.hpp"

#include <exception>
#include <optional>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"

namespace zk {

namespace {

// Deriving from runtime_error lets the std::exception handler in ReadOrNull catch it like a failed
// request.
class IncompleteTeamPlayer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts one required slot. Player "p1" without a secondary hero gives "team player p1 has no
// secondary", which ends up in the log when a read triggered it.
Zentrik::HeroPtr HeroOf(const std::optional<Zentrik::HeroHttpResponse>& hero, const std::string& slot,
                        const std::string& playerId) {
    if (!hero) throw IncompleteTeamPlayer("team player " + playerId + " has no " + slot);
    return Zentrik::Hero::FromResponse(*hero);
}

// All four slots must be filled. C++ leaves the evaluation order of arguments open, so with
// several slots missing the message may name any one of them.
TeamPlayer PlayerFromResponse(const Zentrik::HttpResponseTeamPlayer& player) {
    return TeamPlayer(player.id, player.nickname, HeroOf(player.character, "character", player.id),
                      HeroOf(player.primary, "primary", player.id), HeroOf(player.secondary, "secondary", player.id),
                      HeroOf(player.complement, "complement", player.id));
}

// Keeps the order of the records. A throw from one player abandons the list, so no partial team
// comes out.
std::vector<TeamPlayer> PlayersFromResponse(const std::vector<Zentrik::HttpResponseTeamPlayer>& players) {
    std::vector<TeamPlayer> out;
    out.reserve(players.size());
    for (const Zentrik::HttpResponseTeamPlayer& player : players) out.push_back(PlayerFromResponse(player));
    return out;
}

// A read that never fails: any failure on the way is logged and answered with nullptr.
template <typename Answer, typename Result, typename Convert>
engine::Task<std::shared_ptr<Result>> ReadOrNull(engine::Ref<APIRequest> request, std::string path, Convert convert) {
    if (!request) {
        engine::Log::Warning("[team] no REST client for GET " + path);
        co_return nullptr;
    }
    std::optional<std::string> failure;
    std::shared_ptr<Result> result;
    try {
        engine::Task<std::shared_ptr<Answer>> pending = request->Get<Answer>(path);
        std::shared_ptr<Answer> answer = co_await pending;
        // Conversion runs inside the try on purpose: an incomplete record is then handled like a
        // network failure. An empty answer leaves the result null without a log line.
        if (answer) result = convert(*answer);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) engine::Log::Info("[team] GET " + path + " failed (" + *failure + "): read as none");
    co_return result;
}

}  // namespace

// Creator, players and pending members all go through the same strict conversion, so even an
// invited player without a hero makes this throw. The result is never null.
TeamPtr TeamFromResponse(const Zentrik::HttpResponseTeam& team) {
    return std::make_shared<Team>(team.id, PlayerFromResponse(team.creator), PlayersFromResponse(team.players),
                                  PlayersFromResponse(team.pending));
}

engine::Task<TeamPtr> RequestCurrentTeam(engine::Ref<APIRequest> request) {
    return ReadOrNull<Zentrik::TeamHttpResponse, Team>(
        std::move(request), "/team/v2", [](const Zentrik::TeamHttpResponse& answer) -> TeamPtr {
            // Tests from the outside in, so nothing is dereferenced before its own check. An empty
            // id is answered here, before conversion, so a blank team record counts as no team and
            // logs no failure.
            if (!answer.data || !answer.data->team || answer.data->team->id.empty()) return nullptr;
            return TeamFromResponse(*answer.data->team);
        });
}

engine::Task<void> PostTeamForm(engine::Ref<APIRequest> request, std::string path,
                                std::optional<engine::WebForm> form) {
    // The reference stays usable across the await because the request it came from is a parameter
    // held in the coroutine frame.
    APIRequest& client = RequireReference(request, "APITeamRepository._request");
    if (!form) form.emplace();
    engine::Task<std::shared_ptr<APIResponse>> pending = client.Post<APIResponse>(path, form);
    // The answer's content is dropped; the await is there for completion and for any exception.
    co_await pending;
}

engine::Task<TeamPtr> APITeamRepository::Current() { return RequestCurrentTeam(_request); }

engine::Task<PendingTeamRequestsPtr> APITeamRepository::Pending() {
    return ReadOrNull<Zentrik::PendingTeamHttpResponse, PendingTeamRequests>(
        _request, "/team/pending", [](const Zentrik::PendingTeamHttpResponse& answer) -> PendingTeamRequestsPtr {
            // Null means that the answer had no data; an empty pending list gives a real object
            // holding no teams. One invitation that fails to convert turns the entire list into
            // null through ReadOrNull.
            if (!answer.data) return nullptr;
            std::vector<Team> teams;
            for (const Zentrik::HttpResponseTeam& team : answer.data->pending) teams.push_back(*TeamFromResponse(team));
            return std::make_shared<PendingTeamRequests>(std::move(teams));
        });
}

namespace {

// Unlike the reads, this throws when the answer has no data, so a caller never takes a missing
// answer for a new team's id.
engine::Task<std::string> CreateTeam(engine::Ref<APIRequest> request) {
    APIRequest& client = RequireReference(request, "APITeamRepository._request");
    engine::Task<std::shared_ptr<Zentrik::CreateTeamHttpResponse>> pending =
        client.Post<Zentrik::CreateTeamHttpResponse>("/team/", engine::WebForm());
    std::shared_ptr<Zentrik::CreateTeamHttpResponse> answer = co_await pending;
    if (!answer || !answer->data) throw std::runtime_error("[team] the new team's answer carries no data");
    co_return answer->data->teamId;
}

// Adds the fields in the order written: {{"friendId", "u1"}, {"teamId", "t1"}} gives a form of two
// fields. The list is fully read before returning, so temporaries in it are fine.
engine::WebForm FormOf(std::initializer_list<std::pair<const char*, std::string>> fields) {
    engine::WebForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    return form;
}

}  // namespace

engine::Task<std::string> APITeamRepository::Create() { return CreateTeam(_request); }

engine::Task<void> APITeamRepository::Invite(Zentrik::FriendPtr m_Friend, std::string m_TeamId) {
    // A null friend gives an already failed task instead of a direct throw, so callers meet this
    // error at the await, like a failed post.
    if (!m_Friend)
        return engine::Task<void>::FromException(std::make_exception_ptr(std::invalid_argument("[team] no friend")));
    return PostTeamForm(_request, "/team/invite", FormOf({{"friendId", m_Friend->UserId()}, {"teamId", m_TeamId}}));
}

engine::Task<void> APITeamRepository::Accept(std::string m_TeamId) {
    return PostTeamForm(_request, "/team/accept", FormOf({{"teamId", std::move(m_TeamId)}}));
}

engine::Task<void> APITeamRepository::Cancel(std::string m_TeamId) {
    return PostTeamForm(_request, "/team/cancel", FormOf({{"teamId", std::move(m_TeamId)}}));
}

engine::Task<void> APITeamRepository::Exit(std::string m_TeamId) {
    return PostTeamForm(_request, "/team/exit", FormOf({{"teamId", std::move(m_TeamId)}}));
}

// Only the match id goes into the form; no team id is sent with it.
engine::Task<void> APITeamRepository::BroadcastMatch(std::string m_MatchId) {
    return PostTeamForm(_request, "/team/broadcast-match", FormOf({{"matchId", std::move(m_MatchId)}}));
}

engine::Task<void> APITeamRepository::StartMatch() { return PostTeamForm(_request, "/team/start-match", std::nullopt); }

}  // namespace zk
