/*
 * Handles a base's health, its friend-or-foe look and the reporting of hits on it.
 * BaseImpactHandler hears an impact and sends a report, but leaves m_Health alone; health drops
 * when the server's answer reaches Base::OnBaseDamaged, which checks the event, calls Damage and
 * then informs the attacker's object. BaseLayerManager chooses layer, materials and target mask
 * once the local player's team is known. Each of the three classes subscribes in Awake and has to
 * undo that in OnDestroy.
 */
#include "match/world/Base.hpp"

#include <algorithm>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomNetwork.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

// Valid team numbers are 0 and 1.
constexpr std::int32_t kTeams = 2;

// One line per frame for an event every base hears. A warning: the match plays on unchanged.
void ReportOnce(const std::string& line) {
    // The start value is the largest 64-bit number, which no real frame count reaches, so the
    // first report gets through. When two bases reject the same event, the second call finds its
    // frame already recorded and returns; a different line in that frame is dropped too.
    static std::uint64_t reportedFrame = ~std::uint64_t{0};
    const auto frame = static_cast<std::uint64_t>(engine::Time::FrameCount());
    if (frame == reportedFrame) return;
    reportedFrame = frame;
    engine::Log::Warning(line);
}

}  // namespace

// ---- Base

void Base::Awake() {
    NetworkSpawner::MonsterPool[m_Team] = engine::Ref<engine::GameObject>(&GetGameObject());
    NetworkEventHandler::Register(BaseDamaged::EvCode, RoomEventCallback(this, &Base::OnBaseDamaged));
}

void Base::OnDestroy() {
    // Built from the same object and method as in Awake, since no token is kept to identify the
    // registration.
    NetworkEventHandler::Unregister(BaseDamaged::EvCode, RoomEventCallback(this, &Base::OnBaseDamaged));
    const auto it = NetworkSpawner::MonsterPool.find(m_Team);
    // Awake overwrites an existing entry, so a newer base of this team may own it by now; erasing
    // without this check would drop that one.
    if (it != NetworkSpawner::MonsterPool.end() && it->second.Get() == &GetGameObject())
        NetworkSpawner::MonsterPool.erase(it);
}

void Base::Damage(int m_Damage) {
    // The inner max turns negative damage into 0, so a call cannot heal, and the outer one stops
    // at 0. Health 30 with damage 50 becomes 0; with damage -5 it stays 30.
    m_Health = std::max(m_Health - std::max(m_Damage, 0), 0);
    engine::EventBus::Execute("OnBaseDamaged", m_Team, m_Health);
}

void Base::SetMateLayer() {
    GetGameObject().SetLayer(NetworkLayerManager::kCharacterLayer);
    // An unset material leaves the renderers as they are, while the layer has changed all the
    // same.
    for (const engine::Ref<engine::Renderer>& renderer : m_Renderer)
        if (renderer && m_MateMaterial) renderer->SetSharedMaterial(m_MateMaterial);
}

void Base::SetEnemyLayer() {
    GetGameObject().SetLayer(NetworkLayerManager::kEnemyLayer);
    for (const engine::Ref<engine::Renderer>& renderer : m_Renderer)
        if (renderer && m_EnemyMaterial) renderer->SetSharedMaterial(m_EnemyMaterial);
}

void Base::OnBaseDamaged(const engine::rooms::RoomArray& payload) {
    const auto event = BaseDamaged::Read(payload);
    if (!event) return;  // the reader has said why
    if (event->m_Team < 0 || event->m_Team >= kTeams) {
        ReportOnce("[world] BaseDamaged (115) names team " + std::to_string(event->m_Team) +
                   ", which has no base; ignored");
        return;
    }
    if (event->m_Team != m_Team) return;
    // The negated comparison also rejects NaN, for which >= 0 is false. The upper bound is 10000 *
    // 100 = 1000000, which keeps the cast to int below within range.
    if (!(event->m_AppliedDamage >= 0) || event->m_AppliedDamage > static_cast<float>(kFullHealth) * 100) {
        engine::Log::Error("[world] BaseDamaged (115) with damage out of range; ignored");
        return;
    }
    // The cast drops the fraction: 12.9 lowers health by 12, while the event raised below still
    // carries 12.9.
    Damage(static_cast<int>(event->m_AppliedDamage));
    // The shooter's HUD shows its damage number on the base.
    const auto attacker = NetworkSpawner::PlayerPool.find(event->m_AttackerUserId);
    // Health is already lowered at this point, so an attacker missing from the pool costs only the
    // damage number.
    if (attacker == NetworkSpawner::PlayerPool.end() || !attacker->second) return;
    engine::GameObject* attackerObject = &attacker->second->GetGameObject();
    engine::EventBus::Execute(attackerObject, "OnEnemyDamaged", event->m_AppliedDamage, event->m_Multiplier,
                              attackerObject, &GetGameObject(), event->m_FinalDamageText);
}

// ---- BaseLayerManager

void BaseLayerManager::Awake() {
    m_Token = engine::EventBus::Register("OnPlayerEntered", this, &BaseLayerManager::OnPlayerEntered);
}

void BaseLayerManager::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& character) {
    Base* base = m_Base.Get();
    if (!base || !object || !character) return;
    if (character->UserId() != RoomNetwork::Client().UserId()) return;  // only the local player's side counts
    // The target mask is the opposite side as this client sees it: the local player's own base
    // searches enemyLayer, the other base searches mateLayer.
    if (character->Team() == base->m_Team) {
        base->SetMateLayer();
        base->SetEnemyTargetLayer();
    } else {
        base->SetEnemyLayer();
        base->SetMateTargetLayer();
    }
}

void BaseLayerManager::OnDestroy() { engine::EventBus::Unregister(m_Token); }

// ---- BaseImpactHandler

void BaseImpactHandler::Awake() {
    const engine::GameObject* heard = m_Base ? m_Base.Get() : &GetGameObject();
    // A plain impact is treated as a reduced one with factor 1, so both events share one handler.
    m_ImpactToken = kit::Listen(heard, kit::events::OnHitscanImpact,
                                [this](int victim, int attacker, engine::Vector3, bool, engine::Vector3) {
                                    OnHitscanImpact(victim, attacker, 1.0f);
                                });
    m_ReducedToken = kit::Listen(heard, kit::events::OnHitscanImpactReduced,
                                 [this](int victim, int attacker, engine::Vector3, bool, engine::Vector3,
                                        float reducer) { OnHitscanImpact(victim, attacker, reducer); });
}

void BaseImpactHandler::OnDestroy() {
    engine::EventBus::Unregister(m_ImpactToken);
    engine::EventBus::Unregister(m_ReducedToken);
}

void BaseImpactHandler::OnHitscanImpact(int victimViewId, int attackerViewId, float reducer) {
    engine::rooms::RoomClient& client = RoomNetwork::Client();
    engine::rooms::NetworkView* victimView = client.Network().Find(victimViewId);
    engine::rooms::NetworkView* attackerView = client.Network().Find(attackerViewId);
    if (!victimView || !attackerView) return;
    // The base comes from the victim's view and not from m_Base, so an impact on something without
    // a Base component reports nothing.
    const Base* base = victimView->GetComponent<Base>();
    auto* attacker = attackerView->GetComponent<CharacterManager>();
    if (!base || !attacker || !attacker->Character()) return;
    // Only the client that drives the shooter speaks for it; a team's own base takes no report.
    if (!attackerView->IsMine() || attacker->Character()->Team() == base->m_Team) return;
    // One m_Event is refilled for each report instead of building a new message per hit.
    m_Event.Refill(attacker->Character()->UserId(), "", attacker->SelectedWeaponID(), 0.0f, reducer)
        .SendToServer(client);
}

}  // namespace zk
