// The settings screen and the graphics settings over a real preferences file: what the player sets survives
// a restart and reaches the engine's display settings; unusable stored values fall back with one error line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <locale>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameDataManager.hpp"
#include "lobby/settings/Graphics.hpp"
#include "lobby/settings/SettingsManager.hpp"
#include "lobby/settings/SettingsScreen.hpp"
#include "lobby/shell/Platform.hpp"
#include "lobby/shell/Tabs.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Preferences;
using engine::QualitySettings;

// Gives each test its own preferences file and default quality settings. Both live in process-wide
// state, so a value one test leaves behind would show up in the next.
class SettingsScreenTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QualitySettings::Reset();
        // The process id keeps test programs that run side by side from sharing a file. Tests
        // within one process do share the name, so the file is deleted both before and after each
        // test.
        m_File =
            std::filesystem::path(::testing::TempDir()) / ("zk-lobby-settings-" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(m_File);
        Restart();
    }
    // Undoes the process-wide changes a test may have made: the phone override, the quality
    // settings and the preferences store. The store is let go before its file is deleted, and the
    // base fixture is torn down last.
    void TearDown() override {
        zk::LobbyPlatform::SetMobile(std::nullopt);
        QualitySettings::Reset();
        Preferences::Use(nullptr);
        std::filesystem::remove(m_File);
        EngineFixture::TearDown();
    }

    // A new run: the same preferences file, a fresh lobby scene.
    void Restart() {
        // Opening the file again drops whatever the previous store held only in memory, so a later
        // read finds just what was written to disk. This comes before the scene load, so new
        // components meet the new store. The counter gives each run its own scene name: Settings0
        // from SetUp, then Settings1.
        Preferences::Use(engine::PreferenceStore::OpenFile(m_File.string()));
        LoadScene("Settings" + std::to_string(m_Runs++), [](engine::Scene&) {});
    }

    static engine::Toggle& NewToggle(const char* name) {
        return GameObject::Create(name).AddComponent<engine::Toggle>();
    }
    // The maximum matters to the expected values: a slider holds its value at this limit, which is
    // how a default music volume of 20 shows as 1.
    static engine::Slider& NewSlider(const char* name, float max) {
        auto& slider = GameObject::Create(name).AddComponent<engine::Slider>();
        slider.SetMaxValue(max);
        return slider;
    }

    // Plain pointers that own nothing. Call Open again after a Restart and use the new pointers,
    // because the old ones belong to the scene before it.
    struct Screen {
        zk::AudioSettingsService* audio;
        zk::EffectsSettingsService* effects;
        zk::FPSSettingsService* fps;
        zk::MainSettingsManager* main;
        zk::SliderQualitySelector* quality;
    };
    // Assigns the widget fields first and runs one frame last. The services fill their widgets
    // from the preferences during that frame, so a field set after it would miss the start. Store
    // any values a test wants to see at start before calling this.
    Screen Open() {
        GameObject& object = GameObject::Create("SettingsScreen");
        Screen screen{};
        screen.audio = &object.AddComponent<zk::AudioSettingsService>();
        screen.audio->m_SliderMusicVolume = &NewSlider("Music", 1);
        screen.audio->m_SliderEffectsVolume = &NewSlider("Effects", 1);
        screen.effects = &object.AddComponent<zk::EffectsSettingsService>();
        screen.effects->m_MotionBlurVolume = &GameObject::Create("Blur");
        screen.effects->m_MotionBlurEffectToggle = &NewToggle("BlurToggle");
        screen.fps = &object.AddComponent<zk::FPSSettingsService>();
        // Despite the field's name, this toggle selects 50 frames per second: switching it on
        // gives a TargetFrameRate of 50 in the restart test.
        screen.fps->m_30FPSToggle = &NewToggle("Fps50");
        screen.fps->m_60FPSToggle = &NewToggle("Fps60");
        screen.main = &object.AddComponent<zk::MainSettingsManager>();
        screen.main->m_InGame = false;
        screen.main->m_CrossPlatform = &NewToggle("CrossPlay");
        // Added before the first frame, so a change the manager makes to the toggle at start is
        // passed on too. The ping toggle below gets no such listener, and a test that wants it
        // stored has to add one.
        screen.main->m_CrossPlatform->OnValueChanged().AddListener(
            [](bool on) { zk::MainSettingsManager::SetCrossPlatform(on); });
        screen.main->m_PingLimit = &NewToggle("PingLimit");
        object.AddComponent<zk::SelectQualityService>();
        screen.quality = &object.AddComponent<zk::SliderQualitySelector>();
        screen.quality->m_Slider = &NewSlider("Quality", 4);
        // Quality levels are whole indices, so the slider must not stop between two of them.
        screen.quality->m_Slider->SetWholeNumbers(true);
        Frames(1);
        return screen;
    }

    std::filesystem::path m_File;
    int m_Runs = 0;
};

// Nothing is stored here. The two frame-rate toggles must show opposite states that match the rate
// in force, and a missing value must not count as an error.
TEST_F(SettingsScreenTest, AFreshInstallShowsTheDefaults) {
    const Screen screen = Open();
    EXPECT_FLOAT_EQ(screen.audio->m_SliderMusicVolume->Value(), 1);  // 20, held at the slider's maximum
    EXPECT_FLOAT_EQ(screen.audio->m_SliderEffectsVolume->Value(), 1);
    EXPECT_FALSE(screen.effects->m_MotionBlurEffectToggle->IsOn());
    EXPECT_FALSE(screen.fps->m_30FPSToggle->IsOn());
    EXPECT_TRUE(screen.fps->m_60FPSToggle->IsOn());
    EXPECT_EQ(QualitySettings::TargetFrameRate(), 60);
    EXPECT_FALSE(screen.main->m_CrossPlatform->IsOn());
    EXPECT_TRUE(screen.main->m_PingLimit->IsOn());
    EXPECT_TRUE(Errors().empty());
}

// Changes the settings through the widgets, forgets the state in memory, opens the same file in a
// second run and expects the widgets and the display settings to agree with the first.
TEST_F(SettingsScreenTest, EverySettingSurvivesARestartAndReachesTheDisplaySettings) {
    // Numbers are kept in an invariant form: a comma-decimal locale must not change what is read back.
    struct Comma : std::numpunct<char> {
        // With this facet a stream that follows the global locale writes 0.35 as 0,35. A reader
        // that expects a point would stop at the comma and return 0.
        char do_decimal_point() const override { return ','; }
    };
    // The new locale takes over the facet and deletes it with its last copy, so the bare new needs
    // no delete. The old locale is kept to be put back at the end.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    {
        Screen screen = Open();
        screen.audio->m_SliderMusicVolume->SetValue(0.35f);
        screen.audio->m_SliderEffectsVolume->SetValue(0.8f);
        // Called after both sliders have moved, so that it works with 0.35 and 0.8 and not with
        // the values from the start.
        screen.audio->SetSettings();
        screen.effects->m_MotionBlurEffectToggle->SetIsOn(true);
        screen.fps->m_30FPSToggle->SetIsOn(true);
        screen.main->m_CrossPlatform->SetIsOn(true);
        // Open connects no listener to this toggle. Without one added before the switch below, the
        // new state would stay in the widget and never reach the preferences.
        screen.main->m_PingLimit->OnValueChanged().AddListener(
            [](bool on) { zk::MainSettingsManager::SetPingLimit(on); });
        screen.main->m_PingLimit->SetIsOn(false);
        screen.quality->m_Slider->SetValue(3);
        zk::SettingsManager::SetNormalSensitivity(1.25f);
        // The display settings follow at once, before any restart: the 50 toggle sets the frame
        // rate, and slider position 3 sets level 3 with its level-of-detail limit of 600.
        EXPECT_EQ(QualitySettings::TargetFrameRate(), 50);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
        EXPECT_EQ(QualitySettings::GlobalMaximumLOD(), 600);
    }
    // Clears the level and frame rate held in memory. After this, level 3 and 50 frames per second
    // can only come back by way of the preferences file.
    QualitySettings::Reset();
    Restart();
    const Screen screen = Open();
    EXPECT_FLOAT_EQ(screen.audio->m_SliderMusicVolume->Value(), 0.35f);
    EXPECT_FLOAT_EQ(screen.audio->m_SliderEffectsVolume->Value(), 0.8f);
    EXPECT_TRUE(screen.effects->m_MotionBlurEffectToggle->IsOn());
    EXPECT_TRUE(screen.effects->m_MotionBlurVolume->ActiveSelf());
    EXPECT_TRUE(screen.fps->m_30FPSToggle->IsOn());
    EXPECT_FALSE(screen.fps->m_60FPSToggle->IsOn());
    EXPECT_TRUE(screen.main->m_CrossPlatform->IsOn());
    EXPECT_FALSE(screen.main->m_PingLimit->IsOn());
    // The argument is the default for a missing value. It differs from 1.25, so the check fails if
    // the stored number was lost.
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetNormalSensitivity(1), 1.25f);
    EXPECT_FLOAT_EQ(screen.quality->m_Slider->Value(), 3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(QualitySettings::TargetFrameRate(), 50);
    // The locale is global to the process, so later tests would inherit the comma. A failed EXPECT
    // does not leave the test, so this line still runs after one.
    std::locale::global(previous);
    EXPECT_TRUE(Errors().empty());
}

// The settings screen and matchmaking agree on cross-platform play before the screen is ever opened.
TEST_F(SettingsScreenTest, CrossPlatformHasOneDefaultBeforeAndAfterTheScreenIsFirstOpened) {
    const bool before = zk::SettingsManager::CrossPlatform();
    // Starts as the opposite of the expected value, so the last comparison can only hold if the
    // listener was really called.
    bool heard = !before;
    GameObject& object = GameObject::Create("Main");
    auto& main = object.AddComponent<zk::MainSettingsManager>();
    main.m_InGame = false;
    main.m_CrossPlatform = &NewToggle("CrossPlay");
    // Puts the toggle in the wrong state without raising its event. The manager then has to
    // correct it at start, and that correction is a real change which notifies the listener.
    main.m_CrossPlatform->SetIsOnWithoutNotify(!before);
    main.m_CrossPlatform->OnValueChanged().AddListener([&heard](bool on) {
        heard = on;
        zk::MainSettingsManager::SetCrossPlatform(on);
    });
    Frames(1);
    EXPECT_EQ(main.m_CrossPlatform->IsOn(), before);
    EXPECT_EQ(heard, before);
    // The listener has written the setting by now, so this compares the stored value with the
    // default that was read before any screen existed.
    EXPECT_EQ(zk::SettingsManager::CrossPlatform(), before);
}

// Covers two kinds of unusable value. Text under fps, volume_music and crossplatform has the wrong
// type, while infinity, 7 for a flag and 99 for a level have a usable type but lie out of range.
TEST_F(SettingsScreenTest, StoredValuesOfTheWrongTypeOrOutOfRangeGiveTheDefaultWithOneErrorLine) {
    Preferences::SetString("fps", "sixty");
    Preferences::SetString("volume_music", "loud");
    Preferences::SetFloat("volume_effects", std::numeric_limits<float>::infinity());
    Preferences::SetInt("motion.blur", 7);
    Preferences::SetInt("quality.level", 99);
    Preferences::SetString("crossplatform", "yes");
    const Screen screen = Open();
    EXPECT_EQ(QualitySettings::TargetFrameRate(), 60);
    EXPECT_TRUE(screen.fps->m_60FPSToggle->IsOn());
    EXPECT_FLOAT_EQ(screen.audio->m_SliderMusicVolume->Value(), 1);
    EXPECT_FLOAT_EQ(screen.audio->m_SliderEffectsVolume->Value(), 1);
    EXPECT_FALSE(screen.effects->m_MotionBlurEffectToggle->IsOn());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(screen.main->m_CrossPlatform->IsOn());
    // The quotes are part of the search text, so a key matches only where the line names it whole.
    // Exactly one line is allowed per key, even if a value is read more than once while the screen
    // starts.
    for (const char* key :
         {"'fps'", "'volume_music'", "'volume_effects'", "'motion.blur'", "'quality.level'", "'crossplatform'"}) {
        int lines = 0;
        for (const auto& line : Errors()) lines += line.find(key) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1) << key;
    }
}

TEST_F(SettingsScreenTest, MotionBlurStaysOffOnAPhoneAtStartButTheToggleStillShowsTheEffect) {
    zk::LobbyPlatform::SetMobile(true);
    // The stored value says on, yet at start a phone shows the toggle and the effect as off. Only
    // the later switch by hand turns the effect on.
    Preferences::SetInt("motion.blur", 1);
    const Screen screen = Open();
    EXPECT_FALSE(screen.effects->m_MotionBlurEffectToggle->IsOn());
    EXPECT_FALSE(screen.effects->m_MotionBlurVolume->ActiveSelf());
    screen.effects->m_MotionBlurEffectToggle->SetIsOn(true);
    EXPECT_TRUE(screen.effects->m_MotionBlurVolume->ActiveSelf());
}

TEST_F(SettingsScreenTest, TheMaximumLevelOfDetailAtStartAndAfterASelection) {
    std::vector<engine::QualityLevel> levels;
    levels.reserve(6);
    for (int i = 0; i < 6; ++i) levels.push_back({"Level " + std::to_string(i), 1.0f});
    QualitySettings::SetLevels(levels);
    // Set before the service exists, so the service finds level 1 when it starts. The same level
    // gives a limit of 200 at start but 150 once it is selected, because the two paths do not
    // share one table.
    QualitySettings::SetQualityLevel(1);
    GameObject::Create("Quality").AddComponent<zk::SelectQualityService>();
    Frames(1);
    EXPECT_EQ(QualitySettings::GlobalMaximumLOD(), 200);
    int changed = 0;
    // The event is static and outlives this test, while the listener refers to a local counter. It
    // must therefore be removed before the test returns. Being added after the start, it counts
    // just the two selections.
    const auto token = zk::SelectQualityService::OnQualityChanged.Add([&changed] { ++changed; });
    zk::QualitySelector::OnQualitySelected.Invoke(1);
    EXPECT_EQ(QualitySettings::GlobalMaximumLOD(), 150);
    zk::QualitySelector::OnQualitySelected.Invoke(5);
    EXPECT_EQ(QualitySettings::GlobalMaximumLOD(), 600);
    EXPECT_EQ(changed, 2);
    zk::SelectQualityService::OnQualityChanged.Remove(token);
}

TEST_F(SettingsScreenTest, TheRenderSizeFollowsTheQualityLevelsScalingFactor) {
    // The second number of a level scales the native size. Level 0 gives 2000 * 0.5 = 1000 for the
    // width, and selecting level 1 gives 2000 * 1.0 = 2000 and 1000 * 1.0 = 1000.
    QualitySettings::SetLevels({{"Low", 0.5f}, {"High", 1.0f}});
    auto& resolution = GameObject::Create("Camera").AddComponent<zk::ResolutionService>();
    resolution.m_NativeWidth = 2000;
    resolution.m_NativeHeight = 1000;
    GameObject::Create("Quality").AddComponent<zk::SelectQualityService>();
    Frames(1);
    EXPECT_EQ(engine::Screen::Width(), 1000);
    zk::QualitySelector::OnQualitySelected.Invoke(1);
    EXPECT_EQ(engine::Screen::Width(), 2000);
    EXPECT_EQ(engine::Screen::Height(), 1000);
    EXPECT_TRUE(QualitySettings::FullScreen());
}

TEST_F(SettingsScreenTest, OlderPresetsApplyByNameOnPhones) {
    zk::LobbyPlatform::SetMobile(true);
    // Gives the setter a level to replace, so that its start has to pick the phone preset itself.
    QualitySettings::SetQualityLevel(3);
    auto& setter = GameObject::Create("Camera").AddComponent<zk::QualitySetter>();
    Frames(1);
    // Looks the level up by name, so the check does not depend on where the preset stands in the
    // list.
    EXPECT_EQ(QualitySettings::Names()[static_cast<std::size_t>(QualitySettings::GetQualityLevel())],
              "Android Ultra-Low");

    GameObject& object = GameObject::Create("Dropdown");
    auto& dropdown = object.AddComponent<engine::Dropdown>();
    // The order of the options matters, because the chosen position is what gets stored: 2 is Mid
    // and must lead to Android Mid. It is kept under Quality, a different key from the
    // quality.level used by the slider.
    dropdown.AddOptions(std::vector<std::string>{"Ultra low", "Low", "Mid", "High", "Ultra high"});
    auto& toggle = object.AddComponent<zk::ToggleHighQuality>();
    toggle.m_Dropdown = &dropdown;
    toggle.m_QualitySetter = &setter;
    Frames(1);
    dropdown.SetValue(2);
    EXPECT_EQ(Preferences::GetInt("Quality"), 2);
    EXPECT_EQ(QualitySettings::Names()[static_cast<std::size_t>(QualitySettings::GetQualityLevel())], "Android Mid");
}

TEST_F(SettingsScreenTest, TheSettingsTabsOnAPhoneShowTheMobileLayoutAndLeaveTheKeyboardPanel) {
    // Must come before the manager's first frame, in which it chooses the label and hides the
    // keyboard panel.
    zk::LobbyPlatform::SetMobile(true);
    auto& tabs = GameObject::Create("Tabs").AddComponent<zk::MenuTabController>();
    auto& manager = GameObject::Create("Manager").AddComponent<zk::MenuTabManager>();
    GameObject& sensitivity = GameObject::Create("Sensitivity");
    GameObject& keyboard = GameObject::Create("Keyboard");
    GameObject& sound = GameObject::Create("Sound");
    GameObject& mobile = GameObject::Create("Mobile");
    manager.m_SensitivityOnGame = &sensitivity;
    manager.m_KeyboardLayout = &keyboard;
    manager.m_SoundSettings = &sound;
    manager.m_MobileLayout = &mobile;
    manager.m_TabController = &tabs;
    manager.m_TabMobilePc = &GameObject::Create("Label").AddComponent<engine::Text>("");
    Frames(1);
    EXPECT_EQ(manager.m_TabMobilePc->GetText(), "Mobile Layout");
    // The later check that the panel is still hidden means something only if it was hidden here,
    // so the test stops at this point otherwise.
    ASSERT_FALSE(keyboard.ActiveSelf());
    // On a phone, index 1 opens the mobile layout where the keyboard panel might be expected.
    tabs.ChangeIndex(1);
    EXPECT_TRUE(mobile.ActiveSelf());
    EXPECT_FALSE(keyboard.ActiveSelf());
    EXPECT_FALSE(sensitivity.ActiveSelf());
    tabs.ChangeIndex(2);
    EXPECT_TRUE(sound.ActiveSelf());
    EXPECT_FALSE(mobile.ActiveSelf());
}

TEST_F(SettingsScreenTest, ClosingTheSettingsPopUpResumesThePausedGame) {
    auto& manager = GameObject::Create("Manager").AddComponent<zk::MenuTabManager>();
    GameObject& popup = GameObject::Create("SettingsPopup");
    manager.m_SettingsPopup = &popup;
    Frames(1);
    // The flag is static, so it is set by hand here to stand for a paused game. closePopup has to
    // hide the pop-up and clear the flag.
    zk::GameDataManager::paused = true;
    manager.closePopup();
    EXPECT_FALSE(popup.ActiveSelf());
    EXPECT_FALSE(zk::GameDataManager::paused);
}

}  // namespace
