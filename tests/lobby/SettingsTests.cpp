// The stored settings behind SettingsManager and the first-run flag of InitialService.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "framework/Core.hpp"
#include "lobby/firstrun/InitialService.hpp"
#include "lobby/settings/SettingsManager.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Preferences;
using engine::PreferenceType;
using zk::SettingsManager;

class SettingsTest : public testsupport::EngineFixture {};

// One row of the test table: the key a setting must be stored under, and the pair of functions
// that write and read it. The argument of get is the value to return when nothing is stored.
struct FloatSetting {
    const char* key;
    std::function<void(float)> set;
    std::function<float(float)> get;
};
// GoogleTest finds this by argument-dependent lookup and prints the key in its messages. Without
// it, a row would appear as a dump of its bytes.
void PrintTo(const FloatSetting& row, std::ostream* out) { *out << row.key; }

class FloatSettingTest : public SettingsTest, public ::testing::WithParamInterface<FloatSetting> {};

TEST_P(FloatSettingTest, AbsentGivesTheDefaultAndAStoredFloatComesBackUnderItsKey) {
    const FloatSetting& setting = GetParam();
    // Nothing is stored yet, so the default comes back. After the write the same default is passed
    // again, and 2.5 can then only be the stored value.
    EXPECT_FLOAT_EQ(setting.get(0.75f), 0.75f);
    setting.set(2.5f);
    EXPECT_FLOAT_EQ(setting.get(0.75f), 2.5f);
    // Reads past SettingsManager straight from the preferences. A setter and getter that shared a
    // wrong key would still agree with each other, and only this would show it.
    EXPECT_EQ(Preferences::Store().TypeOf(setting.key), PreferenceType::Float);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(setting.key), 2.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FloatSettingTest,
    ::testing::Values(
        FloatSetting{"normal.sensitivity", SettingsManager::SetNormalSensitivity,
                     SettingsManager::GetNormalSensitivity},
        FloatSetting{"normal.multiplier", SettingsManager::SetNormalMultiplier, SettingsManager::GetNormalMultiplier},
        FloatSetting{"aim.sensitivity", SettingsManager::SetAimSensitivity, SettingsManager::GetAimSensitivity},
        FloatSetting{"aim.multiplier", SettingsManager::SetAimMultiplier, SettingsManager::GetAimMultiplier},
        FloatSetting{"music.volume", SettingsManager::SetMusicVolume, SettingsManager::GetMusicVolume}),
    [](const ::testing::TestParamInfo<FloatSetting>& row) {
        std::string name = row.param.key;
        // GoogleTest does not accept a dot in a parameterised test name, so normal.sensitivity
        // becomes normalsensitivity. The names must stay distinct after the dots are gone.
        std::erase(name, '.');
        return name;
    });

// The same kind of row for settings that are on or off.
struct FlagSetting {
    const char* key;
    std::function<void(bool)> set;
    std::function<bool(bool)> get;
};
void PrintTo(const FlagSetting& row, std::ostream* out) { *out << row.key; }

class FlagSettingTest : public SettingsTest, public ::testing::WithParamInterface<FlagSetting> {};

TEST_P(FlagSettingTest, FlagsAreStoredAsOneOrZeroAndOnlyAOneReadsTrue) {
    const FlagSetting& flag = GetParam();
    // With nothing stored, the result is whatever default the caller passes. From here on each
    // read passes the opposite of the expected result, so the default cannot be mistaken for a
    // stored flag.
    EXPECT_TRUE(flag.get(true));
    EXPECT_FALSE(flag.get(false));

    flag.set(true);
    EXPECT_EQ(Preferences::Store().TypeOf(flag.key), PreferenceType::Int);
    EXPECT_EQ(Preferences::GetInt(flag.key), 1);
    EXPECT_TRUE(flag.get(false));

    flag.set(false);
    EXPECT_EQ(Preferences::GetInt(flag.key), 0);
    EXPECT_FALSE(flag.get(true));

    // A value of 2 separates a test for one from a test for not zero: it must read as false, even
    // with true as the default.
    Preferences::SetInt(flag.key, 2);
    EXPECT_FALSE(flag.get(true));
}

INSTANTIATE_TEST_SUITE_P(Keys, FlagSettingTest,
                         ::testing::Values(FlagSetting{"ping_limit", SettingsManager::SetPingLimit,
                                                       SettingsManager::GetPingLimit},
                                           FlagSetting{"crossplatform", SettingsManager::SetCrossPlatform,
                                                       SettingsManager::GetCrossPlatform}),
                         [](const ::testing::TestParamInfo<FlagSetting>& row) {
                             std::string name = row.param.key;
                             std::erase(name, '_');
                             return name;
                         });

TEST_F(SettingsTest, FinishingTheFirstRunStoresHasInitialInThePreferencesFile) {
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("zk-initial-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    // The file store is put in place before the service is created, so the flag is written to this
    // file. Removing the file first makes sure the flag is missing at the start.
    Preferences::Use(engine::PreferenceStore::OpenFile(file.string()));
    EmptyScene();
    auto& service = engine::GameObject::Create("Initial").AddComponent<zk::InitialService>();
    EXPECT_FALSE(zk::Core::GetStoredValue<bool>("has_initial"));

    service.FinishInitial();
    Preferences::Use(engine::PreferenceStore::OpenFile(file.string()));  // the next run reads the same file
    // The flag is written as the whole number 1, although it is read back as a bool.
    EXPECT_EQ(Preferences::Store().TypeOf("has_initial"), PreferenceType::Int);
    EXPECT_EQ(Preferences::GetInt("has_initial"), 1);
    EXPECT_TRUE(zk::Core::GetStoredValue<bool>("has_initial"));
    // Lets go of the store before its file is deleted, and keeps later tests from using it.
    Preferences::Use(nullptr);
    std::filesystem::remove(file);
}

}  // namespace
