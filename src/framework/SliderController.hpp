#pragma once
// Mirrors a slider's value in a text label: with m_Factorize the value times m_TextFactor rounded to the
// nearest whole number (halves to the even neighbour: 2.5 shows 2, 3.5 shows 4), else the raw value.
// Its Initialize does nothing and does not announce the widget as loaded.
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

class SliderController : public Controller {
public:
    // Designer-set.
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::Text> m_SliderValue;
    float m_TextFactor = 1.0f;
    bool m_Factorize = true;

    using Controller::Initialize;
    // Does nothing; the widget is not announced as loaded.
    void Initialize(const ParamsPtr& params) override;

    // The label's text for a slider value.
    [[nodiscard]] std::string FormatValue(float value) const;

protected:
    // When the object is first active: listens to the slider and shows its current value.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnSliderValueChanged(float value);

    engine::Ref<engine::Slider> m_Listened;
    engine::EventToken m_Listener = 0;
};

}  // namespace zk
