#pragma once
// Aim: an item ability that only holds the "aiming" flag (IsActive) for the camera, crosshair and
// sensitivity to follow. Start and stop rules default to ButtonDown / ButtonUp on "Fire2".
#include "engine/kit/Ability.hpp"

namespace engine::kit {

class Aim : public ItemAbility {
public:
    Aim();
};

}  // namespace engine::kit
