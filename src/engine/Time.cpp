/*
 * Forwards static calls to whichever engine is current at that moment, so no time state is kept
 * here. The values come from the engine's TimeState, except RealtimeSinceStartup, which asks the
 * engine through RealNow.
 */
#include "engine/Time.hpp"

#include "engine/Engine.hpp"

namespace engine {

float Time::DeltaTime() { return Engine::Current().GetTime().deltaTime; }
float Time::SmoothDeltaTime() { return Engine::Current().GetTime().smoothDeltaTime; }
float Time::UnscaledDeltaTime() { return Engine::Current().GetTime().unscaledDeltaTime; }
double Time::GameTime() { return Engine::Current().GetTime().time; }
double Time::UnscaledTime() { return Engine::Current().GetTime().unscaledTime; }
double Time::RealtimeSinceStartup() { return Engine::Current().RealNow(); }
std::int64_t Time::FrameCount() { return Engine::Current().GetTime().frameCount; }
float Time::TimeScale() { return Engine::Current().GetTime().timeScale; }
// A negative scale is stored as 0.
void Time::SetTimeScale(float scale) { Engine::Current().GetTime().timeScale = scale < 0 ? 0 : scale; }
float Time::FixedDeltaTime() { return Engine::Current().GetTime().fixedDeltaTime; }
// Zero or a negative step is ignored and the old step stays, unlike SetTimeScale, which clamps.
void Time::SetFixedDeltaTime(float dt) {
    if (dt > 0) Engine::Current().GetTime().fixedDeltaTime = dt;
}

}  // namespace engine
