#pragma once
// Puts the match character's own abilities (dash, free fall, interaction, ingravity, emote), its freeze with
// the effect replication, the venom-gas handler and the sprint's foot state on a character built by the kit
// character template whose hub is already on it. The ice coat goes over the renderers under the character's
// "Model".
namespace engine {
class GameObject;
}

namespace zk {

inline constexpr const char* kDashInput = "Dash";
inline constexpr const char* kEmoteInput = "Emote";
inline constexpr const char* kIceEffectName = "IceEffect";

void AttachCharacterAbilities(engine::GameObject& root, bool isBot);

}  // namespace zk
