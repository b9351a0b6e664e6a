/*
 * Fades the overlay image by scaling down its current alpha on successive calls.
 */
#include "characters/status/BlindDebuff.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

void BlindDebuff::FadeOut() {
    auto* image = GetComponent<engine::Image>();
    if (!vision || !image || !image->Enabled()) return;
    engine::Color color = image->GetColor();
    const auto now = static_cast<float>(engine::Time::GameTime());
    // The factor stays 1 until 0.05 s after m_FlashDisplayTime, then falls to 0 within a second:
    // for a flash time of 10 it is 0.5 at 10.55.
    color.a = std::min(1.0f, m_FlashDisplayTime + 0.05f - now + 1) * color.a;
    image->SetColor(color);
    if (color.a <= 0) image->SetEnabled(false);
}

}  // namespace zk
