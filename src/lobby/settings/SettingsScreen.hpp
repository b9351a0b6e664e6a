#pragma once
// The settings screen's services: sound volumes, motion blur, frame rate and full screen, the settings
// pop-up's tab layout and the lobby's settings manager (cross-platform play, full screen, ping limit). Every
// value lives in the preference store and is read when the screen starts; nothing is cached across scenes.
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

class GameAudioManager;
class MenuTabController;

class AudioSettingsService : public Service {
public:
    static constexpr float kDefaultVolume = 20;
    static constexpr float kStep = 0.01f;
    engine::Ref<engine::Slider> m_SliderMusicVolume;
    engine::Ref<engine::Slider> m_SliderEffectsVolume;
    // Found in the start step: the scene's manager (tag "Music"); may be absent.
    engine::Ref<GameAudioManager> m_AudioManager;

    void More(engine::Slider& slider);
    void Less(engine::Slider& slider);
    // Stores both sliders and applies them to the audio manager when there is one.
    void SetSettings();

protected:
    void Start() override;
};

class EffectsSettingsService : public Service {
public:
    engine::Ref<engine::GameObject> m_MotionBlurVolume;
    engine::Ref<engine::Toggle> m_MotionBlurEffectToggle;
    void Initialize() override;
    void OnValueChanged(bool value);

protected:
    void Start() override;
};

class FPSSettingsService : public Service {
public:
    static constexpr int kDefaultFps = 60;
    engine::Ref<engine::Toggle> m_30FPSToggle;  // the 50 fps choice
    engine::Ref<engine::Toggle> m_60FPSToggle;
    void On50FPSSelected(bool);
    void On60FPSSelected(bool);
    // The stored rate ("fps", default 60; an unusable value gives 60 and one error line).
    [[nodiscard]] static int StoredFps();

protected:
    void Start() override;

private:
    void Select(int fps);
    void ShowToggles(int fps);
};

class FullScreenSettingsService : public Service {
public:
    engine::Ref<engine::Toggle> m_FullScreenToggle;
    void OnValueChanged(bool on);

protected:
    void Start() override;
};

class BackgroundPriorityService : public engine::Behaviour {
protected:
    void Start() override;
};

// Initialises services on panels that start hidden.
class InitializeDisabledServices : public Service {
public:
    std::vector<engine::Ref<Service>> m_Services;

protected:
    void Start() override;
};

// The settings pop-up's tabs: 0 sensitivity, 1 keyboard (desktop) or mobile layout (phone), 2 sound.
class MenuTabManager : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_SensitivityOnGame;
    engine::Ref<engine::GameObject> m_KeyboardLayout;
    engine::Ref<engine::GameObject> m_SoundSettings;
    engine::Ref<engine::GameObject> m_MobileLayout;
    engine::Ref<engine::GameObject> m_KeyboardApply;
    engine::Ref<engine::GameObject> m_SettingsPopup;
    engine::Ref<MenuTabController> m_TabController;
    engine::Ref<engine::Text> m_TabMobilePc;

    void OnChange();
    void SetConfiguration();
    void closePopup();

protected:
    void Start() override;
};

class MainSettingsManager : public engine::Behaviour {
public:
    engine::Ref<engine::Toggle> m_CrossPlatform;
    engine::Ref<engine::Toggle> m_IsFullScreen;
    engine::Ref<engine::Toggle> m_PingLimit;
    bool m_InGame = true;
    int m_CurrentScreenWidth = 0;
    int m_CurrentScreenHeight = 0;

    // The stored choice, or the one default matchmaking also uses.
    [[nodiscard]] static bool GetCrossPlatform();
    static void SetCrossPlatform(bool active);
    static void SetPingLimit(bool active);
    [[nodiscard]] static bool IsFullScreen();

protected:
    void Start() override;
};

}  // namespace zk
