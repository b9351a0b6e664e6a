#include "heroes/BoxRepository.hpp"

#include <exception>
#include <string>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "heroes/ItemNames.hpp"

namespace zk::Zentrik {

namespace {

// An item the client can show: one the catalogue names, or a skin, hero or box (their names come from elsewhere).
// A skin must also name a skin the catalogue knows, or its reveal would fail later.
bool Showable(const InventoryItem& item) {
    if (item.IsSkin()) {
        const auto& attributes = *item.Attributes();
        try {
            (void)Hero::FromSkin(
                std::make_shared<HeroSkin>("12", attributes.serie, attributes.type.value_or(""), attributes.asset, ""));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return item.IsHero() || item.IsBox() || ItemNames::GetFromSingleton(item.ItemId()).ItemId() != -1;
}

}  // namespace

std::shared_ptr<BoxRewards> APIBoxRepository::FromResponse(const OpenBoxHttpResponse& response) {
    if (!response.data) throw MalformedAnswer("[box] POST /box/open: the answer has no data");
    std::vector<HeroPtr> heroes;
    heroes.reserve(response.data->heroes.size());
    for (const HeroHttpResponse& hero : response.data->heroes) heroes.push_back(Hero::FromResponse(hero));
    std::vector<InventoryItemPtr> rewards;
    rewards.reserve(response.data->rewards.size());
    for (const OpenBoxRewardHttpResponse& reward : response.data->rewards) {
        auto item = std::make_shared<InventoryItem>(reward.id, ItemNames::GetFromSingleton(reward.id).I18Label(),
                                                    static_cast<float>(reward.amount), reward.index, reward.isCrypto,
                                                    std::make_shared<Attributes>(reward.attributes));
        // The backend granted it, but the client has nothing to show it with: left out, the rest goes on.
        if (!Showable(*item)) {
            engine::Log::Error("[box] POST /box/open: item " + std::to_string(reward.id) +
                               " is unknown to the client and is left out of the box's prizes");
            continue;
        }
        rewards.push_back(std::move(item));
    }
    return std::make_shared<BoxRewards>(std::move(heroes), std::move(rewards));
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::shared_ptr<BoxRewards>> APIBoxRepository::Open(std::int32_t boxId) {
    engine::WebForm form;
    form.AddField("boxId", std::to_string(boxId));
    engine::Task<std::shared_ptr<OpenBoxHttpResponse>> answer =
        RequireReference(_request, "APIBoxRepository._request").Post<OpenBoxHttpResponse>("/box/open", std::move(form));
    std::shared_ptr<OpenBoxHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[box] POST /box/open: the answer is empty");
    co_return FromResponse(*response);
}

engine::Task<std::shared_ptr<BoxRewards>> BoxOpener::Execute(std::int32_t boxId) {
    return ForwardTo(m_Repository, "BoxOpener.m_Repository",
                     [boxId](BoxRepository& repository) { return repository.Open(boxId); });
}

}  // namespace zk::Zentrik
