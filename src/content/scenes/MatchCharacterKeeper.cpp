#include "content/scenes/MatchCharacterKeeper.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

void MatchCharacterKeeper::OnEnable() {
    m_Token = engine::EventBus::Register("OnPlayerAddedToPool", this, &MatchCharacterKeeper::Keep);
}

void MatchCharacterKeeper::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
    // The scene is going: until the next map places them, the kept characters have no floor under them.
    for (const auto& [userId, ref] : NetworkSpawner::PlayerPool)
        if (CharacterManager* character = ref.Get())
            if (auto* locomotion = character->GetGameObject().GetComponent<engine::kit::CharacterLocomotion>())
                locomotion->SetEnabled(false);
}

void MatchCharacterKeeper::Keep(CharacterManager* character) {
    if (!character) return;
    engine::GameObject& object = character->CharacterObject();
    // Only a root moves; a character parented to a carrier goes with its carrier.
    if (object.Parent() == nullptr) engine::DontDestroyOnLoad(object);
}

}  // namespace zk
