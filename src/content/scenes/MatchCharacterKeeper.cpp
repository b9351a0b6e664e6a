#include "content/scenes/MatchCharacterKeeper.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"

namespace zk {

void MatchCharacterKeeper::OnEnable() {
    m_Token = engine::EventBus::Register("OnPlayerAddedToPool", this, &MatchCharacterKeeper::Keep);
}

void MatchCharacterKeeper::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void MatchCharacterKeeper::Keep(CharacterManager* character) {
    if (!character) return;
    engine::GameObject& object = character->CharacterObject();
    // Only a root moves; a character parented to a carrier goes with its carrier.
    if (object.Parent() == nullptr) engine::DontDestroyOnLoad(object);
}

}  // namespace zk
