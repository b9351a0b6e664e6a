#pragma once
// The match scenes' spawner: turns the room server's character records into networked characters and keeps
// the match-wide registries through which every match component finds a character.
//
//   PlayerReceived (117)         preload the record's template, then acknowledge it ("PlayerLoadedRPC") to the
//                                client that creates the character (the master client for a bot)
//   InstantiatePlayerEvent (100) one at a time: wait for the template and the acknowledgements, ask the master
//                                client for a spawn point, create the character (RoomNetwork), at a kept pose
//                                when the player had left
//   DestroyPlayer (109)          the character leaves the registries; the master keeps and broadcasts its pose
//   RespawnPlayer (111)          revive; the client that moves the character asks for a point and respawns it
//   AllPlayersOperative (118)    the master client's start countdown, followed by the others through remote
//                                calls; RoundEnded (120) / RestartRound (121) the round feedback and stop
//   "OnLeftedRoom" / "OnJoinedRoom"  keep the poses when the local player leaves; recreate it on a rejoin
//
// Remote calls that only the master client sends (the countdown calls, "OnFreeSpawnPointRPC") are taken only
// from the current master client; anything else is refused with one log line.
//
// The registries are class-wide and live for the process; the Loading scene empties the two character
// registries, the game starter all six before every match (ClearRegistries). The spawner acts on
// RoomNetwork::Client(). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/kit/SurfaceImpact.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/spawn/LeftedPlayer.hpp"

namespace zk {

class CharacterManager;
class MatchStartCountdown;
class NetworkObjectPool;
class Spawn;

class NetworkSpawner : public engine::Behaviour {
public:
    // Remote calls through m_NetworkView.
    static constexpr const char* kPlayerLoadedRpc = "PlayerLoadedRPC";
    static constexpr const char* kAskSpawnPointRpc = "OnAskSpawnPointRPC";
    static constexpr const char* kFreeSpawnPointRpc = "OnFreeSpawnPointRPC";
    static constexpr const char* kLeftedPlayerRpc = "OnLeftedPlayer";
    static constexpr const char* kCountdownInitializeRpc = "OnMatchStartCountdownInitializeRPC";
    static constexpr const char* kCountdownRpc = "OnMatchStartCountdownRPC";
    static constexpr const char* kCountdownToggleRpc = "OnMatchStartCountdownToggleRPC";
    static constexpr const char* kFinishCountdownRpc = "OnFinishCountdownRPC";
    static constexpr const char* kFinalizeCountdownRpc = "FinalizeCountdownRPC";

    // --- Class-wide registries.
    // User id -> character hub.
    static inline std::map<std::string, engine::Ref<CharacterManager>> PlayerPool;
    // Hashed user id -> character hub.
    static inline std::map<std::int32_t, engine::Ref<CharacterManager>> PlayerHashPool;
    // Hashed user id -> the character's respawner.
    static inline std::map<std::int32_t, engine::Ref<engine::kit::CharacterRespawner>> PlayerPoolRespawner;
    // A copy of PlayerHashPool taken when the last human of the match leaves the room.
    static inline std::map<std::int32_t, engine::Ref<CharacterManager>> PlayerHashPoolBackup;
    // Team -> the object that takes or deals damage for that team.
    static inline std::map<std::int32_t, engine::Ref<engine::GameObject>> MonsterPool;
    // User id -> the pose kept of a player who left.
    static inline std::map<std::string, LeftedPlayer> m_LeftedPlayers;

    // The two character registries (the Loading scene's reset).
    static void ClearPlayerPools() {
        PlayerPool.clear();
        PlayerHashPool.clear();
    }
    // All six (the game starter's reset before a match).
    static void ClearRegistries();

    // Registers the hub under the record's user id and hashed user id (replacing), with the respawner of its
    // object, then raises "OnPlayerAddedToPool" (CharacterManager*).
    static void AddPlayer(const Character& character, CharacterManager& characterManager);
    static void AddPlayer(const CharacterPtr& character, CharacterManager* characterManager);
    // Removes the hub's keys from the three registries, then raises "OnPlayerRemovedFromPool" (CharacterManager*).
    static void RemovePlayer(CharacterManager& characterManager);

    // --- Designer-set.
    int m_CountdownTime = 3;
    engine::Ref<engine::rooms::NetworkView> m_NetworkView;
    bool m_RandomSpawn = false;
    bool m_RandomizeAfterFirstSpawn = false;
    std::vector<engine::Ref<Spawn>> m_Spawns;
    bool m_AutoSpawn = true;
    bool m_AwaitForPlayers = false;
    engine::Ref<engine::GameObject> m_AwaitForPlayersGUI;
    engine::EventList<> m_WhileInstantiation;
    engine::EventList<> m_OnLocalPlayerFinishInitialization;
    engine::Ref<MatchStartCountdown> m_MatchStartCountdown;
    std::shared_ptr<engine::AudioClip> m_CountdownStartMatchClip;
    std::shared_ptr<engine::AudioClip> m_StartMatchClip;
    engine::Ref<NetworkObjectPool> m_NetworkObjectPool;
    std::shared_ptr<engine::kit::SurfaceImpact> m_FootEffectsSurfaceImpact;
    std::shared_ptr<engine::kit::SurfaceImpact> m_JumpEffectsSurfaceImpact;
    std::shared_ptr<engine::kit::SurfaceImpact> m_LandEffectsSurfaceImpact;
    // The teams of the match's mode (a record's team must be below it); 0: as many as the room has places.
    int m_TeamCount = 0;
    // How long an instantiation waits for its template before that character is left out.
    int m_TemplateWaitMs = 10000;

    // --- State.
    bool m_FirstSpawn = false;
    bool m_MatchStarted = false;
    bool m_Started = false;
    bool m_Instantiating = false;
    bool m_IsMasterClientSwitched = true;
    bool m_ShouldAskSpawnOnMasterClientSwitched = false;
    std::vector<engine::Ref<Spawn>> m_SpawnsArray;
    std::vector<engine::Ref<Spawn>> m_UsedSpawns;
    std::vector<engine::rooms::Player> m_CurrentToLoadPlayers;
    int m_CurrentToLoadPlayersCount = 0;
    std::map<std::string, std::vector<std::string>> m_PlayersHasLoaded;
    std::map<std::int32_t, engine::Ref<Spawn>> m_AvailableSpawnMasters;
    std::map<std::int32_t, std::string> m_TemplateNames;
    std::map<std::string, engine::rooms::RoomArray> m_InitialData;
    std::map<std::int32_t, bool> m_LeftedPlayerInstantiated;

    // --- Operations.
    // "SmartCharacter/<skin>/<skin>_<asset>" for a player, "BotCharacter/SX/SX<skin>_<asset>" for a bot, built
    // once per hashed user id.
    std::string BuildTemplateNameCached(const std::string& skin, const std::string& assetObject, bool isBot,
                                        std::int32_t hashedUserId);
    void AddLoadedPlayer(const std::string& userId, const std::string& key);
    // Every player of the instantiation's snapshot acknowledged the key (true for an empty snapshot).
    bool AllPlayersHasLoaded(const std::string& key);
    // Sends PlayerReady / PlayerOperative with the local user id.
    void PlayerReady();
    void PlayerOperative();

    // Spawn points: the master's choice for a team (marking it taken), a granted index read back, and a free
    // point for a fallback pose.
    int GetSpawnArrayIndex(std::int32_t team);
    engine::Ref<Spawn> GetSpawnArrayByIndex(std::int32_t team, int index);
    engine::Ref<Spawn> GetSpawnArray(std::int32_t team);

    // The routine form of an instantiation (rejoin).
    virtual engine::Routine AsyncInstantiatePlayer(engine::rooms::RoomArray record);
    // The master client's start countdown.
    virtual engine::Routine StartMatch();

    void OnMatchStartCountdownInitialize();
    void OnMatchStartCountdown(const std::string& text);
    void OnMatchStartCountdownToggle();
    void OnFinishCountdown();
    engine::Routine FinalizeCountdown();

    // Room events.
    void OnPlayerReceived(const engine::rooms::RoomArray& payload);
    void OnInstantiatePlayer(const engine::rooms::RoomArray& payload);
    void OnDestroyPlayer(const engine::rooms::RoomArray& payload);
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    void OnAllPlayersOperative(const engine::rooms::RoomArray& payload);
    // On a map: the characters that came with the players from the waiting map are placed at this map's points.
    void OnAllPlayersReady(const engine::rooms::RoomArray& payload);
    void OnRoundEnded(const engine::rooms::RoomArray& payload);
    void OnRestartRound(const engine::rooms::RoomArray& payload);

    // Bus events.
    void OnLocalPlayerFinishInitialization();
    void OnLeftedRoom();
    void OnJoinRoom();
    void OnOtherPlayerLeftRoom(const engine::rooms::Player& player);
    void OnSpawnAvailable(Spawn* spawn);
    void OnPlayerAddedToPool(CharacterManager* manager);

    // Instantiations that ended without a character (a template that never came, a failed creation...).
    [[nodiscard]] int FailedInstantiations() const { return m_FailedInstantiations; }

protected:
    // When the object is first active: copies the spawn points, its remote calls and its subscriptions.
    void Awake() override;
    // Each time it is enabled: listens for the master client's changes.
    void OnEnable() override;
    // When disabled: stops listening for them.
    void OnDisable() override;
    // Before the first update: the waiting display and the while-instantiation list.
    void Start() override;
    // When destroyed: drops its subscriptions, frees the cursor, forgets the kept poses.
    void OnDestroy() override;
    // When the application quits: empties the character registries and the kept poses.
    void OnApplicationQuit() override;

    [[nodiscard]] static engine::rooms::RoomClient& Client();
    [[nodiscard]] static std::string LocalUserId();
    // Whether a remote call that only the master client sends came from it; one log line when not.
    bool FromMaster(const char* method, const engine::rooms::NetworkMessageInfo& info) const;
    // The spawn points a team may take (the random-mode rules), in m_SpawnsArray order.
    [[nodiscard]] std::vector<engine::Ref<Spawn>> Candidates(std::int32_t team, bool availableOnly) const;
    // The record's checks before anything is made of it: its shape, a known team. False with a log line.
    bool AcceptRecord(const engine::rooms::RoomArray& record, const char* event) const;
    // What an instantiation reads of a record; reading it builds the key and keeps the first record.
    struct SpawnRecord {
        std::string userId;
        float speed = 0;
        bool isBot = false;
        std::int32_t team = 0;
        std::int32_t hashed = 0;
        std::string key;
    };
    struct SpawnPose {
        engine::Vector3 position{};
        engine::Quaternion rotation{};
    };
    SpawnRecord ReadRecord(const engine::rooms::RoomArray& record);
    // A networked creation that a routine polls for (routines cannot await tasks).
    struct Creation {
        engine::Ref<engine::GameObject> object;
        bool done = false;
    };
    // Starts creating the record's character through RoomNetwork (a bot as a room object).
    static std::shared_ptr<Creation> StartCreation(const SpawnRecord& record, engine::Vector3 position,
                                                   engine::Quaternion rotation, const engine::rooms::RoomArray& data);
    // The granted point's pose, or the kept pose of a player who left (once); nothing when that character
    // already came back.
    std::optional<SpawnPose> PoseAt(const SpawnRecord& record, const engine::Ref<Spawn>& point);
    // The grant is spent; a made character gets its start state. False (a log line) without an object.
    bool Finish(const SpawnRecord& record, engine::GameObject* object, const engine::Ref<Spawn>& point);
    // The routine forms' wait: every acknowledgement, then the template in the pool's caches (at most
    // m_TemplateWaitMs, a frame counting as one 10 ms poll); *present tells which.
    // The room's cached events reach a rejoining client after its join; an event it sends itself comes back
    // after them (and after the copies they create), so the rejoin waits for it before it makes its character.
    static constexpr std::uint8_t kRejoinBarrierCode = 197;
    static engine::Routine RejoinAfterReplay(engine::Ref<NetworkSpawner> self, engine::rooms::RoomArray record);
    static engine::Routine WaitForTemplate(engine::Ref<NetworkSpawner> self, std::string key,
                                           std::shared_ptr<bool> present);
    void MarkUnavailable(Spawn& spawn) const;
    // The one line for a character left out because its template did not come.
    static void LogTemplateMissing(const std::string& userId, const std::string& key, int waitedMs);
    void RemoveUsed(const Spawn* spawn);
    void Release(engine::GameObject* object) const;
    void ApplyStartState(engine::GameObject& object, float speed, const engine::Ref<Spawn>& point) const;

    int m_FailedInstantiations = 0;
    // Hashed user ids whose granted spawn index could not be read: their wait ends without a character.
    std::map<std::int32_t, bool> m_RefusedGrants;

private:
    static engine::Task<void> AwaitCreation(engine::Task<engine::Ref<engine::GameObject>> creating,
                                            std::shared_ptr<Creation> out);
    static engine::Task<void> PreloadPlayerAddressablesTask(engine::Ref<NetworkSpawner> self,
                                                            engine::rooms::RoomArray record);
    static engine::Task<void> InstantiateInTurn(engine::Ref<NetworkSpawner> self, engine::rooms::RoomArray record);
    static engine::Task<bool> AsyncInstantiatePlayerTask(engine::Ref<NetworkSpawner> self,
                                                         engine::rooms::RoomArray record);
    static engine::Routine SetLeftedPlayer(engine::Ref<NetworkSpawner> self, std::string userId,
                                           std::int32_t hashedUserId, engine::Vector3 position,
                                           engine::Quaternion rotation);
    static engine::Routine StartRespawnPlayer(engine::Ref<NetworkSpawner> self, std::string userId,
                                              std::int32_t hashedUserId);
    static engine::Routine PlaceArrival(engine::Ref<NetworkSpawner> self, engine::Ref<CharacterManager> manager);
    bool m_ArrivalsPlaced = false;
    void OnAskSpawnPointRPC(std::int32_t hashedUserId, std::int32_t team, bool isBot);
    void OnFreeSpawnPointRPC(std::int32_t index, std::int32_t team, std::int32_t hashedUserId);
    void AskSpawnPoint(std::int32_t hashedUserId, std::int32_t team, bool isBot);
    void RegisterRemoteCalls();
    void Subscribe();
    void Unsubscribe();

    std::vector<engine::EventToken> m_BusTokens;
    engine::EventToken m_MasterSwitchToken = 0;
    engine::rooms::RoomClient* m_MasterSwitchClient = nullptr;
    bool m_Subscribed = false;
};

}  // namespace zk
