/*
 * Sets up a networked character on this client and makes it known to the game.
 * OnNetworkInstantiate is the main path: it decodes the record, initialises the hub, places the
 * character, enters it in the spawner and the static registries, then calls Announce. The
 * registries are shared by the components on this client and keyed by scene name; one holds the
 * ids already announced, the other the hubs that the local character catches up on. Later room
 * events announce a player again or add a weapon, and a master switch starts the bots taken over
 * here.
 */
#include "characters/hub/NetworkCharacterManager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "characters/hub/CharacterManager.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/bots/ExternalTreePool.hpp"

namespace zk {

namespace {

template <typename T>
void FindIfUnset(const engine::Component& self, engine::Ref<T>& ref) {
    if (!ref) ref = self.GetComponent<T>();
}

std::string ActiveSceneName() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    engine::Scene* scene = engine ? engine->Scenes().GetActiveScene() : nullptr;
    return scene ? scene->Name() : std::string();
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Waits until the hub's weapons are loaded, then hands them to the bot's agent.
engine::Routine StartDeathmatchAgentBot(engine::Ref<CharacterManager> hub) {
    while (hub && !hub->WeaponsLoaded()) co_await engine::NextFrame{};
    // The loop also ends when the hub reference goes empty, so the reference is tested again
    // before it is used.
    if (!hub) co_return;
    if (auto* agent = hub->GetComponent<engine::kit::DeathmatchAgent>()) agent->InitializeWeapons();
}

}  // namespace

engine::rooms::RoomClient& NetworkCharacterManager::Client() const {
    return m_View ? m_View->Client() : engine::rooms::RoomClient::Default();
}

// A character without a view, or with view id 0, counts as driven here, so Start leaves its tree
// and locomotion on.
bool NetworkCharacterManager::OwnedHere() const { return !m_View || m_View->ViewId() == 0 || m_View->IsMine(); }

void NetworkCharacterManager::Awake() {
    FindIfUnset(*this, m_CharacterManager);
    FindIfUnset(*this, m_BehaviorTree);
    FindIfUnset(*this, m_Locomotion);
    FindIfUnset(*this, m_Respawner);
    FindIfUnset(*this, m_View);
    // Dropping the id lets a player who comes back be announced again. Each live component
    // registers this on the same static map; after the first has erased the id, the others find
    // nothing to remove.
    m_LeavedToken = engine::EventBus::Register("OnPlayerLeaved", [](const std::string& userId) {
        auto at = m_Sended.find(ActiveSceneName());
        if (at == m_Sended.end()) return;
        std::erase(at->second, userId);
    });
    m_LeftRoomToken = engine::EventBus::Register("OnLeftedRoom", [] {
        // The scene keys stay and their id lists are emptied, so the next characters in a scene
        // count as not yet announced.
        for (auto& [scene, ids] : m_Sended) ids.clear();
    });
    Client().OnMasterClientSwitched.Add(this, &NetworkCharacterManager::OnMasterClientSwitched);
    NetworkEventHandler::Register(ServerToClientCodes::PlayerEquipped,
                                  RoomEventCallback(this, &NetworkCharacterManager::OnPlayerEquipped));
}

void NetworkCharacterManager::OnDestroy() {
    engine::EventBus::Unregister(m_LeavedToken);
    engine::EventBus::Unregister(m_LeftRoomToken);
    NetworkEventHandler::Unregister(ServerToClientCodes::PlayerEquipped,
                                    RoomEventCallback(this, &NetworkCharacterManager::OnPlayerEquipped));
}

void NetworkCharacterManager::OnEnable() {
    m_RoomEventToken = Client().OnEvent.Add(this, &NetworkCharacterManager::OnRoomEvent);
}

void NetworkCharacterManager::OnDisable() {
    Client().OnEvent.Remove(m_RoomEventToken);
    m_RoomEventToken = 0;
}

// PlayerEntered (50): another player is on the map on every client; the local player's own character
// announces it again, whatever the announced list holds.
void NetworkCharacterManager::OnRoomEvent(std::uint8_t code, const engine::rooms::RoomValue& data, int /*sender*/) {
    if (code != ClientToClientServerCodes::PlayerEntered) return;
    CharacterManager* hub = m_CharacterManager.Get();
    // Many components hear the same event. Bots and copies driven elsewhere stop here, so they do
    // not repeat the announcement.
    if (!hub || !hub->Character() || hub->IsBot() || !OwnedHere()) return;
    const engine::rooms::RoomArray* payload = data.Get<engine::rooms::RoomArray>();
    // The user id sits at index 1, so the array needs two entries or more; a payload with one
    // entry, or with something other than a string there, leaves the pointer null and ends in the
    // error line.
    const std::string* userId = payload && payload->size() >= 2 ? (*payload)[1].Get<std::string>() : nullptr;
    if (!userId) {
        engine::Log::Error("[characters] PlayerEntered skipped: its payload holds no user id at 1");
        return;
    }
    if (*userId == hub->Character()->UserId()) return;
    auto other = NetworkSpawner::PlayerPool.find(*userId);
    // A player not set up here yet is passed over without an error, since OnNetworkInstantiate
    // handles its announcement when it arrives.
    if (other == NetworkSpawner::PlayerPool.end() || !other->second || !other->second->Character()) return;
    engine::EventBus::Execute("OnPlayerEntered", &other->second->CharacterObject(), other->second->Character());
}

void NetworkCharacterManager::OnPlayerEquipped(const engine::rooms::RoomArray& payload) {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character()) return;
    auto event = PlayerEquipped::Read(payload);
    // Each copy with a character gets the event, whoever it is for; the user id picks the copy
    // that takes the weapon.
    if (!event || event->m_UserId != hub->Character()->UserId()) return;
    // Tested before the weapon is built: a single NaN or infinity drops the whole weapon, so the
    // hub does not get one with some figures usable and others not.
    if (!std::isfinite(event->m_FireRate) || !event->m_RecoilMin.IsFinite() || !event->m_RecoilMax.IsFinite() ||
        !std::isfinite(event->m_RecoilAccumulative) || !std::isfinite(event->m_Accuracy)) {
        engine::Log::Error("[characters] PlayerEquipped for " + event->m_UserId + " skipped: weapon " +
                           event->m_WeaponId + " carries a number that is not finite");
        return;
    }
    hub->AddWeapon(Weapon(event->m_WeaponId, event->m_WeaponName, event->m_WeaponAsset, kDefaultSkinSerie,
                          event->m_Ammo, event->m_ClipSize, event->m_FireRate, event->m_RecoilMin, event->m_RecoilMax,
                          event->m_RecoilAccumulative, event->m_Accuracy, event->m_RarityId, event->m_DefinitionId));
}

void NetworkCharacterManager::Start() {
    if (OwnedHere()) return;
    if (engine::ai::BehaviorTree* tree = m_BehaviorTree.Get()) tree->SetEnabled(false);
    if (engine::kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) {
        locomotion->SetEnabled(false);
        // Zeroed as well as disabled, so that no earlier motor input stays stored on a copy that
        // is moved from elsewhere.
        locomotion->SetMotorAcceleration({0, 0, 0});
    }
}

void NetworkCharacterManager::OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) {
    CharacterManager* hub = m_CharacterManager.Get();
    engine::rooms::NetworkView* view = info.view ? info.view : m_View.Get();
    if (!hub || !view) {
        engine::Log::Error("[characters] " + GetGameObject().Name() +
                           ": a networked character without its hub or network view is left out");
        GetGameObject().SetActive(false);
        return;
    }
    const std::string scene = ActiveSceneName();
    CharacterPtr record;
    // Decoding comes before the hub, the spawner and the registries are touched, so a bad record
    // leaves no entry behind in them.
    try {
        record = Character::fromObject(view->InstantiationData());
    } catch (const MalformedCharacterRecord& e) {
        engine::Log::Error("[characters] view " + std::to_string(view->ViewId()) + " (" + GetGameObject().Name() +
                           "): its character record does not decode (" + e.what() + "); that character is left out");
        GetGameObject().SetActive(false);
        return;
    }

    engine::ai::BehaviorTree* tree = m_BehaviorTree.Get();
    // The record is asked instead of the hub, which may have no character yet. The tree is off
    // while its behaviour is swapped, and one that already has an external behaviour takes no
    // second one from the pool.
    if (record->IsBot() && tree && !tree->HasExternalBehavior()) {
        tree->SetEnabled(false);
        tree->SetExternalBehavior(ExternalTreePool::GetBehavior());
        tree->SetEnabled(true);
    }
    // A hub that already has a character keeps it, and from here on the hub's record is used, not
    // the one just decoded.
    if (!hub->Character()) hub->Initialize(record);
    const CharacterPtr& character = hub->Character();
    if (character->IsBot()) StartRoutine(StartDeathmatchAgentBot(engine::Ref<CharacterManager>(hub)));
    // Done after the behaviour swap above, which turns a bot's tree on whoever drives it.
    if (!OwnedHere()) {
        if (tree) tree->SetEnabled(false);
        if (engine::kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) locomotion->SetEnabled(false);
    }

    engine::Vector3 position = GetTransform().Position();
    engine::Quaternion rotation = GetTransform().Rotation();
    if (character->IsBot()) {
        // A bot with a place stored under its user id starts there instead of at its spawn
        // transform. The entry is erased once used, so a later arrival with that id does not jump
        // back to it.
        auto kept = NetworkSpawner::m_LeftedPlayers.find(character->UserId());
        if (kept != NetworkSpawner::m_LeftedPlayers.end()) {
            position = kept->second.Position;
            rotation = kept->second.Rotation;
            NetworkSpawner::m_LeftedPlayers.erase(kept);
        }
    }
    // Remembered now because the steps below can change it. A character that arrives dead is
    // neither respawned nor moved.
    const bool deadOnArrival = hub->IsDeath();
    if (!deadOnArrival) {
        if (engine::kit::CharacterRespawner* respawner = m_Respawner.Get())
            respawner->Respawn(position, rotation);
        else
            GetTransform().SetPositionAndRotation(position, rotation);
    }

    // The spawner and the scene entry come before Announce: it looks the local user id up in the
    // spawner's pool, and its catch-up loop walks the scene's entries.
    NetworkSpawner::AddPlayer(*character, *hub);
    m_ScenedPlayers[scene][character->UserId()] = hub;
    m_Sended[scene];
    Announce(scene);

    // Hidden last, so it is registered and offered for announcement like the others. Death is
    // tested again because a listener may have brought the character back meanwhile.
    if (deadOnArrival && hub->IsDeath()) GetGameObject().SetActive(false);
}

// Suppose A and B arrive before the local character L, and C after it. A and B find L missing from
// the pool and return unrecorded; L is announced, then its loop announces and records A and B; C
// finds L in the pool and is announced at once.
void NetworkCharacterManager::Announce(const std::string& scene) {
    CharacterManager& hub = *m_CharacterManager;
    const CharacterPtr& character = hub.Character();
    std::vector<std::string>& sent = m_Sended[scene];
    if (OwnedHere() && !character->IsBot()) {
        // The local player's own character: itself first, then everyone set up before it.
        engine::EventBus::Execute("OnPlayerEntered", &GetGameObject(), character);
        // A copy of the scene's entries: a listener may set up more characters.
        const std::map<std::string, engine::Ref<CharacterManager>> others = m_ScenedPlayers[scene];
        for (const auto& [userId, other] : others) {
            if (userId == character->UserId() || Contains(sent, userId) || !other || !other->Character()) continue;
            // Recorded before the event goes out, so a nested announcement for the same scene
            // finds the id and skips it. The list is read afresh on each turn, which also catches
            // ids added by listeners.
            sent.push_back(userId);
            engine::EventBus::Execute("OnPlayerEntered", &other->CharacterObject(), other->Character());
        }
        return;
    }
    if (Contains(sent, character->UserId())) return;
    // Returning without recording the id is what leaves this character for the local one's
    // catch-up loop.
    if (!NetworkSpawner::PlayerPool.contains(Client().UserId())) return;
    sent.push_back(character->UserId());
    engine::EventBus::Execute("OnPlayerEntered", &GetGameObject(), character);
}

void NetworkCharacterManager::OnMasterClientSwitched(const engine::rooms::Player& /*master*/) {
    if (!Client().IsMasterClient()) return;
    CharacterManager* hub = m_CharacterManager.Get();
    // Only the bots pass to the new master; the players' characters (its own too) go on as they were.
    if (!hub || !hub->IsBot() || !OwnedHere()) return;
    if (engine::kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) {
        locomotion->StartStep();
        locomotion->SetEnabled(true);
    }
    // Start and OnNetworkInstantiate turned the tree off on a copy not driven here. Switching it
    // off and then on gives a fresh enable even if something had turned it on in between.
    if (engine::ai::BehaviorTree* tree = m_BehaviorTree.Get()) {
        tree->SetEnabled(false);
        tree->SetEnabled(true);
        tree->EnableBehavior();
    }
    // Not forced: a bot stopped for a round restart stays stopped until the start countdown lets it play.
    if (!hub->IsDeath()) hub->Play(false);
}

}  // namespace zk
