/*
 * Keeps a text label in step with a slider. Awake subscribes to the slider and pushes its current
 * value once, and each later change takes the same path through FormatValue.
 */
#include "framework/SliderController.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace zk {

void SliderController::Initialize(const ParamsPtr&) {}

std::string SliderController::FormatValue(float value) const {
    if (!m_Factorize) return engine::FormatFloat(value);
    // std::nearbyint rounds halves to even under the default rounding mode; + 0 turns -0 into 0.
    return engine::FormatFloat(std::nearbyint(value * m_TextFactor) + 0.0f);
}

void SliderController::Awake() {
    engine::Slider* slider = m_Slider.Get();
    if (!slider) {
        engine::Log::Error("[slider] '" + GetGameObject().Path() + "': no slider is set; the label stays as it is");
        return;
    }
    // Remembers the slider actually subscribed to, so OnDestroy removes the listener from that one
    // even if m_Slider is reassigned.
    m_Listened = slider;
    m_Listener = slider->OnValueChanged().AddListener([this](float value) { OnSliderValueChanged(value); });
    OnSliderValueChanged(slider->Value());
}

void SliderController::OnDestroy() {
    if (engine::Slider* slider = m_Listened.Get()) slider->OnValueChanged().RemoveListener(m_Listener);
    m_Listened.Reset();
    m_Listener = 0;
}

void SliderController::OnSliderValueChanged(float value) {
    if (engine::Text* label = m_SliderValue.Get()) label->SetText(FormatValue(value));
}

}  // namespace zk
