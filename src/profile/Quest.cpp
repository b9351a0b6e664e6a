/*
 * Builds quests, works out how long a category has left, and sorts, filters and counts the
 * categories of a collection. The time methods come in pairs: the one without an argument reads
 * the system clock and calls the one that takes the time, which gives the same result for the same
 * input. The category lists are fresh vectors, but they share the category objects with the
 * collection.
 */
#include "profile/Quest.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zk {

namespace {

// Wall-clock time, so changing the device's clock changes the time left.
std::int64_t NowUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string TwoDigits(std::int64_t value) {
    // Room for any 64-bit value: at most 20 characters with the sign, plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

}  // namespace

Quest::Quest(std::string id, std::string description, std::int32_t progress, std::int32_t maxProgress,
             std::string settingsType, std::string status, std::vector<Zentrik::InventoryItemPtr> rewards)
    : m_Id(std::move(id)),
      m_Description(std::move(description)),
      m_Progress(progress),
      m_MaxProgress(maxProgress),
      m_QuestStatus(std::move(status)),
      m_QuestSettingsType(std::move(settingsType)),
      m_Rewards(std::move(rewards)) {
    // Reads the member because the id parameter has already been moved from.
    if (m_Rewards.empty()) throw std::invalid_argument("[quests] quest \"" + m_Id + "\" has no rewards");
    m_Reward = m_Rewards.front();
}

std::int32_t QuestCategory::EndsAtTimeDifference() const { return EndsAtTimeDifference(NowUnixSeconds()); }

std::int32_t QuestCategory::EndsAtTimeDifference(std::int64_t nowUnixSeconds) const {
    // Wraps as the 32-bit difference would, without overflowing.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(m_EndsAt) - nowUnixSeconds);
}

std::string QuestCategory::EndsAtFormatted() const { return EndsAtFormatted(NowUnixSeconds()); }

std::string QuestCategory::EndsAtFormatted(std::int64_t nowUnixSeconds) const {
    // Goes through the 32-bit difference, so the text wraps where that number does.
    const std::int64_t left = EndsAtTimeDifference(nowUnixSeconds);
    // Exactly zero seconds left is not yet over and reads "00h 00m 00s".
    if (left < 0) return "Ended";
    // For 93784 seconds: 1 day, 93784 / 3600 = 26 and 26 % 24 = 2 hours, 1563 % 60 = 3 minutes,
    // giving "01 Days 02h 03m".
    const std::int64_t days = left / 86400;
    const std::int64_t hours = left / 3600 % 24;
    const std::int64_t minutes = left / 60 % 60;
    if (days < 1) return TwoDigits(hours) + "h " + TwoDigits(minutes) + "m " + TwoDigits(left % 60) + "s";
    return TwoDigits(days) + " Days " + TwoDigits(hours) + "h " + TwoDigits(minutes) + "m";
}

std::vector<QuestCategoryPtr> QuestCollection::Categories() const {
    std::vector<QuestCategoryPtr> ordered;
    for (const QuestCategoryPtr& category : m_Categories)
        if (category) ordered.push_back(category);
    // The comparison dereferences both sides, which is why null categories were dropped above.
    std::stable_sort(ordered.begin(), ordered.end(), [](const QuestCategoryPtr& a, const QuestCategoryPtr& b) {
        return a->Quests().size() < b->Quests().size();
    });
    return ordered;
}

std::vector<QuestCategoryPtr> QuestCollection::CryptoCategories() const {
    std::vector<QuestCategoryPtr> crypto = Categories();
    // Erasing keeps the order of the remaining categories, so no second sort is needed.
    std::erase_if(crypto, [](const QuestCategoryPtr& category) { return !category->IsCrypto(); });
    return crypto;
}

std::vector<QuestCategoryPtr> QuestCollection::NormalCategories() const {
    std::vector<QuestCategoryPtr> normal = Categories();
    std::erase_if(normal, [](const QuestCategoryPtr& category) { return category->IsCrypto(); });
    return normal;
}

int QuestCollection::Completeds() const {
    int completed = 0;
    for (const QuestCategoryPtr& category : m_Categories) {
        // This walks the stored list, not Categories(), so nulls have to be skipped here too.
        if (!category) continue;
        for (const QuestPtr& quest : category->Quests())
            if (quest && quest->Completed()) ++completed;
    }
    return completed;
}

}  // namespace zk
