/*
 * Applies graphics choices to the engine and keeps them in the preference store. A slider move
 * travels through two static events: the first carries the index to SelectQualityService, the
 * second tells ResolutionService to recompute the render size from the level then in force. For
 * that reason the level is always set before the second event is raised. The named presets take
 * another road, from dropdown to preference to QualitySetter::Init, and raise neither event.
 */
#include "lobby/settings/Graphics.hpp"

#include <cmath>

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "lobby/settings/SettingsKeys.hpp"
#include "lobby/settings/SettingsScreen.hpp"
#include "lobby/settings/StoredSetting.hpp"
#include "lobby/shell/Platform.hpp"

namespace zk {

using engine::Preferences;
using engine::QualitySettings;

engine::Event<int> QualitySelector::OnQualitySelected;
engine::Event<> SelectQualityService::OnQualityChanged;

// The map is built on the first call and shared afterwards, so the returned reference stays valid.
const std::map<Qualities, std::string>& QualitiesNames() {
    static const std::map<Qualities, std::string> names = {{Qualities::ULTRA_LOW_QUALITY, "Android Ultra-Low"},
                                                           {Qualities::LOW_QUALITY, "Android Low"},
                                                           {Qualities::MID_QUALITY, "Android Mid"},
                                                           {Qualities::HIGHT_QUALITY, "Android High"},
                                                           {Qualities::ULTRA_HIGHT_QUALITY, "Android Ultra-High"}};
    return names;
}

// ----- slider

void QualitySelector::Select(int index) { OnQualitySelected.Invoke(index); }

void SliderQualitySelector::Start() {
    if (!m_Slider) return;
    // Set silently and before the listener is attached, so that showing the current level does not
    // count as a selection.
    m_Slider->SetValueWithoutNotify(static_cast<float>(QualitySettings::GetQualityLevel()));
    m_Slider->OnValueChanged().AddPersistent(engine::Ref<SliderQualitySelector>(this),
                                             &SliderQualitySelector::OnSliderChanged);
}

// The cast drops the fraction: 2.9 selects level 2.
void SliderQualitySelector::OnSliderChanged(float value) { Select(static_cast<int>(value)); }

// Select is called directly and the handle then moves silently; a notifying move would select the
// same level a second time. With five levels, a slider at 3 goes to 4, and at 4 the index 5 is
// refused.
void SliderQualitySelector::MoreQuality() {
    if (!m_Slider) return;
    // Kept within the engine's levels: past the ends nothing changes.
    const int index = static_cast<int>(m_Slider->Value()) + 1;
    if (index >= static_cast<int>(QualitySettings::Levels().size())) return;
    Select(index);
    m_Slider->SetValueWithoutNotify(static_cast<float>(index));
}

void SliderQualitySelector::LessQuality() {
    if (!m_Slider) return;
    const int index = static_cast<int>(m_Slider->Value()) - 1;
    // A slider at 0 gives -1, which is refused before anything is selected or moved.
    if (index < 0) return;
    Select(index);
    m_Slider->SetValueWithoutNotify(static_cast<float>(index));
}

// ----- applying a selection

int SelectQualityService::StartLod(int level) {
    switch (level) {
        case 0:
            return 150;
        case 1:
            return 200;
        case 2:
            return 300;
        default:
            return 600;
    }
}

// Differs from StartLod at levels 0 and 1 only: level 1 gives 150 here and 200 there. Levels from
// 3 up share the default of 600.
int SelectQualityService::SelectedLod(int level) {
    switch (level) {
        case 0:
            return 100;
        case 1:
            return 150;
        case 2:
            return 300;
        default:
            return 600;
    }
}

void SelectQualityService::Start() {
    const int levels = static_cast<int>(QualitySettings::Levels().size());
    // Without a stored choice the engine's own level stands, and nothing is written until the
    // player selects one.
    if (Preferences::HasKey(SettingsKeys::QualityLevel)) {
        // The upper bound follows the engine's current level list, so a number stored under a
        // longer list cannot pick a level that no longer exists.
        const int stored =
            StoredSetting::Int(SettingsKeys::QualityLevel, QualitySettings::GetQualityLevel(), 0, levels - 1);
        QualitySettings::SetQualityLevel(stored);
    }
    OnQualityChanged.Invoke();
    QualitySettings::SetGlobalMaximumLOD(StartLod(QualitySettings::GetQualityLevel()));
    QualitySelector::OnQualitySelected.Add(this, &SelectQualityService::OnQualitySelected);
}

// The event is static and outlives this object, so the subscription must go before the object
// does.
void SelectQualityService::OnDestroy() { QualitySelector::OnQualitySelected.RemoveAll(this); }

void SelectQualityService::OnQualitySelected(int index) {
    QualitySettings::SetQualityLevel(index, true);
    // Read back after setting, so that the preference and the level of detail follow the level the
    // engine really holds and not the index asked for.
    const int level = QualitySettings::GetQualityLevel();
    Preferences::SetInt(SettingsKeys::QualityLevel, level);
    QualitySettings::SetGlobalMaximumLOD(SelectedLod(level));
    OnQualityChanged.Invoke();
}

// ----- render resolution

void ResolutionService::Start() {
    // Taken before the first SetResolution, because afterwards the screen may report the scaled
    // size. A positive size set beforehand is kept.
    if (m_NativeWidth <= 0) m_NativeWidth = engine::Screen::Width();
    if (m_NativeHeight <= 0) m_NativeHeight = engine::Screen::Height();
    SelectQualityService::OnQualityChanged.Add(this, &ResolutionService::SetResolution);
    // Called once directly, since SelectQualityService may have raised its start-up event before
    // this subscription existed.
    SetResolution();
}

void ResolutionService::OnDestroy() { SelectQualityService::OnQualityChanged.RemoveAll(this); }

// Scales from the native size each time, so factors do not pile up: 1920 x 1080 at 0.5 gives 960 x
// 540, and a later factor of 1 gives 1920 x 1080 again. Fractions are cut off.
void ResolutionService::SetResolution() {
    const float factor = QualitySettings::ResolutionScalingFixedDPIFactor();
    const int width = static_cast<int>(static_cast<float>(m_NativeWidth) * factor);
    const int height = static_cast<int>(static_cast<float>(m_NativeHeight) * factor);
    // A factor that brings either side below one pixel leaves both the size and the screen mode
    // untouched.
    if (width < 1 || height < 1) return;
    engine::Screen::SetResolution(width, height);
    QualitySettings::SetFullScreenMode(engine::FullScreenMode::ExclusiveFullScreen);
}

// ----- older presets

void QualitySetter::Start() {
    if (LobbyPlatform::IsMobile()) Init();
}

// With m_UseQualitySettings off, the preset already in m_Qualities is applied and the store is
// neither read nor written.
void QualitySetter::Init() {
    if (m_UseQualitySettings) {
        const float width = static_cast<float>(engine::Screen::Width());
        const float height = static_cast<float>(engine::Screen::Height());
        m_InitialWidth = StoredSetting::Float(SettingsKeys::ScreenWidth, width, 1, engine::Screen::kMaxSize);
        m_InitialHeight = StoredSetting::Float(SettingsKeys::ScreenHeight, height, 1, engine::Screen::kMaxSize);
        m_MaxQuality = StoredSetting::Flag(SettingsKeys::MaxQuality, false);
        // The range 0 to 4 matches the enumerators, so the cast yields a named preset. With
        // nothing stored, 0 replaces the member's initial LOW_QUALITY.
        m_Qualities = static_cast<Qualities>(StoredSetting::Int(SettingsKeys::Quality, 0, 0, 4));
        // Writing the size back makes the first run's screen size the one that later runs read.
        Preferences::SetFloat(SettingsKeys::ScreenWidth, m_InitialWidth);
        Preferences::SetFloat(SettingsKeys::ScreenHeight, m_InitialHeight);
    }
    SetQualityLevel(m_Qualities);
}

// Goes from preset to name and from name to index, so the order of the engine's levels need not
// match the enum. If several levels carry the name, the last one stays in force.
void QualitySetter::SetQualityLevel(Qualities quality) {
    const auto name = QualitiesNames().find(quality);
    if (name == QualitiesNames().end()) return;
    const auto names = QualitySettings::Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name->second) QualitySettings::SetQualityLevel(static_cast<int>(i), true);
}

void ToggleHighQuality::Start() {
    if (!LobbyPlatform::IsMobile()) {
        SetEnabled(false);
        return;
    }
    if (m_Dropdown)
        m_Dropdown->OnValueChanged().AddPersistent(engine::Ref<ToggleHighQuality>(this),
                                                   &ToggleHighQuality::OnDropdownChanged);
}

void ToggleHighQuality::OnDropdownChanged(int index) {
    // Stored before Init is called, because Init takes the preset from the preference and not from
    // this object.
    Preferences::SetInt(SettingsKeys::Quality, index);
    m_Qualities = static_cast<Qualities>(StoredSetting::Int(SettingsKeys::Quality, 0, 0, 4));
    if (m_QualitySetter) m_QualitySetter->Init();
}

void ToggleHighQuality::OnChanged(bool isOn) { Preferences::SetInt(SettingsKeys::MaxQuality, isOn ? 1 : 0); }

// ----- frame rate

void LimitFrameRate::Start() {
    if (LobbyPlatform::IsMobile()) QualitySettings::SetBackgroundLoadingPriority(engine::ThreadPriority::High);
    // With vertical sync on, the display's refresh would pace the frames instead of the target
    // rate.
    QualitySettings::SetVSyncCount(0);
    QualitySettings::SetTargetFrameRate(FPSSettingsService::StoredFps());
}

// Written again each frame, so a rate set elsewhere, such as by FPSSettingsService, lasts only
// until the next Update.
void SetFramerate::Update() { QualitySettings::SetTargetFrameRate(m_FrameRate); }

}  // namespace zk
