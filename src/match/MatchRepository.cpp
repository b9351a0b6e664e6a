/*
 * Turns match requests into REST calls and their answers into entities. A use case forwards its
 * call to the repository it refers to; the repository builds a path or form, sends it through
 * m_Request, awaits the answer and converts it. The queue operations take a missing answer as no
 * queue, while the claim, card, results and room-code operations throw MalformedAnswer. The
 * conversions are static and work on the answer alone, so they need no live component.
 */
#include "match/MatchRepository.hpp"

#include <algorithm>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/Application.hpp"
#include "heroes/ItemNames.hpp"

namespace zk {

namespace {

constexpr const char* kRequestField = "APIMatchRepository.m_Request";

// Each id is encoded by itself and the commas are added bare, so they still separate the ids in
// the query: 1, 2 and 3 give "1,2,3". An empty list gives an empty string.
std::string JoinIds(const std::vector<std::int32_t>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + EncodeSegment(std::to_string(ids[i]));
    return out;
}

}  // namespace

// Without a colon find returns npos, and substr then keeps the entire text: "host:1234" gives
// "host", and "host" stays "host".
std::string APIMatchRepository::HostOf(const std::string& address) { return address.substr(0, address.find(':')); }

// The address is read at each call and not stored, so the room client set last counts. That client
// is held by a plain pointer and has to outlive its use here.
std::string APIMatchRepository::QueueHost() const {
    const engine::rooms::RoomClient& client = m_RoomClient ? *m_RoomClient : engine::rooms::RoomClient::Default();
    return HostOf(client.ServerAddress());
}

MatchQueuePtr APIMatchRepository::ChooseQueue(const std::shared_ptr<MatchQueueResponse>& response) {
    // A missing answer and an empty queue both give null, so callers can't tell them apart. The
    // check also protects the dereference of chosen below: on an empty range min_element returns
    // end().
    if (!response || response->data.queue.empty()) return nullptr;
    const std::vector<MatchQueueHttp>& queue = response->data.queue;
    // Fewest preloaded players first; equals keep the backend's order.
    auto chosen = std::min_element(queue.begin(), queue.end(), [](const MatchQueueHttp& a, const MatchQueueHttp& b) {
        // Strictly less is what keeps the first of equals: with 3, 1 and 1 preloaded players the
        // second entry is chosen.
        return a.preloadPlayers.size() < b.preloadPlayers.size();
    });
    std::vector<MatchQueuePlayerPtr> players;
    for (const PreloadPlayer& p : chosen->preloadPlayers)
        players.push_back(std::make_shared<MatchQueuePlayer>(p.userId, p.asset, p.skin, p.bot));
    return std::make_shared<MatchQueue>(chosen->id, std::move(players));
}

// Shared by MVP, Player and Results. An exception from any of the four hero conversions leaves no
// card at all, not one with a gap in its army.
MatchPlayerPtr APIMatchRepository::PlayerFrom(const MatchPlayerData& data) {
    using Zentrik::Hero;
    return std::make_shared<MatchPlayer>(data.userId, data.nickname, data.kills, data.damage, data.criticals,
                                         Hero::FromResponse(data.army.character), Hero::FromResponse(data.army.primary),
                                         Hero::FromResponse(data.army.secondary),
                                         Hero::FromResponse(data.army.complement));
}

std::shared_ptr<MatchClaimResult> APIMatchRepository::ClaimFrom(const std::shared_ptr<MatchResponse>& response) {
    if (!response) throw MalformedAnswer("[match] POST /match/claimv2: the answer is empty");
    // One item per prize, in the answer's order; equal ids are not merged, so two prizes with the
    // same id and amounts 5 and 10 stay two items.
    std::vector<Zentrik::InventoryItemPtr> rewards;
    for (const MatchPrize& prize : response->data.prizes)
        rewards.push_back(std::make_shared<Zentrik::InventoryItem>(
            prize.id, Zentrik::ItemNames::GetFromSingleton(prize.id).I18Label(), prize.amount, -1, false));
    // A claim without prizes carries an empty collection, not a null one.
    return std::make_shared<MatchClaimResult>(response->data.position, response->data.winner,
                                              std::make_shared<Zentrik::RewardCollection>(std::move(rewards)));
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::shared_ptr<MatchClaimResult>> APIMatchRepository::Claim(std::string matchId) {
    engine::WebForm form;
    form.AddField("matchId", matchId);
    engine::Task<std::shared_ptr<MatchResponse>> answer =
        RequireReference(m_Request, kRequestField).Post<MatchResponse>("/match/claimv2", std::move(form));
    // From here on only locals of the coroutine frame are read, which is why ClaimFrom takes the
    // response and no member.
    std::shared_ptr<MatchResponse> response = co_await answer;
    co_return ClaimFrom(response);
}

// The id is taken by value, as in the other operations: the coroutine keeps its parameters in its
// own frame, so they stay valid after the caller's arguments are gone.
engine::Task<MatchPlayerPtr> APIMatchRepository::MVP(std::string matchId) {
    engine::Task<std::shared_ptr<MatchMVPResponse>> answer =
        RequireReference(m_Request, kRequestField).Get<MatchMVPResponse>("/match/mvp/" + EncodeSegment(matchId));
    std::shared_ptr<MatchMVPResponse> response = co_await answer;
    // The caller gets a card or an exception, never a null card.
    if (!response) throw MalformedAnswer("[match] GET /match/mvp: the answer is empty");
    co_return PlayerFrom(response->data);
}

// Uses the same answer record as MVP. The ids are encoded one by one so that the slash between
// them remains a separator.
engine::Task<MatchPlayerPtr> APIMatchRepository::Player(std::string matchId, std::string userId) {
    engine::Task<std::shared_ptr<MatchMVPResponse>> answer =
        RequireReference(m_Request, kRequestField)
            .Get<MatchMVPResponse>("/match/player/" + EncodeSegment(matchId) + "/" + EncodeSegment(userId));
    std::shared_ptr<MatchMVPResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[match] GET /match/player: the answer is empty");
    co_return PlayerFrom(response->data);
}

engine::Task<std::shared_ptr<MatchResult>> APIMatchRepository::Results(std::string matchId, std::int32_t team) {
    engine::Task<std::shared_ptr<MatchResultResponse>> answer =
        RequireReference(m_Request, kRequestField)
            .Get<MatchResultResponse>("/match/results/" + EncodeSegment(matchId) + "/" +
                                      EncodeSegment(std::to_string(team)));
    std::shared_ptr<MatchResultResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[match] GET /match/results: the answer is empty");
    std::vector<MatchPlayerPtr> players;
    // One entry that fails to convert fails the whole call, since the exception leaves the loop.
    // An answer with no entries gives a result with no players.
    for (const MatchPlayerData& data : response->data.results) players.push_back(PlayerFrom(data));
    co_return std::make_shared<MatchResult>(std::move(players));
}

engine::Task<void> APIMatchRepository::CreatePrivate(std::string tag, std::string roomId) {
    engine::WebForm form;
    form.AddField("tag", tag);
    form.AddField("roomId", roomId);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(m_Request, kRequestField).Post<APIResponse>("/match/private", std::move(form));
    // Awaited although the answer is dropped: the task ends only after the request has, and a
    // failed request reaches the caller as an exception.
    co_await answer;
}

engine::Task<std::string> APIMatchRepository::GetPrivate(std::string tag) {
    engine::Task<std::shared_ptr<PrivateMatchResponse>> answer =
        RequireReference(m_Request, kRequestField).Get<PrivateMatchResponse>("/match/private/" + EncodeSegment(tag));
    std::shared_ptr<PrivateMatchResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[match] GET /match/private: the answer is empty");
    // An empty roomId is handed on as it is; only a missing answer is treated as a failure.
    co_return response->data.roomId;
}

engine::Task<MatchQueuePtr> APIMatchRepository::GetMatchQueue(std::int32_t gameModeId, TeamPtr team) {
    std::string path = "/match/match/queue-v3/" + EncodeSegment(std::to_string(gameModeId)) + "/" +
                       EncodeSegment(QueueHost()) + "/" + EncodeSegment(engine::Application::Version());
    // value_or lets a team without an id through: the query is then present with no value, which
    // differs from the request without a team.
    if (team) path += "?teamId=" + EncodeSegment(team->m_TeamId.value_or(std::string()));
    engine::Task<std::shared_ptr<MatchQueueResponse>> answer =
        RequireReference(m_Request, kRequestField).Get<MatchQueueResponse>(path);
    std::shared_ptr<MatchQueueResponse> response = co_await answer;
    // ChooseQueue accepts a null answer, so there is no check here as in the other getters.
    co_return ChooseQueue(response);
}

engine::Task<MatchQueuePtr> APIMatchRepository::GetMatchQueueAll(std::vector<std::int32_t> gameModeIds) {
    // An empty mode list still sends the request, ending in "gameModesId=".
    std::string path = "/match/match/queue-v3-all/" + EncodeSegment(QueueHost()) + "/" +
                       EncodeSegment(engine::Application::Version()) + "?gameModesId=" + JoinIds(gameModeIds);
    engine::Task<std::shared_ptr<MatchQueueResponse>> answer =
        RequireReference(m_Request, kRequestField).Get<MatchQueueResponse>(path);
    std::shared_ptr<MatchQueueResponse> response = co_await answer;
    // The entries of all requested modes compete in one list, so the least filled one wins
    // whatever its mode, and the result doesn't say which mode it was.
    co_return ChooseQueue(response);
}

engine::Task<MatchQueuePtr> APIMatchRepository::GetMatchQueueById(std::string matchId) {
    engine::Task<std::shared_ptr<MatchQueueResponse>> answer =
        RequireReference(m_Request, kRequestField)
            .Get<MatchQueueResponse>("/match/match/queue-id/" + EncodeSegment(matchId));
    std::shared_ptr<MatchQueueResponse> response = co_await answer;
    // The answer has the same list form as the other queue calls. The returned id is not compared
    // with matchId; should several entries come back, the least filled is taken.
    co_return ChooseQueue(response);
}

// ---- use cases

engine::Task<MatchQueuePtr> QueueFinder::Execute(std::int32_t gameModeId, TeamPtr team) {
    // The lambda captures the parameters by reference and moves from them, so it must run before
    // Execute returns. The same holds for the use cases below.
    return ForwardTo(m_Repository, "QueueFinder.m_Repository",
                     [&](MatchRepository& r) { return r.GetMatchQueue(gameModeId, std::move(team)); });
}

engine::Task<MatchQueuePtr> QueueFinder::ExecuteAll(std::vector<std::int32_t> gameModeIds) {
    return ForwardTo(m_Repository, "QueueFinder.m_Repository",
                     [&](MatchRepository& r) { return r.GetMatchQueueAll(std::move(gameModeIds)); });
}

engine::Task<MatchQueuePtr> QueueByIdFinder::Execute(std::string matchId) {
    return ForwardTo(m_Repository, "QueueByIdFinder.m_Repository",
                     [&](MatchRepository& r) { return r.GetMatchQueueById(std::move(matchId)); });
}

// Both arguments are strings, so a swapped tag and roomId would compile unnoticed; the order has
// to match CreatePrivate.
engine::Task<void> PrivateRoomCreator::Execute(std::string tag, std::string roomId) {
    return ForwardTo(m_Repository, "PrivateRoomCreator.m_Repository",
                     [&](MatchRepository& r) { return r.CreatePrivate(std::move(tag), std::move(roomId)); });
}

engine::Task<std::string> PrivateRoomGetter::Execute(std::string tag) {
    return ForwardTo(m_Repository, "PrivateRoomGetter.m_Repository",
                     [&](MatchRepository& r) { return r.GetPrivate(std::move(tag)); });
}

engine::Task<std::shared_ptr<MatchResult>> MatchResultFinder::Execute(std::string matchId, std::int32_t team) {
    return ForwardTo(m_Repository, "MatchResultFinder.m_Repository",
                     [&](MatchRepository& r) { return r.Results(std::move(matchId), team); });
}

engine::Task<MatchPlayerPtr> MatchMVPFinder::Execute(std::string matchId) {
    return ForwardTo(m_Repository, "MatchMVPFinder.m_Repository",
                     [&](MatchRepository& r) { return r.MVP(std::move(matchId)); });
}

// The match id comes first, as in the path that Player builds; swapping the two strings would
// compile as well.
engine::Task<MatchPlayerPtr> MatchPlayerFinder::Execute(std::string matchId, std::string userId) {
    return ForwardTo(m_Repository, "MatchPlayerFinder.m_Repository",
                     [&](MatchRepository& r) { return r.Player(std::move(matchId), std::move(userId)); });
}

// With APIMatchRepository behind the reference, an empty answer arrives here as MalformedAnswer
// from ClaimFrom.
engine::Task<std::shared_ptr<MatchClaimResult>> MatchClaimer::Execute(std::string matchId) {
    return ForwardTo(m_Repository, "MatchClaimer.m_Repository",
                     [&](MatchRepository& r) { return r.Claim(std::move(matchId)); });
}

}  // namespace zk
