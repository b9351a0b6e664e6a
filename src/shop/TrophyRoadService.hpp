#pragma once
// The lobby's trophy-road service. Here are its class-wide notices; the service comes with the lobby screens.
#include <memory>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"
#include "shop/RewardTracks.hpp"

namespace zk::Zentrik {

class TrophyRoadService : public Service {
public:
    // A load finished: the steps (sorted by trophies by the row that shows them).
    static inline engine::Event<const std::shared_ptr<TrophyRoadRewardCollection>&> OnTrophyRoadRewardsReceived;
    // A step was claimed.
    static inline engine::Event<> OnTrophyRoadRewardClaimed;
};

}  // namespace zk::Zentrik
