#pragma once
// The flash panel: the message alone; it holds for 3 seconds of game time, fades out over 1 second and
// closes itself.
#include <functional>
#include <string>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class FlashNotificationContainerController : public Core {
public:
    using CloseCallback = std::function<void(int)>;

    static constexpr float kHoldSeconds = 3.0f;
    static constexpr float kFadeSeconds = 1.0f;

    // Designer-set.
    engine::Ref<engine::Text> message;

    int id = 0;
    CloseCallback onClose;
    // The label's colour when configured; the fade changes only its alpha.
    engine::Color m_OriginalColor{};

    // Remembers the label's colour, shows the message and starts the fade-out.
    void Configure(int panelId, const std::string& messageText, CloseCallback close);
    // Asks the presenter to close this panel at once.
    void Close();
    void UpdateText(const std::string& messageText);

private:
    static engine::Routine FadeOut(engine::Ref<FlashNotificationContainerController> self, float hold);
    void SetAlpha(float alpha);
};

}  // namespace zk
