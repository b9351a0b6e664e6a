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
inline constexpr const char* VolumeMusic = "volume_music";              // float, the settings slider
inline constexpr const char* VolumeEffects = "volume_effects";          // float, the settings slider
inline constexpr const char* MotionBlur = "motion.blur";                // int, 1 = on
inline constexpr const char* Fps = "fps";                               // int, target frame rate
inline constexpr const char* QualityLevel = "quality.level";            // int, the engine quality level chosen
inline constexpr const char* Quality = "Quality";                       // int, an older preset (Qualities)
inline constexpr const char* MaxQuality = "MaxQuality";                 // int, 1 = on
inline constexpr const char* ScreenWidth = "ScreenWidth";               // float
inline constexpr const char* ScreenHeight = "ScreenHeight";             // float
inline constexpr const char* Region = "region";                         // string, the player's region

}  // namespace zk::SettingsKeys
