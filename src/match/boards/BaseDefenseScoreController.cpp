/*
 * Pushes base health into a slider and its text counter, with one helper serving both sides. Start
 * sets each slider's maximum before showing a value, because the counter's second number is read
 * back from the slider.
 */
#include "match/boards/BaseDefenseScoreController.hpp"

#include <cmath>
#include <string>

namespace zk {

namespace {
// Cuts the fraction toward zero, so 4999.7 reads "4999".
std::string Whole(float value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

// Without a slider the counter stays untouched too, since the maximum comes from the slider.
void ShowHealth(engine::Slider* slider, engine::Text* counter, float health) {
    if (!slider) return;
    slider->SetValue(health);
    if (counter) counter->SetText(Whole(health) + "/" + Whole(slider->MaxValue()));
}
}  // namespace

void BaseDefenseScoreController::Start() {
    ScoreBoard::Start();
    for (engine::Slider* slider : {m_LocalBaseHealth.Get(), m_EnemyBaseHealth.Get()})
        if (slider) slider->SetMaxValue(m_BaseHealth);
    ShowHealth(m_LocalBaseHealth.Get(), m_LocalBaseHealthCounter.Get(), m_BaseHealth);
    ShowHealth(m_EnemyBaseHealth.Get(), m_EnemyBaseHealthCounter.Get(), m_BaseHealth);
}

void BaseDefenseScoreController::UpdateScores(bool isOwnBase, std::int32_t health) {
    if (isOwnBase)
        ShowHealth(m_LocalBaseHealth.Get(), m_LocalBaseHealthCounter.Get(), static_cast<float>(health));
    else
        ShowHealth(m_EnemyBaseHealth.Get(), m_EnemyBaseHealthCounter.Get(), static_cast<float>(health));
}

}  // namespace zk
