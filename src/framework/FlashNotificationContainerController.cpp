/*
 * Shows a message, holds it, fades it out and then asks its presenter, through the stored
 * callback, to close the panel. Configure sets all the state before starting the routine that
 * drives the rest.
 */
#include "framework/FlashNotificationContainerController.hpp"

#include <algorithm>
#include <utility>

#include "engine/Time.hpp"

namespace zk {

void FlashNotificationContainerController::Configure(int panelId, const std::string& messageText, CloseCallback close) {
    if (engine::Text* label = message.Get()) m_OriginalColor = label->GetColor();
    UpdateText(messageText);
    id = panelId;
    onClose = std::move(close);
    StartRoutine(FadeOut(engine::Ref<FlashNotificationContainerController>(this), kHoldSeconds));
}

void FlashNotificationContainerController::Close() {
    if (!onClose) return;
    // Runs a copy, since the callback may destroy this panel and onClose with it.
    CloseCallback close = onClose;
    close(id);
}

void FlashNotificationContainerController::UpdateText(const std::string& messageText) {
    if (engine::Text* label = message.Get()) label->SetText(messageText);
}

void FlashNotificationContainerController::SetAlpha(float alpha) {
    engine::Text* label = message.Get();
    if (!label) return;
    engine::Color color = m_OriginalColor;
    color.a = alpha;
    label->SetColor(color);
}

engine::Routine FlashNotificationContainerController::FadeOut(engine::Ref<FlashNotificationContainerController> self,
                                                              float hold) {
    co_await engine::WaitSeconds{hold};
    float elapsed = 0.0f;
    while (self && elapsed < kFadeSeconds) {
        // Alpha comes from the total elapsed time, so frame rate does not change the fade's
        // length: 0.25 s in, it is 0.75.
        self->SetAlpha(1.0f - std::min(1.0f, elapsed / kFadeSeconds));
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    if (!self) co_return;
    // The loop can end above zero: with 0.4 s frames the last alpha set is 0.2, at 0.8 s.
    self->SetAlpha(0.0f);
    self->Close();
}

}  // namespace zk
