#pragma once
// Speed change: while active, each frame multiplies both components of the locomotion's input vector and
// raw input vector by m_SpeedChangeMultiplier, each clamped to [m_MinSpeedChangeValue,
// m_MaxSpeedChangeValue]. Starts on "Change Speeds" (ButtonDown) and stops on its release by default.
#include "engine/kit/Ability.hpp"

namespace engine::kit {

class SpeedChange : public Ability {
public:
    SpeedChange();

    float m_SpeedChangeMultiplier = 2;
    float m_MinSpeedChangeValue = -2;
    float m_MaxSpeedChangeValue = 2;

    void Update() override;

protected:
    // The multiplication itself, on the locomotion's input vector and raw input vector.
    void ApplySpeedChange();
};

}  // namespace engine::kit
