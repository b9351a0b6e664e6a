#pragma once
// The prize wheel widget. Here is its notice that the wheel has come to rest on a spin's result; the wheel comes
// with the roulette pop-up.
#include <memory>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"
#include "shop/Roulette.hpp"

namespace zk::Zentrik {

class RouletteController : public Controller {
public:
    static inline engine::Event<const std::shared_ptr<RouletteClaimedRewardCollection>&> OnRouletteFinish;
};

}  // namespace zk::Zentrik
