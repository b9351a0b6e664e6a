/*
 * Builds the crosshair objects and turns their state into a short text. Each object is created
 * inactive, has its references linked, and is activated last. From then on the readout pulls the
 * colour from the monitor and the spread from the active item of the followed character. The
 * item's m_QuadrantOffset is the shared state: it gets a default when the weapon is set up,
 * AimingCrosshair changes it, and the readout reports it.
 */
#include "match/hud/HudCrosshair.hpp"

#include <string>

#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "match/controls/CrossHairSelectorHandler.hpp"
#include "match/controls/LayoutEditor.hpp"
#include "match/hud/HudShell.hpp"
#include "match/hud/monitors/StatusMonitors.hpp"

namespace zk {

using engine::GameObject;

namespace {

// std::to_string writes six decimals: "12.000000" is cut to "12." and then "12", and "0.500000"
// becomes "0.5". The point stops the trimming, so "100.000000" keeps its own zeros and gives
// "100".
std::string Figure(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::string CrosshairReadout::Describe() const {
    const engine::kit::CrosshairsMonitor* monitor = m_Monitor.Get();
    if (!monitor) return {};
    std::string text = monitor->CurrentTarget()
                           ? std::string("target colour")
                           : "colour " + CrossHairColorSelectorController::FormatColor(monitor->DefaultColor());
    GameObject* character = monitor->Character().Get();
    const auto* inventory = character ? character->GetComponentInChildren<engine::kit::Inventory>(true) : nullptr;
    // Without a character, an inventory or an active item in slot 0, the text ends after the
    // colour.
    if (const engine::kit::Item* item = inventory ? inventory->GetActiveItem(0) : nullptr)
        text += ", spread " + Figure(item->m_QuadrantOffset);
    return text;
}

// After the frame's updates: the monitor has painted and the aim has set the spread by then.
void CrosshairReadout::LateUpdate() {
    engine::Text* text = m_Text.Get();
    if (!text) return;
    std::string now = Describe();
    if (text->GetText() != now) text->SetText(std::move(now));
}

engine::kit::CrosshairsMonitor& AddMatchCrosshair(GameObject& hud, GameObject& follow) {
    GameObject& object = GameObject::Create("Crosshairs", &hud);
    object.SetActive(false);  // wired before the monitor wakes and looks for its camera
    auto& monitor = object.AddComponent<engine::kit::CrosshairsMonitor>();
    monitor.m_Camera = &follow;
    monitor.m_CrosshairsImage = &object.AddComponent<engine::Image>("ui/hud/crosshairs");
    object.AddComponent<CrossHairSelectorHandler>().m_CrossHairsMonitor = &monitor;
    auto& readout = object.AddComponent<CrosshairReadout>();
    readout.m_Monitor = &monitor;
    readout.m_Text = &GameObject::Create("Readout", &object).AddComponent<engine::Text>("");
    object.SetActive(true);

    GameObject& marker = GameObject::Create("NicknameMarker", &hud);
    marker.SetActive(false);
    auto& nicknames = marker.AddComponent<PlayerNicknameMarkerMonitor>();
    nicknames.m_Camera = &follow;
    // The marker takes its target from the monitor built above, so the crosshair has to come
    // first.
    nicknames.m_CrosshairsMonitor = &monitor;
    nicknames.m_Nickname = &GameObject::Create("Nickname", &marker).AddComponent<engine::Text>("");
    marker.SetActive(true);
    return monitor;
}

void AddAimingCrosshair(GameObject& weapon, engine::kit::Item& item) {
    // Zero counts as not set. AimingCrosshair copies the offset when it wakes and takes half of it
    // for aiming, so the default is written before the component is added: 12 gives 6.
    if (item.m_QuadrantOffset == 0) item.m_QuadrantOffset = kCrosshairQuadrantOffset;
    weapon.AddComponent<AimingCrosshair>().m_Item = &item;
}

}  // namespace zk
