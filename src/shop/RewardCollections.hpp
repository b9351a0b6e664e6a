#pragma once
// What a grant shows in the showcase: the won items, heroes and skins. Every granting feature (reward tracks,
// boxes, quests, ranked seasons, roulette, battle pass, purchases, previews) builds these records; the
// showcase plays them. Plain records over shared lists: nothing is copied, nothing changes after building.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Math.hpp"
#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

class RewardCollection : public Params {
public:
    explicit RewardCollection(std::vector<InventoryItemPtr> rewards) : m_Rewards(std::move(rewards)) {}

    // The items as given.
    [[nodiscard]] const std::vector<InventoryItemPtr>& Items() const { return m_Rewards; }
    // The items that are not boxes, in order (skins and hero items stay).
    [[nodiscard]] std::vector<InventoryItemPtr> Rewards() const;
    // The boxes, in order.
    [[nodiscard]] std::vector<InventoryItemPtr> Boxes() const;
    // Rewards() without skins and hero items, merged by item id: one new entry per id in order of first
    // occurrence, carrying the first item's fields and the summed amount. The items themselves are unchanged.
    [[nodiscard]] std::vector<InventoryItemPtr> SumRewards() const;

private:
    std::vector<InventoryItemPtr> m_Rewards;
};

class HeroCollection : public Params {
public:
    explicit HeroCollection(std::vector<HeroPtr> heros) : m_Heros(std::move(heros)) {}
    [[nodiscard]] const std::vector<HeroPtr>& Heros() const { return m_Heros; }

private:
    std::vector<HeroPtr> m_Heros;
};

class SkinCollection : public Params {
public:
    explicit SkinCollection(std::vector<std::shared_ptr<HeroSkin>> skins) : m_Skins(std::move(skins)) {}
    [[nodiscard]] const std::vector<std::shared_ptr<HeroSkin>>& Skins() const { return m_Skins; }
    // One display hero per skin (Hero::FromSkin), in order; fails as that does.
    [[nodiscard]] std::vector<HeroPtr> ToHeros() const;

private:
    std::vector<std::shared_ptr<HeroSkin>> m_Skins;
};

class ShowCase : public Params {
public:
    // The hero list is the given heroes, then the skins' display heroes, then one display hero per skin item
    // among rewards.Rewards() whose attributes carry serie, type and asset. Such a skin item goes to the stage
    // only: it is no item card. A skin item without them (or whose skin the catalogue cannot name) stays an
    // item card, with one log line. Throws std::invalid_argument for a missing collection, and what
    // SkinCollection::ToHeros throws.
    ShowCase(std::shared_ptr<Zentrik::RewardCollection> rewards, const std::shared_ptr<Zentrik::HeroCollection>& heros,
             std::shared_ptr<Zentrik::SkinCollection> skins);

    [[nodiscard]] const std::shared_ptr<Zentrik::RewardCollection>& RewardCollection() const {
        return m_RewardCollection;
    }
    [[nodiscard]] const std::shared_ptr<Zentrik::HeroCollection>& HeroCollection() const { return m_HeroCollection; }
    [[nodiscard]] const std::shared_ptr<Zentrik::SkinCollection>& SkinCollection() const { return m_SkinCollection; }

    // The items shown as item cards, in order: Rewards() without the skin items that went to the stage.
    [[nodiscard]] const std::shared_ptr<Zentrik::RewardCollection>& CardCollection() const { return m_CardCollection; }

    // Item cards plus heroes on the stage: every reveal once, a box not at all.
    [[nodiscard]] int Total() const;

    // The display hero of a skin item whose attributes carry serie, type and asset; none otherwise (logged).
    static HeroPtr StageHeroOfSkinItem(const InventoryItem& item);

private:
    std::shared_ptr<Zentrik::RewardCollection> m_RewardCollection;
    std::shared_ptr<Zentrik::RewardCollection> m_CardCollection;
    std::shared_ptr<Zentrik::HeroCollection> m_HeroCollection;
    std::shared_ptr<Zentrik::SkinCollection> m_SkinCollection;
};

// The rarity bands of the showcase backgrounds; compared with Hero::RarityId (0-5).
enum class Rarity : std::int32_t {
    COMMON = 0,
    LOW_RARE = 1,
    RARE = 2,
    EPIC = 3,
    LEGENDARY = 4,
    MYTHIC = 5,
    RANDOM = 6,
};

// One designer-set colour entry of the showcase: the background and glow of a rarity.
class HeroRarityBackground : public Params {
public:
    HeroRarityBackground(engine::Color backgroundColor, engine::Color glowColor, Zentrik::Rarity rarity)
        : m_BackgroundColor(backgroundColor), m_GlowColor(glowColor), m_Rarity(rarity) {}

    [[nodiscard]] engine::Color BackgroundColor() const { return m_BackgroundColor; }
    [[nodiscard]] engine::Color GlowColor() const { return m_GlowColor; }
    [[nodiscard]] Zentrik::Rarity Rarity() const { return m_Rarity; }

private:
    engine::Color m_BackgroundColor;
    engine::Color m_GlowColor;
    Zentrik::Rarity m_Rarity;
};

}  // namespace zk::Zentrik
