#pragma once
// The in-match settings dialog: four sliders (look sensitivity, aim sensitivity, look multiplier, aim
// multiplier) whose values / 10 are stored through SettingsManager and, for the look pair, applied to the
// local player's input; a bar of presets fills all four at once. The class-wide values keep the last applied
// settings for the process, and m_Observing says whether the local player is spectating.
// Main thread only.
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

struct PreSensitivityConfig {
    float normalSensitivity = 10;
    float aimSensitivity = 5;
    float normalMultiplier = 10;
    float aimMultiplier = 1;
};

class InGameSettingsManager final : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> m_SliderNormalSensitivity;
    engine::Ref<engine::Slider> m_SliderAimSensitivity;
    engine::Ref<engine::Slider> m_SliderSensitivitym_NormalMultiplier;
    engine::Ref<engine::Slider> m_SliderSensitivityAimMultiplier;
    engine::Ref<engine::GameObject> m_ExitGameDialog;
    engine::Ref<engine::GameObject> m_MyPlayer;
    engine::Ref<engine::GameObject> m_SettingsDialog;

    static inline engine::Vector2 m_NormalSettings{1, 1};
    static inline engine::Vector2 m_AimSettings{0.5f, 0.5f};
    static inline float m_NormalMultiplier = 1;
    static inline float m_AimMultiplier = 0.1f;
    static inline bool m_Observing = false;

    void Apply(bool paused);
    void ApplyAndClose() { Apply(false); }
    void ApplyWithoutPause();
    void SetSettings();
    void ConfirmExit();
    void SetCustomSettings(const PreSensitivityConfig& config);
    // The first object tagged "Player" whose view is this client's; nullptr when none is.
    static engine::GameObject* MyPlayer();

private:
    void FindPlayer();
    void ApplyToPlayer(float n, float nm);
    void StoreSliders();
};

class ToggleBar;

class ToggleBarButton final : public engine::Behaviour {
public:
    int index = 0;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Button> button;
    engine::Ref<ToggleBar> toggleBar;
    PreSensitivityConfig config;
};

class ToggleBar final : public engine::Behaviour {
public:
    std::string selectedToggle = "ui/toggle/selected";
    std::string unSelectedToggle = "ui/toggle/unselected";
    std::vector<engine::Ref<ToggleBarButton>> toggles;
    engine::Ref<InGameSettingsManager> inGameSettingsManager;

    void Select(int index);
};

}  // namespace zk
