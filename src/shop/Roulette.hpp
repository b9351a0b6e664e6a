#pragma once
// The prize wheel: its slots, a spin's result and the signature pair of an advert spin. Plain records built by
// the profile repository; the backend decides every prize. The use cases are in RewardTrackUseCases.hpp.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

// One wheel slot.
class RouletteReward : public Params {
public:
    RouletteReward(std::string id, std::int32_t probability, std::string rank, InventoryItemPtr reward)
        : m_Id(std::move(id)), m_Probability(probability), m_Rank(std::move(rank)), m_Reward(std::move(reward)) {}

    // A spin's result names the won slot by it.
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    // As sent; the client does not use it.
    [[nodiscard]] std::int32_t Probability() const { return m_Probability; }
    [[nodiscard]] const std::string& Rank() const { return m_Rank; }
    [[nodiscard]] const InventoryItemPtr& Reward() const { return m_Reward; }

private:
    std::string m_Id;
    std::int32_t m_Probability;
    std::string m_Rank;
    InventoryItemPtr m_Reward;
};

using RouletteRewardPtr = std::shared_ptr<RouletteReward>;

// The wheel's slots in wheel order: the backend's "ultra" slots, then "hot", then "normal".
class RouletteRewardCollection : public Params {
public:
    explicit RouletteRewardCollection(std::vector<RouletteRewardPtr> rewards) : m_Rewards(std::move(rewards)) {}
    [[nodiscard]] const std::vector<RouletteRewardPtr>& Rewards() const { return m_Rewards; }

private:
    std::vector<RouletteRewardPtr> m_Rewards;
};

// One spin's result: the won slot, and the hero when the prize is a hero, else the item.
class RouletteClaimedRewardCollection : public Params {
public:
    RouletteClaimedRewardCollection(std::vector<RouletteRewardPtr> rewards, RouletteRewardPtr picked, HeroPtr hero,
                                    InventoryItemPtr item)
        : m_Rewards(std::move(rewards)), m_Picked(std::move(picked)), m_Hero(std::move(hero)), m_Item(std::move(item)) {}

    // The wheel as sent with the result (not used by the client).
    [[nodiscard]] const std::vector<RouletteRewardPtr>& Rewards() const { return m_Rewards; }
    [[nodiscard]] const RouletteRewardPtr& Picked() const { return m_Picked; }
    // Set when the prize is a hero; then Item() is none.
    [[nodiscard]] const HeroPtr& Hero() const { return m_Hero; }
    [[nodiscard]] const InventoryItemPtr& Item() const { return m_Item; }

private:
    std::vector<RouletteRewardPtr> m_Rewards;
    RouletteRewardPtr m_Picked;
    HeroPtr m_Hero;
    InventoryItemPtr m_Item;
};

// The pair the backend issues before an advert spin and takes back once with its claim.
class RouletteAdSignatureInfo : public Params {
public:
    RouletteAdSignatureInfo(std::string signature, std::string hash)
        : m_Signature(std::move(signature)), m_Hash(std::move(hash)) {}

    [[nodiscard]] const std::string& Signature() const { return m_Signature; }
    [[nodiscard]] const std::string& Hash() const { return m_Hash; }

private:
    std::string m_Signature;
    std::string m_Hash;
};

}  // namespace zk::Zentrik
