#pragma once
// Full speed: the sprint. A speed change limited by m_AbilityTime seconds of sprint, which come back one
// second per second of rest (up to m_MaxAbilityTime, taken from m_AbilityTime at creation).
//   start test:  the base test, and m_AbilityTime > 0, or m_RequireMovement false, or the character moving
//   started:     the speed parameter becomes m_SpeedParameter (unless -1)
//   each frame:  stops (forced) when it requires movement and the character does not move, or the time is
//                used up; otherwise the speed change and m_AbilityTime -= frame time
//   resting:     m_AbilityTime += frame time while below m_MaxAbilityTime
//   stopped:     the speed parameter becomes 0
// It is a plain ability: its activity is "OnCharacterAbilityActive". Starts on "Full Speed" (ButtonDown)
// and stops on its release by default.
#include "engine/kit/abilities/SpeedChange.hpp"

namespace engine::kit {

class FullSpeed : public SpeedChange {
public:
    FullSpeed();

    float m_SpeedParameter = 2;
    bool m_RequireMovement = true;
    float m_AbilityTime = 5;
    float m_MaxAbilityTime = 5;

    // Sprint time left, in percent of the maximum.
    [[nodiscard]] float AbilityProgress() const;

    void Awake() override;
    bool CanStartAbility() override;
    void AbilityStarted() override;
    void InactiveUpdate() override;
    void Update() override;
    void AbilityStopped(bool force) override;
};

}  // namespace engine::kit
