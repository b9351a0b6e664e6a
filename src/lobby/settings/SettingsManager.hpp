#pragma once
// Static accessors of the stored settings in the engine's preference store. Each getter takes the value to
// answer when the key is absent. The two flags are stored as the int 1 or 0 and read as "stored value is 1".
//
//   SettingsManager::SetMusicVolume(0.5f);
//   float volume = SettingsManager::GetMusicVolume(1.0f);      // 0.5
//   bool limit = SettingsManager::GetPingLimit(true);          // true until a value is stored
#include "engine/Component.hpp"

namespace zk {

class SettingsManager : public engine::Behaviour {
public:
    static void SetNormalSensitivity(float value);
    static float GetNormalSensitivity(float defaultValue);
    static void SetNormalMultiplier(float value);
    static float GetNormalMultiplier(float defaultValue);
    static void SetAimSensitivity(float value);
    static float GetAimSensitivity(float defaultValue);
    static void SetAimMultiplier(float value);
    static float GetAimMultiplier(float defaultValue);
    static void SetMusicVolume(float value);
    static float GetMusicVolume(float defaultValue);

    static void SetPingLimit(bool value);
    static bool GetPingLimit(bool defaultValue);
    static void SetCrossPlatform(bool value);
    static bool GetCrossPlatform(bool defaultValue);

    // Cross-platform play until the player chooses: one default for the settings screen and for matchmaking.
    static constexpr bool kCrossPlatformDefault = false;
    static bool CrossPlatform() { return GetCrossPlatform(kCrossPlatformDefault); }
};

}  // namespace zk
