/*
 * Keeps the display settings in one process-wide State that the static getters and setters read
 * and write through Current(). The quality level is an index into the list of levels, and the
 * resolution factor belongs to the level it points at. SetLevels and SetQualityLevel together keep
 * that index valid, so the factor's getter and setter only have to rule out an empty list.
 */
#include "engine/render/QualitySettings.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "engine/Log.hpp"

namespace engine {

namespace {

std::vector<QualityLevel> DefaultLevels() {
    return {{"Android Ultra-Low", 0.5f},
            {"Android Low", 0.65f},
            {"Android Mid", 0.8f},
            {"Android High", 1.0f},
            {"Android Ultra-High", 1.0f}};
}

struct State {
    std::vector<QualityLevel> levels = DefaultLevels();
    int level = 0;
    int maximumLod = 600;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    FullScreenMode fullScreenMode = FullScreenMode::Windowed;
    ThreadPriority loadingPriority = ThreadPriority::Normal;
};

// Built on first use, so it is ready whichever caller comes first, static initialisers included.
State& Current() {
    static State state;
    return state;
}

}  // namespace

void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
    State& state = Current();
    state.levels = std::move(levels);
    // A level still in range is kept by index, not by name: level 3 stays 3 in a list of five but
    // becomes 0 in a list of two. An empty list also leaves 0, which then points at nothing.
    if (state.level >= static_cast<int>(state.levels.size())) state.level = 0;
}
const std::vector<QualityLevel>& QualitySettings::Levels() { return Current().levels; }
std::vector<std::string> QualitySettings::Names() {
    std::vector<std::string> names;
    names.reserve(Current().levels.size());
    for (const auto& level : Current().levels) names.push_back(level.name);
    return names;
}

int QualitySettings::GetQualityLevel() { return Current().level; }
// The flag for expensive changes has no effect: a change of level is only a new index.
void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
    State& state = Current();
    if (index < 0 || index >= static_cast<int>(state.levels.size())) {
        Log::Error("[quality] no quality level " + std::to_string(index) + " (there are " +
                   std::to_string(state.levels.size()) + ")");
        return;
    }
    state.level = index;
}
float QualitySettings::ResolutionScalingFixedDPIFactor() {
    const State& state = Current();
    if (state.levels.empty()) return 1.0f;
    return state.levels[static_cast<std::size_t>(state.level)].resolutionScalingFixedDPIFactor;
}

void QualitySettings::SetResolutionScalingFixedDPIFactor(float factor) {
    State& state = Current();
    // Written as !(factor > 0) so that NaN is refused as well; infinity needs the second test.
    if (!(factor > 0) || !std::isfinite(factor) || state.levels.empty()) {
        Log::Error("[quality] fixed-DPI factor " + std::to_string(factor) +
                   (state.levels.empty() ? " ignored: there is no quality level"
                                         : " ignored: it must be positive and finite"));
        return;
    }
    // Changes the entry in the list itself, so the factor is still there after switching to
    // another level and back, until SetLevels or Reset replaces the list.
    state.levels[static_cast<std::size_t>(state.level)].resolutionScalingFixedDPIFactor = factor;
}

int QualitySettings::GlobalMaximumLOD() { return Current().maximumLod; }
void QualitySettings::SetGlobalMaximumLOD(int lod) { Current().maximumLod = lod; }
int QualitySettings::TargetFrameRate() { return Current().targetFrameRate; }
void QualitySettings::SetTargetFrameRate(int fps) { Current().targetFrameRate = fps; }
int QualitySettings::VSyncCount() { return Current().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { Current().vSyncCount = count; }
FullScreenMode QualitySettings::GetFullScreenMode() { return Current().fullScreenMode; }
void QualitySettings::SetFullScreenMode(FullScreenMode mode) { Current().fullScreenMode = mode; }
ThreadPriority QualitySettings::BackgroundLoadingPriority() { return Current().loadingPriority; }
void QualitySettings::SetBackgroundLoadingPriority(ThreadPriority priority) { Current().loadingPriority = priority; }

// Assigns into the same object, so a reference taken from Levels() stays valid but now shows the
// default list.
void QualitySettings::Reset() { Current() = State{}; }

}  // namespace engine
