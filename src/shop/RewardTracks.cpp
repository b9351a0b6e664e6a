/*
 * Finds the rewards that are still open by scanning the lists as given, without an index and
 * without changing them. ContainsRewards joins three sources: the categories with their modes,
 * each mode's unlock rules, and the rewards matched by mode id and cups. Null list entries are
 * skipped throughout.
 */
#include "shop/RewardTracks.hpp"

#include <algorithm>

#include "heroes/ChangeModeMiddleware.hpp"

namespace zk::Zentrik {

// The new list shares the reward objects, so sorting it leaves the order of m_Rewards alone.
std::vector<std::shared_ptr<TrophyRoadReward>> TrophyRoadRewardCollection::Unclaimeds() const {
    std::vector<std::shared_ptr<TrophyRoadReward>> unclaimed;
    for (const auto& reward : m_Rewards)
        if (reward && !reward->Claimed()) unclaimed.push_back(reward);
    return unclaimed;
}

std::shared_ptr<UnlockModeReward> UnlockModeRewardCollection::OfModeId(std::int32_t modeId) const {
    auto it = std::find_if(m_Rewards.begin(), m_Rewards.end(),
                           [modeId](const auto& reward) { return reward && reward->ModeId() == modeId; });
    return it == m_Rewards.end() ? nullptr : *it;
}

bool UnlockModeRewardCollection::ContainsRewards(const Profile& profile,
                                                 const std::vector<CategoryModeDataPtr>& categoryModeData,
                                                 std::vector<CategoryModeDataPtr>& categories) const {
    // Emptied before categoryModeData is read, so the two must be different vectors.
    categories.clear();
    bool contains = false;
    const std::int32_t cups = profile.Cups()->Total();
    for (const CategoryModeDataPtr& category : categoryModeData) {
        if (!category) continue;
        for (const GameModeDataPtr& mode : category->m_GameModeDatas) {
            if (!mode) continue;
            for (const engine::Ref<ChangeModeMiddleware>& middleware : mode->m_GameModeUnlockData.m_UnlocksMiddlewares) {
                // A rule that is gone allows nothing.
                if (!middleware || !middleware->CanPlay()) continue;
                // Looks at all rewards of the mode, not just the first as OfModeId does: with 500
                // cups, a claimed one at 400 and an unclaimed one at 500 give a count of 1.
                const auto count = std::count_if(m_Rewards.begin(), m_Rewards.end(), [&](const auto& reward) {
                    return reward && reward->ModeId() == mode->m_ModeId && reward->Trophies() <= cups &&
                           !reward->Claimed();
                });
                if (count < 1) continue;
                contains = true;
                // Several modes, or several rules of one mode, can qualify the same category.
                if (std::find(categories.begin(), categories.end(), category) == categories.end())
                    categories.push_back(category);
            }
        }
    }
    return contains;
}

}  // namespace zk::Zentrik
