#pragma once
// The way from the lobby into a match: the play buttons, the private room codes and the team's start push
// all come here. Before every match the match-wide registries are emptied, the selection is checked against
// the chosen mode category, and a team leader hands the start to the backend (whose push then starts every
// member); otherwise the loader scene "NetworkLoader" is loaded.
//
// One instance per process: the newest one is kept (an older one's object is destroyed) and survives scene
// changes. Main thread only; a second press while a road awaits starts a second road.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"
#include "match/MatchRepository.hpp"
#include "social/TeamServices.hpp"

namespace zk {

class GameStarterService : public TeamCallbacks {
public:
    static constexpr const char* kLoaderScene = "NetworkLoader";
    static constexpr const char* kPrivateWaitingScene = "MatchMaking";

    static inline engine::Ref<GameStarterService> instance;

    // Designer-set.
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<TeamMatchStartCountdownController> m_TeamMatchStartCountdownController;

    // True when the caller is to load the match now; false after a refusal (with a notification) or when the
    // team's start push is to start it. A failed backend call fails the task.
    engine::Task<bool> Execute(bool m_CheckTeam);
    // The public-match play button.
    void Play();
    // Joins the private room of the code typed.
    void PlayPrivate(std::string m_InputTag);
    // Prepares a private room under the code typed and starts the match road that creates it.
    void CreatePrivate(std::string m_PrivateRoomTag);
    // The team push "/start-match".
    void OnStartMatch(std::int32_t m_Countdown, bool m_Start) override;

    // The six spawner registries and the networked characters' maps (who was announced, who is in a scene).
    static void ClearMatchRegistries();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Task<bool> Run(engine::Ref<GameStarterService> self, bool checkTeam);
    // Execute, then "NetworkLoader" when it answers true; a failure is a log line.
    static engine::FireAndForget StartAndLoad(engine::Ref<GameStarterService> self, bool checkTeam);
    static engine::FireAndForget JoinPrivate(engine::Ref<GameStarterService> self, std::string tag);
};

// Registers each private room created here with the backend under its code, so that others find it.
class PrivateRoomService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // designer-set: holds the PrivateRoomCreator

    void OnPrivateRoomCreated(const std::string& m_Tag, const std::string& m_RoomId);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::FireAndForget Register(engine::Ref<PrivateRoomCreator> creator, std::string tag, std::string roomId);
};

// The match queue use cases as scene services of the loaders; their tasks unchanged.
class GetMatchQueueService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // holds the QueueFinder
    engine::Task<MatchQueuePtr> Execute(std::int32_t m_GameModeId, TeamPtr m_CurrentTeam);
    engine::Task<MatchQueuePtr> ExecuteAll(std::vector<std::int32_t> m_GameModeIds);
};

class GetMatchQueueByIdService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;  // holds the QueueByIdFinder
    engine::Task<MatchQueuePtr> Execute(std::string m_MatchId);
};

// Gives its network view an id of the local player's range when it is created.
class ViewIDAllocation : public Core {
public:
    engine::Ref<engine::rooms::NetworkView> m_View;  // designer-set

protected:
    void Awake() override;
};

}  // namespace zk
