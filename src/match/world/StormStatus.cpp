/*
 * Builds the storm's HUD text afresh each frame from the network storm and its zone, and passes it
 * to the widget if it differs from what is shown. It keeps no state of its own; whether the player
 * is outside comes from the zone's m_OutsideObjects.
 */
#include "match/world/StormStatus.hpp"

#include <cmath>

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/world/NetworkStormController.hpp"
#include "match/world/StormController.hpp"

namespace zk {

namespace {
bool LocalPlayerOutside(const StormController& zone) {
    for (const engine::Ref<engine::GameObject>& object : zone.m_OutsideObjects) {
        const auto* manager = object ? object->GetComponent<CharacterManager>() : nullptr;
        const engine::rooms::NetworkView* view = manager ? manager->m_View.Get() : nullptr;
        // IsMine alone is not enough: on the master client the bots are its own too, and a bot
        // outside must not warn the player.
        if (view && view->IsMine() && !manager->IsBot()) return true;
    }
    return false;
}
}  // namespace

std::string StormStatus::Line() const {
    const NetworkStormController* storm = m_Storm.Get();
    const StormController* zone = storm ? storm->m_StormController.Get() : nullptr;
    if (!zone || !storm->m_Started) return "Storm: not yet";
    // lround takes halves away from zero: radius 30 at x scale 0.75 is 22.5 and shows as 23.
    const auto radius = std::lround(zone->m_Radius * zone->GetTransform().LocalScale().x);
    std::string line = "Storm: step " + std::to_string(storm->m_Steps) + ", radius " + std::to_string(radius) + " m";
    if (LocalPlayerOutside(*zone)) line += " - you are outside!";
    return line;
}

void StormStatus::Update() {
    engine::Text* text = m_Text.Get();
    if (!text) return;
    std::string line = Line();
    if (line != text->GetText()) text->SetText(std::move(line));
}

}  // namespace zk
