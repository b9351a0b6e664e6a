/*
 * Fetches the current quests and claims their rewards over HTTP, turning the JSON records into
 * Quest, QuestCategory and InventoryItem objects. FromResponse and RewardItem do the conversion
 * without any request, and RewardItem serves both the quest list and the claim's answer. Answers
 * that lack a needed part end in MalformedAnswer. QuestFinder and QuestClaimer at the end only
 * forward to whichever repository they are given.
 */
#include "profile/QuestRepository.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "profile/UncompletedQuest.hpp"

namespace zk {

namespace {

// The one refusal status that Claim turns into UncompletedQuest.
constexpr std::int32_t kIncompleteStatus = 400;

// Keeps the answer's order, which decides what Quest::Reward() returns, as that is the first item.
std::vector<Zentrik::InventoryItemPtr> RewardItems(const std::vector<QuestRewardResponse>& rewards) {
    std::vector<Zentrik::InventoryItemPtr> items;
    items.reserve(rewards.size());
    for (const QuestRewardResponse& reward : rewards) items.push_back(APIQuestRepository::RewardItem(reward));
    return items;
}

// Sends the claim; the caller maps its failure.
engine::Task<std::shared_ptr<QuestClaimHttpResponse>> SendClaim(const APIRequest& request, const std::string& questId) {
    engine::WebForm form;
    form.AddField("questId", questId);
    return request.Post<QuestClaimHttpResponse>("/quests/claim", std::move(form));
}

}  // namespace

Zentrik::InventoryItemPtr APIQuestRepository::RewardItem(const QuestRewardResponse& reward) {
    // The amount becomes a float, which holds whole numbers exactly only up to 16777216; larger
    // amounts may be rounded.
    return std::make_shared<Zentrik::InventoryItem>(reward.id, "", static_cast<float>(reward.amount), reward.index,
                                                    reward.isCrypto);
}

std::shared_ptr<QuestCollection> APIQuestRepository::FromResponse(const QuestHttpResponseRoot& response) {
    // An empty category list passes and gives an empty collection; only a missing one fails.
    if (!response.data || !response.data->categories)
        throw MalformedAnswer("[quests] GET /quests/current: the answer has no data.categories");
    std::vector<QuestCategoryPtr> categories;
    for (const QuestResponseCategory& category : *response.data->categories) {
        std::vector<QuestPtr> quests;
        for (const QuestResponse& quest : category.quests) {
            // Checked before building the Quest, whose constructor would throw
            // std::invalid_argument instead. One quest without rewards fails the whole answer,
            // while a category without quests is accepted.
            if (quest.rewards.empty())
                throw MalformedAnswer("[quests] GET /quests/current: quest \"" + quest.id + "\" has no rewards");
            quests.push_back(std::make_shared<Quest>(quest.id, quest.description, quest.progress, quest.maxProgress,
                                                     quest.type, quest.status, RewardItems(quest.rewards)));
        }
        categories.push_back(
            std::make_shared<QuestCategory>(category.category, category.endsAt, category.isCrypto, std::move(quests)));
    }
    return std::make_shared<QuestCollection>(std::move(categories));
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::shared_ptr<QuestCollection>> APIQuestRepository::Current() {
    engine::Task<std::shared_ptr<QuestHttpResponseRoot>> answer =
        RequireReference(_request, "APIQuestRepository._request").Get<QuestHttpResponseRoot>("/quests/current");
    std::shared_ptr<QuestHttpResponseRoot> response = co_await answer;
    if (!response) throw MalformedAnswer("[quests] GET /quests/current: the answer is empty");
    co_return FromResponse(*response);
}

// Takes the pointer by value, so the coroutine holds its own share of the quest across the await.
engine::Task<std::vector<Zentrik::InventoryItemPtr>> APIQuestRepository::Claim(QuestPtr quest) {
    if (!quest) throw std::invalid_argument("[quests] Claim was given no quest");
    engine::Task<std::shared_ptr<QuestClaimHttpResponse>> answer =
        SendClaim(RequireReference(_request, "APIQuestRepository._request"), quest->Id());
    std::shared_ptr<QuestClaimHttpResponse> response;
    // Carries the outcome out of the handler, so that UncompletedQuest is not thrown while the
    // HttpException is still being handled.
    bool incomplete = false;
    try {
        response = co_await answer;
    } catch (const HttpException& refused) {
        // Other statuses are rethrown as the same exception, so callers can still read the status
        // code.
        if (refused.StatusCode() != kIncompleteStatus) throw;
        incomplete = true;
    }
    // Thrown outside the handler: the claim was refused because the quest is not completed on the server.
    if (incomplete) throw UncompletedQuest();
    // Only a missing list is an error here: an empty one gives an empty result, unlike a listed
    // quest, which must have a reward.
    if (!response || !response->data || !response->data->rewards)
        throw MalformedAnswer("[quests] POST /quests/claim: the answer has no data.rewards");
    co_return RewardItems(*response->data->rewards);
}

engine::Task<std::shared_ptr<QuestCollection>> QuestFinder::Execute() {
    return ForwardTo(m_QuestRepository, "QuestFinder.m_QuestRepository",
                     [](QuestRepository& repository) { return repository.Current(); });
}

engine::Task<std::vector<Zentrik::InventoryItemPtr>> QuestClaimer::Execute(QuestPtr quest) {
    // A null quest is not checked here; it goes on to the repository, and
    // APIQuestRepository::Claim rejects it. The lambda moves from the borrowed parameter, so it
    // must run once, before Execute returns.
    return ForwardTo(m_QuestRepository, "QuestClaimer.m_QuestRepository",
                     [&quest](QuestRepository& repository) { return repository.Claim(std::move(quest)); });
}

}  // namespace zk
