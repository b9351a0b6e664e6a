#pragma once
// The camera sensitivities of the match, handed over by the match loaders from the stored preferences and
// read by the character's camera and aim. Class-wide; main thread only.
namespace zk {

class SensitivityValuesManager {
public:
    SensitivityValuesManager() = delete;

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
};

}  // namespace zk
