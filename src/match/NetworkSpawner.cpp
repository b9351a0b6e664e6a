/*
 * Brings player and bot characters into a match, gives them spawn points, keeps their poses across
 * leaving and rejoining, and runs the start countdown. Room events enter through the kRoomEvents
 * table: a received record preloads its template and acknowledges it, and a later instantiate
 * event waits for the template and the acknowledgements, asks the master client for a spawn point
 * and creates the character. Grants come back by remote call into maps keyed by hashed user id,
 * which the waiting coroutines poll. They hold the spawner by Ref, as it can be destroyed
 * meanwhile.
 */
#include "match/NetworkSpawner.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "characters/effects/CharacterEffectDrivers.hpp"
#include "characters/hub/CharacterDeathAnimation.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "characters/spawn/NetworkObjectPool.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Cursor.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/PlayClip.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/RoomEventPayloads.hpp"
#include "match/RoomNetwork.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"
#include "match/hud/MatchStartCountdown.hpp"
#include "match/spawn/NetworkSpawn.hpp"
#include "match/spawn/Spawn.hpp"

namespace zk {

using engine::GameObject;
using engine::Ref;
using engine::rooms::NetworkMessageInfo;
using engine::rooms::NetworkView;
using engine::rooms::RoomArray;
using engine::rooms::RpcTarget;
namespace kit = engine::kit;
namespace slot = CharacterSlot;
using S2C = ServerToClientCodes;

namespace {

constexpr const char* kArea = "[spawn] ";
// The waits add up these steps instead of reading a clock, so a limit of 1000 means 100 polls,
// however long each one really takes.
constexpr int kPollMs = 10;
// How long an instantiation holds back for missing acknowledgements: 300 polls of 10 ms, after
// which it goes on without them.
constexpr int kAcknowledgementWaitMs = 3000;

void LogError(const std::string& text) { engine::Log::Error(std::string(kArea) + text); }

std::mt19937& Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The room events the spawner takes, with their receivers.
struct RoomEventEntry {
    std::uint8_t code;
    void (NetworkSpawner::*method)(const RoomArray&);
};
// Subscribe and Unsubscribe both walk this table, so a receiver added here is registered and
// removed alike.
constexpr std::array kRoomEvents{
    RoomEventEntry{S2C::PlayerReceived, &NetworkSpawner::OnPlayerReceived},
    RoomEventEntry{S2C::InstantiatePlayerEvent, &NetworkSpawner::OnInstantiatePlayer},
    RoomEventEntry{S2C::DestroyPlayer, &NetworkSpawner::OnDestroyPlayer},
    RoomEventEntry{S2C::RespawnPlayer, &NetworkSpawner::OnRespawnPlayer},
    RoomEventEntry{S2C::AllPlayersOperative, &NetworkSpawner::OnAllPlayersOperative},
    RoomEventEntry{S2C::AllPlayersReady, &NetworkSpawner::OnAllPlayersReady},
    RoomEventEntry{S2C::RoundEnded, &NetworkSpawner::OnRoundEnded},
    RoomEventEntry{S2C::RestartRound, &NetworkSpawner::OnRestartRound},
};

// The checked payload of a room event; false with a log line for one that does not fit its table.
bool Fits(const PayloadShape& shape, const RoomArray& payload) {
    // PayloadFault gives a text when the payload does not match the shape. Callers must return on
    // false, since they go on to read entries at fixed positions.
    if (std::optional<std::string> fault = PayloadFault(shape, payload)) {
        LogError(std::string(shape.name) + " skipped: the payload " + *fault);
        return false;
    }
    return true;
}

// Null both for a user who is not in the pool and for one whose character has been destroyed: the
// pool's Refs do not keep a character alive.
CharacterManager* LocalCharacter(const std::string& userId) {
    auto found = NetworkSpawner::PlayerPool.find(userId);
    return found == NetworkSpawner::PlayerPool.end() ? nullptr : found->second.Get();
}

// Clears m_Instantiating however the instantiation ends.
class InstantiatingFlag {
public:
    // The spawner is held by Ref because it may be destroyed while the instantiation still waits;
    // the destructor then finds no flag to clear.
    explicit InstantiatingFlag(Ref<NetworkSpawner> spawner) : m_Spawner(std::move(spawner)) {
        if (NetworkSpawner* s = m_Spawner.Get()) s->m_Instantiating = true;
    }
    // A copy would clear the flag at its own end, while the instantiation that set it was still
    // running.
    InstantiatingFlag(const InstantiatingFlag&) = delete;
    InstantiatingFlag& operator=(const InstantiatingFlag&) = delete;
    ~InstantiatingFlag() {
        if (NetworkSpawner* s = m_Spawner.Get()) s->m_Instantiating = false;
    }

private:
    Ref<NetworkSpawner> m_Spawner;
};

}  // namespace

// ---- registries

void NetworkSpawner::ClearRegistries() {
    PlayerPool.clear();
    PlayerHashPool.clear();
    PlayerPoolRespawner.clear();
    PlayerHashPoolBackup.clear();
    MonsterPool.clear();
    m_LeftedPlayers.clear();
}

void NetworkSpawner::AddPlayer(const Character& character, CharacterManager& characterManager) {
    const std::string& userId = character.UserId();
    const std::int32_t hashed = character.HashedUserId();
    // emplace leaves an existing entry as it is, so the old ones are erased first. Otherwise a
    // player who comes back under the same id would still lead to the previous hub.
    PlayerPool.erase(userId);
    PlayerHashPool.erase(hashed);
    PlayerPoolRespawner.erase(hashed);
    PlayerPool.emplace(userId, Ref<CharacterManager>(characterManager));
    PlayerHashPool.emplace(hashed, Ref<CharacterManager>(characterManager));
    PlayerPoolRespawner.emplace(
        hashed, Ref<kit::CharacterRespawner>(characterManager.GetGameObject().GetComponent<kit::CharacterRespawner>()));
    // Sent when the three pools already hold the character, so that a receiver can look it up.
    // This class listens too, in OnPlayerAddedToPool.
    engine::EventBus::Execute<CharacterManager*>("OnPlayerAddedToPool", &characterManager);
}

void NetworkSpawner::AddPlayer(const CharacterPtr& character, CharacterManager* characterManager) {
    if (!character || !characterManager) return LogError("a character without its record or hub was not registered");
    AddPlayer(*character, *characterManager);
}

void NetworkSpawner::RemovePlayer(CharacterManager& characterManager) {
    // A hub without its record has no ids to look up, so in that case just the announcement below
    // is made.
    if (const CharacterPtr& character = characterManager.m_Character) {
        PlayerPool.erase(character->UserId());
        PlayerHashPool.erase(character->HashedUserId());
        PlayerPoolRespawner.erase(character->HashedUserId());
    }
    engine::EventBus::Execute<CharacterManager*>("OnPlayerRemovedFromPool", &characterManager);
}

// ---- lifecycle

engine::rooms::RoomClient& NetworkSpawner::Client() { return RoomNetwork::Client(); }

std::string NetworkSpawner::LocalUserId() {
    engine::rooms::RoomClient& client = Client();
    // The client's own user id comes first, and the local player's entry in the room serves when
    // that one is empty.
    if (!client.UserId().empty()) return client.UserId();
    const engine::rooms::Player* local = client.LocalPlayer();
    return local ? local->userId : std::string();
}

void NetworkSpawner::Awake() {
    m_SpawnsArray = m_Spawns;
    // The view must be known before RegisterRemoteCalls, which reads it. One that is already set
    // is kept.
    if (!m_NetworkView) m_NetworkView = GetGameObject().GetComponent<NetworkView>();
    RegisterRemoteCalls();
    Subscribe();
}

void NetworkSpawner::OnEnable() {
    engine::rooms::RoomClient& client = Client();
    // Remembered so that OnDisable takes the token back from the client that issued it, without
    // asking Client() again.
    m_MasterSwitchClient = &client;
    m_MasterSwitchToken = client.OnMasterClientSwitched.Add([this](const engine::rooms::Player&) {
        // Two flags, because they have different readers: SetLeftedPlayer waits for the first,
        // while the waits for a spawn point take the second as the sign to ask the new master
        // client again, and clear it.
        m_IsMasterClientSwitched = true;
        m_ShouldAskSpawnOnMasterClientSwitched = true;
    });
}

void NetworkSpawner::OnDisable() {
    if (m_MasterSwitchClient && m_MasterSwitchToken)
        m_MasterSwitchClient->OnMasterClientSwitched.Remove(m_MasterSwitchToken);
    m_MasterSwitchToken = 0;
    m_MasterSwitchClient = nullptr;
}

void NetworkSpawner::Start() {
    if (m_AwaitForPlayers)
        if (GameObject* gui = m_AwaitForPlayersGUI.Get()) gui->SetActive(true);
    m_WhileInstantiation.Invoke();
}

void NetworkSpawner::OnDestroy() {
    // The room event registry outlives this component and its callbacks point at it, so the
    // spawner has to leave it before it is gone.
    Unsubscribe();
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
    m_LeftedPlayers.clear();
}

void NetworkSpawner::OnApplicationQuit() {
    ClearPlayerPools();
    m_LeftedPlayers.clear();
}

void NetworkSpawner::Subscribe() {
    // Registering twice would run each receiver twice per event. Unsubscribe resets the flag, so
    // the pair can be repeated.
    if (m_Subscribed) return;
    m_Subscribed = true;
    for (const RoomEventEntry& entry : kRoomEvents)
        NetworkEventHandler::Register(entry.code, RoomEventCallback(this, entry.method));
    using engine::EventBus;
    // The tokens are kept because the bus takes a registration back by its token, whereas the room
    // events above are taken back by an equal callback.
    m_BusTokens = {
        EventBus::Register("OnLocalPlayerFinishInitialization", this,
                           &NetworkSpawner::OnLocalPlayerFinishInitialization),
        EventBus::Register("OnLeftedRoom", this, &NetworkSpawner::OnLeftedRoom),
        EventBus::Register("OnJoinedRoom", this, &NetworkSpawner::OnJoinRoom),
        EventBus::Register("OnOtherPlayerLeftRoom", this, &NetworkSpawner::OnOtherPlayerLeftRoom),
        EventBus::Register("OnSpawnAvailable", this, &NetworkSpawner::OnSpawnAvailable),
        EventBus::Register("OnPlayerAddedToPool", this, &NetworkSpawner::OnPlayerAddedToPool),
    };
}

void NetworkSpawner::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    // A new callback of the same target and method compares equal to the one that Subscribe
    // registered, so none of them has to be stored.
    for (const RoomEventEntry& entry : kRoomEvents)
        NetworkEventHandler::Unregister(entry.code, RoomEventCallback(this, entry.method));
    for (engine::EventToken token : m_BusTokens) engine::EventBus::Unregister(token);
    m_BusTokens.clear();
}

bool NetworkSpawner::FromMaster(const char* method, const NetworkMessageInfo& info) const {
    // Outside a room there is no master client to compare with, so the call is refused and the log
    // line names actor 0.
    const engine::rooms::Room* room = Client().CurrentRoom();
    if (room && info.sender == room->masterClientId) return true;
    engine::Log::Error(std::string(kArea) + "remote call " + method + " from actor " + std::to_string(info.sender) +
                       " refused: only the master client (actor " + std::to_string(room ? room->masterClientId : 0) +
                       ") sends it");
    return false;
}

void NetworkSpawner::RegisterRemoteCalls() {
    NetworkView* view = m_NetworkView.Get();
    if (!view) return LogError("the spawner has no network view: no remote calls");
    using Info = NetworkMessageInfo;
    // Other clients acknowledge a loaded template here. AddLoadedPlayer stores the key under the
    // user, and AllPlayersHasLoaded later searches it before a character is created.
    view->AddTypedRpc<std::string, std::string>(
        kPlayerLoadedRpc, *this,
        std::function<void(std::string, std::string)>(
            [this](const std::string& user, const std::string& key) { AddLoadedPlayer(user, key); }));
    // OnAskSpawnPointRPC checks for itself that this client is the master client, so the call is
    // passed on without a test here.
    view->AddTypedRpc<std::int32_t, std::int32_t, bool>(
        kAskSpawnPointRpc, *this,
        std::function<void(std::int32_t, std::int32_t, bool)>(
            [this](std::int32_t hashed, std::int32_t team, bool isBot) { OnAskSpawnPointRPC(hashed, team, isBot); }));
    // This handler takes the raw arguments together with info, since it needs the sender for
    // FromMaster. It therefore checks them itself: exactly three int32 values in the order index,
    // team, hashed user id.
    view->AddRpc(kFreeSpawnPointRpc, *this, [this](const RoomArray& args, const Info& info) {
        if (!FromMaster(kFreeSpawnPointRpc, info)) return;
        const std::int32_t* index = args.size() == 3 ? args[0].Get<std::int32_t>() : nullptr;
        const std::int32_t* team = args.size() == 3 ? args[1].Get<std::int32_t>() : nullptr;
        const std::int32_t* hashed = args.size() == 3 ? args[2].Get<std::int32_t>() : nullptr;
        if (!index || !team || !hashed)
            return LogError(std::string(kFreeSpawnPointRpc) + " skipped: malformed arguments");
        OnFreeSpawnPointRPC(*index, *team, *hashed);
    });
    // The lambda captures no spawner because m_LeftedPlayers is static. The assignment overwrites
    // an older pose of the same user, so the latest one counts.
    view->AddTypedRpc<std::string, std::int32_t, engine::Vector3, engine::Quaternion>(
        kLeftedPlayerRpc, *this,
        std::function<void(std::string, std::int32_t, engine::Vector3, engine::Quaternion)>(
            [](const std::string& user, std::int32_t hashed, engine::Vector3 position, engine::Quaternion rotation) {
                m_LeftedPlayers[user] = LeftedPlayer(user, hashed, position, rotation);
            }));
    // The countdown: the master client's sends; the receivers do what the master did, sending nothing.
    view->AddRpc(kCountdownInitializeRpc, *this, [this](const RoomArray&, const Info& info) {
        if (FromMaster(kCountdownInitializeRpc, info)) OnMatchStartCountdownInitialize();
    });
    view->AddRpc(kCountdownRpc, *this, [this](const RoomArray& args, const Info& info) {
        if (!FromMaster(kCountdownRpc, info)) return;
        const std::string* text = args.size() == 1 ? args[0].Get<std::string>() : nullptr;
        if (!text) return LogError(std::string(kCountdownRpc) + " skipped: malformed arguments");
        OnMatchStartCountdown(*text);
    });
    view->AddRpc(kCountdownToggleRpc, *this, [this](const RoomArray&, const Info& info) {
        if (FromMaster(kCountdownToggleRpc, info)) OnMatchStartCountdownToggle();
    });
    // A receiver starts just its own character. Calling OnFinishCountdown here instead would send
    // the remote call on again, since that method sends without asking who the master client is.
    view->AddRpc(kFinishCountdownRpc, *this, [this](const RoomArray&, const Info& info) {
        if (!FromMaster(kFinishCountdownRpc, info)) return;
        if (CharacterManager* local = LocalCharacter(LocalUserId())) local->Play(true);
    });
    // On a client that is not the master client FinalizeCountdown skips both its wait and its
    // send, so the countdown ends as soon as this call arrives.
    view->AddRpc(kFinalizeCountdownRpc, *this, [this](const RoomArray&, const Info& info) {
        if (FromMaster(kFinalizeCountdownRpc, info)) StartRoutine(FinalizeCountdown());
    });
}

// ---- templates and acknowledgements

void NetworkSpawner::LogTemplateMissing(const std::string& userId, const std::string& key, int waitedMs) {
    std::string line = "the character of '";
    line += userId;
    line += "' is left out: its template '";
    line += key;
    line += "' did not load within ";
    line += std::to_string(waitedMs);
    line += " ms";
    LogError(line);
}

std::string NetworkSpawner::BuildTemplateNameCached(const std::string& skin, const std::string& assetObject, bool isBot,
                                                    std::int32_t hashedUserId) {
    // The name is made once per hashed user id, and a later record with the same hash gets the
    // first name back, whatever its skin. Preload and instantiation thus look for the same key.
    auto found = m_TemplateNames.find(hashedUserId);
    if (found != m_TemplateNames.end()) return found->second;
    // With skin "7" and asset object "Hero" a bot gets BotCharacter/SX/SX7_Hero and a player gets
    // SmartCharacter/7/7_Hero.
    std::string key = isBot ? "BotCharacter/SX/SX" + skin + "_" + assetObject
                            : "SmartCharacter/" + skin + "/" + skin + "_" + assetObject;
    m_TemplateNames.emplace(hashedUserId, key);
    return key;
}

void NetworkSpawner::AddLoadedPlayer(const std::string& userId, const std::string& key) {
    // A repeated acknowledgement adds the key again, which changes nothing: AllPlayersHasLoaded
    // just asks whether the list contains it.
    m_PlayersHasLoaded[userId].push_back(key);
}

bool NetworkSpawner::AllPlayersHasLoaded(const std::string& key) {
    // The count is held between 0 and the list's size, so neither a stored -1 nor a number above
    // the size can index outside the list. With nobody to wait for, the loop is skipped and the
    // answer is true.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_CurrentToLoadPlayersCount, 0)),
                                             m_CurrentToLoadPlayers.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A user who has acknowledged nothing yet gets an empty list from operator[], and the
        // search below then fails as it should.
        const std::vector<std::string>& keys = m_PlayersHasLoaded[m_CurrentToLoadPlayers[i].userId];
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return false;
    }
    return true;
}

void NetworkSpawner::OnOtherPlayerLeftRoom(const engine::rooms::Player& player) {
    // Someone who has left cannot acknowledge any more and would hold up the waits, so they are
    // taken off the list. An empty list is filled from the room's present players instead.
    if (!m_CurrentToLoadPlayers.empty()) {
        std::erase_if(m_CurrentToLoadPlayers,
                      [&](const engine::rooms::Player& p) { return p.userId == player.userId; });
    } else if (const engine::rooms::Room* room = Client().CurrentRoom()) {
        for (const auto& [actor, p] : room->players) m_CurrentToLoadPlayers.push_back(p);
    }
    // AllPlayersHasLoaded reads this count beside the list, so it has to follow each change of the
    // list.
    m_CurrentToLoadPlayersCount = static_cast<int>(m_CurrentToLoadPlayers.size());
}

void NetworkSpawner::PlayerReady() { zk::PlayerReady(LocalUserId()).SendToServer(Client()); }

void NetworkSpawner::PlayerOperative() { zk::PlayerOperative(LocalUserId()).SendToServer(Client()); }

bool NetworkSpawner::AcceptRecord(const RoomArray& record, const char* event) const {
    // fromObject serves purely as a check here: a malformed record makes it throw, and the
    // character it builds is dropped. The slots can be read by position once it has passed.
    try {
        (void)Character::fromObject(record);
    } catch (const MalformedCharacterRecord& e) {
        LogError(std::string(event) + " skipped: " + e.what());
        return false;
    }
    const std::int32_t team = payload::IntAt(record, slot::Team);
    // The spawner's own team count comes first, and without one the room's maximum of players
    // stands in. With 4 teams the numbers 0 to 3 pass; when neither gives a positive count, just
    // negative teams are refused.
    int teams = m_TeamCount;
    if (teams <= 0)
        if (const engine::rooms::Room* room = Client().CurrentRoom()) teams = room->maxPlayers;
    if (team < 0 || (teams > 0 && team >= teams)) {
        LogError(std::string(event) + " of '" + payload::StringAt(record, slot::UserId) + "' skipped: team " +
                 std::to_string(team) + " is not one of the match's " + std::to_string(teams) + " teams");
        return false;
    }
    return true;
}

void NetworkSpawner::OnPlayerReceived(const RoomArray& payload) {
    // The payload is itself the character record, so it has to pass both the event's shape and the
    // record check before the preload starts.
    if (!Fits(ServerToClientPayloads::PlayerReceived, payload) || !AcceptRecord(payload, "PlayerReceived")) return;
    engine::Forget(PreloadPlayerAddressablesTask(Ref<NetworkSpawner>(this), payload));
}

engine::Task<void> NetworkSpawner::PreloadPlayerAddressablesTask(Ref<NetworkSpawner> self, RoomArray record) {
    NetworkSpawner* spawner = self.Get();
    if (!spawner) co_return;
    const bool isBot = payload::BoolAt(record, slot::IsBot);
    const std::string key = spawner->BuildTemplateNameCached(payload::StringAt(record, slot::CharacterSkin),
                                                             payload::StringAt(record, slot::CharacterAssetObject),
                                                             isBot, payload::IntAt(record, slot::HashedUserId));
    AddressablesCache* cache = AddressablesCache::Instance();
    NetworkObjectPool* pool = spawner->m_NetworkObjectPool.Get();
    if (!cache || !pool) {
        LogError("no asset cache or network object pool to preload '" + key + "'");
        co_return;
    }
    AddressablesCache::TemplatePtr value;
    try {
        // Asked before the load, because afterwards a newly loaded template could not be told from
        // one that was there already. Just a new one is switched off; one that was cached keeps
        // its present state.
        const bool cached = cache->Contains(key);
        engine::Task<AddressablesCache::TemplatePtr> load = cache->LoadTask(key);
        value = co_await std::move(load);
        if (!cached && value) value->SetActive(false);
    } catch (const std::exception& e) {
        LogError("the template '" + key + "' could not be loaded: " + e.what() + "; not acknowledged");
        co_return;
    }
    // The load may have taken many frames, so the spawner and its pool are looked up again instead
    // of trusting the pointers from before the wait.
    pool = self ? self->m_NetworkObjectPool.Get() : nullptr;
    if (!pool) co_return;
    if (!value) {
        LogError("the template '" + key + "' loaded as nothing; not acknowledged");
        co_return;
    }
    // The instantiation looks for the key in this pool, not in the asset cache, so without this
    // step it would wait until its time runs out.
    pool->AddTemplateToCacheAddressable(key, value);
    co_await engine::DelayMs(kPollMs);
    spawner = self.Get();
    if (!spawner) co_return;
    NetworkView* view = spawner->m_NetworkView.Get();
    engine::rooms::RoomClient& client = Client();
    if (!view || !client.InRoom()) co_return;
    // The acknowledgement goes to the client that will create the character: the master client for
    // a bot, and for a player the actor named in the record, unless that actor has left the room
    // by now.
    if (isBot) {
        view->RPC(kPlayerLoadedRpc, RpcTarget::MasterClient, LocalUserId(), key);
        co_return;
    }
    const int creator = payload::IntAt(record, slot::ActorNumber);
    if (client.CurrentRoom()->GetPlayer(creator)) view->RpcToActor(kPlayerLoadedRpc, creator, LocalUserId(), key);
}

// ---- instantiation

void NetworkSpawner::OnInstantiatePlayer(const RoomArray& payload) {
    if (!Fits(ServerToClientPayloads::InstantiatePlayerEvent, payload) ||
        !AcceptRecord(payload, "InstantiatePlayerEvent"))
        return;
    engine::Forget(InstantiateInTurn(Ref<NetworkSpawner>(this), payload));
}

engine::Task<void> NetworkSpawner::InstantiateInTurn(Ref<NetworkSpawner> self, RoomArray record) {
    while (self && self->m_Instantiating) co_await engine::DelayMs(kPollMs);
    co_await engine::DelayMs(100);
    NetworkSpawner* spawner = self.Get();
    if (!spawner) co_return;
    // The players who have to acknowledge are listed anew for each instantiation, so newcomers
    // count and those who have left do not.
    spawner->m_CurrentToLoadPlayers.clear();
    if (const engine::rooms::Room* room = Client().CurrentRoom())
        for (const auto& [actor, player] : room->players) spawner->m_CurrentToLoadPlayers.push_back(player);
    spawner->m_CurrentToLoadPlayersCount = static_cast<int>(spawner->m_CurrentToLoadPlayers.size());
    bool created = false;
    // OnInstantiatePlayer does not await this coroutine, so an exception leaving it would find no
    // handler there. It is logged here, and created stays false.
    try {
        engine::Task<bool> instantiating = AsyncInstantiatePlayerTask(self, std::move(record));
        created = co_await std::move(instantiating);
    } catch (const std::exception& e) {
        LogError(std::string("an instantiation failed: ") + e.what());
    }
    if (NetworkSpawner* live = self.Get()) {
        live->m_Instantiating = false;
        // True also stands for an instantiation with nothing to do on this client, such as a bot's
        // when it is not the master client, so those do not count as failures.
        if (!created) ++live->m_FailedInstantiations;
    }
}

engine::Task<bool> NetworkSpawner::AsyncInstantiatePlayerTask(Ref<NetworkSpawner> self, RoomArray record) {
    NetworkSpawner* spawner = self.Get();
    if (!spawner) co_return false;
    InstantiatingFlag flag(self);
    const SpawnRecord r = spawner->ReadRecord(record);
    // These references stay valid across the waits below, because r lives in the coroutine's frame
    // until it ends.
    const std::string& userId = r.userId;
    const bool isBot = r.isBot;
    const std::int32_t hashed = r.hashed;
    const std::string& key = r.key;

    // The template: the preload fills the caches; one that never comes leaves this character out.
    AddressablesCache* cache = AddressablesCache::Instance();
    // A template that is already in the asset cache is handed to the pool here, in case the
    // preload has not done so. A failed load is just logged, since the loop below decides by what
    // the pool holds.
    if (cache && cache->Contains(key)) {
        try {
            engine::Task<AddressablesCache::TemplatePtr> load = cache->LoadTask(key);
            AddressablesCache::TemplatePtr value = co_await std::move(load);
            if (self && self->m_NetworkObjectPool && value)
                self->m_NetworkObjectPool->AddTemplateToCacheAddressable(key, value);
        } catch (const std::exception& e) {
            LogError("the template '" + key + "' could not be loaded: " + e.what());
        }
    }
    // The pool is tested before the limit, so a template that came during the last pause still
    // counts. With a limit of 1000 there are 100 pauses before the character is left out.
    int waited = 0;
    while (true) {
        spawner = self.Get();
        if (!spawner) co_return false;
        const NetworkObjectPool* pool = spawner->m_NetworkObjectPool.Get();
        if (pool && pool->ContainsTemplateAddressable(key)) break;
        if (waited >= spawner->m_TemplateWaitMs) {
            LogTemplateMissing(userId, key, spawner->m_TemplateWaitMs);
            co_return false;
        }
        co_await engine::DelayMs(kPollMs);
        waited += kPollMs;
    }
    co_await engine::DelayMs(1);
    if (isBot && !Client().IsMasterClient()) co_return true;  // the master client creates the bots

    // Missing acknowledgements delay the character but do not prevent it. elapsed runs from 0 to
    // 2990 in steps of 10, so after 300 pauses the coroutine goes on.
    for (int elapsed = 0; self && !self->AllPlayersHasLoaded(key) && elapsed <= kAcknowledgementWaitMs - 1;
         elapsed += kPollMs)
        co_await engine::DelayMs(kPollMs);
    if (!self) co_return false;
    self->AskSpawnPoint(hashed, r.team, isBot);
    // Polls the two maps that OnFreeSpawnPointRPC fills for this hash: an entry among the grants
    // ends the wait, one among the refusals leaves the character out.
    while (true) {
        spawner = self.Get();
        if (!spawner) co_return false;
        if (spawner->m_AvailableSpawnMasters.count(hashed) != 0) break;
        if (spawner->m_RefusedGrants.erase(hashed) != 0) {
            LogError("the character of '" + userId + "' is left out: its spawn point grant could not be read");
            co_return false;
        }
        // An ask sent to a master client that has left may get no answer, so it is repeated to the
        // new one. Clearing the flag first keeps a single switch from repeating the ask at every
        // poll.
        if (spawner->m_ShouldAskSpawnOnMasterClientSwitched) {
            spawner->m_ShouldAskSpawnOnMasterClientSwitched = false;
            spawner->AskSpawnPoint(hashed, r.team, isBot);
        }
        co_await engine::DelayMs(kPollMs);
    }
    // The Ref is copied out of the map, since PoseAt and Finish erase the entry while the point is
    // still needed.
    const Ref<Spawn> point = spawner->m_AvailableSpawnMasters[hashed];
    const std::optional<SpawnPose> pose = spawner->PoseAt(r, point);
    if (!pose) co_return true;  // the character already came back once
    const engine::Vector3 position = pose->position;
    const engine::Quaternion rotation = pose->rotation;

    // A bot is created as an object of the room and a player as this client's own. The character
    // record goes along in both cases.
    engine::Task<Ref<GameObject>> creating =
        isBot ? RoomNetwork::InstantiateRoomObjectAsync(key, position, rotation, 0, record)
              : RoomNetwork::InstantiateAsync(key, position, rotation, 0, record);
    Ref<GameObject> object = co_await std::move(creating);
    spawner = self.Get();
    if (!spawner) co_return false;
    co_return spawner->Finish(r, object.Get(), point);
}

engine::Task<void> NetworkSpawner::AwaitCreation(engine::Task<Ref<GameObject>> creating,
                                                 std::shared_ptr<Creation> out) {
    Ref<GameObject> object = co_await std::move(creating);
    // Stored before done is set, because the waiting routine reads the object as soon as it sees
    // done.
    out->object = object;
    out->done = true;
}

std::shared_ptr<NetworkSpawner::Creation> NetworkSpawner::StartCreation(const SpawnRecord& r, engine::Vector3 position,
                                                                        engine::Quaternion rotation,
                                                                        const RoomArray& record) {
    // Shared between the routine that polls it and the coroutine that fills it, so the result has
    // a place to go even if the routine has ended first.
    auto creation = std::make_shared<Creation>();
    engine::Forget(AwaitCreation(r.isBot ? RoomNetwork::InstantiateRoomObjectAsync(r.key, position, rotation, 0, record)
                                         : RoomNetwork::InstantiateAsync(r.key, position, rotation, 0, record),
                                 creation));
    return creation;
}

NetworkSpawner::SpawnRecord NetworkSpawner::ReadRecord(const RoomArray& record) {
    SpawnRecord r;
    r.userId = payload::StringAt(record, slot::UserId);
    r.speed = payload::NumberAt(record, slot::Speed);
    r.isBot = payload::BoolAt(record, slot::IsBot);
    r.team = payload::IntAt(record, slot::Team);
    r.hashed = payload::IntAt(record, slot::HashedUserId);
    r.key = BuildTemplateNameCached(payload::StringAt(record, slot::CharacterSkin),
                                    payload::StringAt(record, slot::CharacterAssetObject), r.isBot, r.hashed);
    // try_emplace keeps the first record of a user and ignores later ones. OnJoinRoom builds a
    // returning player's character from it.
    m_InitialData.try_emplace(r.userId, record);
    return r;
}

std::optional<NetworkSpawner::SpawnPose> NetworkSpawner::PoseAt(const SpawnRecord& r, const Ref<Spawn>& point) {
    SpawnPose pose;
    // A point that was destroyed after the grant leaves the pose at its default values.
    if (Spawn* p = point.Get()) {
        pose.position = p->Transform().Position();
        pose.rotation = p->Transform().Rotation();
        // The master client has already listed the point in GetSpawnArrayIndex. The other clients
        // list it here, without duplicates, so that their list is filled too if one of them
        // becomes the master client.
        if (!Client().IsMasterClient() &&
            std::find(m_UsedSpawns.begin(), m_UsedSpawns.end(), point) == m_UsedSpawns.end())
            m_UsedSpawns.push_back(point);
    }
    auto kept = m_LeftedPlayers.find(r.userId);
    if (kept == m_LeftedPlayers.end()) return pose;
    // The pose kept from before the player left replaces the granted point, which therefore no
    // longer counts as used.
    RemoveUsed(point.Get());
    // operator[] starts a new hash at false, so the first return takes the kept pose and sets the
    // mark. A second call for the same hash drops the grant and gives nullopt, which the callers
    // take as nothing to create. OnLeftedRoom sets the mark back.
    bool& used = m_LeftedPlayerInstantiated[r.hashed];
    if (used) {
        m_AvailableSpawnMasters.erase(r.hashed);
        return std::nullopt;
    }
    used = true;
    pose.position = kept->second.Position;
    pose.rotation = kept->second.Rotation;
    return pose;
}

bool NetworkSpawner::Finish(const SpawnRecord& r, GameObject* object, const Ref<Spawn>& point) {
    // The grant is used up whether or not the creation worked. An entry left behind would end the
    // next wait for this hash at once, with the old point.
    m_AvailableSpawnMasters.erase(r.hashed);
    if (!object) {
        LogError("the character of '" + r.userId + "' was not created");
        return false;
    }
    ApplyStartState(*object, r.speed, point);
    if (!r.isBot && m_AutoSpawn) engine::EventBus::Execute("OnLocalPlayerFinishInitialization");
    return true;
}

void NetworkSpawner::ApplyStartState(GameObject& object, float speed, const Ref<Spawn>& point) const {
    auto* locomotion = object.GetComponent<kit::CharacterLocomotion>();
    // Until the match starts the character gets no acceleration and can neither jump nor use.
    // After the start a speed of 5 gives {5, 0, 5}. When the match does not wait for players, this
    // block leaves the character's own values alone.
    if (m_AwaitForPlayers && locomotion) {
        locomotion->SetMotorAcceleration(m_MatchStarted ? engine::Vector3{speed, 0, speed} : engine::Vector3{});
        if (auto* jump = locomotion->GetAbility<kit::Jump>()) jump->SetEnabled(m_MatchStarted);
        if (auto* use = locomotion->GetAbility<kit::Use>()) use->SetEnabled(m_MatchStarted);
    }
    // Comes after the block above so that it overrides it: without automatic spawn the character
    // stands still even in a running match, and it becomes a child of its spawn point.
    if (!m_AutoSpawn) {
        if (locomotion) {
            locomotion->SetMotorAcceleration({});
            if (auto* jump = locomotion->GetAbility<kit::Jump>()) jump->SetEnabled(false);
            if (auto* use = locomotion->GetAbility<kit::Use>()) use->SetEnabled(false);
        }
        if (Spawn* p = point.Get()) object.GetTransform().SetParent(&p->Transform());
    }
}

// The routine's counterpart of the template wait. The result goes out through present, which stays
// false when the time runs out or the spawner is gone. The wait for the acknowledgements comes
// first and does not count towards the template's time.
engine::Routine NetworkSpawner::WaitForTemplate(Ref<NetworkSpawner> self, std::string key,
                                                std::shared_ptr<bool> present) {
    while (self && !self->AllPlayersHasLoaded(key)) co_await engine::NextFrame{};
    if (!self) co_return;
    AddressablesCache* cache = AddressablesCache::Instance();
    if (cache && cache->Contains(key) && self->m_NetworkObjectPool)
        if (AddressablesCache::TemplatePtr value = cache->LoadSync(key))
            self->m_NetworkObjectPool->AddTemplateToCacheAddressable(key, value);
    co_await engine::EndOfFrame{};
    // A frame counts as one poll of the awaitable form.
    for (int waited = 0; self && waited < self->m_TemplateWaitMs; waited += kPollMs) {
        if (self->m_NetworkObjectPool && self->m_NetworkObjectPool->ContainsTemplateAddressable(key)) {
            *present = true;
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine NetworkSpawner::AsyncInstantiatePlayer(RoomArray record) {
    // Runs on the routine holder, not on the spawner: every step after a wait checks that it is still here.
    Ref<NetworkSpawner> self(this);
    // Set by hand here, so each way out that leaves the spawner alive has to clear it again:
    // InstantiateInTurn waits for as long as it is set.
    m_Instantiating = true;
    const SpawnRecord r = ReadRecord(record);
    const std::string& userId = r.userId;
    const bool isBot = r.isBot;
    const std::int32_t hashed = r.hashed;
    const std::string& key = r.key;
    // Starts as false, so a WaitForTemplate that ends early counts as a missing template.
    auto present = std::make_shared<bool>(false);
    co_await WaitForTemplate(self, key, present);
    if (!self) co_return;
    if (!*present) {
        LogTemplateMissing(userId, key, m_TemplateWaitMs);
        m_Instantiating = false;
        ++m_FailedInstantiations;
        co_return;
    }
    if (isBot && !Client().IsMasterClient()) {
        m_Instantiating = false;
        co_return;
    }
    AskSpawnPoint(hashed, r.team, isBot);
    while (self && self->m_AvailableSpawnMasters.count(hashed) == 0) {
        // A refusal also has to clear the flag and count as a failure here, since no caller does
        // that for the routine.
        if (m_RefusedGrants.erase(hashed) != 0) {
            m_Instantiating = false;
            ++m_FailedInstantiations;
            co_return;
        }
        if (m_ShouldAskSpawnOnMasterClientSwitched) {
            m_ShouldAskSpawnOnMasterClientSwitched = false;
            AskSpawnPoint(hashed, r.team, isBot);
        }
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    const Ref<Spawn> point = m_AvailableSpawnMasters[hashed];
    const std::optional<SpawnPose> pose = PoseAt(r, point);
    if (!pose) {
        m_Instantiating = false;
        co_return;
    }
    const engine::Vector3 position = pose->position;
    const engine::Quaternion rotation = pose->rotation;
    // A rejoin as the same actor gets the room's cached creation of its own character back before the grant
    // (the grant comes after it in the room's order): that copy is placed instead of making a second one.
    if (CharacterManager* back = LocalCharacter(userId); back && !isBot) {
        // This path does not reach Finish, so it uses up the grant and applies the start state
        // itself.
        m_AvailableSpawnMasters.erase(hashed);
        back->GetTransform().SetPositionAndRotation(position, rotation);
        ApplyStartState(back->GetGameObject(), r.speed, point);
        m_Instantiating = false;
        co_return;
    }
    const std::shared_ptr<Creation> creation = StartCreation(r, position, rotation, record);
    while (!creation->done) co_await engine::NextFrame{};
    if (!self) co_return;
    if (!Finish(r, creation->object.Get(), point)) ++m_FailedInstantiations;
    m_Instantiating = false;
    co_await engine::EndOfFrame{};
}

// ---- spawn points

std::vector<Ref<Spawn>> NetworkSpawner::Candidates(std::int32_t team, bool availableOnly) const {
    // There are three cases. With m_RandomSpawn just the points without a team qualify. With
    // m_RandomizeAfterFirstSpawn, once the first spawn is over, those and the team's own do.
    // Otherwise it is the team's own points alone.
    const bool random = m_RandomSpawn || (m_RandomizeAfterFirstSpawn && m_FirstSpawn);
    const SpawnTeam side = SpawnTeamOf(team);
    std::vector<Ref<Spawn>> out;
    // The points keep their order from m_SpawnsArray, because the master client sends an index
    // into this list and the receivers look it up in a list they build the same way.
    for (const Ref<Spawn>& point : m_SpawnsArray) {
        const Spawn* p = point.Get();
        if (!p) continue;
        const bool candidate =
            (random && p->m_SpawnTeam == SpawnTeam::NO_TEAM) || (!m_RandomSpawn && p->m_SpawnTeam == side);
        if (candidate && (!availableOnly || p->IsAvailable())) out.push_back(point);
    }
    return out;
}

void NetworkSpawner::MarkUnavailable(Spawn& spawn) const {
    // The networked point tells the other clients.
    if (auto* networked = spawn.GetGameObject().GetComponent<NetworkSpawn>())
        networked->SetUnavailable();
    else
        spawn.SetUnavailable();
}

void NetworkSpawner::RemoveUsed(const Spawn* spawn) {
    // Given null, this removes the entries whose point has been destroyed, as their Refs give null
    // too.
    std::erase_if(m_UsedSpawns, [spawn](const Ref<Spawn>& used) { return used.Get() == spawn; });
}

int NetworkSpawner::GetSpawnArrayIndex(std::int32_t team) {
    // Availability is left out because it can differ between clients: an index into a filtered
    // list could then name a different point at the receiver.
    std::vector<Ref<Spawn>> candidates = Candidates(team, false);
    // Without candidates the result counts in m_SpawnsArray instead. GetSpawnArrayByIndex makes
    // the same switch, so the two methods must be changed together.
    if (candidates.empty()) {
        const SpawnTeam side = SpawnTeamOf(team);
        for (std::size_t i = 0; i < m_SpawnsArray.size(); ++i)
            if (m_SpawnsArray[i] && m_SpawnsArray[i]->m_SpawnTeam == side) return static_cast<int>(i);
        return 0;  // no point of the team either: the first point, as the receivers fall back to
    }
    int index = 0;
    // When the used list is as long as the list of points, no draw is made and index 0 stands.
    if (m_SpawnsArray.size() != m_UsedSpawns.size()) {
        // Bounds the search, since the candidates may all be in use. With 4 of them there are 8
        // draws: the first 7 are tested against the used points, and the eighth gives up and takes
        // index 0, used or not.
        int draws = std::max(1, 2 * static_cast<int>(candidates.size()));
        std::uniform_int_distribution<int> pick(0, static_cast<int>(candidates.size()) - 1);
        while (true) {
            index = pick(Random());
            if (--draws == 0) {
                index = 0;
                break;
            }
            if (std::find(m_UsedSpawns.begin(), m_UsedSpawns.end(), candidates[index]) == m_UsedSpawns.end()) break;
        }
    }
    // Marked and listed right away, so that the next ask already passes this point over.
    if (Spawn* chosen = candidates[index].Get()) {
        MarkUnavailable(*chosen);
        m_UsedSpawns.push_back(candidates[index]);
    }
    return index;
}

Ref<Spawn> NetworkSpawner::GetSpawnArrayByIndex(std::int32_t team, int index) {
    std::vector<Ref<Spawn>> candidates = Candidates(team, false);
    // The same condition under which GetSpawnArrayIndex counted in m_SpawnsArray, so the index is
    // read there as well.
    if (candidates.empty()) {
        if (index < 0 || index >= static_cast<int>(m_SpawnsArray.size())) return {};
        return m_SpawnsArray[index];
    }
    // An index outside the list gives an empty Ref, which OnFreeSpawnPointRPC turns into a
    // refusal.
    if (index < 0 || index >= static_cast<int>(candidates.size())) return {};
    if (Spawn* point = candidates[index].Get()) MarkUnavailable(*point);
    return candidates[index];
}

Ref<Spawn> NetworkSpawner::GetSpawnArray(std::int32_t team) {
    // This choice is not sent as an index to other clients, so the list can be filtered by
    // availability.
    std::vector<Ref<Spawn>> candidates = Candidates(team, true);
    // With no free candidate a point of the team is taken even if it is occupied, then the first
    // point of the array. The result is empty when the array itself is.
    if (candidates.empty()) {
        const SpawnTeam side = SpawnTeamOf(team);
        for (const Ref<Spawn>& point : m_SpawnsArray)
            if (point && point->m_SpawnTeam == side) return point;
        return m_SpawnsArray.empty() ? Ref<Spawn>() : m_SpawnsArray.front();
    }
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    Ref<Spawn> chosen = candidates[pick(Random())];
    if (Spawn* point = chosen.Get()) MarkUnavailable(*point);
    return chosen;
}

void NetworkSpawner::AskSpawnPoint(std::int32_t hashedUserId, std::int32_t team, bool isBot) {
    m_RefusedGrants.erase(hashedUserId);  // a refusal counts for the ask it answered only
    if (NetworkView* view = m_NetworkView.Get())
        view->RPC(kAskSpawnPointRpc, RpcTarget::MasterClient, hashedUserId, team, isBot);
}

void NetworkSpawner::OnAskSpawnPointRPC(std::int32_t hashedUserId, std::int32_t team, bool /*isBot*/) {
    if (!Client().IsMasterClient()) {
        LogError(std::string(kAskSpawnPointRpc) + " reached a client that is not the master client; ignored");
        return;
    }
    const int index = GetSpawnArrayIndex(team);
    // The grant goes to all and not just to the client that asked, so each receiver finds the
    // point itself and marks it unavailable.
    if (NetworkView* view = m_NetworkView.Get())
        view->RPC(kFreeSpawnPointRpc, RpcTarget::All, index, team, hashedUserId);
}

void NetworkSpawner::OnFreeSpawnPointRPC(std::int32_t index, std::int32_t team, std::int32_t hashedUserId) {
    Ref<Spawn> point = GetSpawnArrayByIndex(team, index);
    if (!point) {
        LogError(std::string(kFreeSpawnPointRpc) + ": spawn index " + std::to_string(index) + " for team " +
                 std::to_string(team) + " is out of range; that character is left out");
        // The refusal has to be recorded, or the coroutine that waits for this hash would go on
        // polling for a grant.
        m_RefusedGrants[hashedUserId] = true;
        return;
    }
    // Stored on each client that gets the call, also for a character that another client creates.
    // Waiting code finds the entry by the hash and erases it once used.
    m_AvailableSpawnMasters[hashedUserId] = point;
}

void NetworkSpawner::OnSpawnAvailable(Spawn* spawn) {
    // The used points steer the picks made in GetSpawnArrayIndex, which serves asks on the master
    // client, so the other clients do not free a point here.
    if (Client().IsMasterClient()) RemoveUsed(spawn);
}

void NetworkSpawner::OnPlayerAddedToPool(CharacterManager* manager) {
    if (!manager) return;
    GameObject& object = manager->GetGameObject();
    if (auto* locomotion = object.GetComponent<kit::CharacterLocomotion>()) {
        if (auto* jump = locomotion->GetAbility<kit::Jump>()) jump->m_JumpSurfaceImpact = m_JumpEffectsSurfaceImpact;
        if (auto* fall = locomotion->GetAbility<kit::Fall>()) fall->m_LandSurfaceImpact = m_LandEffectsSurfaceImpact;
    }
    if (auto* feet = object.GetComponent<kit::CharacterFootEffects>())
        feet->m_SurfaceImpact = m_FootEffectsSurfaceImpact;
}

// ---- leaving, rejoining, respawning

void NetworkSpawner::Release(GameObject* object) const {
    if (!object) return;
    if (NetworkObjectPool* pool = m_NetworkObjectPool.Get())
        pool->Destroy(Ref<GameObject>(object));
    else
        engine::Destroy(object);
}

void NetworkSpawner::OnDestroyPlayer(const RoomArray& payload) {
    if (!Fits(ServerToClientPayloads::DestroyPlayer, payload)) return;
    const std::string userId = payload::StringAt(payload, 0);
    auto found = PlayerPool.find(userId);
    if (found == PlayerPool.end()) return;
    CharacterManager* manager = found->second.Get();
    // A destroyed hub can no longer tell its hashed id, so the entry by user id goes alone and
    // nothing is announced.
    if (!manager) {
        PlayerPool.erase(found);
        return;
    }
    // Announced while the character is still in the pools, so that a receiver can look it up by
    // this id.
    engine::EventBus::Execute<std::string>("OnPlayerLeaved", userId);
    const std::int32_t hashed = manager->m_Character ? manager->m_Character->HashedUserId() : 0;
    RemovePlayer(*manager);
    GameObject& object = manager->GetGameObject();
    // The pose is copied before Release, as the routine started below may need it long after the
    // character is gone.
    const engine::Vector3 position = object.GetTransform().Position();
    const engine::Quaternion rotation = object.GetTransform().Rotation();
    engine::rooms::RoomClient& client = Client();
    if (const engine::rooms::Room* room = client.CurrentRoom()) {
        const engine::rooms::Player* master = room->GetPlayer(room->masterClientId);
        // When the player who left was the master client, the flag is cleared so that
        // SetLeftedPlayer waits for the notice of a new one. Without this, an earlier switch would
        // let it check for the master client too soon.
        if (master && master->userId == userId && !client.IsMasterClient()) m_IsMasterClientSwitched = false;
    }
    RoutineUtility::ExecuteRoutine(SetLeftedPlayer(Ref<NetworkSpawner>(this), userId, hashed, position, rotation));
    Release(&object);
}

engine::Routine NetworkSpawner::SetLeftedPlayer(Ref<NetworkSpawner> self, std::string userId, std::int32_t hashedUserId,
                                                engine::Vector3 position, engine::Quaternion rotation) {
    while (self && !self->m_IsMasterClientSwitched) co_await engine::NextFrame{};
    // The clients that saw the player leave all reach this point, but the master client alone
    // keeps the pose and sends it on, so that the others get it from one sender.
    if (!self || !Client().IsMasterClient()) co_return;
    m_LeftedPlayers[userId] = LeftedPlayer(userId, hashedUserId, position, rotation);
    if (NetworkView* view = self->m_NetworkView.Get())
        view->RPC(kLeftedPlayerRpc, RpcTarget::OthersBuffered, userId, hashedUserId, position, rotation);
}

void NetworkSpawner::OnLeftedRoom() {
    const std::string local = LocalUserId();
    auto own = PlayerPool.find(local);
    if (own == PlayerPool.end()) return;
    // Counts living human characters, as a destroyed one gives a null Ref and is passed over.
    const int humans = static_cast<int>(std::count_if(PlayerPool.begin(), PlayerPool.end(), [](const auto& entry) {
        return entry.second && !entry.second->IsBot();
    }));
    CharacterManager* manager = own->second.Get();
    const CharacterPtr character = manager ? manager->m_Character : nullptr;
    const std::int32_t ownHashed = character ? character->HashedUserId() : 0;
    m_LeftedPlayers.erase(local);
    // With a single human in the pool nobody else plays on, so the bots are frozen and their poses
    // kept for a rejoin. With more, the match goes on without this client and it keeps just its
    // own pose.
    if (humans == 1) {
        engine::Vector3 position{};
        engine::Quaternion rotation{};
        // The spawn point's pose serves when the hub is already gone; a living hub overwrites it
        // below with its own.
        if (Spawn* point = GetSpawnArray(character ? character->Team() : 0).Get()) {
            position = point->Transform().Position();
            rotation = point->Transform().Rotation();
        }
        if (manager) {
            position = manager->GetTransform().Position();
            rotation = manager->GetTransform().Rotation();
        }
        m_LeftedPlayers[local] = LeftedPlayer(local, ownHashed, position, rotation);
        // Set back to false so that PoseAt hands out the kept pose once more after the rejoin.
        m_LeftedPlayerInstantiated[ownHashed] = false;
        // Copied before ClearPlayerPools runs at the end, since OnJoinRoom looks for the bots in
        // this backup to start them again.
        PlayerHashPoolBackup = PlayerHashPool;
        for (const auto& [hashed, ref] : PlayerHashPoolBackup) {
            auto* bot = dynamic_cast<BotCharacterManager*>(ref.Get());
            if (!bot || !bot->m_Character) continue;
            bot->DisableBehavior();
            m_LeftedPlayerInstantiated[hashed] = false;
            m_LeftedPlayers[bot->m_Character->UserId()] = LeftedPlayer(
                bot->m_Character->UserId(), hashed, bot->GetTransform().Position(), bot->GetTransform().Rotation());
        }
        if (manager) Release(&manager->GetGameObject());
    } else {
        if (!manager) return;
        m_LeftedPlayers[local] =
            LeftedPlayer(local, ownHashed, manager->GetTransform().Position(), manager->GetTransform().Rotation());
        m_LeftedPlayerInstantiated[ownHashed] = false;
        Release(&manager->GetGameObject());
        // The own character was released just above, so its hash is left out here.
        for (const auto& [hashed, ref] : PlayerHashPoolBackup)
            if (hashed != ownHashed && ref) Release(&ref->GetGameObject());
    }
    ClearPlayerPools();
}

void NetworkSpawner::OnJoinRoom() {
    const std::string local = LocalUserId();
    auto initial = m_InitialData.find(local);
    // A rejoin needs both the pose kept at leaving and the first record of this user. A first join
    // lacks them and ends here.
    if (m_LeftedPlayers.count(local) == 0 || initial == m_InitialData.end()) return;
    RoutineUtility::ExecuteRoutine(RejoinAfterReplay(Ref<NetworkSpawner>(this), initial->second));
    // The bots' behavior is started on the master client alone, and before the backup that leads
    // to them is cleared.
    if (Client().IsMasterClient())
        for (const auto& [hashed, ref] : PlayerHashPoolBackup)
            if (auto* bot = dynamic_cast<BotCharacterManager*>(ref.Get())) bot->StartBehavior();
    PlayerHashPoolBackup.clear();
    PlayerReady();
    PlayerOperative();
}

engine::Routine NetworkSpawner::RejoinAfterReplay(Ref<NetworkSpawner> self, RoomArray record) {
    engine::rooms::RoomClient& client = self->Client();
    const int actor = client.LocalActorNumber();
    // Shared with the listener, so the flag exists for as long as the listener can still write to
    // it.
    auto echoed = std::make_shared<bool>(false);
    // The listener is added before the event is raised, as the echo could otherwise be missed. It
    // checks the sender too, so the same code from another actor does not end the wait.
    const engine::EventToken token =
        client.OnEvent.Add([echoed, actor](std::uint8_t code, const engine::rooms::RoomValue&, int from) {
            if (code == kRejoinBarrierCode && from == actor) *echoed = true;
        });
    engine::rooms::RaiseEventOptions options;
    // The event is addressed to this client itself. Its echo marks the point where the room's
    // replay is through, so that AsyncInstantiatePlayer can find a character that came back with
    // it. If the send fails or the echo does not come in time, the routine goes on all the same.
    options.targetActors = {actor};
    if (client.RaiseEvent(kRejoinBarrierCode, engine::rooms::RoomValue{RoomArray{}}, options))
        for (int waited = 0; self && !*echoed && waited < self->m_TemplateWaitMs; waited += kPollMs)
            co_await engine::NextFrame{};
    if (!self) co_return;
    client.OnEvent.Remove(token);
    co_await self->AsyncInstantiatePlayer(std::move(record));
}

void NetworkSpawner::OnRespawnPlayer(const RoomArray& payload) {
    if (!Fits(ServerToClientPayloads::RespawnPlayer, payload)) return;
    RoutineUtility::ExecuteRoutine(
        StartRespawnPlayer(Ref<NetworkSpawner>(this), payload::StringAt(payload, 0), payload::IntAt(payload, 1)));
}

engine::Routine NetworkSpawner::StartRespawnPlayer(Ref<NetworkSpawner> self, std::string userId,
                                                   std::int32_t hashedUserId) {
    auto found = PlayerHashPool.find(hashedUserId);
    if (found == PlayerHashPool.end() || !found->second) co_return;
    Ref<CharacterManager> manager = found->second;
    // The death effect stops the death animation with its own; a character without it stops the animation alone.
    if (auto* effect = manager->GetGameObject().GetComponent<CharacterDeathEffect>())
        effect->StopAnimation();
    else if (auto* death = manager->GetGameObject().GetComponent<CharacterDeathAnimation>())
        death->StopAnimation();
    // Done on each client that has the character, before the split below: just one client goes on
    // to ask for a point and move it.
    manager->Revive();
    const bool isBot = manager->IsBot();
    // A bot is moved by the master client and a player by that player's own client, so a single
    // ask is made per respawn.
    const bool mine = isBot ? Client().IsMasterClient() : userId == LocalUserId();
    if (!mine || !self) co_return;
    const std::int32_t team = manager->m_Character ? manager->m_Character->Team() : 0;
    self->AskSpawnPoint(hashedUserId, team, isBot);
    while (self && self->m_AvailableSpawnMasters.count(hashedUserId) == 0) {
        if (self->m_RefusedGrants.erase(hashedUserId) != 0) co_return;
        co_await engine::NextFrame{};
    }
    if (!self || !manager) co_return;
    // The Ref is copied before its entry is erased. If the point has been destroyed by now, the
    // character is not moved but is still switched on.
    Ref<Spawn> point = self->m_AvailableSpawnMasters[hashedUserId];
    self->m_AvailableSpawnMasters.erase(hashedUserId);
    if (Spawn* p = point.Get()) manager->Respawn(p->Transform().Position(), p->Transform().Rotation());
    GameObject& object = manager->GetGameObject();
    object.SetActive(true);
    if (isBot)
        if (auto* tree = object.GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(true);
}

// Every client has this map loaded once the room is ready, so the grants can be asked. The characters held
// through the pass (they have no floor meanwhile) get a point here and stand still until the countdown ends.
void NetworkSpawner::OnAllPlayersReady(const RoomArray& /*payload*/) {
    if (!m_AwaitForPlayers || m_ArrivalsPlaced) return;
    // Set before the routines start, so a repeated event does not ask for second points and move
    // characters that already stand.
    m_ArrivalsPlaced = true;
    const std::string local = LocalUserId();
    const bool master = Client().IsMasterClient();
    for (const auto& [userId, ref] : PlayerPool) {
        CharacterManager* manager = ref.Get();
        // A character in the spawner's own scene is not one of those held over from another scene,
        // so it keeps its place.
        if (!manager || manager->GetGameObject().GetScene() == GetGameObject().GetScene()) continue;
        // Each character is placed by one client: a bot by the master client, a player by that
        // player's own.
        if (manager->IsBot() ? !master : userId != local) continue;
        RoutineUtility::ExecuteRoutine(PlaceArrival(Ref<NetworkSpawner>(this), Ref<CharacterManager>(manager)));
    }
}

engine::Routine NetworkSpawner::PlaceArrival(Ref<NetworkSpawner> self, Ref<CharacterManager> manager) {
    if (!manager->m_Character) co_return;
    const std::int32_t hashed = manager->m_Character->HashedUserId();
    self->AskSpawnPoint(hashed, manager->m_Character->Team(), manager->IsBot());
    // The manager is checked along with the spawner, since the character can be destroyed while
    // the ask is still open.
    while (self && manager && self->m_AvailableSpawnMasters.count(hashed) == 0) {
        if (self->m_RefusedGrants.erase(hashed) != 0) co_return;
        co_await engine::NextFrame{};
    }
    if (!self || !manager) co_return;
    Ref<Spawn> point = self->m_AvailableSpawnMasters[hashed];
    self->m_AvailableSpawnMasters.erase(hashed);
    if (Spawn* p = point.Get()) manager->Respawn(p->Transform().Position(), p->Transform().Rotation());
    // Follows Respawn, so that the character stands at its point in the state that fits the match:
    // still before the start, with its speed after it.
    self->ApplyStartState(manager->GetGameObject(), manager->m_Character->Speed(), point);
}

// ---- start countdown and rounds

void NetworkSpawner::OnLocalPlayerFinishInitialization() { m_OnLocalPlayerFinishInitialization.Invoke(); }

void NetworkSpawner::OnAllPlayersOperative(const RoomArray& /*payload*/) {
    // Tested before m_Started is set, so the first event starts the routine and repeated ones do
    // not. The other clients set the flag as well, so one that becomes the master client later
    // does not start the match again. OnRestartRound clears it for the next round.
    if (Client().IsMasterClient() && !m_Started) RoutineUtility::ExecuteRoutine(StartMatch());
    m_Started = true;
    // From here on Candidates also offers the points without a team.
    if (m_RandomizeAfterFirstSpawn && !m_FirstSpawn) m_FirstSpawn = true;
}

engine::Routine NetworkSpawner::StartMatch() {
    Ref<NetworkSpawner> self(this);
    // With a countdown time of 3 the routine waits 3 seconds, shows 3, 2 and 1 for a second each
    // and releases the characters at 6 seconds; the display ends a second later. When the match
    // does not wait for players, they are released at 3 seconds and no numbers are shown.
    co_await engine::WaitSeconds{static_cast<float>(m_CountdownTime)};
    if (!self) co_return;
    if (!m_AwaitForPlayers) {
        OnFinishCountdown();
        RoutineUtility::ExecuteRoutine(FinalizeCountdown());
        co_return;
    }
    int count = m_CountdownTime;
    OnMatchStartCountdownInitialize();
    for (int i = 0; i < m_CountdownTime; ++i) {
        OnMatchStartCountdown(std::to_string(count));
        --count;
        co_await engine::WaitSeconds{1};
        if (!self) co_return;
    }
    OnMatchStartCountdownToggle();
    OnFinishCountdown();
    RoutineUtility::ExecuteRoutine(FinalizeCountdown());
}

void NetworkSpawner::OnMatchStartCountdownInitialize() {
    // Both StartMatch on the master client and the remote call on the others end up here. The
    // check keeps a receiver from sending the call on, and it does the same in the next two
    // methods.
    if (Client().IsMasterClient())
        if (NetworkView* view = m_NetworkView.Get()) view->RPC(kCountdownInitializeRpc, RpcTarget::Others);
    if (GameObject* gui = m_AwaitForPlayersGUI.Get()) gui->SetActive(false);
    if (MatchStartCountdown* countdown = m_MatchStartCountdown.Get()) countdown->Initialize();
}

void NetworkSpawner::OnMatchStartCountdown(const std::string& text) {
    if (Client().IsMasterClient())
        if (NetworkView* view = m_NetworkView.Get()) view->RPC(kCountdownRpc, RpcTarget::Others, text);
    if (MatchStartCountdown* countdown = m_MatchStartCountdown.Get()) countdown->SetText(text);
    if (m_CountdownStartMatchClip) PlayClip::PlayFX(*m_CountdownStartMatchClip, false);
}

void NetworkSpawner::OnMatchStartCountdownToggle() {
    if (Client().IsMasterClient())
        if (NetworkView* view = m_NetworkView.Get()) view->RPC(kCountdownToggleRpc, RpcTarget::Others);
    if (MatchStartCountdown* countdown = m_MatchStartCountdown.Get()) countdown->Toggle();
    if (m_StartMatchClip) PlayClip::PlayFX(*m_StartMatchClip, false);
}

void NetworkSpawner::OnFinishCountdown() {
    if (CharacterManager* local = LocalCharacter(LocalUserId())) {
        local->Play(true);
    } else {
        ServerEventDispatcher::Send("on_finish_countdown_character_manager_null", "m_CharacterManager is null", "");
    }
    // The bots are started here, on the client that ran the countdown. The remote call below makes
    // each receiver start just its own character.
    for (const auto& [userId, ref] : PlayerPool)
        if (CharacterManager* character = ref.Get(); character && character->IsBot()) character->Play(true);
    if (NetworkView* view = m_NetworkView.Get()) view->RPC(kFinishCountdownRpc, RpcTarget::Others);
}

engine::Routine NetworkSpawner::FinalizeCountdown() {
    Ref<NetworkSpawner> self(this);
    // The master client waits a second and then tells the others, who skip this block and end
    // their countdown when the call arrives.
    if (Client().IsMasterClient()) {
        co_await engine::WaitSeconds{1};
        if (!self) co_return;
        if (NetworkView* view = m_NetworkView.Get()) view->RPC(kFinalizeCountdownRpc, RpcTarget::Others);
    }
    if (MatchStartCountdown* countdown = m_MatchStartCountdown.Get()) countdown->Finish();
    // Set before the event goes out, so that its receivers already find the match started.
    // ApplyStartState gives characters created from now on their speed at once.
    m_MatchStarted = true;
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
}

void NetworkSpawner::OnRestartRound(const RoomArray& /*payload*/) {
    // 6 and 7 are the feedbacks that OnRoundEnded opens for a win and a loss. Which of them was
    // shown is not stored, so both are closed.
    engine::EventBus::Execute<int>("OnCloseFeedback", 6);
    engine::EventBus::Execute<int>("OnCloseFeedback", 7);
    if (CharacterManager* local = LocalCharacter(LocalUserId())) local->Stop();
    if (Client().IsMasterClient())
        for (const auto& [userId, ref] : PlayerPool)
            if (CharacterManager* character = ref.Get(); character && character->IsBot()) character->Stop();
    // Lets the next AllPlayersOperative event start another countdown.
    m_Started = false;
}

void NetworkSpawner::OnRoundEnded(const RoomArray& payload) {
    if (!Fits(ServerToClientPayloads::RoundEnded, payload)) return;
    CharacterManager* local = LocalCharacter(LocalUserId());
    // Without a local character and its record there is no team to compare, so no feedback is
    // shown.
    if (!local || !local->m_Character) return;
    // The payload's first entry is the winning team. If it is 2, a player of team 2 gets feedback
    // 6 and a player of another team gets 7.
    const std::int32_t winner = payload::IntAt(payload, 0);
    if (local->m_Character->Team() == winner)
        engine::EventBus::Execute<int, LocalFeedbackItemDataPtr>("OnLocalFeedback", 6,
                                                                 std::make_shared<GameWinFeedbackItemData>());
    else
        engine::EventBus::Execute<int, LocalFeedbackItemDataPtr>("OnLocalFeedback", 7,
                                                                 std::make_shared<GameLooseFeedbackItemData>());
}

}  // namespace zk
