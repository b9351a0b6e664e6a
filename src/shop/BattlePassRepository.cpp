/*
 * Builds battle pass tracks by joining three answers: the prize tables, the player's purchases and
 * the season's points from the full profile. OfSeasson and OfSeassonAndType fetch these in turn
 * and hand each track to BuildTrack, but only OfSeasson takes the tables through the cache that
 * Info fills. Purchases and claims are posted as forms, and a claim's answer is turned into heroes
 * and items. A second repository answers the same calls from a fixed set in memory, and the use
 * cases at the end forward to the repository they hold. An answer that lacks a needed part fails
 * the task with MalformedAnswer.
 */
#include "shop/BattlePassRepository.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"

namespace zk::Zentrik {

namespace {

constexpr const char* kRequestField = "APIBattlePassRepository._request";

std::string Decimal(std::int32_t value) { return std::to_string(value); }
// Paths and form fields carry the track as its number, so CRYPTO is sent as "2". Renumbering the
// enum would change what the backend is asked for.
std::string Decimal(BattlePassType type) { return std::to_string(static_cast<std::int32_t>(type)); }

// The words match the member names in the answers, which is why FREE reads "normal". Here they
// serve only the error texts; no member is looked up by them. The final return also covers a value
// outside the enum.
const char* TrackName(BattlePassType type) {
    switch (type) {
        case BattlePassType::FREE:
            return "normal";
        case BattlePassType::GOLD:
            return "gold";
        case BattlePassType::CRYPTO:
            break;
    }
    return "crypto";
}

// The track `member` of an answer, or MalformedAnswer naming it.
template <typename Track>
const Track& Require(const std::optional<Track>& track, const std::string& what) {
    if (!track) throw MalformedAnswer("[battle-pass] " + what + " is missing");
    // The reference points into the caller's optional, so the answer holding it has to stay alive
    // while it is used.
    return *track;
}

// GET path as Answer through the request component behind the handle (looked up now: the repository may be
// gone after an earlier request); an empty answer is malformed.
template <typename Answer>
engine::Task<std::shared_ptr<Answer>> Fetch(engine::Ref<APIRequest> request, std::string path) {
    // Handle and path are taken by value so that they live in the coroutine's frame. Callers build
    // the path as a temporary that is gone before they await the task, and the path is read again
    // below for the error text.
    engine::Task<std::shared_ptr<Answer>> answer = RequireReference(request, kRequestField).Get<Answer>(path);
    std::shared_ptr<Answer> response = co_await answer;
    if (!response) throw MalformedAnswer("[battle-pass] GET " + path + ": the answer is empty");
    co_return response;
}

}  // namespace

// Null means that the season's tables are not stored yet, which Info takes as its cue to fetch
// them.
std::shared_ptr<BattlePassInfoHttpResponse> APIBattlePassRepository::CachedInfo(std::int32_t seasson) {
    return SharedData<BattlePassInfoHttpResponse>::Instance().GetStored(SharedDataKeys::BattlePassInfo(seasson));
}

// Spreads the prize list and the claimed list over arrays indexed by step, then walks the steps in
// order, so that entry i of the result is step i + 1 even where the answer has gaps. The rewards
// copy what they need, so info and purchase may go away after the call.
std::vector<BattlePassRewardPtr> APIBattlePassRepository::BuildTrack(const BattlePassHttpResponse& info,
                                                                     const BattlePassPurchasedResponse& purchase,
                                                                     std::int32_t seasson, BattlePassType type,
                                                                     std::int32_t seassonPoints, bool uniqueSteps) {
    const std::string track = TrackName(type);
    const std::vector<BattlePassInfoRewardHttpResponse>& prizes =
        Require(info.prizes, "the prizes of the " + track + " track");
    // Only a bought track must carry its claimed list. On a track that is not bought the list may
    // be missing, and if present it is ignored.
    if (purchase.isPurchased && !purchase.claimeds)
        throw MalformedAnswer("[battle-pass] the bought " + track + " track has no claimed steps");

    // Index 0 unused: steps are 1 to 150; prizes outside them are ignored.
    std::array<const BattlePassInfoRewardHttpResponse*, kSteps + 1> byStep{};
    for (const BattlePassInfoRewardHttpResponse& prize : prizes) {
        if (prize.step < 1 || prize.step > kSteps) continue;
        const BattlePassInfoRewardHttpResponse*& slot = byStep[static_cast<std::size_t>(prize.step)];
        // The first prize listed for a step takes the slot. If step 7 is listed twice, OfSeasson,
        // which passes uniqueSteps as true, fails, while OfSeassonAndType keeps the first entry
        // and drops the second.
        if (!slot) {
            slot = &prize;
        } else if (uniqueSteps) {
            throw MalformedAnswer("[battle-pass] the " + track + " track lists step " + Decimal(prize.step) + " twice");
        }
    }
    std::array<bool, kSteps + 1> claimed{};
    if (purchase.isPurchased) {
        for (std::int32_t step : *purchase.claimeds)
            if (step >= 1 && step <= kSteps) claimed[static_cast<std::size_t>(step)] = true;
    }

    std::vector<BattlePassRewardPtr> rewards;
    rewards.reserve(kSteps);
    for (std::int32_t step = 1; step <= kSteps; ++step) {
        // One point opens one step. With 6 points on a bought track, step 6 is open (6 < 6 is
        // false) and step 7 is locked (6 < 7). On a track that is not bought every step is locked,
        // whatever the points.
        const bool locked = !purchase.isPurchased || seassonPoints < step;
        const BattlePassInfoRewardHttpResponse* prize = byStep[static_cast<std::size_t>(step)];
        // A step without a prize still gets its number and lock flag, but a claim recorded for it
        // is not shown, since the empty record is built as unclaimed.
        if (prize)
            rewards.push_back(std::make_shared<BattlePassReward>(
                prize->id, prize->amount, prize->name, claimed[static_cast<std::size_t>(step)], locked, step, seasson,
                type, std::make_shared<Attributes>(prize->attributes)));
        else
            rewards.push_back(std::make_shared<EmptyBattlePassReward>(locked, step));
    }
    return rewards;
}

// A season missing from the profile is an error and not zero points; otherwise a bought track
// would appear fully locked with no hint of the cause.
std::int32_t APIBattlePassRepository::SeassonPoints(const ProfileHttpResponse& profile, std::int32_t seasson) {
    for (const ProfileBattlePassSeassonHttpResponse& entry : profile.data.profile.battlePassSeassons)
        if (entry.seassonId == seasson) return entry.battlePassPoint.value;
    throw MalformedAnswer("[battle-pass] the profile has no points for season " + Decimal(seasson));
}

// Only locals past the first await: the component may be destroyed while the requests run; the request
// component is looked up again through its handle before each request.
engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> APIBattlePassRepository::Info(engine::Ref<APIRequest> request,
                                                                                        std::int32_t seasson) {
    if (std::shared_ptr<BattlePassInfoHttpResponse> cached = CachedInfo(seasson)) co_return cached;
    engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> answer =
        Fetch<BattlePassInfoHttpResponse>(std::move(request), "/battle-pass/info/" + Decimal(seasson));
    std::shared_ptr<BattlePassInfoHttpResponse> info = co_await answer;
    // Reached only when the fetch succeeded, so a failed request leaves nothing in the cache and
    // the next call asks again.
    SharedData<BattlePassInfoHttpResponse>::Instance().Store(SharedDataKeys::BattlePassInfo(seasson), info);
    co_return info;
}

// Run for its side effect: the tables are dropped here and remain in shared data. A failed fetch
// reaches whoever awaits this task.
engine::Task<void> APIBattlePassRepository::LoadCache(std::int32_t seasson) {
    engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> info = Info(_request, seasson);
    co_await info;
}

engine::Task<std::vector<BattlePassPtr>> APIBattlePassRepository::OfSeasson(std::int32_t seasson) {
    // Copied before the first await, because the member must not be read once the component may
    // have been destroyed.
    const engine::Ref<APIRequest> request = _request;
    engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> infoTask = Info(request, seasson);
    const std::shared_ptr<BattlePassInfoHttpResponse> info = co_await infoTask;

    engine::Task<std::shared_ptr<BattlePassPurchasedHttpResponse>> purchasedTask =
        Fetch<BattlePassPurchasedHttpResponse>(request, "/battle-pass/purchased/" + Decimal(seasson));
    const std::shared_ptr<BattlePassPurchasedHttpResponse> purchased = co_await purchasedTask;
    engine::Task<std::shared_ptr<ProfileHttpResponse>> profileTask =
        Fetch<ProfileHttpResponse>(request, "/profile/full");
    const std::shared_ptr<ProfileHttpResponse> profile = co_await profileTask;

    // The season's own points decide its locks, whichever season is running now.
    const std::int32_t points = SeassonPoints(*profile, seasson);
    // Both references look into answers kept alive by info and purchased. The tables may be the
    // cached record, so treat them as read-only.
    const BattlePassInfoDataHttpResponse& tables = info->data;
    const BattlePassPurchasedDataHttpResponse& bought = purchased->data;
    // The order must follow the enum's values, because the loop casts the index to the track type:
    // index 1 becomes GOLD and has to be paired with the gold members.
    const std::array<
        std::pair<const std::optional<BattlePassHttpResponse>*, const std::optional<BattlePassPurchasedResponse>*>, 3>
        tracks = {{{&tables.normal, &bought.normal}, {&tables.gold, &bought.gold}, {&tables.crypto, &bought.crypto}}};
    std::vector<BattlePassPtr> passes;
    passes.reserve(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto type = static_cast<BattlePassType>(i);
        const std::string track = TrackName(type);
        // One missing track fails the whole season; no shorter list is returned.
        const BattlePassPurchasedResponse& purchase =
            Require(*tracks[i].second, "the purchase of the " + track + " track");
        passes.push_back(
            std::make_shared<BattlePass>(seasson, type, purchase.isPurchased, points,
                                         BuildTrack(Require(*tracks[i].first, "the " + track + " track's prizes"),
                                                    purchase, seasson, type, points, true)));
    }
    co_return passes;
}

// Fetches a single track, for example with the suffix "2/1" for season 2 and GOLD. It goes past
// the cache on purpose of its key: that names only the season, and a one-track answer stored there
// would leave OfSeasson without its normal, gold and crypto tables.
engine::Task<BattlePassPtr> APIBattlePassRepository::OfSeassonAndType(std::int32_t seasson, BattlePassType type) {
    const engine::Ref<APIRequest> request = _request;
    const std::string suffix = Decimal(seasson) + "/" + Decimal(type);
    engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> infoTask =
        Fetch<BattlePassInfoHttpResponse>(request, "/battle-pass/info/" + suffix);
    const std::shared_ptr<BattlePassInfoHttpResponse> info = co_await infoTask;
    engine::Task<std::shared_ptr<BattlePassPurchasedHttpResponse>> purchasedTask =
        Fetch<BattlePassPurchasedHttpResponse>(request, "/battle-pass/purchased/" + suffix);
    const std::shared_ptr<BattlePassPurchasedHttpResponse> purchased = co_await purchasedTask;
    engine::Task<std::shared_ptr<ProfileHttpResponse>> profileTask =
        Fetch<ProfileHttpResponse>(request, "/profile/full");
    const std::shared_ptr<ProfileHttpResponse> profile = co_await profileTask;

    const BattlePassPurchasedResponse& purchase = Require(purchased->data.purchased, "data.purchased");
    const std::int32_t points = SeassonPoints(*profile, seasson);
    // Season and type come from the arguments; the copies of them inside the answers are not
    // compared.
    co_return std::make_shared<BattlePass>(
        seasson, type, purchase.isPurchased, points,
        BuildTrack(Require(info->data.battlePass, "data.battlePass"), purchase, seasson, type, points, false));
}

// The member handle is read directly here and in the other posts, because each has a single await
// and does not touch the component after it. The answer's content is not used.
engine::Task<void> APIBattlePassRepository::Purchase(std::int32_t seassonId, BattlePassType type) {
    engine::WebForm form;
    form.AddField("seassonId", Decimal(seassonId));
    form.AddField("type", Decimal(type));
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField).Post<APIResponse>("/battle-pass/purchase", std::move(form));
    co_await answer;
}

// Sends an empty form: neither a season nor a quantity is passed along.
engine::Task<void> APIBattlePassRepository::PurchasePoint() {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField).Post<APIResponse>("/battle-pass/purchase-point", engine::WebForm{});
    co_await answer;
}

// Asks for one step's prize and returns it with exactly one side set, the hero or the item. The
// hero member decides which, so it is examined first.
engine::Task<std::shared_ptr<BattlePassClaimedReward>> APIBattlePassRepository::Claim(BattlePassType type,
                                                                                      std::int32_t seasson,
                                                                                      std::int32_t step) {
    engine::WebForm form;
    form.AddField("seassonId", Decimal(seasson));
    form.AddField("type", Decimal(type));
    form.AddField("step", Decimal(step));
    engine::Task<std::shared_ptr<BattlePassHttpClaimResponse>> answer =
        RequireReference(_request, kRequestField)
            .Post<BattlePassHttpClaimResponse>("/battle-pass/claim", std::move(form));
    const std::shared_ptr<BattlePassHttpClaimResponse> response = co_await answer;
    // The hero member must be present even when the prize is an item, so an answer with only an
    // item is rejected here.
    if (!response || !response->data || !response->data->hero)
        throw MalformedAnswer("[battle-pass] POST /battle-pass/claim: the answer has no data.hero");
    const nlohmann::json& hero = *response->data->hero;
    if (hero.is_object()) {
        auto id = hero.find("id");
        // An id that is present and not null makes it a hero: {"id": ""} is read as one, while {}
        // and {"id": null} go on to the item below.
        if (id != hero.end() && !id->is_null())
            co_return std::make_shared<BattlePassClaimedReward>(
                Hero::FromResponse(engine::json::ReadRecord<HeroHttpResponse>(hero)), nullptr);
    } else {
        throw MalformedAnswer("[battle-pass] POST /battle-pass/claim: data.hero is not an object");
    }
    if (!response->data->item)
        throw MalformedAnswer("[battle-pass] POST /battle-pass/claim: the answer has neither a hero nor an item");
    co_return std::make_shared<BattlePassClaimedReward>(nullptr, InventoryItem::FromGrantedItem(*response->data->item));
}

// Turns the claimed lists into one showcase, keeping the order of the answer. Empty lists give
// empty collections, not a null result.
engine::Task<std::shared_ptr<ShowCase>> APIBattlePassRepository::ClaimAll(std::int32_t seasson) {
    engine::WebForm form;
    form.AddField("seassonId", Decimal(seasson));
    engine::Task<std::shared_ptr<BattlePassHttpClaimFullResponse>> answer =
        RequireReference(_request, kRequestField)
            .Post<BattlePassHttpClaimFullResponse>("/battle-pass/claim-all", std::move(form));
    const std::shared_ptr<BattlePassHttpClaimFullResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[battle-pass] POST /battle-pass/claim-all: the answer is empty");
    std::vector<InventoryItemPtr> items;
    items.reserve(response->data.items.size());
    for (const InventoryItemHttpResponse& item : response->data.items)
        items.push_back(InventoryItem::FromGrantedItem(item));
    std::vector<HeroPtr> heroes;
    heroes.reserve(response->data.heroes.size());
    for (const HeroHttpResponse& hero : response->data.heroes) heroes.push_back(Hero::FromResponse(hero));
    // The answer carries only items and heroes, so the skin collection is always empty.
    co_return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                         std::make_shared<HeroCollection>(std::move(heroes)),
                                         std::make_shared<SkinCollection>(std::vector<std::shared_ptr<HeroSkin>>{}));
}

// ---- The demonstration set.

MemoryBattlePassRepository::MemoryBattlePassRepository() {
    struct Row {
        std::int32_t seasson;
        BattlePassType type;
        bool purchased;
    };
    constexpr Row kRows[] = {
        {0, BattlePassType::FREE, true}, {0, BattlePassType::GOLD, false}, {0, BattlePassType::CRYPTO, false},
        {1, BattlePassType::FREE, true}, {1, BattlePassType::GOLD, true},  {1, BattlePassType::CRYPTO, true},
    };
    for (const Row& row : kRows)
        m_MemoryBattlePass.push_back(
            std::make_shared<BattlePass>(row.seasson, row.type, row.purchased, 6, std::vector<BattlePassRewardPtr>{}));
}

// Hands out the stored pass itself in a finished task. A pair outside the set, such as season 2
// with GOLD, gives null and no error, so callers have to test the result.
engine::Task<BattlePassPtr> MemoryBattlePassRepository::OfSeassonAndType(std::int32_t seasson, BattlePassType type) {
    for (const BattlePassPtr& pass : m_MemoryBattlePass)
        if (pass->Seasson() == seasson && pass->Type() == type) return engine::Task<BattlePassPtr>::FromResult(pass);
    return engine::Task<BattlePassPtr>::FromResult(nullptr);
}

// Gives an empty list for any season; the fixed passes are reached through OfSeassonAndType.
engine::Task<std::vector<BattlePassPtr>> MemoryBattlePassRepository::OfSeasson(std::int32_t /*seasson*/) {
    return engine::Task<std::vector<BattlePassPtr>>::FromResult({});
}

// Finishes at once and changes nothing, so a pass keeps the purchased flag it was built with.
engine::Task<void> MemoryBattlePassRepository::Purchase(std::int32_t /*seassonId*/, BattlePassType /*type*/) {
    return engine::Task<void>::CompletedTask();
}

engine::Task<void> MemoryBattlePassRepository::PurchasePoint() { return engine::Task<void>::CompletedTask(); }

// This is no coroutine, so errors are returned as a failed task; a throw would escape from the
// call itself and not from the await.
engine::Task<std::shared_ptr<BattlePassClaimedReward>> MemoryBattlePassRepository::Claim(BattlePassType type,
                                                                                         std::int32_t seasson,
                                                                                         std::int32_t step) {
    using Result = engine::Task<std::shared_ptr<BattlePassClaimedReward>>;
    for (const BattlePassPtr& pass : m_MemoryBattlePass) {
        if (pass->Seasson() != seasson || pass->Type() != type) continue;
        for (const BattlePassRewardPtr& reward : pass->Rewards()) {
            if (reward->Index() != step) continue;
            return Result::FromResult(std::make_shared<BattlePassClaimedReward>(
                nullptr, std::make_shared<InventoryItem>(reward->Id(), reward->Name(),
                                                         static_cast<float>(reward->Amount()), 1, false)));
        }
        // The set holds one pass per season and type, so once its rewards have been searched the
        // remaining passes cannot match.
        break;
    }
    // An unknown pass and an unknown step both end here.
    return Result::FromException(std::make_exception_ptr(std::out_of_range(
        "[battle-pass] the demonstration season " + Decimal(seasson) + " has no reward at step " + Decimal(step))));
}

// The result is null, where the API repository gives a showcase, so callers must test it before
// use.
engine::Task<std::shared_ptr<ShowCase>> MemoryBattlePassRepository::ClaimAll(std::int32_t /*seasson*/) {
    return engine::Task<std::shared_ptr<ShowCase>>::FromResult(nullptr);
}

engine::Task<void> MemoryBattlePassRepository::LoadCache(std::int32_t /*seasson*/) {
    return engine::Task<void>::FromException(
        std::make_exception_ptr(std::logic_error("[battle-pass] the demonstration repository has no cache to load")));
}

// ---- Use cases.

namespace {
// Shared by the use cases that forward through m_BattlePassRepository; StaticDataNetworkLoader has
// its own field and passes its own name.
constexpr const char* kRepositoryField = "BattlePassUseCase.m_BattlePassRepository";
}  // namespace

engine::Task<std::vector<BattlePassPtr>> BattlePassFinder::Execute(std::int32_t seasson) {
    return ForwardTo(m_BattlePassRepository, kRepositoryField,
                     [seasson](BattlePassRepository& repository) { return repository.OfSeasson(seasson); });
}

// Claims the step that the reward itself names. Pass only steps with a prize: an empty step
// reports season 0 and FREE whatever track it stands in, so the claim would go to the wrong pass.
engine::Task<std::shared_ptr<BattlePassClaimedReward>> BattlePassClaimer::Execute(const BattlePassRewardPtr& reward) {
    if (!reward)
        return engine::Task<std::shared_ptr<BattlePassClaimedReward>>::FromException(
            std::make_exception_ptr(std::invalid_argument("[battle-pass] BattlePassClaimer was given no reward")));
    // The lambda holds the reward by reference, so it has to run while the caller's pointer is
    // alive. Claim then takes type, season and step by value.
    return ForwardTo(m_BattlePassRepository, kRepositoryField, [&reward](BattlePassRepository& repository) {
        return repository.Claim(reward->Type(), reward->Seasson(), reward->Index());
    });
}

engine::Task<std::shared_ptr<ShowCase>> BattlePassFullClaimer::Execute(std::int32_t seasson) {
    return ForwardTo(m_BattlePassRepository, kRepositoryField,
                     [seasson](BattlePassRepository& repository) { return repository.ClaimAll(seasson); });
}

engine::Task<void> BattlePassPurchaser::Execute(std::int32_t seasson, BattlePassType type) {
    return ForwardTo(m_BattlePassRepository, kRepositoryField,
                     [seasson, type](BattlePassRepository& repository) { return repository.Purchase(seasson, type); });
}

engine::Task<void> BattlePassPointPurchaser::Execute() {
    return ForwardTo(m_BattlePassRepository, kRepositoryField,
                     [](BattlePassRepository& repository) { return repository.PurchasePoint(); });
}

// Loads season 1's tables ahead of time, so that a later OfSeasson(1) can skip that request; the
// tables of other seasons are fetched on first use. It needs a repository with a cache, as the
// in-memory one answers LoadCache with an error.
engine::Task<void> StaticDataNetworkLoader::Execute() {
    return ForwardTo(m_APIBattlePassRepository, "StaticDataNetworkLoader.m_APIBattlePassRepository",
                     [](BattlePassRepository& repository) { return repository.LoadCache(1); });
}

}  // namespace zk::Zentrik
