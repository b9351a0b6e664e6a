/*
 * Passes each load, claim and spin of the reward tracks and the roulette straight to one
 * repository operation. No Execute is a coroutine: it returns the task it gets, so nothing here
 * waits, caches or checks a level, mode or id first. The advert spin is the one flow with an
 * order: RouletteAdSignatureFinder supplies the pair that RouletteAdClaimer takes.
 */
#include "shop/RewardTrackUseCases.hpp"

#include <utility>

#include "backend/RepositorySupport.hpp"

namespace zk::Zentrik {

namespace {
// The field sits in the shared base, so this one text goes with every call below and does not tell
// which use case made it.
constexpr const char* kRepository = "ProfileRewardUseCase.m_Repository";
}  // namespace

engine::Task<std::shared_ptr<LevelRewardCollection>> LevelRewardsFinder::Execute() {
    return ForwardTo(m_Repository, kRepository, [](ProfileRepository& repository) { return repository.LevelRewards(); });
}

engine::Task<std::vector<InventoryItemPtr>> LevelRewardClaimer::Execute(std::int32_t level) {
    return ForwardTo(m_Repository, kRepository,
                     [level](ProfileRepository& repository) { return repository.ClaimLevelReward(level); });
}

engine::Task<std::shared_ptr<TrophyRoadRewardCollection>> TrophyRoadRewardFinder::Execute() {
    return ForwardTo(m_Repository, kRepository,
                     [](ProfileRepository& repository) { return repository.TrophyRoadRewards(); });
}

engine::Task<std::shared_ptr<TrophyRoadClaimedReward>> TrophyRoadRewardClaimer::Execute(std::string rewardId) {
    // The reference to rewardId is valid only until Execute returns, so the lambda has to run
    // inside ForwardTo, not later, and only once, because it moves the string out.
    return ForwardTo(m_Repository, kRepository, [&rewardId](ProfileRepository& repository) {
        return repository.ClaimTrophyRoadReward(std::move(rewardId));
    });
}

engine::Task<std::shared_ptr<UnlockModeRewardCollection>> UnlockModeRewardsFinder::Execute() {
    return ForwardTo(m_Repository, kRepository,
                     [](ProfileRepository& repository) { return repository.UnlockModeRewards(); });
}

engine::Task<std::vector<InventoryItemPtr>> UnlockModeRewardsClaimer::Execute(std::int32_t modeId) {
    return ForwardTo(m_Repository, kRepository,
                     [modeId](ProfileRepository& repository) { return repository.ClaimUnlockModeReward(modeId); });
}

engine::Task<std::shared_ptr<RouletteRewardCollection>> RouletteRewardFinder::Execute() {
    return ForwardTo(m_Repository, kRepository,
                     [](ProfileRepository& repository) { return repository.GetRouletteRewards(); });
}

engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> RouletteRewardClaimer::Execute() {
    // RouletteRewards() yields a spin's result; the similar GetRouletteRewards() above yields the
    // wheel's slots.
    return ForwardTo(m_Repository, kRepository,
                     [](ProfileRepository& repository) { return repository.RouletteRewards(); });
}

engine::Task<std::shared_ptr<RouletteAdSignatureInfo>> RouletteAdSignatureFinder::Execute() {
    return ForwardTo(m_Repository, kRepository,
                     [](ProfileRepository& repository) { return repository.GetRouletteAdSignatureInfo(); });
}

engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> RouletteAdClaimer::Execute(
    std::shared_ptr<RouletteAdSignatureInfo> info) {
    // The same limit as for rewardId holds for info; the move gives up this call's pointer, not a
    // copy the caller kept.
    return ForwardTo(m_Repository, kRepository, [&info](ProfileRepository& repository) {
        return repository.ClaimRouletteAdRewards(std::move(info));
    });
}

}  // namespace zk::Zentrik
