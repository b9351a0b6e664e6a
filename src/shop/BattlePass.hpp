#pragma once
// The season battle pass as the screens see it: three tracks (FREE, GOLD, CRYPTO) of 150 steps, each step
// holding at most one prize, with the lock and claim flags the repository computed. Plain records; an empty
// step is told by its type (EmptyBattlePassReward), never by its values.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryHttpResponse.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

enum class BattlePassType : std::int32_t {
    FREE = 0,
    GOLD = 1,
    CRYPTO = 2,
};

// One step of one track.
class BattlePassReward : public Params {
public:
    BattlePassReward(std::int32_t id, std::int32_t amount, std::string name, bool claimed, bool locked,
                     std::int32_t index, std::int32_t seasson, BattlePassType type,
                     std::shared_ptr<Zentrik::Attributes> attributes)
        : m_Id(id),
          m_Amount(amount),
          m_Name(std::move(name)),
          m_Claimed(claimed),
          m_Locked(locked),
          m_Index(index),
          m_Seasson(seasson),
          m_Type(type),
          m_Attributes(std::move(attributes)) {}

    // The prize's item id.
    [[nodiscard]] std::int32_t Id() const { return m_Id; }
    [[nodiscard]] std::int32_t Amount() const { return m_Amount; }
    // The backend's name of the prize (shown for hero prizes).
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] bool Claimed() const { return m_Claimed; }
    [[nodiscard]] bool Locked() const { return m_Locked; }
    // The step, 1 to 150.
    [[nodiscard]] std::int32_t Index() const { return m_Index; }
    [[nodiscard]] std::int32_t Seasson() const { return m_Seasson; }
    [[nodiscard]] BattlePassType Type() const { return m_Type; }
    // Never none: a step without attributes carries an empty record.
    [[nodiscard]] const std::shared_ptr<Zentrik::Attributes>& Attributes() const { return m_Attributes; }

    // Item 12 (a hero or weapon skin).
    [[nodiscard]] bool IsSkin() const;
    // 38-43 and 46-51.
    [[nodiscard]] bool IsHero() const;
    // 29, 30 and 31, the mini boxes.
    [[nodiscard]] bool IsMini() const;

private:
    std::int32_t m_Id;
    std::int32_t m_Amount;
    std::string m_Name;
    bool m_Claimed;
    bool m_Locked;
    std::int32_t m_Index;
    std::int32_t m_Seasson;
    BattlePassType m_Type;
    std::shared_ptr<Zentrik::Attributes> m_Attributes;
};

using BattlePassRewardPtr = std::shared_ptr<BattlePassReward>;

// A step without a prize: id and amount -1, "Empty", season 0 and FREE whatever track it stands in.
class EmptyBattlePassReward : public BattlePassReward {
public:
    EmptyBattlePassReward(bool locked, std::int32_t index)
        : BattlePassReward(-1, -1, "Empty", false, locked, index, 0, BattlePassType::FREE,
                           std::make_shared<Zentrik::Attributes>()) {}
};

// One track of one season.
class BattlePass : public Params {
public:
    BattlePass(std::int32_t seasson, BattlePassType type, bool purchased, std::int32_t points,
               std::vector<BattlePassRewardPtr> rewards)
        : m_Seasson(seasson), m_Type(type), m_Purchased(purchased), m_Points(points), m_Rewards(std::move(rewards)) {}

    [[nodiscard]] std::int32_t Seasson() const { return m_Seasson; }
    [[nodiscard]] BattlePassType Type() const { return m_Type; }
    // The backend reports the track as purchased (FREE too).
    [[nodiscard]] bool Purchased() const { return m_Purchased; }
    // The player's points of this season.
    [[nodiscard]] std::int32_t Points() const { return m_Points; }
    // Entry i is step i + 1; 150 entries from the REST repository.
    [[nodiscard]] const std::vector<BattlePassRewardPtr>& Rewards() const { return m_Rewards; }

private:
    std::int32_t m_Seasson;
    BattlePassType m_Type;
    bool m_Purchased;
    std::int32_t m_Points;
    std::vector<BattlePassRewardPtr> m_Rewards;
};

using BattlePassPtr = std::shared_ptr<BattlePass>;

// What one claim gave: a hero or an item (the REST repository sets exactly one).
class BattlePassClaimedReward : public Params {
public:
    BattlePassClaimedReward(HeroPtr hero, InventoryItemPtr item) : m_Hero(std::move(hero)), m_Item(std::move(item)) {}

    [[nodiscard]] const HeroPtr& Hero() const { return m_Hero; }
    [[nodiscard]] const InventoryItemPtr& Item() const { return m_Item; }

private:
    HeroPtr m_Hero;
    InventoryItemPtr m_Item;
};

}  // namespace zk::Zentrik
