#pragma once
// The display settings a device would apply: the quality level (from the project's list of named levels,
// each with its resolution scaling factor), the shaders' global maximum level of detail, the target frame
// rate, vertical sync, full-screen mode and the background loading priority. Headless nothing is drawn: the
// values are state that the app's frame loop and tests read. Process-wide, main thread only.
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
    std::string name;
    // Render resolution as a share of the display's native size.
    float resolutionScalingFixedDPIFactor = 1.0f;
};

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, Windowed };
enum class ThreadPriority { Low, BelowNormal, Normal, High };

class QualitySettings {
public:
    // The project's levels (index order); replaces the current list and keeps the level in range.
    static void SetLevels(std::vector<QualityLevel> levels);
    [[nodiscard]] static const std::vector<QualityLevel>& Levels();
    [[nodiscard]] static std::vector<std::string> Names();

    [[nodiscard]] static int GetQualityLevel();
    // An index outside the list is refused with an error line and nothing changes.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // The current level's share of the native resolution (1 without levels).
    [[nodiscard]] static float ResolutionScalingFixedDPIFactor();
    // Sets the current level's share: positive and finite, else an error line and nothing changes.
    static void SetResolutionScalingFixedDPIFactor(float factor);

    [[nodiscard]] static int GlobalMaximumLOD();
    static void SetGlobalMaximumLOD(int lod);

    // -1: the platform's default rate.
    [[nodiscard]] static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    [[nodiscard]] static int VSyncCount();
    static void SetVSyncCount(int count);

    [[nodiscard]] static FullScreenMode GetFullScreenMode();
    static void SetFullScreenMode(FullScreenMode mode);
    [[nodiscard]] static bool FullScreen() { return GetFullScreenMode() != FullScreenMode::Windowed; }

    [[nodiscard]] static ThreadPriority BackgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);

    // Back to the start-up values (the default levels, level 0, frame rate -1, windowed): for tests.
    static void Reset();
};

}  // namespace engine
