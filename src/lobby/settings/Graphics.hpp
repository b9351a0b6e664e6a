#pragma once
// Graphics quality and frame rate. The slider picks an engine quality level by index (QualitySelector raises
// OnQualitySelected; SelectQualityService applies and stores it, sets the shaders' maximum level of detail
// and raises OnQualityChanged, on which ResolutionService sets the render size). The older named presets
// ("Quality", applied by the level's name) and the frame-rate components stand beside them. The chosen
// level is stored under "quality.level" and applied again when the service next starts.
#include <map>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

enum class Qualities {
    ULTRA_LOW_QUALITY = 0,
    LOW_QUALITY = 1,
    MID_QUALITY = 2,
    HIGHT_QUALITY = 3,
    ULTRA_HIGHT_QUALITY = 4
};

// The preset names, equal to the names of engine quality levels.
const std::map<Qualities, std::string>& QualitiesNames();

class QualitySelector : public engine::Behaviour {
public:
    static engine::Event<int> OnQualitySelected;
    virtual void Select(int index);
};

class SliderQualitySelector : public QualitySelector {
public:
    engine::Ref<engine::Slider> m_Slider;
    void OnSliderChanged(float value);
    void MoreQuality();
    void LessQuality();

protected:
    void Start() override;
};

class SelectQualityService : public Service {
public:
    static engine::Event<> OnQualityChanged;
    // The maximum level of detail at start-up and after a selection.
    [[nodiscard]] static int StartLod(int level);
    [[nodiscard]] static int SelectedLod(int level);
    void OnQualitySelected(int index);

protected:
    void Start() override;
    void OnDestroy() override;
};

// Render size = native size x the level's scaling factor, in full screen.
class ResolutionService : public engine::Behaviour {
public:
    void SetResolution();
    // The display's native size (the screen size when the service started, unless set).
    int m_NativeWidth = 0;
    int m_NativeHeight = 0;

protected:
    void Start() override;
    void OnDestroy() override;
};

// The older preset path: applies the stored "Quality" preset by the level's name.
class QualitySetter : public engine::Behaviour {
public:
    Qualities m_Qualities = Qualities::LOW_QUALITY;
    bool m_UseQualitySettings = true;
    float m_InitialWidth = 0;
    float m_InitialHeight = 0;
    bool m_MaxQuality = false;

    void Init();
    // A preset no level carries leaves the engine's level as it was.
    void SetQualityLevel(Qualities quality);

protected:
    void Start() override;
};

// The older dropdown on phones: stores the preset under "Quality" and applies it at once.
class ToggleHighQuality : public engine::Behaviour {
public:
    engine::Ref<engine::Dropdown> m_Dropdown;
    engine::Ref<QualitySetter> m_QualitySetter;
    Qualities m_Qualities = Qualities::LOW_QUALITY;
    void OnDropdownChanged(int index);
    void OnChanged(bool isOn);

protected:
    void Start() override;
};

// At start: vertical sync off and the stored frame rate.
class LimitFrameRate : public Service {
protected:
    void Start() override;
};

// Holds the frame rate at m_FrameRate while it is active.
class SetFramerate : public engine::Behaviour {
public:
    int m_FrameRate = 60;

protected:
    void Update() override;
};

}  // namespace zk
