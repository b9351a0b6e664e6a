#pragma once
// Quests: server-defined tasks grouped in timed categories, each counting progress towards a maximum and,
// once completed, claimable for its rewards. Plain records built by the quest repository.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk {

// The two tabs of the quest screen.
enum class QuestMode : std::int32_t { NORMAL = 0, CRYPTO = 1 };

class Quest : public Params {
public:
    // Throws std::invalid_argument for an empty reward list: a quest always has its first reward.
    Quest(std::string id, std::string description, std::int32_t progress, std::int32_t maxProgress,
          std::string settingsType, std::string status, std::vector<Zentrik::InventoryItemPtr> rewards);

    // Sent back when claiming.
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& Status() const { return m_QuestStatus; }
    // The quest kind (selects its icon).
    [[nodiscard]] const std::string& SettingsType() const { return m_QuestSettingsType; }
    [[nodiscard]] std::int32_t MaxProgress() const { return m_MaxProgress; }
    [[nodiscard]] std::int32_t Progress() const { return m_Progress; }
    [[nodiscard]] const std::string& Description() const { return m_Description; }
    [[nodiscard]] const std::vector<Zentrik::InventoryItemPtr>& Rewards() const { return m_Rewards; }
    // The first reward.
    [[nodiscard]] const Zentrik::InventoryItemPtr& Reward() const { return m_Reward; }

    // Exact, case-sensitive comparisons: any other status text makes all three false.
    [[nodiscard]] bool Completed() const { return m_QuestStatus == "completed"; }
    [[nodiscard]] bool Claimed() const { return m_QuestStatus == "claimed"; }
    [[nodiscard]] bool InProgress() const { return m_QuestStatus == "in_progress"; }

private:
    std::string m_Id;
    std::string m_Description;
    std::int32_t m_Progress;
    std::int32_t m_MaxProgress;
    std::string m_QuestStatus;
    std::string m_QuestSettingsType;
    std::vector<Zentrik::InventoryItemPtr> m_Rewards;
    Zentrik::InventoryItemPtr m_Reward;
};

using QuestPtr = std::shared_ptr<Quest>;

class QuestCategory : public Params {
public:
    QuestCategory(std::string name, std::int32_t endsAt, bool isCrypto, std::vector<QuestPtr> quests)
        : m_Name(std::move(name)), m_EndsAt(endsAt), m_IsCrypto(isCrypto), m_Quests(std::move(quests)) {}

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] bool IsCrypto() const { return m_IsCrypto; }
    // In the answer's order.
    [[nodiscard]] const std::vector<QuestPtr>& Quests() const { return m_Quests; }

    // The end (Unix seconds) minus now, in whole seconds, as a 32-bit integer.
    [[nodiscard]] std::int32_t EndsAtTimeDifference() const;
    [[nodiscard]] std::int32_t EndsAtTimeDifference(std::int64_t nowUnixSeconds) const;
    // "Ended" once passed; under a day "HHh MMm SSs", else "DD Days HHh MMm" (two digits at least).
    [[nodiscard]] std::string EndsAtFormatted() const;
    [[nodiscard]] std::string EndsAtFormatted(std::int64_t nowUnixSeconds) const;

private:
    std::string m_Name;
    std::int32_t m_EndsAt;
    bool m_IsCrypto;
    std::vector<QuestPtr> m_Quests;
};

using QuestCategoryPtr = std::shared_ptr<QuestCategory>;

class QuestCollection : public Params {
public:
    explicit QuestCollection(std::vector<QuestCategoryPtr> categories) : m_Categories(std::move(categories)) {}

    // New lists, ordered by how many quests each category holds, fewest first (stable: equal counts keep the
    // answer's order); then only the crypto, or only the normal, categories.
    [[nodiscard]] std::vector<QuestCategoryPtr> Categories() const;
    [[nodiscard]] std::vector<QuestCategoryPtr> CryptoCategories() const;
    [[nodiscard]] std::vector<QuestCategoryPtr> NormalCategories() const;
    // The quests whose status is "completed" (claimed ones do not count), over all categories.
    [[nodiscard]] int Completeds() const;

private:
    std::vector<QuestCategoryPtr> m_Categories;
};

}  // namespace zk
