#pragma once
// The preference keys of the settings, declared once.
namespace zk::SettingsKeys {

inline constexpr const char* NormalSensitivity = "normal.sensitivity";  // float
inline constexpr const char* NormalMultiplier = "normal.multiplier";    // float
inline constexpr const char* AimSensitivity = "aim.sensitivity";        // float
inline constexpr const char* AimMultiplier = "aim.multiplier";          // float
inline constexpr const char* MusicVolume = "music.volume";              // float, unscaled (1 = full)
inline constexpr const char* PingLimit = "ping_limit";                  // int, 1 = on
inline constexpr const char* CrossPlatform = "crossplatform";           // int, 1 = on

}  // namespace zk::SettingsKeys
