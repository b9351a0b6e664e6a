/*
 * Connects the settings widgets to the preference store, the engine's quality settings and the
 * audio manager. The services follow one pattern: Start reads the value in force and shows it on
 * the widget, and a later change by the player is applied and, except for full screen, stored.
 * Widgets are mostly filled without notification, so that showing a value does not run the handler
 * that would store it again. Widget references may be empty, and the code then skips that widget.
 * MenuTabManager stores nothing and only decides which panel is visible.
 */
#include "lobby/settings/SettingsScreen.hpp"

#include <limits>

#include "engine/Preferences.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/PlayClip.hpp"
#include "lobby/settings/SettingsKeys.hpp"
#include "lobby/settings/SettingsManager.hpp"
#include "lobby/settings/StoredSetting.hpp"
#include "lobby/shell/Platform.hpp"
#include "lobby/shell/Tabs.hpp"

namespace zk {

using engine::Preferences;
using engine::QualitySettings;

// ----- sound

namespace {

// The lower bound is lowest() because min() is the smallest positive float and would shut out 0
// and negative values.
void ShowStoredVolume(engine::Slider* slider, const char* key) {
    if (!slider) return;
    // Anything the slider cannot show counts as unusable.
    const float value = StoredSetting::Float(key, AudioSettingsService::kDefaultVolume,
                                             std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    slider->SetValueWithoutNotify(value);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void AudioSettingsService::Start() {
    ShowStoredVolume(m_SliderMusicVolume.Get(), SettingsKeys::VolumeMusic);
    ShowStoredVolume(m_SliderEffectsVolume.Get(), SettingsKeys::VolumeEffects);
    // A manager that is already set is kept. The stored volumes are only shown here; they reach
    // the manager through SetSettings.
    if (!m_AudioManager) m_AudioManager = PlayClip::GetAudioManager();
}

// Moves the slider by kStep, for example from 20 to 20.01; storing and applying the volume is left
// to SetSettings.
void AudioSettingsService::More(engine::Slider& slider) { slider.SetValue(slider.Value() + kStep); }
void AudioSettingsService::Less(engine::Slider& slider) { slider.SetValue(slider.Value() - kStep); }

void AudioSettingsService::SetSettings() {
    const float music = m_SliderMusicVolume ? m_SliderMusicVolume->Value() : kDefaultVolume;
    const float effects = m_SliderEffectsVolume ? m_SliderEffectsVolume->Value() : kDefaultVolume;
    // Both values are stored before the manager is checked, so the choice is kept in a scene
    // without one. A missing slider is stored as kDefaultVolume.
    Preferences::SetFloat(SettingsKeys::VolumeMusic, music);
    Preferences::SetFloat(SettingsKeys::VolumeEffects, effects);
    if (!m_AudioManager) return;
    m_AudioManager->SetMusicVolume(music);
    m_AudioManager->SetFxVolume(effects);
}

// ----- motion blur

void EffectsSettingsService::Initialize() {
    // On a phone the effect is held off whatever is stored, and the stored choice itself is left
    // alone.
    const bool on = StoredSetting::Flag(SettingsKeys::MotionBlur, false) && !LobbyPlatform::IsMobile();
    Show(m_MotionBlurVolume, on);
    if (m_MotionBlurEffectToggle) m_MotionBlurEffectToggle->SetIsOnWithoutNotify(on);
}

void EffectsSettingsService::Start() {
    Initialize();
    // Attached here and not in Initialize, which InitializeDisabledServices can also call; a
    // second run of Initialize therefore adds no second listener.
    if (m_MotionBlurEffectToggle)
        m_MotionBlurEffectToggle->OnValueChanged().AddPersistent(engine::Ref<EffectsSettingsService>(this),
                                                                 &EffectsSettingsService::OnValueChanged);
}

void EffectsSettingsService::OnValueChanged(bool value) {
    Preferences::SetInt(SettingsKeys::MotionBlur, value ? 1 : 0);
    Show(m_MotionBlurVolume, value);
}

// ----- frame rate

int FPSSettingsService::StoredFps() { return StoredSetting::Int(SettingsKeys::Fps, kDefaultFps, 1, 1000); }

void FPSSettingsService::Start() {
    const int fps = StoredFps();
    QualitySettings::SetTargetFrameRate(fps);
    // The toggles are filled before their listeners are attached below.
    ShowToggles(fps);
    const engine::Ref<FPSSettingsService> self(this);
    if (m_30FPSToggle) m_30FPSToggle->OnValueChanged().AddPersistent(self, &FPSSettingsService::On50FPSSelected);
    if (m_60FPSToggle) m_60FPSToggle->OnValueChanged().AddPersistent(self, &FPSSettingsService::On60FPSSelected);
}

// The toggle's state is ignored, so switching off the active choice selects it again and
// ShowToggles turns it back on. The pair thus behaves like radio buttons.
void FPSSettingsService::On50FPSSelected(bool /*on*/) { Select(50); }
void FPSSettingsService::On60FPSSelected(bool /*on*/) { Select(60); }

void FPSSettingsService::Select(int fps) {
    Preferences::SetInt(SettingsKeys::Fps, fps);
    QualitySettings::SetTargetFrameRate(fps);
    ShowToggles(StoredFps());
}

// Set silently, because a notifying change would call Select again from inside Select. A stored
// rate other than 50 or 60, such as 120, leaves both toggles off.
void FPSSettingsService::ShowToggles(int fps) {
    if (m_30FPSToggle) m_30FPSToggle->SetIsOnWithoutNotify(fps == 50);
    if (m_60FPSToggle) m_60FPSToggle->SetIsOnWithoutNotify(fps == 60);
}

// ----- full screen

void FullScreenSettingsService::Start() {
    if (!m_FullScreenToggle) return;
    // The toggle starts from the engine's current screen mode, as this choice has no preference
    // key.
    m_FullScreenToggle->SetIsOnWithoutNotify(QualitySettings::FullScreen());
    m_FullScreenToggle->OnValueChanged().AddPersistent(engine::Ref<FullScreenSettingsService>(this),
                                                       &FullScreenSettingsService::OnValueChanged);
}

void FullScreenSettingsService::OnValueChanged(bool on) {
    QualitySettings::SetFullScreenMode(on ? engine::FullScreenMode::ExclusiveFullScreen
                                          : engine::FullScreenMode::Windowed);
}

// ----- screen-level components

void BackgroundPriorityService::Start() { QualitySettings::SetBackgroundLoadingPriority(engine::ThreadPriority::High); }

// Runs Initialize on each listed service in list order, without waiting for its own Start, which
// may not have run while its panel is hidden. Empty entries are skipped.
void InitializeDisabledServices::Start() {
    for (const auto& service : m_Services)
        if (service) service->Initialize();
}

// Lays out the first tab by hand, before any tab change arrives. m_KeyboardApply is shown only
// here; SetConfiguration does not touch it.
void MenuTabManager::Start() {
    Show(m_SensitivityOnGame, true);
    Show(m_KeyboardApply, true);
    Show(m_KeyboardLayout, false);
    Show(m_SoundSettings, false);
    Show(m_MobileLayout, false);
    if (m_TabMobilePc) m_TabMobilePc->SetText(LobbyPlatform::IsMobile() ? "Mobile Layout" : "Keyboard Settings");
    if (m_TabController) {
        // The callback holds a Ref and tests it, because the tab controller may still call it
        // after this manager is gone.
        const engine::Ref<MenuTabManager> self(this);
        m_TabController->OnChange([self](int) {
            if (self) self->OnChange();
        });
    }
}

void MenuTabManager::OnChange() { SetConfiguration(); }

void MenuTabManager::SetConfiguration() {
    if (!m_TabController) return;
    const bool mobile = LobbyPlatform::IsMobile();
    switch (m_TabController->m_SelectedTabIndex) {
        case 0:
            Show(m_SensitivityOnGame, true);
            Show(m_KeyboardLayout, false);
            Show(m_SoundSettings, false);
            Show(m_MobileLayout, false);
            break;
        case 1:
            Show(m_SensitivityOnGame, false);
            // Only the layout that fits the platform is switched on. The other was hidden in Start
            // and no tab shows it, so it needs no call here.
            if (!mobile) Show(m_KeyboardLayout, true);
            Show(m_SoundSettings, false);
            if (mobile) Show(m_MobileLayout, true);
            break;
        case 2:
            Show(m_SensitivityOnGame, false);
            Show(m_KeyboardLayout, false);
            Show(m_SoundSettings, true);
            Show(m_MobileLayout, false);
            break;
        // An unknown tab index leaves the panels as they were.
        default:
            break;
    }
}

void MenuTabManager::closePopup() {
    Show(m_SettingsPopup, false);
    // The flag is static, so hiding the pop-up alone would leave it as it was.
    GameDataManager::paused = false;
}

// ----- lobby settings manager

bool MainSettingsManager::GetCrossPlatform() {
    return StoredSetting::Flag(SettingsKeys::CrossPlatform, SettingsManager::kCrossPlatformDefault);
}
void MainSettingsManager::SetCrossPlatform(bool active) { SettingsManager::SetCrossPlatform(active); }
void MainSettingsManager::SetPingLimit(bool active) { SettingsManager::SetPingLimit(active); }
bool MainSettingsManager::IsFullScreen() { return QualitySettings::FullScreen(); }

void MainSettingsManager::Start() {
    // m_InGame is true unless set otherwise, so the lobby's instance must have it cleared for its
    // toggles to be filled.
    if (m_InGame) return;
    // Unlike the two toggles below, this one notifies, so its listeners run at start with the
    // stored choice.
    if (m_CrossPlatform) m_CrossPlatform->SetIsOn(GetCrossPlatform());
    if (m_IsFullScreen) m_IsFullScreen->SetIsOnWithoutNotify(IsFullScreen());
    if (m_PingLimit) m_PingLimit->SetIsOnWithoutNotify(StoredSetting::Flag(SettingsKeys::PingLimit, true));
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    // Each side falls back on its own when the screen reports no positive size: a width of 0 with
    // a height of 720 gives 800 x 720.
    m_CurrentScreenWidth = width > 0 ? width : 800;
    m_CurrentScreenHeight = height > 0 ? height : 400;
}

}  // namespace zk
