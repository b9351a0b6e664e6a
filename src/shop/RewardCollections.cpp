#include "shop/RewardCollections.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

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

std::vector<InventoryItemPtr> RewardCollection::SumRewards() const {
    std::vector<InventoryItemPtr> merged;
    for (const InventoryItemPtr& item : Rewards()) {
        // IsSkin covers the weapon skins (item 12 either way), so no attributes are read here.
        if (item->IsSkin() || item->IsHero()) continue;
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&item](const InventoryItemPtr& entry) { return entry->ItemId() == item->ItemId(); });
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

// A display hero for a skin item: the item id as the skin's id, the attributes' serie, type and asset.
HeroPtr HeroOfSkinItem(const InventoryItem& item) {
    const std::shared_ptr<Attributes>& attributes = item.Attributes();
    if (!attributes)
        throw MissingItemAttributes("[showcase] skin item (index " + std::to_string(item.ItemIndex()) +
                                    ") has no attributes to show it by");
    return Hero::FromSkin(std::make_shared<HeroSkin>(std::to_string(item.ItemId()), attributes->serie,
                                                     attributes->type.value_or(std::string()), attributes->asset, ""));
}

}  // namespace

ShowCase::ShowCase(std::shared_ptr<Zentrik::RewardCollection> rewards,
                   const std::shared_ptr<Zentrik::HeroCollection>& heros,
                   std::shared_ptr<Zentrik::SkinCollection> skins)
    : m_RewardCollection(std::move(rewards)), m_SkinCollection(std::move(skins)) {
    if (!m_RewardCollection || !heros || !m_SkinCollection)
        throw std::invalid_argument("[showcase] a showcase needs its rewards, heroes and skins");
    std::vector<HeroPtr> all = heros->Heros();
    for (HeroPtr& hero : m_SkinCollection->ToHeros()) all.push_back(std::move(hero));
    for (const InventoryItemPtr& item : m_RewardCollection->Rewards())
        if (item->IsSkin()) all.push_back(HeroOfSkinItem(*item));
    m_HeroCollection = std::make_shared<Zentrik::HeroCollection>(std::move(all));
}

int ShowCase::Total() const {
    return static_cast<int>(m_RewardCollection->Rewards().size() + m_HeroCollection->Heros().size());
}

}  // namespace zk::Zentrik
