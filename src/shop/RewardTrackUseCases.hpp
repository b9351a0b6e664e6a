#pragma once
// The one-operation use cases of the reward tracks (level, trophy road, game-mode unlock) and of the roulette:
// each is a Service with the designer-set profile repository that forwards to one of its operations and hands
// back that operation's task (a missing repository fails it with UnsetReference).
//
//   std::vector<InventoryItemPtr> items = co_await claimer->Execute(5);   // the items level 5 granted
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "profile/ProfileRepository.hpp"
#include "shop/RewardTracks.hpp"
#include "shop/Roulette.hpp"

namespace zk::Zentrik {

// Base of the use cases below: the designer-set repository.
class ProfileRewardUseCase : public Service {
public:
    engine::Ref<ProfileRepository> m_Repository;
};

class LevelRewardsFinder : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<LevelRewardCollection>> Execute();
};

class LevelRewardClaimer : public ProfileRewardUseCase {
public:
    engine::Task<std::vector<InventoryItemPtr>> Execute(std::int32_t level);
};

class TrophyRoadRewardFinder : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<TrophyRoadRewardCollection>> Execute();
};

class TrophyRoadRewardClaimer : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<TrophyRoadClaimedReward>> Execute(std::string rewardId);
};

class UnlockModeRewardsFinder : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<UnlockModeRewardCollection>> Execute();
};

class UnlockModeRewardsClaimer : public ProfileRewardUseCase {
public:
    engine::Task<std::vector<InventoryItemPtr>> Execute(std::int32_t modeId);
};

// The wheel.
class RouletteRewardFinder : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<RouletteRewardCollection>> Execute();
};

// A ticket spin.
class RouletteRewardClaimer : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> Execute();
};

class RouletteAdSignatureFinder : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<RouletteAdSignatureInfo>> Execute();
};

// An advert spin, sending back the signature pair.
class RouletteAdClaimer : public ProfileRewardUseCase {
public:
    engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> Execute(std::shared_ptr<RouletteAdSignatureInfo> info);
};

}  // namespace zk::Zentrik
