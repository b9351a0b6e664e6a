/*
 * Passes each setting straight to the preference store under its own key, with no cached copy,
 * range check or change event, so a new value is noticed only by code that reads it again.
 */
#include "lobby/settings/SettingsManager.hpp"

#include "engine/Preferences.hpp"
#include "lobby/settings/SettingsKeys.hpp"

namespace zk {

namespace {

using engine::Preferences;

void StoreFlag(const char* key, bool value) { Preferences::SetInt(key, value ? 1 : 0); }
// Only a stored 1 reads as true; a stored 2 is false. The default makes the same trip through 1 or
// 0, so an absent key returns it unchanged.
bool ReadFlag(const char* key, bool defaultValue) { return Preferences::GetInt(key, defaultValue ? 1 : 0) == 1; }

}  // namespace

void SettingsManager::SetNormalSensitivity(float value) {
    Preferences::SetFloat(SettingsKeys::NormalSensitivity, value);
}
float SettingsManager::GetNormalSensitivity(float defaultValue) {
    return Preferences::GetFloat(SettingsKeys::NormalSensitivity, defaultValue);
}
void SettingsManager::SetNormalMultiplier(float value) { Preferences::SetFloat(SettingsKeys::NormalMultiplier, value); }
float SettingsManager::GetNormalMultiplier(float defaultValue) {
    return Preferences::GetFloat(SettingsKeys::NormalMultiplier, defaultValue);
}
void SettingsManager::SetAimSensitivity(float value) { Preferences::SetFloat(SettingsKeys::AimSensitivity, value); }
float SettingsManager::GetAimSensitivity(float defaultValue) {
    return Preferences::GetFloat(SettingsKeys::AimSensitivity, defaultValue);
}
void SettingsManager::SetAimMultiplier(float value) { Preferences::SetFloat(SettingsKeys::AimMultiplier, value); }
float SettingsManager::GetAimMultiplier(float defaultValue) {
    return Preferences::GetFloat(SettingsKeys::AimMultiplier, defaultValue);
}
// This key is separate from the one behind the settings slider: storing 0.5 here does not move the
// value that AudioSettingsService shows.
void SettingsManager::SetMusicVolume(float value) { Preferences::SetFloat(SettingsKeys::MusicVolume, value); }
float SettingsManager::GetMusicVolume(float defaultValue) {
    return Preferences::GetFloat(SettingsKeys::MusicVolume, defaultValue);
}

void SettingsManager::SetPingLimit(bool value) { StoreFlag(SettingsKeys::PingLimit, value); }
bool SettingsManager::GetPingLimit(bool defaultValue) { return ReadFlag(SettingsKeys::PingLimit, defaultValue); }
void SettingsManager::SetCrossPlatform(bool value) { StoreFlag(SettingsKeys::CrossPlatform, value); }
// Callers with different defaults get different answers until a value is stored; CrossPlatform()
// avoids that by supplying the shared one.
bool SettingsManager::GetCrossPlatform(bool defaultValue) {
    return ReadFlag(SettingsKeys::CrossPlatform, defaultValue);
}

}  // namespace zk
