#pragma once
// The camera sensitivities of the match, handed over by the match loaders from the stored preferences and
// read by the character's camera and aim. Class-wide; main thread only.
//
// Stored as floats (slider units) under the six keys below. A stored value that does not read as a finite
// number (NaN, infinite, a text that is not a number) counts as absent: its default is taken and one
// "[input]" error line names the key. Numbers kept as text (older versions) are read in the invariant
// format ("12.5"), whatever the process's locale; the store keeps floats as binary numbers, so a value
// written here never depends on the locale.
#include <array>

namespace zk {

// The six values in table order: global, no scope (x, y), 2x scope (x, y), sniper scope.
struct SensitivityValues {
    float m_Global = 50;
    float m_NoScope = 25;
    float m_NoScopeY = 25;
    float m_2xScope = 20;
    float m_2xScopeY = 20;
    float m_SniperScope = 15;
};

class SensitivityValuesManager {
public:
    SensitivityValuesManager() = delete;

    static constexpr const char* kGlobalKey = "sensitivity_global";
    static constexpr const char* kNoScopeKey = "sensitivity_noscope";
    static constexpr const char* kNoScopeYKey = "sensitivity_noscope_y";
    static constexpr const char* k2xScopeKey = "sensitivity_2xscope";
    static constexpr const char* k2xScopeYKey = "sensitivity_2xscope_y";
    static constexpr const char* kSniperScopeKey = "sensitivity_sniperscope";
    static constexpr std::array<const char*, 6> kKeys{kGlobalKey,  kNoScopeKey,  kNoScopeYKey,
                                                      k2xScopeKey, k2xScopeYKey, kSniperScopeKey};

    static inline float SensitivityGlobal = 0.0f;
    static inline float SensitivityNoScope = 0.0f;
    static inline float SensitivityNoScopeY = 0.0f;
    static inline float Sensitivity2xScope = 0.0f;
    static inline float Sensitivity2xScopeY = 0.0f;
    static inline float SensitivitySniperScope = 0.0f;
    // Set once values have been handed over.
    static inline bool Loaded = false;

    // In the order global, no-scope, no-scope vertical, 2x scope, 2x scope vertical, sniper scope.
    static void LoadValues(float global, float noScope, float noScopeY, float scope2x, float scope2xY,
                           float sniperScope);
    static void LoadValues(const SensitivityValues& values);
    // What the holder has now.
    static SensitivityValues Values();

    // Writes the default of every key that is absent or does not read as a number (one error line each for
    // the latter), then reads the six.
    static SensitivityValues WriteDefaultsAndRead();
    // The six stored values; an absent or unreadable key gives its default (an error line for the latter),
    // and nothing is written.
    static SensitivityValues ReadStored();
    // Stores the six in table order.
    static void Store(const SensitivityValues& values);
    // One stored number: the float, an int, or a text in the invariant format; nothing when absent or not a
    // finite number (with an error line naming the key for the latter).
    static bool ReadNumber(const char* key, float& value);
};

}  // namespace zk
