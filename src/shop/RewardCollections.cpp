/*
 * Splits a prize list into views for display and builds the showcase from them. Null entries and
 * boxes are filtered out first; the ShowCase constructor then turns skin items into stage heroes
 * and leaves the rest as item cards, so a non-box item lands in either m_HeroCollection or
 * m_CardCollection, not both. A skin item that cannot be staged falls back to a card instead of
 * failing the whole showcase.
 */
#include "shop/RewardCollections.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Log.hpp"

namespace zk::Zentrik {

std::vector<InventoryItemPtr> RewardCollection::Rewards() const {
    std::vector<InventoryItemPtr> out;
    for (const InventoryItemPtr& item : m_Rewards)
        if (item && !item->IsBox()) out.push_back(item);
    return out;
}

std::vector<InventoryItemPtr> RewardCollection::Boxes() const {
    std::vector<InventoryItemPtr> out;
    for (const InventoryItemPtr& item : m_Rewards)
        if (item && item->IsBox()) out.push_back(item);
    return out;
}

// Adds up equal item ids, leaving out boxes, skins and heroes: amounts 3 and 4 of one id become a
// single entry of 7, with the name, index and crypto flag of the first.
std::vector<InventoryItemPtr> RewardCollection::SumRewards() const {
    std::vector<InventoryItemPtr> merged;
    for (const InventoryItemPtr& item : Rewards()) {
        // IsSkin covers the weapon skins (item 12 either way), so no attributes are read here.
        if (item->IsSkin() || item->IsHero()) continue;
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&item](const InventoryItemPtr& entry) { return entry->ItemId() == item->ItemId(); });
        // The first of an id is entered as a new InventoryItem, so that IncreaseAmount changes the
        // sum and not the item held in m_Rewards.
        if (same == merged.end())
            merged.push_back(std::make_shared<InventoryItem>(item->ItemId(), item->ItemName(), item->ItemAmount(),
                                                             item->ItemIndex(), item->IsCrypto(), item->Attributes()));
        else
            (*same)->IncreaseAmount(item->ItemAmount());
    }
    return merged;
}

std::vector<HeroPtr> SkinCollection::ToHeros() const {
    std::vector<HeroPtr> out;
    out.reserve(m_Skins.size());
    for (const std::shared_ptr<HeroSkin>& skin : m_Skins) out.push_back(Hero::FromSkin(skin));
    return out;
}

namespace {

bool Carried(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

HeroPtr ShowCase::StageHeroOfSkinItem(const InventoryItem& item) {
    const std::shared_ptr<Attributes>& attributes = item.Attributes();
    // Empty text counts as missing. The test also guards the dereference of the optional type
    // below.
    if (!attributes || !Carried(attributes->serie) || !Carried(attributes->type) || !Carried(attributes->asset)) {
        engine::Log::Error("[showcase] skin item (index " + std::to_string(item.ItemIndex()) +
                           ") lacks its serie, type or asset; it is shown as an item card");
        return nullptr;
    }
    try {
        return Hero::FromSkin(std::make_shared<HeroSkin>(std::to_string(item.ItemId()), attributes->serie,
                                                         *attributes->type, attributes->asset, ""));
    } catch (const std::exception& error) {
        engine::Log::Error("[showcase] skin item (index " + std::to_string(item.ItemIndex()) +
                           ") cannot be shown on the stage (" + error.what() + "); it is shown as an item card");
        return nullptr;
    }
}

ShowCase::ShowCase(std::shared_ptr<Zentrik::RewardCollection> rewards,
                   const std::shared_ptr<Zentrik::HeroCollection>& heros,
                   std::shared_ptr<Zentrik::SkinCollection> skins)
    : m_RewardCollection(std::move(rewards)), m_SkinCollection(std::move(skins)) {
    // Tests the members, since the parameters rewards and skins were moved from above and are null
    // by now.
    if (!m_RewardCollection || !heros || !m_SkinCollection)
        throw std::invalid_argument("[showcase] a showcase needs its rewards, heroes and skins");
    // Stage order: the given heroes, then the skins, then the skin items found among the rewards.
    std::vector<HeroPtr> all = heros->Heros();
    for (HeroPtr& hero : m_SkinCollection->ToHeros()) all.push_back(std::move(hero));
    std::vector<InventoryItemPtr> cards;
    for (const InventoryItemPtr& item : m_RewardCollection->Rewards()) {
        HeroPtr staged = item->IsSkin() ? StageHeroOfSkinItem(*item) : nullptr;
        if (staged)
            all.push_back(std::move(staged));
        else
            cards.push_back(item);
    }
    m_CardCollection = std::make_shared<Zentrik::RewardCollection>(std::move(cards));
    m_HeroCollection = std::make_shared<Zentrik::HeroCollection>(std::move(all));
}

// Boxes are not counted: two heroes, one skin, a box and three other rewards, one of them a
// stageable skin, give 2 cards and 4 heroes, so 6.
int ShowCase::Total() const {
    return static_cast<int>(m_CardCollection->Items().size() + m_HeroCollection->Heros().size());
}

}  // namespace zk::Zentrik
