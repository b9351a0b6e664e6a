#pragma once
// The respawn button of the local player's character: each press of the input action m_InputName while the
// character is dead stops its death animation and asks the room server for a respawn (PlayerRespawn); the
// server answers with RespawnPlayer once its countdown allows it. A press while alive sends nothing. Bots
// come back by themselves. Main thread only.
#include <string>

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace zk {

class CharacterManager;
class CharacterDeathAnimation;

class NetworkCharacterRespawn : public engine::Behaviour {
public:
    // Designer-set.
    std::string m_InputName = "Respawn";

    // Sends PlayerRespawn when the character is dead; true when sent.
    bool Respawn();

protected:
    // Creation, once: finds the hub and the death animation.
    void Awake() override;
    // Every frame: a press of the respawn action on the local player's own character.
    void Update() override;

private:
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<CharacterDeathAnimation> m_DeathAnimation;
};

}  // namespace zk
