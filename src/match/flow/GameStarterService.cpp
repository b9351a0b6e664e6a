/*
 * Runs the lobby's start requests as coroutines that end in a scene load, a notification or a log
 * line. The play, private-create and team-push entries share one path: clear the registries, check
 * the heroes, settle who leads, then load the loader scene. Joining by code has its own path,
 * which looks up the room id first. The coroutines hold a Ref to the starter and test it after an
 * await before using it again, because a newer starter may have destroyed it meanwhile. Smaller
 * services register created rooms, forward queue lookups and allocate a view id.
 */
#include "match/flow/GameStarterService.hpp"

#include <exception>
#include <memory>
#include <optional>

#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/WSClient.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/Params.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/HeroesArmy.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

namespace {

constexpr int kNotFoundStatus = 404;

// A loadout with a slot left empty is not all NFT heroes either.
bool AllNftHeroes(const std::shared_ptr<Zentrik::HeroesArmy>& army) {
    // No stored army counts as a refusal, the same as an army whose check throws.
    if (!army) return false;
    try {
        return army->AllNFTS();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[match] the loadout is incomplete: ") + e.what());
        return false;
    }
}

// Gives null when the injector itself is unset, so callers handle a missing injector and a missing
// service with one test.
template <typename T>
T* FromInjector(const engine::Ref<DependencyInjector>& injector) {
    return injector ? injector->Get<T>() : nullptr;
}

}  // namespace

// These pools are static and outlive a scene change, so entries of the previous match would
// otherwise still be there when the next one starts.
void GameStarterService::ClearMatchRegistries() {
    NetworkSpawner::PlayerPool.clear();
    NetworkSpawner::PlayerHashPool.clear();
    NetworkSpawner::MonsterPool.clear();
    NetworkSpawner::m_LeftedPlayers.clear();
    NetworkSpawner::PlayerPoolRespawner.clear();
    NetworkSpawner::PlayerHashPoolBackup.clear();
    NetworkCharacterManager::ClearRegistries();
}

void GameStarterService::Awake() {
    // The newest starter is kept: it carries the references of the scene the player is in now.
    if (instance && instance.Get() != this) engine::Destroy(&instance->GetGameObject());
    // Replaced at once, although the older object's OnDestroy may run later: that one clears the
    // instance only if it still points to itself, so it cannot wipe out this one.
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void GameStarterService::OnDestroy() {
    // The socket's callback list is static too, so this starter has to be taken out of it before
    // it goes; otherwise a dead entry would stay behind.
    std::erase_if(WSClient::Callbacks, [this](const engine::Ref<WebsocketCallbacks>& c) { return c.Get() == this; });
    if (instance.Get() == this) instance = nullptr;
}

engine::Task<bool> GameStarterService::Execute(bool m_CheckTeam) {
    return Run(engine::Ref<GameStarterService>(this), m_CheckTeam);
}

// Static with a Ref instead of a member coroutine, so that the starter's destruction during an
// await can be noticed. The registries are cleared first, which means they are empty even when the
// hero check then refuses the match.
engine::Task<bool> GameStarterService::Run(engine::Ref<GameStarterService> self, bool checkTeam) {
    ClearMatchRegistries();
    const CategoryModeDataPtr category =
        SharedData<CategoryModeData>::Instance().GetStored(SharedDataKeys::CategoryModeData);
    const std::shared_ptr<Zentrik::HeroesArmy> army =
        SharedData<Zentrik::HeroesArmy>::Instance().GetStored(SharedDataKeys::Army);
    // The hero check applies to the crypto category alone; with no category stored it is skipped
    // and the start goes on.
    if (category && category->m_Id == kCryptoCategoryId && !AllNftHeroes(army)) {
        NotificationBridge::Instance().Send("Only NFT's",
                                            "It looks like you have non-nft heroes selected. Please select hero "
                                            "and NFT weapon.");
        co_return false;
    }
    // The hero check above has already run here, so a start by team push passes through it as
    // well.
    if (!checkTeam || !self) co_return true;

    CurrentTeamFinder* finder = FromInjector<CurrentTeamFinder>(self->m_DependencyInjector);
    if (!finder) co_return true;  // no team service here: nobody to lead
    engine::Task<TeamPtr> pendingTeam = finder->Execute();
    TeamPtr team = co_await pendingTeam;
    // The starter went away while the team was being fetched: answering false keeps the caller
    // from loading a scene on its behalf.
    if (!self) co_return false;
    const std::string me = Core::GetStoredValue<std::string>(PreferenceKeys::UserId);
    // Only a team's leader goes further. A player without a team, or a member who is not the
    // leader, gets true and starts from this client alone.
    if (!team || team->NonTeam() || !team->ImMaster(me)) co_return true;

    MatchTeamStarter* starter = FromInjector<MatchTeamStarter>(self->m_DependencyInjector);
    if (!starter) {
        engine::Log::Warning("[match] this player leads a team but no team starter is here: playing alone");
        co_return true;
    }
    // The team's start push starts every member, this one included.
    engine::Task<bool> pendingStart = starter->Execute();
    co_await pendingStart;
    co_return false;
}

// Nobody awaits this coroutine, so exceptions have to end here: the message is kept in the catch
// block and logged after it, and no scene is loaded.
engine::FireAndForget GameStarterService::StartAndLoad(engine::Ref<GameStarterService> self, bool checkTeam) {
    std::optional<std::string> failure;
    bool go = false;
    try {
        engine::Task<bool> pending = Run(self, checkTeam);
        go = co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        engine::Log::Error("[match] the match could not start: " + *failure);
        co_return;
    }
    if (!self || !go) co_return;
    engine::Scenes().LoadScene(kLoaderScene);
}

void GameStarterService::Play() {
    // Both values are static and may remain from an earlier CreatePrivate; without this reset the
    // public match would be set up as a private room.
    RoomController::IsPrivate = false;
    RoomController::CreatedPrivateRoomTag.clear();
    StartAndLoad(engine::Ref<GameStarterService>(this), true);
}

// Each push refreshes the countdown, and only one with m_Start set goes on to the match. For
// example, (3, false) shows 3 and returns, while (0, true) shows 0, deactivates the countdown and
// starts.
void GameStarterService::OnStartMatch(std::int32_t m_Countdown, bool m_Start) {
    if (m_TeamMatchStartCountdownController)
        m_TeamMatchStartCountdownController->Initialize(std::make_shared<NativeTypeControllerParams<int>>(m_Countdown));
    if (!m_Start) return;
    if (m_TeamMatchStartCountdownController) m_TeamMatchStartCountdownController->Deactivate();
    // The team check is off because this push is already the answer to it: with true, the leader
    // would ask the backend for another start instead of loading.
    StartAndLoad(engine::Ref<GameStarterService>(this), false);
}

void GameStarterService::PlayPrivate(std::string m_InputTag) {
    JoinPrivate(engine::Ref<GameStarterService>(this), std::move(m_InputTag));
}

// The starter must be alive on entry, since its injector is read before the first await; after the
// lookup it is tested again. The tag is taken by value so that it lives as long as the coroutine.
engine::FireAndForget GameStarterService::JoinPrivate(engine::Ref<GameStarterService> self, std::string tag) {
    PrivateRoomGetter* getter = FromInjector<PrivateRoomGetter>(self->m_DependencyInjector);
    if (!getter) {
        engine::Log::Error("[match] no private room lookup in this scene's injector");
        co_return;
    }
    std::string roomId;
    std::optional<std::string> failure;
    bool unknown = false;
    try {
        engine::Task<std::string> pending = getter->Execute(tag);
        roomId = co_await pending;
    } catch (const HttpException& e) {
        // The backend answers an unknown code with "not found": that is an answer, not a failure.
        unknown = e.StatusCode() == kNotFoundStatus;
        // A 404 leaves failure empty and reaches the notification below, while a 500 sets failure
        // and ends in the log without telling the player.
        if (!unknown) failure = e.what();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        engine::Log::Error("[match] the private room could not be looked up: " + *failure);
        co_return;
    }
    if (unknown || roomId.empty()) {
        NotificationBridge::Instance().Send("Error", "Room code doesn't exists");
        co_return;
    }
    if (!self) co_return;
    // Stored before the scene is requested, so the id is in place however soon the waiting scene
    // starts.
    RoomController::PrivateRoomId = roomId;
    if (self->m_SceneLoader) {
        self->m_SceneLoader->LoadAddressable(kPrivateWaitingScene, true);
    } else {
        engine::Log::Warning("[match] no scene loader on the game starter: the waiting scene loads directly");
        engine::Scenes().LoadScene(kPrivateWaitingScene);
    }
}

void GameStarterService::CreatePrivate(std::string m_PrivateRoomTag) {
    if (m_PrivateRoomTag.empty()) {
        NotificationBridge::Instance().Send("Error", "Room code can not be empty");
        return;
    }
    // Both are set before the start because the room is created later from this static state:
    // Options() reads the flag, and OnCreated() passes the tag on.
    RoomController::IsPrivate = true;
    RoomController::CreatedPrivateRoomTag = std::move(m_PrivateRoomTag);
    // The loader creates the (invisible) room; its creation hands the code to PrivateRoomService.
    StartAndLoad(engine::Ref<GameStarterService>(this), true);
}

// Bound to the object's life, not to its enabled state, so a disabled service still hears of a
// created room.
void PrivateRoomService::Awake() {
    RoomController::OnPrivateRoomCreated.Add(this, &PrivateRoomService::OnPrivateRoomCreated);
}

void PrivateRoomService::OnDestroy() {
    RoomController::OnPrivateRoomCreated.Remove(this, &PrivateRoomService::OnPrivateRoomCreated);
}

void PrivateRoomService::OnPrivateRoomCreated(const std::string& m_Tag, const std::string& m_RoomId) {
    PrivateRoomCreator* creator = FromInjector<PrivateRoomCreator>(m_DependencyInjector);
    if (!creator) {
        engine::Log::Error("[match] no private room registration in this scene's injector: code " + m_Tag +
                           " cannot be found by others");
        return;
    }
    Register(engine::Ref<PrivateRoomCreator>(creator), m_Tag, m_RoomId);
}

// Takes copies of the strings, because the event's references may be gone by the time the backend
// answers. A failed registration is only logged; the room itself stays as it is.
engine::FireAndForget PrivateRoomService::Register(engine::Ref<PrivateRoomCreator> creator, std::string tag,
                                                   std::string roomId) {
    std::optional<std::string> failure;
    try {
        engine::Task<void> pending = creator->Execute(tag, roomId);
        co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) engine::Log::Error("[match] the private room " + tag + " was not registered: " + *failure);
}

// The finder's task is returned without being awaited here, so a failure in it surfaces where the
// caller awaits it.
engine::Task<MatchQueuePtr> GetMatchQueueService::Execute(std::int32_t m_GameModeId, TeamPtr m_CurrentTeam) {
    return RequireReference(m_DependencyInjector, "GetMatchQueueService.m_DependencyInjector")
        .Require<QueueFinder>()
        .Execute(m_GameModeId, std::move(m_CurrentTeam));
}

engine::Task<MatchQueuePtr> GetMatchQueueService::ExecuteAll(std::vector<std::int32_t> m_GameModeIds) {
    return RequireReference(m_DependencyInjector, "GetMatchQueueService.m_DependencyInjector")
        .Require<QueueFinder>()
        .ExecuteAll(std::move(m_GameModeIds));
}

engine::Task<MatchQueuePtr> GetMatchQueueByIdService::Execute(std::string m_MatchId) {
    return RequireReference(m_DependencyInjector, "GetMatchQueueByIdService.m_DependencyInjector")
        .Require<QueueByIdFinder>()
        .Execute(std::move(m_MatchId));
}

void ViewIDAllocation::Awake() {
    if (!m_View) {
        engine::Log::Error("[match] ViewIDAllocation has no network view");
        return;
    }
    // The id comes from the client's network part, so this object has to be created after the room
    // is joined.
    if (!RoomController::Client().Network().AllocateViewId(*m_View))
        engine::Log::Error("[match] no network view id could be allocated (not in a room, or none left)");
}

}  // namespace zk
