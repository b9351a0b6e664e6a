#pragma once
// Ingravity: a few seconds of upward gravity (m_Gravity for m_Duration), then a smooth return to the
// vertical gravity the character had (over m_InterpolationDuration), then a forced stop that restores the
// starting gravity direction whole.
#include "engine/Math.hpp"
#include "engine/kit/Ability.hpp"

namespace zk {

class Ingravity : public engine::kit::Ability {
public:
    engine::Vector3 m_Gravity{0, 0.095f, 0};
    float m_Duration = 6;
    float m_InterpolationDuration = 1;

    // Stops it with force.
    void Stop() { StopAbility(true); }

    void AbilityStarted() override;
    void Update() override;
    void AbilityStopped(bool force) override;

private:
    float m_ElapsedTime = 0;
    float m_InterpolationElapsedTime = 0;
    engine::Vector3 m_StartGravity;
};

// Emote: an ability slot with the kit's default behaviour.
class Emote : public engine::kit::Ability {};

}  // namespace zk
