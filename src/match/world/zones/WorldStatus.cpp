/*
 * Polls the pads and the zone each frame and rewrites a HUD line only when its total differs from
 * the one last shown.
 */
#include "match/world/zones/WorldStatus.hpp"

#include "engine/ui/Widgets.hpp"
#include "match/world/pads/JumpPlatform.hpp"
#include "match/world/zones/CharacterZone.hpp"

namespace zk {

void WorldStatus::Update() {
    int launches = 0;
    for (const engine::Ref<JumpPlatform>& pad : m_Pads)
        if (pad) launches += pad->Launches();
    // The shown values start at -1, so a total of 0 is written too; without a text widget the
    // shown value stays unchanged.
    if (launches != m_ShownLaunches && m_PadsText) {
        m_ShownLaunches = launches;
        m_PadsText->SetText("Launch pads: " + std::to_string(m_Pads.size()) + ", launches " + std::to_string(launches));
    }
    const int entries = m_Zone ? m_Zone->Entries() : 0;
    if (entries != m_ShownEntries && m_ZoneText) {
        m_ShownEntries = entries;
        m_ZoneText->SetText("Centre zone: " + std::to_string(entries) + " entered");
    }
}

}  // namespace zk
