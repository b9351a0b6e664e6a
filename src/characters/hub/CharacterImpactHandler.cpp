/*
 * Takes the kit's hit-scan events raised on a character and either reports them to the room server
 * or lets them count against its spawn protection. Both components listen on the same object: the
 * first checks victim, shooter and records before it sends, the second switches the first's
 * impactable flag off at a respawn and on again later. That flag is the state they share, and the
 * report reads it from the victim's component. Protection ends through one method, whether the
 * timer or the fourth hit gets there first, and the driving client passes each change on to the
 * other copies by remote call.
 */
#include "characters/hub/CharacterImpactHandler.hpp"

#include <cmath>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "characters/hub/HubCompanions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

namespace kit = engine::kit;

void CharacterImpactHandler::Awake() {
    m_ImpactToken = kit::Listen(&GetGameObject(), kit::events::OnHitscanImpact,
                                [this](int victim, int attacker, engine::Vector3 point, bool, engine::Vector3) {
                                    // A plain hit carries no reducer, so 1 stands in and both
                                    // events can share one report.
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
    // This test comes before anything else because a NaN here would pass through the distance into
    // the multiplier and out to the server.
    if (!hitPoint.IsFinite() || !std::isfinite(reducer)) {
        engine::Log::Error("[characters] a hit on " + GetGameObject().Name() +
                           " with a point or reducer that is not finite is not reported");
        return;
    }
    // An object without its own view still reports, through the default room client.
    auto* ownView = GetComponent<engine::rooms::NetworkView>();
    engine::rooms::RoomClient& client = ownView ? ownView->Client() : engine::rooms::RoomClient::Default();
    engine::rooms::NetworkView* victimView = client.Network().Find(victimViewId);
    if (!victimView) return;
    // A victim without this component has no protection to ask about and counts as impactable.
    auto* victimImpact = victimView->GetComponent<CharacterImpactHandler>();
    if (victimImpact && !victimImpact->IsImpactable()) return;
    engine::rooms::NetworkView* attackerView = client.Network().Find(attackerViewId);
    // Only the client that drives the shooter speaks for it (the server refuses any other's report).
    if (!attackerView || !attackerView->IsMine()) return;
    auto* victim = victimView->GetComponent<CharacterManager>();
    auto* attacker = attackerView->GetComponent<CharacterManager>();
    if (!victim || !attacker || !victim->Character() || !attacker->Character()) return;
    // This distance stands when the victim has no critical point. Otherwise a hit at (0, 1.5, 0)
    // with the critical point at (0, 1.8, 0) gives 0.3, and HitMultiplier turns that into the
    // reported factor.
    float distance = 1.0f;
    if (const engine::Transform* critical = victim->CriticalPoint())
        distance = (hitPoint - critical->Position()).Magnitude();
    m_Event
        .Refill(attacker->Character()->UserId(), victim->Character()->UserId(), attacker->SelectedWeaponID(),
                HitMultiplier(distance), reducer)
        .SendToServer(client);
}

// --- NetworkCharacterImpactHandler

bool NetworkCharacterImpactHandler::DrivenHere() const {
    const auto* view = GetComponent<engine::rooms::NetworkView>();
    return !view || view->ViewId() == 0 || view->IsMine();
}

void NetworkCharacterImpactHandler::Awake() {
    m_RespawnToken = kit::Listen(&GetGameObject(), kit::events::OnRespawn, [this] { OnRespawn(); });
    m_ImpactToken = kit::Listen(&GetGameObject(), kit::events::OnHitscanImpact,
                                [this](int, int, engine::Vector3, bool, engine::Vector3) { CountHit(); });
    auto* view = GetComponent<engine::rooms::NetworkView>();
    // The two event listeners above work without a view; a character that is not networked just
    // has no remote calls to receive.
    if (!view) return;
    using Info = engine::rooms::NetworkMessageInfo;
    view->AddRpc(kUnimpactableRpc, *this, [this, view](const engine::rooms::RoomArray&, const Info& info) {
        // A call from anyone but the controlling client is dropped, so another client cannot
        // switch this copy's protection.
        if (!FromController(*view, info, kUnimpactableRpc)) return;
        if (auto* impact = GetComponent<CharacterImpactHandler>()) impact->Unimpactable();
    });
    view->AddRpc(kImpactableRpc, *this, [this, view](const engine::rooms::RoomArray&, const Info& info) {
        if (!FromController(*view, info, kImpactableRpc)) return;
        if (auto* impact = GetComponent<CharacterImpactHandler>()) impact->Impactable();
    });
    view->AddRpc(kHistcanFireRpc, *this, [](const engine::rooms::RoomArray&, const Info&) {});
}

void NetworkCharacterImpactHandler::OnDestroy() {
    engine::EventBus::Unregister(m_RespawnToken);
    engine::EventBus::Unregister(m_ImpactToken);
}

void NetworkCharacterImpactHandler::OnRespawn() {
    if (!DrivenHere()) return;
    if (auto* view = GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
        view->RPC(kUnimpactableRpc, engine::rooms::RpcTarget::OthersBuffered);
    if (auto* impact = GetComponent<CharacterImpactHandler>()) impact->Unimpactable();
    if (auto* marker = GetComponent<Invincible>()) marker->EnableInvincible();
    // A respawn during a running protection must drop the old timer, or that timer would cut the
    // new protection short. With 4 seconds and respawns at 0 s and 3 s, the first timer would end
    // it at 4 s instead of 7 s.
    CancelInvoke(m_EndInvoke);
    m_EndInvoke = Invoke([this] { Unimpactable(); }, m_InvincibleTime);
}

// Calls Impactable on the sibling component, not the method of its own name. The timer and
// CountHit both end here, and cancelling the timer keeps it from firing again after an early end.
void NetworkCharacterImpactHandler::Unimpactable() {
    if (!DrivenHere()) return;
    CancelInvoke(m_EndInvoke);
    m_EndInvoke = 0;
    if (auto* view = GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
        view->RPC(kImpactableRpc, engine::rooms::RpcTarget::OthersBuffered);
    if (auto* impact = GetComponent<CharacterImpactHandler>()) impact->Impactable();
    if (auto* marker = GetComponent<Invincible>()) marker->DisableInvincible();
}

// A hit seen by the shooting client: the fourth while protected ends the protection where that client drives
// the victim; the count rises only while protected.
void NetworkCharacterImpactHandler::CountHit() {
    const auto* impact = GetComponent<CharacterImpactHandler>();
    const bool protectedNow = impact && !impact->IsImpactable();
    // Three protected hits bring the count to 3, and the next protected one takes this branch. An
    // unprotected hit leaves the count at 3.
    if (m_HitCounter == 3) {
        if (!protectedNow) return;
        Unimpactable();
        // The flag is read again because Unimpactable does nothing where this client does not
        // drive the victim. The character is then still protected, and this hit becomes the first
        // of the next four.
        m_HitCounter = impact->IsImpactable() ? 0 : 1;
        return;
    }
    if (protectedNow) ++m_HitCounter;
}

}  // namespace zk
