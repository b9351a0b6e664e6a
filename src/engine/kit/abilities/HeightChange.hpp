#pragma once
// Height change (crouch): while active the character's capsule is m_HeightChange metres taller (negative:
// lower), its bottom staying where it is. It stops only with room above for the full height again.
// Starts on "Crouch" (ButtonDown) and stops on the next press (ButtonDown) by default.
#include "engine/kit/Ability.hpp"

namespace engine::kit {

class HeightChange : public Ability {
public:
    HeightChange();

    float m_HeightChange = -0.8f;

    bool CanStartAbility() override;
    void AbilityStarted() override;
    bool CanStopAbility() override;
    void AbilityStopped(bool force) override;

private:
    float m_AppliedChange = 0;
};

}  // namespace engine::kit
