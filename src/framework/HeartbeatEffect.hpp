#pragma once
// Pulses its object's scale like a heartbeat: two quick beats to 1.15 times the start scale and back,
// then a rest, each cycle lasting animationDuration seconds of game time (0.14 x 4 + 0.75 of it).
// Clearing m_Animate lets the current cycle finish and ends the pulse for good.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "framework/Core.hpp"

namespace zk {

class HeartbeatEffect : public Core {
public:
    // Designer-set.
    float animationDuration = 1.0f;
    bool m_Animate = true;

    // The object's local scale when the component started.
    engine::Vector3 originalScale = engine::Vector3::One();

    static constexpr float kBeatScale = 1.15f;
    static constexpr float kBeatShare = 0.14f;
    static constexpr float kRestShare = 0.75f;

protected:
    // Once, before the first update: remembers the scale and starts the pulse.
    void Start() override;

private:
    static engine::Routine Pulse(engine::Ref<HeartbeatEffect> self);
    // Moves the local scale linearly to target over duration seconds of game time.
    static engine::Routine ScaleTo(engine::Ref<HeartbeatEffect> self, engine::Vector3 target, float duration);
};

}  // namespace zk
