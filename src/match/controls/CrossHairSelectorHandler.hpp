#pragma once
// The match crosshair takes the colour the player chose in the settings: the stored "crosshair-color-rgb", read
// as the crosshair settings read it (0 to 1, or the older 0 to 255 form; black when absent or unreadable), at
// alpha kAlpha, becomes the crosshair monitor's colour without a target and is painted at once. Taken at
// creation and again at every change of the choice (CrossHairColorSelectorController::OnChangedEvents).
//
//   auto& colour = hud.AddComponent<zk::CrossHairSelectorHandler>();
//   colour.m_CrossHairsMonitor = &crosshairs;
//
// Main thread only.
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"

namespace engine::kit {
class CrosshairsMonitor;
}  // namespace engine::kit

namespace zk {

class CrossHairSelectorHandler final : public Service {
public:
    static constexpr float kAlpha = 0.8f;

    engine::Ref<engine::kit::CrosshairsMonitor> m_CrossHairsMonitor;

    // The crosshair takes the stored colour again.
    void Refresh();

protected:
    // Creation: listens to the colour choice and applies the stored one.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

}  // namespace zk
