/*
 * Fetches leagues and participants over REST, or serves fixed ones from memory, and turns them
 * into the immutable ranked records. The REST methods are coroutines with one shape: reject a null
 * league where one is passed, start the request, await it, check that the parts of the answer they
 * need are present, then map them. The memory methods are plain functions that return finished
 * tasks. The use cases at the end add no logic: they pass the call to the repository they were
 * given, so argument checks and failures come from there.
 */
#include "profile/RankedRepository.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "heroes/ItemNames.hpp"

namespace zk {

namespace {

constexpr std::int32_t kParticipated = 200;

const APIRequest& RequestOf(const engine::Ref<APIRequest>& request, const char* field) {
    return RequireReference(request, field);
}

// Returns a reference into the optional, so the response must outlive its use. The request text
// only serves the failure message.
template <typename Data>
const Data& RequiredData(const std::optional<Data>& data, const std::string& request) {
    if (!data) throw MalformedAnswer("[ranked] " + request + ": the answer has no data");
    return *data;
}

// Runs at the top of the coroutines that take a league, before its id is read and before a request
// is sent.
void RequireRanked(const RankedPtr& ranked, const char* operation) {
    if (!ranked) throw std::invalid_argument(std::string("[ranked] ") + operation + " was given no league");
}

// Wraps a value in a task that is already complete, so a caller awaits a memory repository just as
// it does a REST one.
template <typename T>
engine::Task<T> Ready(T value) {
    return engine::Task<T>::FromResult(std::move(value));
}

}  // namespace

// A missing list fails, while a list that is present but empty gives an empty vector: no league is
// running.
std::vector<RankedPtr> APIRankedRepository::FromResponse(const RankedHttpResponse& response) {
    const RankedResponseData& data = RequiredData(response.data, "GET /rankeds/current");
    if (!data.rankeds) throw MalformedAnswer("[ranked] GET /rankeds/current: the answer has no data.rankeds");
    std::vector<RankedPtr> rankeds;
    rankeds.reserve(data.rankeds->size());
    for (const RankedResponse& ranked : *data.rankeds) {
        std::vector<RankedRewardPtr> rewards;
        rewards.reserve(ranked.rewards.size());
        // The constructor takes position before amount, the reverse of the JSON record. Both are
        // 32-bit integers, so swapping them would still compile.
        for (const RankedRewardResponse& reward : ranked.rewards)
            rewards.push_back(std::make_shared<RankedReward>(reward.id, reward.position, reward.amount, reward.claimed));
        // Type and category are cast without a range check, so an unknown number is carried into
        // the record. Ranked copes with it: any type but NORMAL is paid from the zeko balance, and
        // an unlisted category is named "DIAMOND".
        rankeds.push_back(std::make_shared<Ranked>(ranked.id, static_cast<RankedType>(ranked.type),
                                                   static_cast<RankedCategory>(ranked.category),
                                                   RankedRequirements{ranked.requirements.minLevel}, ranked.cost,
                                                   ranked.endsAt, std::move(rewards)));
    }
    return rankeds;
}

// The position stays zero-based as received, because RankedParticipator adds the one for display
// itself. An empty league id is passed on as it is.
RankedParticipatorPtr APIRankedParticipatorRepository::FromResponse(const RankedParticipatorResponse& response) {
    return std::make_shared<RankedParticipator>(response.userId, response.nickname, response.position, response.score,
                                                response.rankedId);
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::vector<RankedPtr>> APIRankedRepository::Current() {
    engine::Task<std::shared_ptr<RankedHttpResponse>> answer =
        RequestOf(_request, "APIRankedRepository._request").Get<RankedHttpResponse>("/rankeds/current");
    std::shared_ptr<RankedHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[ranked] GET /rankeds/current: the answer is empty");
    // FromResponse is static and works on the local response alone, so this step does not need the
    // component to be alive.
    co_return FromResponse(*response);
}

// The league is taken by value, so the coroutine holds its own share of it while the request runs.
engine::Task<Zentrik::InventoryItemPtr> APIRankedRepository::Claim(RankedPtr ranked) {
    RequireRanked(ranked, "Claim");
    engine::WebForm form;
    form.AddField("rankedId", ranked->Id());
    engine::Task<std::shared_ptr<RankedClaimResponse>> answer =
        RequestOf(_request, "APIRankedRepository._request").Post<RankedClaimResponse>("/rankeds/claim", std::move(form));
    std::shared_ptr<RankedClaimResponse> response = co_await answer;
    // The order matters: each test guards the dereference in the next one, and the last guards the
    // dereference below.
    if (!response || !response->data || !response->data->reward)
        throw MalformedAnswer("[ranked] POST /rankeds/claim: the answer has no data.reward");
    // Points into the response, which this coroutine keeps alive until it returns.
    const RewardResponse& reward = *response->data->reward;
    // The answer carries no name, so the label is looked up by item id in the global catalogue,
    // which does not depend on this component. The amount becomes a float, which holds whole
    // numbers exactly up to 16777216.
    co_return std::make_shared<Zentrik::InventoryItem>(reward.id,
                                                       Zentrik::ItemNames::GetFromSingleton(reward.id).I18Label(),
                                                       static_cast<float>(reward.amount), reward.index, reward.isCrypto);
}

engine::Task<std::shared_ptr<RankedParticipatorCollection>> APIRankedParticipatorRepository::OfRanked(
    RankedPtr ranked, std::int32_t page) {
    RequireRanked(ranked, "OfRanked");
    // The id is encoded so that a slash in it cannot add a path segment. League "3" and page 0
    // give "/rankeds/participators/3/0". The page is sent unchecked, and the path is kept because
    // the failure message needs it after the await.
    const std::string path = "/rankeds/participators/" + EncodeSegment(ranked->Id()) + "/" + std::to_string(page);
    engine::Task<std::shared_ptr<RankedParticipatorCollectionResponse>> answer =
        RequestOf(_request, "APIRankedParticipatorRepository._request").Get<RankedParticipatorCollectionResponse>(path);
    std::shared_ptr<RankedParticipatorCollectionResponse> response = co_await answer;
    if (!response || !response->data || !response->data->participators)
        throw MalformedAnswer("[ranked] GET " + path + ": the answer has no data.participators");
    // A page without rows ends as an empty collection; only an answer without the list fails.
    std::vector<RankedParticipatorPtr> participators;
    participators.reserve(response->data->participators->size());
    for (const RankedParticipatorResponse& row : *response->data->participators)
        participators.push_back(FromResponse(row));
    co_return std::make_shared<RankedParticipatorCollection>(std::move(participators));
}

engine::Task<RankedParticipatorPtr> APIRankedParticipatorRepository::Me() {
    engine::Task<std::shared_ptr<RankedParticipatorHttpResponse>> answer =
        RequestOf(_request, "APIRankedParticipatorRepository._request").Get<RankedParticipatorHttpResponse>("/rankeds");
    std::shared_ptr<RankedParticipatorHttpResponse> response = co_await answer;
    // A player in no league still needs a participator record, one with an empty league id. An
    // answer without the record is a failure, not "in no league".
    if (!response || !response->data || !response->data->participator)
        throw MalformedAnswer("[ranked] GET /rankeds: the answer has no data.participator");
    co_return FromResponse(*response->data->participator);
}

engine::Task<void> APIRankedParticipatorRepository::Participate(RankedPtr ranked) {
    RequireRanked(ranked, "Participate");
    engine::WebForm form;
    form.AddField("rankedId", ranked->Id());
    // Only the envelope is read, since entering returns no data that is used here.
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequestOf(_request, "APIRankedParticipatorRepository._request")
            .Post<APIResponse>("/rankeds/participate", std::move(form));
    std::shared_ptr<APIResponse> response = co_await answer;
    // An empty answer counts as status 0 and so fails below. An envelope with statusCode 403 fails
    // with 403 even if the exchange itself returned 200.
    const std::int32_t statusCode = response ? response->statusCode : 0;
    // Logged before the check, so a refused entry leaves its status in the log too.
    engine::Log::Info("Participating: " + std::to_string(statusCode));
    // The envelope's word decides, whatever the exchange's status was.
    if (statusCode != kParticipated) throw HttpException(response ? response->message : "", "", statusCode);
}

// ---- The demonstration repositories.

engine::Task<std::vector<RankedPtr>> MemoryRankedRepository::Current() {
    // Uses a plain character pointer and a fixed array so that the table can be a compile-time
    // constant; the strings and shared records are made per call.
    struct League {
        const char* id;
        RankedType type;
        RankedCategory category;
        std::int32_t cost;
        std::array<std::int32_t, 4> amounts;
    };
    // The amounts are indexed by stored position. In league "0" the first place gets 1000 and the
    // fourth 100, and TotalReward gives 1000 + 500 + 250 + 100 = 1850.
    static constexpr std::array<League, 8> kLeagues = {{
        {"0", RankedType::NORMAL, RankedCategory::BRONZE, 100, {1000, 500, 250, 100}},
        {"1", RankedType::NORMAL, RankedCategory::SILVER, 250, {250, 250, 250, 100}},
        {"2", RankedType::NORMAL, RankedCategory::GOLD, 500, {1000, 1000, 1000, 100}},
        {"3", RankedType::NORMAL, RankedCategory::DIAMOND, 1000, {1000, 1000, 1000, 1000}},
        {"4", RankedType::CRYPTO, RankedCategory::BRONZE, 500, {5000, 5000, 5000, 5000}},
        {"5", RankedType::CRYPTO, RankedCategory::SILVER, 1000, {2500, 2500, 2500, 2500}},
        {"6", RankedType::CRYPTO, RankedCategory::GOLD, 1500, {1000, 1000, 1000, 1000}},
        {"7", RankedType::CRYPTO, RankedCategory::DIAMOND, 2000, {500, 500, 500, 500}},
    }};
    // Built anew on each call, so callers never share records from different calls.
    std::vector<RankedPtr> rankeds;
    for (const League& league : kLeagues) {
        std::vector<RankedRewardPtr> rewards;
        rewards.reserve(4);
        // The bound must match the size of the amounts array. Each reward is item 1 and unclaimed,
        // so HasReward is true for stored positions 0 to 3.
        for (std::int32_t position = 0; position < 4; ++position)
            rewards.push_back(
                std::make_shared<RankedReward>(1, position, league.amounts[static_cast<std::size_t>(position)], false));
        rankeds.push_back(std::make_shared<Ranked>(league.id, league.type, league.category, RankedRequirements{10},
                                                   league.cost, 199999999, std::move(rewards)));
    }
    return Ready(std::move(rankeds));
}

// The league is not looked at, so null is accepted here, unlike in the REST form.
engine::Task<Zentrik::InventoryItemPtr> MemoryRankedRepository::Claim(RankedPtr) {
    return Ready(std::make_shared<Zentrik::InventoryItem>(0, "", 0.0f, 0, false));
}

engine::Task<std::shared_ptr<RankedParticipatorCollection>> MemoryRankedParticipatorRepository::OfRanked(
    RankedPtr ranked, std::int32_t) {
    std::vector<RankedParticipatorPtr> rows;
    // A null league gives an empty collection instead of a failure.
    if (ranked) {
        // The id serves as both the participant's and the league's, so a league gets at most one
        // row. League "1" gets "Nickname b" with score 5, and leagues "3" to "7" get none. The
        // position is 0 in each row.
        for (auto [id, nickname, score] : {std::tuple{"0", "Nickname a", 10}, std::tuple{"1", "Nickname b", 5},
                                           std::tuple{"2", "Nickname c", 20}})
            if (ranked->Id() == id) rows.push_back(std::make_shared<RankedParticipator>(id, nickname, 0, score, id));
    }
    return Ready(std::make_shared<RankedParticipatorCollection>(std::move(rows)));
}

engine::Task<RankedParticipatorPtr> MemoryRankedParticipatorRepository::Me() {
    // The same values as the row OfRanked gives for league "0", so the two answers agree.
    return Ready(std::make_shared<RankedParticipator>("0", "Nickname a", 0, 10, "0"));
}

engine::Task<void> MemoryRankedParticipatorRepository::Participate(RankedPtr) {
    // The error is put into the task instead of being thrown from the call, so it reaches the
    // caller on awaiting, as a failed request would.
    return engine::Task<void>::FromException(
        std::make_exception_ptr(std::logic_error("[ranked] entering a league is not implemented in memory")));
}

// ---- Use cases.

engine::Task<std::vector<RankedPtr>> CurrentRankedsFinder::Execute() {
    // This and the other Execute methods are not coroutines: they return the repository's task
    // directly and keep no state of their own while it runs. The text names the field that is
    // passed on.
    return ForwardTo(m_Repository, "CurrentRankedsFinder.m_Repository",
                     [](RankedRepository& repository) { return repository.Current(); });
}

engine::Task<Zentrik::InventoryItemPtr> RankedClaimer::Execute(RankedPtr ranked) {
    // The lambda refers to this function's parameter, so it has to run before Execute returns, and
    // only once: the move leaves the pointer null.
    return ForwardTo(m_Repository, "RankedClaimer.m_Repository",
                     [&ranked](RankedRepository& repository) { return repository.Claim(std::move(ranked)); });
}

engine::Task<RankedParticipatorPtr> MeParticipatorFinder::Execute() {
    return ForwardTo(m_Repository, "MeParticipatorFinder.m_Repository",
                     [](RankedParticipatorRepository& repository) { return repository.Me(); });
}

engine::Task<void> RankedParticipant::Execute(RankedPtr ranked) {
    // A null league is not caught here; the REST repository rejects it with std::invalid_argument.
    return ForwardTo(m_Repository, "RankedParticipant.m_Repository", [&ranked](RankedParticipatorRepository& repository) {
        return repository.Participate(std::move(ranked));
    });
}

engine::Task<std::shared_ptr<RankedParticipatorCollection>> RankedParticipatorFinder::Execute(RankedPtr ranked,
                                                                                               std::int32_t page) {
    // The page is copied into the lambda, while the league is captured by reference and moved on
    // to the repository.
    return ForwardTo(m_Repository, "RankedParticipatorFinder.m_Repository",
                     [&ranked, page](RankedParticipatorRepository& repository) {
                         return repository.OfRanked(std::move(ranked), page);
                     });
}

}  // namespace zk
