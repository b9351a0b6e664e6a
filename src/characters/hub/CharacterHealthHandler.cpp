/*
 * Applies the server's damage, heal, death and respawn events to a character, and passes damage
 * and heals on to its copies on other clients. A handler keeps an event only when a hashed user id
 * in it matches its own record. For damage and heals, the copy that drives the character applies
 * the event and sends an RPC, from which the other copies take the change. Damage runs from
 * NetworkCharacterDamageHandler through NetworkCharacterHealthHandler to CharacterHealthHandler,
 * which changes the record and raises the local event. Deaths and respawns have no RPC here: a
 * copy acts on the server event itself.
 */
#include "characters/hub/CharacterHealthHandler.hpp"

#include <cmath>
#include <functional>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/hud/LocalFeedbackDataPools.hpp"

namespace zk {

namespace {

using Info = engine::rooms::NetworkMessageInfo;
constexpr const char* kDamageRpc = "OnCharacterDamageRPC";
constexpr const char* kHealRpc = "OnCharacterHealRPC";

engine::rooms::RoomClient& ClientOf(const engine::Component& c) {
    auto* view = c.GetComponent<engine::rooms::NetworkView>();
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

// Zero stands for no hub or no record yet, which lets OnRespawnPlayer compare ids without a null
// check of its own.
std::int32_t HashedIdOf(const CharacterManager* hub) {
    return hub && hub->Character() ? hub->Character()->HashedUserId() : 0;
}

}  // namespace

// Looks the id up among the players first, and falls back to the monster stored under the team
// number when the id is unknown or its entry is empty. The team therefore matters only for an id
// that gives no player: id 77, absent from the player pool, with team 1 gives the monster stored
// under 1. The result is null when neither pool has an object, and callers must allow for that.
engine::GameObject* ResolveDamageObject(std::int32_t hashedUserId, std::int32_t team) {
    auto character = NetworkSpawner::PlayerHashPool.find(hashedUserId);
    if (character != NetworkSpawner::PlayerHashPool.end() && character->second)
        return &character->second->CharacterObject();
    auto monster = NetworkSpawner::MonsterPool.find(team);
    return monster != NetworkSpawner::MonsterPool.end() ? monster->second.Get() : nullptr;
}

// --- CharacterHealthHandler

void CharacterHealthHandler::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    NetworkEventHandler::Register(ServerToClientCodes::RespawnPlayer,
                                  RoomEventCallback(this, &CharacterHealthHandler::OnRespawnPlayer));
}

void CharacterHealthHandler::OnDestroy() {
    // Must name the same code, object and method as the registration in Awake, or the handler
    // would stay registered for a destroyed object.
    NetworkEventHandler::Unregister(ServerToClientCodes::RespawnPlayer,
                                    RoomEventCallback(this, &CharacterHealthHandler::OnRespawnPlayer));
}

bool CharacterHealthHandler::IsAlive() const {
    const CharacterManager* hub = m_CharacterManager.Get();
    return hub && hub->Character() && hub->Character()->IsAlive();
}

// The record takes the damage and both texts before "OnCharacterDamage" goes out, so a listener
// that reads the record sees the new values. Without a hub or a record nothing changes and no
// event is raised.
void CharacterHealthHandler::Damage(float amount, engine::GameObject* attacker, engine::GameObject* victim,
                                    const std::string& formattedHealth, const std::string& formattedShield) {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character()) return;
    hub->Character()->Damage(amount);
    hub->Character()->SetFormattedHealth(formattedHealth);
    hub->Character()->SetFormattedShield(formattedShield);
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterDamage", amount, attacker, victim);
}

// Calls the hub's Death, turns the colliders off and empties the kit's health before
// "OnCharacterDeath" is raised, so that listeners meet a character already in its dead state.
// Unlike in Damage, the event goes out even when there is no hub.
void CharacterHealthHandler::Death(engine::GameObject* attacker, engine::GameObject* victim) {
    if (CharacterManager* hub = m_CharacterManager.Get()) hub->Death();
    SetColliders(false);
    // The kit's own health follows, so that the bots' senses leave a dead character alone; it fills up again
    // at the respawn.
    if (auto* health = GetComponent<engine::kit::CharacterHealth>(); health && health->IsAlive()) {
        // Lifted first so that invincibility can't hold back the damage below, whose amount is all
        // the health that is left: with 80 remaining, the damage is 80.
        health->SetInvincible(false);
        health->Damage(
            engine::kit::DamageData::Of(health->Value(), GetTransform().Position(), {}, 0, 0, 0, nullptr, nullptr));
    }
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterDeath", attacker, victim);
}

void CharacterHealthHandler::SetColliders(bool enabled) {
    for (const engine::Ref<engine::Collider>& collider : m_Colliders)
        if (collider) collider->SetEnabled(enabled);
}

// Turns the colliders that Death switched off back on. An unreadable payload, a player missing
// from the pool or another character's id leaves them as they are. The pool test also stops an
// event with id 0 from matching a hub without a record, unless a player is stored under 0.
void CharacterHealthHandler::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    auto event = RespawnPlayer::Read(payload);
    if (!event || !NetworkSpawner::PlayerHashPool.contains(event->m_HashedUserId)) return;
    if (event->m_HashedUserId != HashedIdOf(m_CharacterManager.Get())) return;
    SetColliders(true);
}

// --- NetworkCharacterHealthHandler

void NetworkCharacterHealthHandler::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_Health = GetComponent<CharacterHealthHandler>();
    // Without a view there is nothing to receive RPCs on, but the server's heal event registered
    // below is still heard and applied; it is just not mirrored.
    if (auto* view = GetComponent<engine::rooms::NetworkView>()) {
        view->AddRpc(kDamageRpc, *this, [this](const engine::rooms::RoomArray& args, const Info& info) {
            OnCharacterDamageRPC(args, info);
        });
        view->AddRpc(kHealRpc, *this, [this](const engine::rooms::RoomArray& args, const Info& info) {
            OnCharacterHealRPC(args, info);
        });
    }
    NetworkEventHandler::Register(ServerToClientCodes::PlayerHealed,
                                  RoomEventCallback(this, &NetworkCharacterHealthHandler::OnPlayerHealed));
}

void NetworkCharacterHealthHandler::OnDestroy() {
    NetworkEventHandler::Unregister(ServerToClientCodes::PlayerHealed,
                                    RoomEventCallback(this, &NetworkCharacterHealthHandler::OnPlayerHealed));
}

// The local change comes first and doesn't depend on the network: without a view, or with view id
// 0, the damage is applied here and not sent. The RPC's five arguments must keep the order in
// which OnCharacterDamageRPC reads them: amount, victim view, attacker view, health text, shield
// text.
void NetworkCharacterHealthHandler::Damage(float amount, engine::GameObject* attacker, engine::GameObject* victim,
                                           const std::string& formattedHealth, const std::string& formattedShield) {
    if (!m_Health) return;
    m_Health->Damage(amount, attacker, victim, formattedHealth, formattedShield);
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view || view->ViewId() == 0) return;
    // An attacker without a view (a player who left, the storm, a base) goes out as -1.
    auto* attackerView = attacker ? attacker->GetComponent<engine::rooms::NetworkView>() : nullptr;
    view->RPC(kDamageRpc, engine::rooms::RpcTarget::Others, amount, static_cast<std::int32_t>(view->ViewId()),
              static_cast<std::int32_t>(attackerView ? attackerView->ViewId() : kNoAttackerView), std::string(),
              std::string());
}

// Takes the mirrored damage on a copy that doesn't drive the character. It calls m_Health directly
// and not this class's own Damage, which would send the RPC out again.
void NetworkCharacterHealthHandler::OnCharacterDamageRPC(const engine::rooms::RoomArray& args, const Info& info) {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view || !FromController(*view, info, kDamageRpc)) return;
    // The count is tested before each read, so a short list gives null pointers and not an access
    // past its end. The single test below then covers a wrong count and a wrong type alike.
    const float* amount = args.size() == 5 ? args[0].Get<float>() : nullptr;
    const std::int32_t* victimView = args.size() == 5 ? args[1].Get<std::int32_t>() : nullptr;
    const std::int32_t* attackerView = args.size() == 5 ? args[2].Get<std::int32_t>() : nullptr;
    const std::string* health = args.size() == 5 ? args[3].Get<std::string>() : nullptr;
    const std::string* shield = args.size() == 5 ? args[4].Get<std::string>() : nullptr;
    if (!amount || !victimView || !attackerView || !health || !shield)
        return RefuseCall(*view, kDamageRpc, "the arguments are not (float, int, int, string, string)");
    // The comparison alone would let NaN through, since NaN < 0 is false, hence the separate
    // finiteness test.
    if (!std::isfinite(*amount) || *amount < 0)
        return RefuseCall(*view, kDamageRpc, "the amount " + std::to_string(*amount) + " is not a damage");
    if (*victimView != view->ViewId())
        return RefuseCall(*view, kDamageRpc, "it names view " + std::to_string(*victimView) + " as the victim");
    if (!m_Health) return;
    // When no view is found for the id, the damage still counts and the attacker is passed on as
    // null.
    engine::rooms::NetworkView* attacker = ClientOf(*this).Network().Find(*attackerView);
    m_Health->Damage(*amount, attacker ? &attacker->GetGameObject() : nullptr, &GetGameObject(), *health, *shield);
}

// Sets the texts, heals the record, raises "OnCharacterHeal" and then mirrors the amounts, so
// listeners of the event see the healed record.
void NetworkCharacterHealthHandler::OnPlayerHealed(const engine::rooms::RoomArray& payload) {
    auto event = PlayerHealed::Read(payload);
    CharacterManager* hub = m_CharacterManager.Get();
    if (!event || !hub || !hub->Character() || event->m_HashedUserId != hub->Character()->HashedUserId()) return;
    // The copy that drives the character applies the heal and mirrors it; the others take the mirror only.
    if (!hub->IsOwnedHere()) return;
    if (!std::isfinite(event->m_Health) || !std::isfinite(event->m_Shield)) {
        engine::Log::Error("[characters] PlayerHealed for " + event->m_UserId + " skipped: an amount is not finite");
        return;
    }
    const CharacterPtr& record = hub->Character();
    record->SetFormattedHealth(event->m_FormattedHealth);
    record->SetFormattedShield(event->m_FormattedShield);
    record->Heal(event->m_Health, event->m_Shield);
    // Raised on the driving copy only; OnCharacterHealRPC changes the record without raising it.
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterHeal", event->m_UserId, event->m_HashedUserId,
                              event->m_Health, event->m_Shield);
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (view && view->ViewId() != 0)
        view->RPC(kHealRpc, engine::rooms::RpcTarget::Others, event->m_Health, event->m_Shield,
                  static_cast<std::int32_t>(view->ViewId()));
}

// Goes through the same tests as the damage call, with three arguments. One bad amount refuses the
// whole call: 25 health with 0 shield passes, 25 health with -1 shield changes nothing. The
// formatted texts are not part of this call.
void NetworkCharacterHealthHandler::OnCharacterHealRPC(const engine::rooms::RoomArray& args, const Info& info) {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view || !FromController(*view, info, kHealRpc)) return;
    const float* health = args.size() == 3 ? args[0].Get<float>() : nullptr;
    const float* shield = args.size() == 3 ? args[1].Get<float>() : nullptr;
    const std::int32_t* viewId = args.size() == 3 ? args[2].Get<std::int32_t>() : nullptr;
    if (!health || !shield || !viewId) return RefuseCall(*view, kHealRpc, "the arguments are not (float, float, int)");
    if (!std::isfinite(*health) || !std::isfinite(*shield) || *health < 0 || *shield < 0)
        return RefuseCall(*view, kHealRpc, "an amount is not a heal");
    if (*viewId != view->ViewId()) return RefuseCall(*view, kHealRpc, "it names view " + std::to_string(*viewId));
    CharacterManager* hub = m_CharacterManager.Get();
    if (hub && hub->Character()) hub->Character()->Heal(*health, *shield);
}

// --- NetworkCharacterDamageHandler

void NetworkCharacterDamageHandler::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_NetworkHealth = GetComponent<NetworkCharacterHealthHandler>();
}

// Registered while enabled, and not from Awake to destruction, so that Start can end this copy's
// listening by disabling the component.
void NetworkCharacterDamageHandler::OnEnable() {
    NetworkEventHandler::Register(ServerToClientCodes::PlayerDamaged,
                                  RoomEventCallback(this, &NetworkCharacterDamageHandler::OnPlayerDamaged));
}

void NetworkCharacterDamageHandler::OnDisable() {
    NetworkEventHandler::Unregister(ServerToClientCodes::PlayerDamaged,
                                    RoomEventCallback(this, &NetworkCharacterDamageHandler::OnPlayerDamaged));
}

void NetworkCharacterDamageHandler::Start() {
    // The copy of a remote player switches itself off here. A bot's copies stay on, and the
    // ownership test in OnPlayerDamaged keeps those that don't drive the bot from applying its
    // damage. This waits for Start because the hub reference is set in Awake.
    const CharacterManager* hub = m_CharacterManager.Get();
    if (hub && !hub->IsBot() && !hub->IsOwnedHere()) SetEnabled(false);
}

// An event can concern this character as victim, as attacker or not at all. The victim side is
// handled first and returns, so damage a character does to itself is applied once and raises no
// "OnEnemyDamaged".
void NetworkCharacterDamageHandler::OnPlayerDamaged(const engine::rooms::RoomArray& payload) {
    auto event = PlayerDamaged::Read(payload);
    CharacterManager* hub = m_CharacterManager.Get();
    if (!event || !hub || !hub->Character()) return;
    const std::int32_t self = hub->Character()->HashedUserId();
    const bool isVictim = event->m_VictimHashedUserId == self;
    if (!isVictim && event->m_AttackerHashedUserId != self) return;
    const std::int32_t team = hub->Character()->Team();
    // The team counts only when the attacker's id gives no player. For a victim of team 0 the
    // attacker is then sought under team 1, and for a victim of another team under 0.
    engine::GameObject* attacker = ResolveDamageObject(event->m_AttackerHashedUserId, isVictim && team == 0 ? 1 : 0);
    engine::GameObject* victim = ResolveDamageObject(event->m_VictimHashedUserId, isVictim ? team : 0);
    if (isVictim) {
        // The copy that drives the victim applies the damage and mirrors it to the others (a bot's too: its
        // copies elsewhere take the mirror, not this event, so each copy takes each damage once).
        if (!hub->IsOwnedHere()) return;
        if (!std::isfinite(event->m_AppliedDamage)) {
            engine::Log::Error("[characters] PlayerDamaged skipped: the damage is not finite");
            return;
        }
        if (m_NetworkHealth)
            m_NetworkHealth->Damage(event->m_AppliedDamage, attacker, victim, event->m_FormattedHealth,
                                    event->m_FormattedShield);
        return;
    }
    // Only the attacker's side gets here. The record is left alone, because the victim's driving
    // copy applies the damage.
    engine::EventBus::Execute(&GetGameObject(), "OnEnemyDamaged", event->m_AppliedDamage, event->m_Multiplier, attacker,
                              victim, event->m_FinalDamageText);
}

// --- NetworkCharacterDiedHandler

void NetworkCharacterDiedHandler::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_Health = GetComponent<CharacterHealthHandler>();
}

void NetworkCharacterDiedHandler::OnEnable() {
    NetworkEventHandler::Register(ServerToClientCodes::PlayerDied,
                                  RoomEventCallback(this, &NetworkCharacterDiedHandler::OnPlayerDied));
}

void NetworkCharacterDiedHandler::OnDisable() {
    NetworkEventHandler::Unregister(ServerToClientCodes::PlayerDied,
                                    RoomEventCallback(this, &NetworkCharacterDiedHandler::OnPlayerDied));
}

// Has no ownership test, since no RPC mirrors a death: each client that gets the event runs Death
// on its own copy of the victim. The feedback is narrower and needs the local user's id to be that
// of the victim or the attacker. The victim's side returns early, so a death by one's own hand
// doesn't count as a kill.
void NetworkCharacterDiedHandler::OnPlayerDied(const engine::rooms::RoomArray& payload) {
    auto event = PlayerDied::Read(payload);
    CharacterManager* hub = m_CharacterManager.Get();
    if (!event || !hub || !hub->Character()) return;
    const std::int32_t self = hub->Character()->HashedUserId();
    const std::string& localUser = ClientOf(*this).UserId();
    if (event->m_VictimHashedUserId == self) {
        engine::GameObject* attacker = ResolveDamageObject(event->m_AttackerHashedUserId, event->m_AttackerTeam);
        engine::GameObject* victim = ResolveDamageObject(event->m_VictimHashedUserId, event->m_VictimTeam);
        if (m_Health) m_Health->Death(attacker, victim);
        if (localUser == event->m_VictimUserId) {
            // The count is cleared only when the attacker resolves to an object. After a death
            // without one, a count of 3 stays 3 and the next kill is reported as 4.
            if (attacker) m_KillsCounter = 0;
            // Skipped when the attacker is not a player of the match (the storm, a base, a player who left).
            RaiseKilledByFeedback(event->m_AttackerHashedUserId);
        }
        return;
    }
    // Both this record and the local user must be the attacker, so other clients' copies of the
    // killer don't count. The counter goes up before the call, so the first kill after a reset is
    // reported as 1.
    if (event->m_AttackerHashedUserId == self && localUser == event->m_AttackerUserId) {
        ++m_KillsCounter;
        RaiseEliminatedFeedback(event->m_VictimHashedUserId, m_KillsCounter);
    }
}

}  // namespace zk
