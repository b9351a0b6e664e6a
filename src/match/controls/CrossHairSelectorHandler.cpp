/*
 * Copies the player's chosen crosshair colour to the monitor at creation and again on each change
 * event.
 */
#include "match/controls/CrossHairSelectorHandler.hpp"

#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "match/controls/LayoutEditor.hpp"

namespace zk {

void CrossHairSelectorHandler::Awake() {
    m_Token = CrossHairColorSelectorController::OnChangedEvents().Add(this, &CrossHairSelectorHandler::Refresh);
    Refresh();
}

void CrossHairSelectorHandler::OnDestroy() {
    // Zero means not registered, so nothing is removed if Awake never ran.
    if (m_Token != 0) CrossHairColorSelectorController::OnChangedEvents().Remove(m_Token);
    m_Token = 0;
}

void CrossHairSelectorHandler::Refresh() {
    engine::kit::CrosshairsMonitor* monitor = m_CrossHairsMonitor.Get();
    if (!monitor) return;
    engine::Color color = CrossHairColorSelectorController::GetCrossHairColor();
    // Replaces whatever alpha the chosen colour carries.
    color.a = kAlpha;
    monitor->SetDefaultColor(color);
}

}  // namespace zk
