#pragma once
// Frame time of the running engine. Game time is scaled by the time scale; unscaled and real time are not.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;                  // game time since start, scaled
    double unscaledTime = 0;          // frame time since start, unscaled
    double realtimeSinceStartup = 0;  // the clock's time since the engine started
    float deltaTime = 0;              // this frame's scaled delta (the fixed delta inside fixed steps)
    float smoothDeltaTime = 0;        // the scaled frame delta, smoothed over the last frames
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f;  // bounds the fixed steps run in one frame: 5 at the default 50 a second
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Static reads of the current engine's time.
class Time {
public:
    static float DeltaTime();
    // The scaled frame delta averaged over recent frames (each frame weighs 0.2 against the average so far;
    // the first frame takes its own delta), so one slow frame does not jolt what is scaled by it.
    static float SmoothDeltaTime();
    static float UnscaledDeltaTime();
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static std::int64_t FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
};

}  // namespace engine
