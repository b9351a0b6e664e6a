/*
 * Gives announced characters a layer by their side as the local player sees it, and makes
 * characters of different teams enemies of each other. OnPlayerEntered files each hub by user id
 * and holds back those that come before the local character, since sides cannot be told without
 * it; Layer then compares teams. Pairing is a separate step that waits for "OnCharacterSetLayer",
 * and is repeated for a bot when its agent starts. Both steps leave out objects of another room
 * client once m_Client is set.
 */
#include "characters/hub/NetworkLayerManager.hpp"

#include <algorithm>

#include "characters/effects/CharacterLayers.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

namespace {

engine::rooms::RoomClient& ClientOf(const engine::GameObject& object) {
    auto* view = object.GetComponent<engine::rooms::NetworkView>();
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

// One direction of an enemy pair: a's kit layer mask gains b's layer, a's bot brain hears b.
void MakeEnemyOf(CharacterManager& a, CharacterManager& b) {
    // The mask takes the layer b has at this moment, so pairing has to come after b was given the
    // layer of its side.
    if (auto* layers = a.GetComponent<engine::kit::CharacterLayerManager>())
        layers->AddEnemyLayer(b.CharacterObject().Layer());
    auto* tree = a.GetComponent<engine::ai::BehaviorTree>();
    // A character without a behaviour tree or without the hearing task gets the layer mask alone.
    if (auto* ears = tree ? tree->FindTask<engine::ai::CanHearObject>() : nullptr) ears->AddEnemy(&b.CharacterObject());
}

}  // namespace

void NetworkLayerManager::PairEnemies(CharacterManager& a, CharacterManager& b) {
    const CharacterPtr& ra = a.Character();
    const CharacterPtr& rb = b.Character();
    // Equal hashed ids count as one character even when the hubs differ. Team mates are left as
    // they are.
    if (&a == &b || !ra || !rb || ra->HashedUserId() == rb->HashedUserId() || ra->Team() == rb->Team()) return;
    MakeEnemyOf(a, b);
    MakeEnemyOf(b, a);
}

void NetworkLayerManager::OnEnable() {
    m_Tokens = {
        engine::EventBus::Register("OnPlayerEntered", this, &NetworkLayerManager::OnPlayerEntered),
        engine::EventBus::Register("OnCharacterSetLayer", this, &NetworkLayerManager::OnCharacterSetLayer),
        engine::kit::Listen(nullptr, engine::kit::events::OnDeathmatchAgentStarted,
                            [this](engine::GameObject* agent, engine::ai::BehaviorTree*) { OnAgentStarted(agent); }),
        engine::EventBus::Register("OnPlayerLeaved",
                                   [this](const std::string& userId) {
                                       // The id stays in m_Entered. The catch-up loop finds no hub
                                       // for it here and skips it, and a player who returns keeps
                                       // the earlier place in the order.
                                       m_Announced.erase(userId);
                                       m_Layered.erase(userId);
                                   }),
        engine::EventBus::Register("OnLeftedRoom", [this] { OnLeftRoom(); }),
    };
}

void NetworkLayerManager::OnDisable() {
    for (engine::EventToken token : m_Tokens) engine::EventBus::Unregister(token);
    m_Tokens.clear();
}

bool NetworkLayerManager::Counts(const engine::GameObject& object) const {
    // Clients are compared by address; while none is set, objects of any client count.
    return !m_Client || &ClientOf(object) == m_Client;
}

CharacterManager* NetworkLayerManager::LocalCharacter() const {
    if (m_LocalUserId.empty()) return nullptr;
    auto local = m_Announced.find(m_LocalUserId);
    return local == m_Announced.end() ? nullptr : local->second.Get();
}

void NetworkLayerManager::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    if (!object || !Counts(*object)) return;  // nothing to layer, or another client's copy
    CharacterManager* hub = object->GetComponent<CharacterManager>();
    if (!hub || !record || !hub->Character()) {
        engine::Log::Error("[characters] " + object->Name() +
                           ": announced without its hub or character record; no layer given");
        return;
    }
    engine::rooms::RoomClient& client = ClientOf(*object);
    const std::string& userId = hub->Character()->UserId();
    const bool isLocal = !hub->IsBot() && userId == client.UserId();
    m_Announced[userId] = hub;
    if (isLocal) {
        // m_ClientBound marks a client picked up here, so that OnLeftRoom lets go of that one and
        // keeps a client that was already set.
        if (!m_Client) {
            m_Client = &client;
            m_ClientBound = true;
        }
        // Set before any layering, so an announcement raised during it already finds the local
        // character.
        m_LocalUserId = userId;
        // Compared with itself the teams are equal, so the local character gets the character
        // layer and no enemy marker.
        Layer(*hub, *hub);
        // Those announced before it, in their order; one that left meanwhile is skipped.
        const std::vector<std::string> before = m_Entered;
        for (const std::string& id : before) {
            if (id == userId || !NetworkSpawner::PlayerPool.contains(id)) continue;
            auto earlier = m_Announced.find(id);
            CharacterManager* other = earlier == m_Announced.end() ? nullptr : earlier->second.Get();
            if (other && other->Character()) Layer(*other, *hub);
        }
        if (std::find(m_Entered.begin(), m_Entered.end(), userId) == m_Entered.end()) m_Entered.push_back(userId);
        return;
    }
    if (CharacterManager* local = LocalCharacter()) {
        Layer(*hub, *local);
        return;
    }
    if (std::find(m_Entered.begin(), m_Entered.end(), userId) == m_Entered.end()) m_Entered.push_back(userId);
}

void NetworkLayerManager::Layer(CharacterManager& hub, const CharacterManager& local) {
    auto* layers = hub.GetComponent<NetworkCharacterLayerManager>();
    if (!layers) return;
    // The side is relative to the local player: with the local player on team 1, a character on
    // team 2 gets the enemy layer and marker, while another on team 1 gets the character layer.
    const bool enemy = hub.Character()->Team() != local.Character()->Team();
    layers->m_IsEnemy = enemy;
    layers->SetLayers(enemy ? kEnemyLayer : kCharacterLayer);
    if (enemy)
        layers->ActiveEnemyMarker();
    else
        layers->DeactiveEnemyMarker();
}

void NetworkLayerManager::OnCharacterSetLayer(engine::GameObject* object, int /*layer*/) {
    CharacterManager* hub = object ? object->GetComponent<CharacterManager>() : nullptr;
    if (!hub || !hub->Character() || !Counts(*object)) return;
    const std::string& userId = hub->Character()->UserId();
    // Pairs with those layered earlier and joins them afterwards. With A, B and C layered in turn,
    // B meets A, then C meets A and B, so no pair is missed. A character layered again is paired
    // again.
    for (auto& [id, other] : m_Layered)
        if (id != userId && other) PairEnemies(*hub, *other);
    m_Layered[userId] = hub;
}

void NetworkLayerManager::OnAgentStarted(engine::GameObject* agent) {
    CharacterManager* hub = agent ? agent->GetComponent<CharacterManager>() : nullptr;
    if (!hub || !hub->Character() || !Counts(*agent)) return;
    // One not layered yet is paired when it is: its layer now is not its side's.
    auto self = m_Layered.find(hub->Character()->UserId());
    // An entry that holds another hub under the same user id does not count as this character
    // being layered.
    if (self == m_Layered.end() || self->second.Get() != hub) return;
    // The loop also meets the hub itself, which PairEnemies turns away. Pairs made earlier are
    // made again so that a hearing task present by now learns of those enemies.
    for (auto& [id, other] : m_Layered)
        if (other) PairEnemies(*hub, *other);
}

void NetworkLayerManager::OnLeftRoom() {
    m_Entered.clear();
    m_Announced.clear();
    m_Layered.clear();
    m_LocalUserId.clear();
    if (m_ClientBound) m_Client = nullptr;
    m_ClientBound = false;
}

}  // namespace zk
