#pragma once
// The map's world objects as HUD lines: the launch pads and how many they threw, the zones and how many
// characters came in, the music. Texts change only when their numbers do.
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine {
class Text;
}

namespace zk {

class JumpPlatform;
class CharacterZone;
class DeathOnTrigger;

class WorldStatus : public engine::Behaviour {
public:
    // Designer-set.
    std::vector<engine::Ref<JumpPlatform>> m_Pads;
    engine::Ref<CharacterZone> m_Zone;
    engine::Ref<engine::Text> m_PadsText;
    engine::Ref<engine::Text> m_ZoneText;

protected:
    // Every frame.
    void Update() override;

private:
    int m_ShownLaunches = -1;
    int m_ShownEntries = -1;
};

}  // namespace zk
