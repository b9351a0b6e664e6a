#pragma once
// The roulette of "Main": "Canvas/Roulette" opens the pop-up "Canvas/RoulettePopup" with the wheel
// ("Wheel", one "Slot" per prize), the ticket spin "Spin", the advert spin "SeeAd" and the availability widget
// ("Availability": the ticket counter or the advert offer).
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/RewardedAdService.hpp"

namespace content {

// The roulette use cases join the injector over the scene's REST client on `services`; `adverts` is the scene's
// advert service (none: the advert spin is never offered).
void BuildRouletteScreen(engine::GameObject& canvas, engine::GameObject& services, zk::DependencyInjector& injector,
                         zk::RewardedAdService* adverts);

}  // namespace content
