/*
 * Keeps two separate views of a character in step with the match. NetworkCharacterLayerManager
 * holds the layer and enemy outline the local player should see, and puts them back after a death
 * or respawn. TeamLayerManager works out the team from the owner's room properties or the bot's
 * record and turns it into kit states and a layer on its listed objects. Both subscribe on enable
 * and let go on disable, so a hidden character misses events and relies on what its fields
 * remember.
 */
#include "characters/effects/CharacterLayers.hpp"

#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/render/Outline.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

namespace {

constexpr const char* kTeamGreen = "TeamGreen";
constexpr const char* kTeamRed = "TeamRed";
constexpr const char* kDeathmatchState = "Deathmatch";
constexpr const char* kPlayerTeam = "PlayerTeam";
constexpr const char* kGameMode = "gm";

// The client of the object's own network view comes first, so a character follows the room it was
// spawned in; an object without a view uses the default client.
engine::rooms::RoomClient& ClientOf(const engine::Component& c) {
    auto* view = c.GetComponent<engine::rooms::NetworkView>();
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

// The designer's layer, else the layer of that name; -1 (with an error line) when the project has none.
int NamedLayer(int designer, const char* name) {
    // A designer value that is no layer, such as the default -1, falls through to the lookup by
    // name.
    if (engine::LayerMask::IsLayer(designer)) return designer;
    const int layer = engine::LayerMask::NameToLayer(name);
    if (layer < 0) engine::Log::Error(std::string("[characters] no layer is named \"") + name + "\"");
    return layer;
}

}  // namespace

// --- NetworkCharacterLayerManager

void NetworkCharacterLayerManager::Awake() {
    if (!m_CharacterManager) m_CharacterManager = GetComponent<CharacterManager>();
}

void NetworkCharacterLayerManager::OnEnable() {
    m_RespawnToken = engine::kit::Listen(&GetGameObject(), engine::kit::events::OnRespawn, [this] { OnRespawn(); });
    m_DeathToken = engine::EventBus::Register(&GetGameObject(), "OnCharacterDeath",
                                              [this](engine::GameObject*, engine::GameObject*) {
                                                  // Only an enemy's outline can be on because of its
                                                  // side, so a friend's death changes nothing here.
                                                  if (m_IsEnemy) SetOutline(false);
                                              });
    NetworkEventHandler::Register(ServerToClientCodes::RespawnPlayer,
                                  RoomEventCallback(this, &NetworkCharacterLayerManager::OnRespawnPlayer));
    // Shown again after its death (a copy the server's respawn brings back): the outline as its side wants it.
    if (m_CurrentLayer != -1) SetOutline(m_IsEnemy);
}

void NetworkCharacterLayerManager::OnDisable() {
    engine::EventBus::Unregister(m_RespawnToken);
    engine::EventBus::Unregister(m_DeathToken);
    m_RespawnToken = m_DeathToken = 0;
    // Builds the same object and method pair as OnEnable, because this registration has no token
    // and is identified by its callback.
    NetworkEventHandler::Unregister(ServerToClientCodes::RespawnPlayer,
                                    RoomEventCallback(this, &NetworkCharacterLayerManager::OnRespawnPlayer));
}

void NetworkCharacterLayerManager::SetLayers(int layer, bool raiseEvent) {
    // Checked before anything is touched, so a bad number leaves the character, its parts and the
    // remembered layer as they were.
    if (!engine::LayerMask::IsLayer(layer)) {
        engine::Log::Error("[characters] " + GetGameObject().Name() + ": layer " + std::to_string(layer) +
                           " is no layer; nothing changed");
        return;
    }
    GetGameObject().SetLayer(layer);
    for (const engine::Ref<engine::GameObject>& part : m_ObjectsToChangeLayer)
        if (part) part->SetLayer(layer);
    // Only the first valid layer is kept. After SetLayers(8) and then SetLayers(29) the objects
    // are on 29 but m_CurrentLayer is still 8, and the next respawn puts them back on 8.
    if (m_CurrentLayer == -1) m_CurrentLayer = layer;
    if (raiseEvent) engine::EventBus::Execute("OnCharacterSetLayer", &GetGameObject(), layer);
}

void NetworkCharacterLayerManager::SetOutline(bool on) {
    if (engine::OutlineEffect* outline = m_EnemyOutline.Get()) outline->SetEnabled(on);
}

void NetworkCharacterLayerManager::ActiveEnemyMarker() { SetOutline(true); }
void NetworkCharacterLayerManager::ActiveMateMarker() { SetOutline(false); }
void NetworkCharacterLayerManager::DeactiveEnemyMarker() { SetOutline(false); }

// Restores the outline that death switched off, then the remembered layer. The event is not
// raised, since this repeats a known layer and is no new decision.
void NetworkCharacterLayerManager::OnRespawn() {
    SetOutline(m_IsEnemy);
    if (m_CurrentLayer != -1) SetLayers(m_CurrentLayer, false);
}

// The message is heard by every character in the room, so the hashed user id picks the one it is
// about. An unreadable payload, or a character whose hub or record is not there yet, is passed
// over.
void NetworkCharacterLayerManager::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    const auto event = RespawnPlayer::Read(payload);
    const CharacterManager* hub = m_CharacterManager.Get();
    if (!event || !hub || !hub->Character()) return;
    if (event->m_HashedUserId == hub->Character()->HashedUserId() && m_CurrentLayer != -1)
        SetLayers(m_CurrentLayer, false);
}

// --- TeamLayerManager

engine::GameObject* TeamLayerManager::GetCharacter() {
    return m_CharacterLayerManager ? m_CharacterLayerManager.Get() : &GetGameObject();
}

// Takes exactly one subscription, chosen by m_IsBot, so that flag has to be set before the
// component is enabled.
void TeamLayerManager::OnEnable() {
    if (m_IsBot) {
        m_BotTeamToken = engine::EventBus::Register(&GetGameObject(), "OnBotTeamChanged",
                                                    [this](std::int32_t team) { OnBotTeamChanged(team); });
        return;
    }
    m_PropertiesToken = ClientOf(*this).OnPlayerPropertiesUpdate.Add(this, &TeamLayerManager::OnPlayerPropertiesUpdate);
}

void TeamLayerManager::OnDisable() {
    engine::EventBus::Unregister(m_BotTeamToken);
    ClientOf(*this).OnPlayerPropertiesUpdate.Remove(m_PropertiesToken);
    m_BotTeamToken = m_PropertiesToken = 0;
}

void TeamLayerManager::OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& /*info*/) { Configure(); }

void TeamLayerManager::Configure() {
    if (m_IsBot) {
        // A bot's template serves every team: the record the server sent says which one it is on.
        const auto* hub = GetComponent<CharacterManager>();
        // Without a hub or a record the designer-set team stays in place.
        if (hub && hub->Character()) m_CurrentTeam = hub->Character()->Team();
    } else {
        // Starts from green, so a player whose room, owner or "PlayerTeam" cannot be found ends on
        // team 0 and not on a team left from before.
        m_CurrentTeam = 0;
        auto* view = GetComponent<engine::rooms::NetworkView>();
        const engine::rooms::Room* room = ClientOf(*this).CurrentRoom();
        const engine::rooms::Player* owner = view && room ? room->GetPlayer(view->OwnerActorNr()) : nullptr;
        if (owner) {
            auto team = owner->customProperties.find(kPlayerTeam);
            if (team != owner->customProperties.end()) m_CurrentTeam = team->second.IntOr(0);
        }
    }
    ApplyTeam(m_CurrentTeam);
}

void TeamLayerManager::OnPlayerPropertiesUpdate(const engine::rooms::Player& player,
                                                const engine::rooms::RoomMap& changes) {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    // The client reports changes of every player, so only those of this object's owner count.
    if (m_IsBot || !view || player.actorNumber != view->OwnerActorNr()) return;
    auto team = changes.find(kPlayerTeam);
    // The map holds just what changed; without "PlayerTeam" in it the team stands, and nothing is
    // applied again.
    if (team == changes.end()) return;
    // Stricter than Configure, which reads a value of another type as 0: here such a value is
    // logged and the current team kept.
    const std::int32_t* value = team->second.Get<std::int32_t>();
    if (!value) {
        engine::Log::Error("[characters] " + GetGameObject().Name() + ": \"PlayerTeam\" is not a number; ignored");
        return;
    }
    m_CurrentTeam = *value;
    ApplyTeam(m_CurrentTeam);
}

void TeamLayerManager::OnBotTeamChanged(std::int32_t team) {
    // A repeated team is dropped, which spares the listeners a second "OnTeamFinishChanged". The
    // player's path has no such check.
    if (team == m_CurrentTeam) return;
    m_CurrentTeam = team;
    ApplyTeam(team);
}

// Sets the states first, then the layer, then raises the event, so listeners find the character
// already coloured. With no room, or no numeric "gm" in it, the mode counts as a team mode. The
// states go to GetCharacter(), which may be another object, while the event goes to the own one.
void TeamLayerManager::ApplyTeam(std::int32_t team) {
    const engine::rooms::Room* room = ClientOf(*this).CurrentRoom();
    bool deathmatch = false;
    if (room) {
        auto mode = room->customProperties.find(kGameMode);
        deathmatch = mode != room->customProperties.end() && mode->second.IntOr(0) == kDeathmatchMode;
    }
    engine::GameObject* character = GetCharacter();
    bool red = team != 0;
    if (!deathmatch) {
        engine::kit::StateManager::SetState(character, team != 0 ? kTeamRed : kTeamGreen, true);
        engine::kit::StateManager::SetState(character, team != 0 ? kTeamGreen : kTeamRed, false);
    } else if (m_IsBot) {
        // A bot keeps its team in deathmatch: with team 2 "Deathmatch" goes on, "TeamGreen" goes
        // off and the listed objects take the red layer.
        engine::kit::StateManager::SetState(character, kDeathmatchState, true);
        engine::kit::StateManager::SetState(character, team != 0 ? kTeamGreen : kTeamRed, false);
    } else {
        // A player's team is dropped in deathmatch: one who arrives with team 1 is stored as 0,
        // loses "TeamRed", takes the green layer and is announced as 0.
        m_CurrentTeam = 0;
        engine::kit::StateManager::SetState(character, kDeathmatchState, true);
        engine::kit::StateManager::SetState(character, kTeamRed, false);
        red = false;
    }
    const int layer = red ? NamedLayer(m_RedTeamLayer, "RedTeam") : NamedLayer(m_GreenTeamLayer, "GreenTeam");
    // A missing layer skips only this step; the states above and the event below still go through.
    if (layer >= 0)
        for (const engine::Ref<engine::GameObject>& part : m_ListToChange)
            if (part) part->SetLayer(layer);
    // Sends the stored team and not the argument, which is why the callers here write
    // m_CurrentTeam before they call.
    engine::EventBus::Execute(&GetGameObject(), "OnTeamFinishChanged", m_CurrentTeam);
}

// Changes the layer only and leaves m_CurrentTeam and the states alone, so the next ApplyTeam
// brings the objects back to their team's layer.
void TeamLayerManager::Invisibilize() {
    const int layer = NamedLayer(m_InvisibleLayer, "Invisible");
    if (layer < 0) return;
    for (const engine::Ref<engine::GameObject>& part : m_ListToChange)
        if (part) part->SetLayer(layer);
}

}  // namespace zk
