/*
 * Runs the pulse as one looping routine that awaits a scaling routine for each leg of the beat.
 * Start records the scale before it starts the loop, because every cycle returns to that value.
 * The routines hold a Ref and test it again after waiting, since the component may be destroyed
 * meanwhile.
 */
#include "framework/HeartbeatEffect.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace zk {

void HeartbeatEffect::Start() {
    originalScale = GetTransform().LocalScale();
    StartRoutine(Pulse(engine::Ref<HeartbeatEffect>(this)));
}

engine::Routine HeartbeatEffect::Pulse(engine::Ref<HeartbeatEffect> self) {
    while (self && self->m_Animate) {
        // Read once per cycle, so a changed duration takes effect from the next cycle.
        const float duration = self->animationDuration;
        // A cycle without a positive length would never wait for a frame.
        if (!std::isfinite(duration) || duration <= 0.0f) {
            engine::Log::Error("[heartbeat] '" + self->GetGameObject().Path() + "': animationDuration " +
                               std::to_string(duration) + " is not a positive number of seconds; the pulse stops");
            co_return;
        }
        const engine::Vector3 rest = self->originalScale;
        const engine::Vector3 beat = rest * kBeatScale;
        co_await ScaleTo(self, beat, kBeatShare * duration);
        co_await ScaleTo(self, rest, kBeatShare * duration);
        co_await ScaleTo(self, beat, kBeatShare * duration);
        co_await ScaleTo(self, rest, kBeatShare * duration);
        // Start and target are equal here, so this leg serves as a timed pause.
        co_await ScaleTo(self, rest, kRestShare * duration);
    }
}

engine::Routine HeartbeatEffect::ScaleTo(engine::Ref<HeartbeatEffect> self, engine::Vector3 target, float duration) {
    if (!self) co_return;
    const double startTime = engine::Time::GameTime();
    const engine::Vector3 from = self->GetTransform().LocalScale();
    while (true) {
        if (!self) co_return;
        const auto elapsed = static_cast<float>(engine::Time::GameTime() - startTime);
        // Setting the exact target removes any overshoot of the last frame.
        if (elapsed >= duration) {
            self->GetTransform().SetLocalScale(target);
            co_return;
        }
        // With 0.07 s elapsed of 0.14 s, t is 0.5, and a scale going from 1 to 1.15 stands at
        // 1.075.
        const float t = std::min(1.0f, std::max(0.0f, elapsed / duration));
        self->GetTransform().SetLocalScale(from + (target - from) * t);
        co_await engine::NextFrame{};
    }
}

}  // namespace zk
