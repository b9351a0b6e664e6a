#include "characters/hub/CharacterImpactHandler.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

namespace kit = engine::kit;

void CharacterImpactHandler::Awake() {
    m_ImpactToken = kit::Listen(&GetGameObject(), kit::events::OnHitscanImpact,
                                [this](int victim, int attacker, engine::Vector3 point, bool, engine::Vector3) {
                                    OnHitscanImpact(victim, attacker, point, 1.0f);
                                });
    m_ReducedToken = kit::Listen(&GetGameObject(), kit::events::OnHitscanImpactReduced,
                                 [this](int victim, int attacker, engine::Vector3 point, bool, engine::Vector3,
                                        float reducer) { OnHitscanImpact(victim, attacker, point, reducer); });
}

void CharacterImpactHandler::OnDestroy() {
    engine::EventBus::Unregister(m_ImpactToken);
    engine::EventBus::Unregister(m_ReducedToken);
}

void CharacterImpactHandler::OnHitscanImpact(int victimViewId, int attackerViewId, engine::Vector3 hitPoint,
                                             float reducer) {
    auto* ownView = GetComponent<engine::rooms::NetworkView>();
    engine::rooms::RoomClient& client = ownView ? ownView->Client() : engine::rooms::RoomClient::Default();
    engine::rooms::NetworkView* victimView = client.Network().Find(victimViewId);
    if (!victimView) return;
    auto* victimImpact = victimView->GetComponent<CharacterImpactHandler>();
    if (victimImpact && !victimImpact->IsImpactable()) return;
    engine::rooms::NetworkView* attackerView = client.Network().Find(attackerViewId);
    // Only the client that drives the shooter speaks for it (the server refuses any other's report).
    if (!attackerView || !attackerView->IsMine()) return;
    auto* victim = victimView->GetComponent<CharacterManager>();
    auto* attacker = attackerView->GetComponent<CharacterManager>();
    if (!victim || !attacker || !victim->Character() || !attacker->Character()) return;
    float distance = 1.0f;
    if (const engine::Transform* critical = victim->CriticalPoint())
        distance = (hitPoint - critical->Position()).Magnitude();
    m_Event
        .Refill(attacker->Character()->UserId(), victim->Character()->UserId(), attacker->SelectedWeaponID(),
                HitMultiplier(distance), reducer)
        .SendToServer(client);
}

}  // namespace zk
