#include "characters/hub/NetworkLayerManager.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

void NetworkLayerManager::PairEnemies() {
    for (const auto& [hashA, a] : NetworkSpawner::PlayerHashPool) {
        if (!a || !a->Character()) continue;
        auto* tree = a->GetComponent<engine::ai::BehaviorTree>();
        auto* ears = tree ? tree->FindTask<engine::ai::CanHearObject>() : nullptr;
        if (!ears) continue;
        for (const auto& [hashB, b] : NetworkSpawner::PlayerHashPool)
            if (hashA != hashB && b && b->Character() && b->Character()->Team() != a->Character()->Team())
                ears->AddEnemy(&b->CharacterObject());
    }
}

void NetworkLayerManager::OnEnable() {
    m_EnteredToken =
        engine::EventBus::Register("OnPlayerEntered", [](engine::GameObject*, const CharacterPtr&) { PairEnemies(); });
    m_AgentToken = engine::kit::Listen(nullptr, engine::kit::events::OnDeathmatchAgentStarted,
                                       [](engine::GameObject*, engine::ai::BehaviorTree*) { PairEnemies(); });
}

void NetworkLayerManager::OnDisable() {
    engine::EventBus::Unregister(m_EnteredToken);
    engine::EventBus::Unregister(m_AgentToken);
}

}  // namespace zk
