#pragma once
// The lobby's level-reward service. Here are its class-wide notices; the service comes with the lobby screens.
#include <memory>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"
#include "shop/RewardTracks.hpp"

namespace zk::Zentrik {

class LevelRewardService : public Service {
public:
    // A load finished and the panel shows it.
    static inline engine::Event<const std::shared_ptr<LevelRewardCollection>&> OnLevelRewardsReceived;
    // A level's reward was claimed.
    static inline engine::Event<> OnRewardClaimed;
};

}  // namespace zk::Zentrik
