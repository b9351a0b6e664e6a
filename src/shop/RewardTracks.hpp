#pragma once
// The per-player reward tracks: one reward per player level, the trophy road (a reward per trophy count) and the
// rewards for unlocking game modes. Plain records built by the profile repository from the backend's answers;
// a reward is claimed once, on the backend. The use cases that load and claim them are in RewardTrackUseCases.hpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"
#include "profile/Profile.hpp"

namespace zk::Zentrik {

class LevelReward : public Params {
public:
    LevelReward(std::int32_t level, bool claimed, InventoryItemPtr reward)
        : m_Level(level), m_Claimed(claimed), m_Reward(std::move(reward)) {}

    [[nodiscard]] std::int32_t Level() const { return m_Level; }
    // The backend lists this level among the claimed ones.
    [[nodiscard]] bool Claimed() const { return m_Claimed; }
    [[nodiscard]] const InventoryItemPtr& Reward() const { return m_Reward; }
    // The profile's level reaches the reward's (whether it is claimed is not looked at).
    [[nodiscard]] bool CanClaim(const Profile& profile) const { return profile.Level() >= m_Level; }

private:
    std::int32_t m_Level;
    bool m_Claimed;
    InventoryItemPtr m_Reward;
};

class LevelRewardCollection : public Params {
public:
    explicit LevelRewardCollection(std::vector<std::shared_ptr<LevelReward>> rewards) : m_Rewards(std::move(rewards)) {}
    // In the backend's order.
    [[nodiscard]] const std::vector<std::shared_ptr<LevelReward>>& Rewards() const { return m_Rewards; }

private:
    std::vector<std::shared_ptr<LevelReward>> m_Rewards;
};

class TrophyRoadReward : public Params {
public:
    TrophyRoadReward(std::string rewardId, std::int32_t trophies, bool claimed, InventoryItemPtr reward)
        : m_RewardId(std::move(rewardId)), m_Trophies(trophies), m_Claimed(claimed), m_Reward(std::move(reward)) {}

    // The backend's id of the step, sent back to claim it.
    [[nodiscard]] const std::string& RewardId() const { return m_RewardId; }
    // Trophies needed.
    [[nodiscard]] std::int32_t Trophies() const { return m_Trophies; }
    [[nodiscard]] bool Claimed() const { return m_Claimed; }
    [[nodiscard]] const InventoryItemPtr& Reward() const { return m_Reward; }
    // The profile's cups total reaches the step (whether it is claimed is not looked at).
    [[nodiscard]] bool CanClaim(const Profile& profile) const { return profile.Cups()->Total() >= m_Trophies; }

private:
    std::string m_RewardId;
    std::int32_t m_Trophies;
    bool m_Claimed;
    InventoryItemPtr m_Reward;
};

class TrophyRoadRewardCollection : public Params {
public:
    explicit TrophyRoadRewardCollection(std::vector<std::shared_ptr<TrophyRoadReward>> rewards)
        : m_Rewards(std::move(rewards)) {}

    // The row's widgets sort this list in place by trophies; the collection hands it out for that.
    [[nodiscard]] std::vector<std::shared_ptr<TrophyRoadReward>>& Rewards() { return m_Rewards; }
    [[nodiscard]] const std::vector<std::shared_ptr<TrophyRoadReward>>& Rewards() const { return m_Rewards; }
    // A new list of the steps not claimed, in order.
    [[nodiscard]] std::vector<std::shared_ptr<TrophyRoadReward>> Unclaimeds() const;

private:
    std::vector<std::shared_ptr<TrophyRoadReward>> m_Rewards;
};

// What a trophy-road claim gave; a list the claim did not grant is none (never an empty list).
class TrophyRoadClaimedReward : public Params {
public:
    TrophyRoadClaimedReward(std::optional<std::vector<HeroPtr>> heroes, std::optional<std::vector<InventoryItemPtr>> items)
        : m_Hero(std::move(heroes)), m_Item(std::move(items)) {}

    [[nodiscard]] const std::optional<std::vector<HeroPtr>>& Hero() const { return m_Hero; }
    [[nodiscard]] const std::optional<std::vector<InventoryItemPtr>>& Item() const { return m_Item; }

private:
    std::optional<std::vector<HeroPtr>> m_Hero;
    std::optional<std::vector<InventoryItemPtr>> m_Item;
};

class UnlockModeReward : public Params {
public:
    UnlockModeReward(std::int32_t modeId, bool claimed, InventoryItemPtr reward, std::int32_t trophies)
        : m_ModeId(modeId), m_Claimed(claimed), m_Reward(std::move(reward)), m_Trophies(trophies) {}

    // The game mode (GameModeData::m_ModeId) the reward belongs to.
    [[nodiscard]] std::int32_t ModeId() const { return m_ModeId; }
    [[nodiscard]] bool Claimed() const { return m_Claimed; }
    [[nodiscard]] const InventoryItemPtr& Reward() const { return m_Reward; }
    // The cups total needed.
    [[nodiscard]] std::int32_t Trophies() const { return m_Trophies; }

private:
    std::int32_t m_ModeId;
    bool m_Claimed;
    InventoryItemPtr m_Reward;
    std::int32_t m_Trophies;
};

class UnlockModeRewardCollection : public Params {
public:
    explicit UnlockModeRewardCollection(std::vector<std::shared_ptr<UnlockModeReward>> rewards)
        : m_Rewards(std::move(rewards)) {}

    [[nodiscard]] const std::vector<std::shared_ptr<UnlockModeReward>>& Rewards() const { return m_Rewards; }
    // The first reward of that mode in the backend's order, or none.
    [[nodiscard]] std::shared_ptr<UnlockModeReward> OfModeId(std::int32_t modeId) const;
    // Whether some mode of the categories holds a reward that can be claimed now: the mode has an unlock rule
    // that allows play, and an unclaimed reward of the mode needs at most the profile's cups. `categories` gets
    // the categories holding one, each once, in the order they first qualified (it is emptied first).
    bool ContainsRewards(const Profile& profile, const std::vector<CategoryModeDataPtr>& categoryModeData,
                         std::vector<CategoryModeDataPtr>& categories) const;

private:
    std::vector<std::shared_ptr<UnlockModeReward>> m_Rewards;
};

}  // namespace zk::Zentrik
