/*
 * Drives a match scene from the first scene notice to the post-game screen. A scene load leads to
 * a delayed ready report or to the message queue running again; the unloading of the loader or
 * passing scene leads to Initialize, which shows the HUD and reports the client operative. Room
 * events then move the waiting map on, run the end countdown and show the result. WSClient::OnGame
 * is shared with the backend client: Initialize sets it, and the match end and the ways back to
 * the lobby clear it. Delayed work holds engine::Ref handles or plain copies, because scenes and
 * their components change underneath it.
 */
#include "match/game/NetworkGame.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/WSClient.hpp"
#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SceneLoader.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/RoomNetwork.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/flow/RoomController.hpp"
#include "match/game/MatchGameSupport.hpp"
#include "match/game/NetworkMapPasserController.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"
#include "match/hud/MatchEndingCountdown.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

using S2C = ServerToClientCodes;

// Compared with Scene::Name() in the scene notices, so a renamed scene has to be renamed here too.
constexpr const char* kLoaderScene = "NetworkLoader";
constexpr const char* kMatchMakingScene = "MatchMaking";
constexpr const char* kBlankMatchMakingScene = "BlankMatchMaking";

// Lives inside the engine's scene-loaded entry, so it goes with that engine.
struct LobbyReturnHook {};

// Pushes wait while a match runs; back in the lobby they must flow again, whichever road led there (the
// match end, a leave, a failed join, a failed reconnection), so every load of "Main" clears the flag.
void WatchLobbyReturns() {
    // The weak pointer tells whether the listener is still installed. The listener's own capture
    // is the lasting strong reference, so a second call finds it alive and returns; once the
    // engine and its entry are gone the pointer expires and the next engine gets a listener of its
    // own.
    static std::weak_ptr<LobbyReturnHook> watching;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine || !watching.expired()) return;
    auto hook = std::make_shared<LobbyReturnHook>();
    watching = hook;
    // No token is kept and no component is captured: the listener must outlast the NetworkGame
    // that installed it, since "Main" loads after the match scene's controller may have gone.
    engine->Scenes().SceneLoaded.Add([hook](engine::Scene& scene, engine::LoadSceneMode) {
        if (scene.Name() == NetworkGame::kMainScene) WSClient::OnGame = false;
    });
}

// Designer references may be unset in some scenes; these two helpers skip those, so callers need
// no checks.
void SetAlpha(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
    if (group) group->SetAlpha(alpha);
}

void Enable(const engine::Ref<engine::Canvas>& canvas, bool on) {
    if (canvas) canvas->SetEnabled(on);
}

}  // namespace

void NetworkGame::Awake() {
    WatchLobbyReturns();
    RoomNetwork::InstallLevelLoads();
    // The bus callbacks check their Ref before use, so a call that finds the component gone does
    // nothing.
    m_JoinFailedToken = engine::EventBus::Register("OnJoinRoomFailed", [self = engine::Ref<NetworkGame>(this)] {
        if (self) self->BackToLobby();
    });
    m_ReconnectErrorToken = engine::EventBus::Register("OnReconnectError", [self = engine::Ref<NetworkGame>(this)] {
        if (self) self->BackToLobby();
    });
    m_LeftToken = engine::EventBus::Register("OnLeftedRoom", [self = engine::Ref<NetworkGame>(this)] {
        if (self) self->OnLeftedRoom();
    });
    // Room events are registered without a token. OnDestroy builds the same pair of object and
    // method to remove them, so an event added here needs its matching line there.
    NetworkEventHandler::Register(S2C::CloseRoom, RoomEventCallback(this, &NetworkGame::OnCloseRoom));
    NetworkEventHandler::Register(S2C::StartMatch, RoomEventCallback(this, &NetworkGame::OnStartMatch));
    NetworkEventHandler::Register(S2C::MatchEnded, RoomEventCallback(this, &NetworkGame::OnMatchEnded));
    NetworkEventHandler::Register(S2C::MatchEnding, RoomEventCallback(this, &NetworkGame::OnMatchEnding));
}

void NetworkGame::Start() {
    if (!m_Profile) m_Profile = matchgame::StoredProfile();
}

void NetworkGame::OnEnable() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    // Both listeners hold a bare this, so they may not outlive the component: OnDisable has to
    // remove them with the tokens kept here.
    m_SceneLoadedToken =
        engine->Scenes().SceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene); });
    m_SceneUnloadedToken = engine->Scenes().SceneUnloaded.Add([this](engine::Scene& scene) { OnSceneUnloaded(scene); });
}

void NetworkGame::OnDisable() {
    if (engine::Engine* engine = engine::Engine::TryCurrent()) {
        engine->Scenes().SceneLoaded.Remove(m_SceneLoadedToken);
        engine->Scenes().SceneUnloaded.Remove(m_SceneUnloadedToken);
    }
    // Zeroed so that the tokens do not name listeners already removed; the next OnEnable fills
    // them again.
    m_SceneLoadedToken = m_SceneUnloadedToken = 0;
}

void NetworkGame::OnDestroy() {
    engine::EventBus::Unregister(m_JoinFailedToken);
    engine::EventBus::Unregister(m_ReconnectErrorToken);
    engine::EventBus::Unregister(m_LeftToken);
    m_JoinFailedToken = m_ReconnectErrorToken = m_LeftToken = 0;
    NetworkEventHandler::Unregister(S2C::CloseRoom, RoomEventCallback(this, &NetworkGame::OnCloseRoom));
    NetworkEventHandler::Unregister(S2C::StartMatch, RoomEventCallback(this, &NetworkGame::OnStartMatch));
    NetworkEventHandler::Unregister(S2C::MatchEnded, RoomEventCallback(this, &NetworkGame::OnMatchEnded));
    NetworkEventHandler::Unregister(S2C::MatchEnding, RoomEventCallback(this, &NetworkGame::OnMatchEnding));
}

void NetworkGame::OnApplicationQuit() { RoomNetwork::Client().Disconnect(); }

bool NetworkGame::IsNew() {
    // Read here as well as in Start, because a scene notice can ask before Start has run or before
    // a profile was stored.
    if (!m_Profile) m_Profile = matchgame::StoredProfile();
    return matchgame::IsNewInPractice(m_Profile);
}

void NetworkGame::OnSceneLoaded(engine::Scene& scene) {
    // A new player in the practice room goes on without the one-second pause the others get.
    const float delay = IsNew() ? 0.0f : 1.0f;
    const bool waitingMap = scene.Name() == kMatchMakingScene || scene.Name() == kBlankMatchMakingScene;
    Invoke(
        [waitingMap] {
            // The two waiting maps let queued room messages through; any other scene reports this
            // player ready to the server instead. The callback captures just the flag, and the
            // user id is read when it fires, not when it is scheduled.
            if (waitingMap)
                RoomNetwork::Client().SetMessageQueueRunning(true);
            else
                PlayerReady(matchgame::LocalUserId()).SendToServer(RoomNetwork::Client());
        },
        delay);
}

void NetworkGame::OnSceneUnloaded(engine::Scene& scene) {
    const bool loader = scene.Name() == kLoaderScene;
    if (!loader && scene.Name() != NetworkMapPasserController::kSceneName) return;
    // Set for the loader scene alone, not for the passing scene. WaitForPlayersThenPass reads it
    // to tell the waiting map's controller from a map's own.
    if (loader) m_IsNetworkLoaded = true;
    const bool isNew = IsNew();
    // The map card stays up for the two seconds before Initialize hides it; a new player in
    // practice sees no card and has no delay.
    if (m_ShowMap) m_ShowMap->SetActive(!isNew);
    Invoke(
        [self = engine::Ref<NetworkGame>(this)] {
            if (self) self->Initialize();
        },
        isNew ? 0.0f : 2.0f);
}

void NetworkGame::Initialize() {
    // Hidden in one case only: a new player in the practice room while m_MatchMaking is set. The
    // same player on a scene without that flag, or an experienced player on the waiting map, gets
    // alpha 1 and enabled canvases.
    const bool visible = !(IsNew() && m_MatchMaking);
    const float alpha = visible ? 1.0f : 0.0f;
    SetAlpha(m_InputCanvasGroup, alpha);
    SetAlpha(m_WeaponsInputCanvasGroup, alpha);
    SetAlpha(m_MainCanvasGroup, alpha);
    // The camera is switched on but not off here: in the hidden case it keeps its present state.
    if (visible && m_MainCamera) m_MainCamera->SetEnabled(true);
    for (const engine::Ref<engine::Canvas>& canvas : m_DisabledCanvases) Enable(canvas, visible);
    for (const engine::Ref<engine::CanvasGroup>& group : m_DisabledCanvasesGroup) SetAlpha(group, alpha);
    if (m_ShowMap) m_ShowMap->SetActive(false);
    // Set in the hidden case too, as are the operative report and the event below: hiding concerns
    // the view, not the match's progress.
    WSClient::OnGame = true;
    SendOperative();
    engine::EventBus::Execute("OnGameInitialized");
}

void NetworkGame::SendOperative() { PlayerOperative(matchgame::LocalUserId()).SendToServer(RoomNetwork::Client()); }

void NetworkGame::LoadPostGame() {
    // Without a designer-set loader the same transition runs as a static routine, so the scene
    // change does not depend on that reference.
    if (m_SceneLoader)
        m_SceneLoader->LoadAddressable(kPostGameScene);
    else
        RoutineUtility::ExecuteRoutine(SceneLoader::TransitionAddressableStatic(kPostGameScene));
}

void NetworkGame::OnStartMatch(const engine::rooms::RoomArray&) {
    RoomNetwork::Client().RemoveCachedEvents();
    // The routine gets its own loader reference and a copy of the flag, so it can finish the pass
    // even if this controller goes during the wait.
    RoutineUtility::ExecuteRoutine(WaitForPlayersThenPass(this, m_SceneLoader, m_IsNetworkLoaded));
}

engine::Routine NetworkGame::WaitForPlayersThenPass(engine::Ref<NetworkGame> self, engine::Ref<SceneLoader> loader,
                                                    bool networkLoaded) {
    // Waits for the first registered player, not for all of them; the passing scene's controller
    // counts the rest.
    engine::WaitUntil registered{[] { return !NetworkSpawner::PlayerPool.empty(); }};  // named: g++ 12
    co_await registered;
    // The loader scene may have unloaded during the wait, so the newer value replaces the copy
    // while the controller still exists.
    if (self) networkLoaded = self->m_IsNetworkLoaded;
    // Only the waiting map passes on: a map's own controller never saw the loader scene go.
    if (!networkLoaded) co_return;
    if (loader)
        loader->Load(NetworkMapPasserController::kSceneName);
    else if (engine::Engine* engine = engine::Engine::TryCurrent())
        engine->Scenes().LoadScene(NetworkMapPasserController::kSceneName);
}

void NetworkGame::OnMatchEnding(const engine::rooms::RoomArray& data) {
    const std::optional<MatchEnding::Payload> ending = MatchEnding::Read(data);
    if (!ending) return;  // the reader has said why
    const std::int32_t n = ending->m_Seconds;
    // Listeners get true for a running countdown, zero included, and false for a cancelled one.
    engine::EventBus::Execute("OnEndingMatch", n != MatchEnding::kCancel);
    MatchEndingCountdown* countdown = m_MatchEndingCountdown.Get();
    // With 5 the text shows "5" and the method returns, leaving the countdown up. With 0 it shows
    // "0" and falls through to Finish. kCancel skips the text and goes straight to Finish.
    if (n != MatchEnding::kCancel) {
        if (countdown) {
            countdown->Initialize();
            countdown->SetText(std::to_string(n));
        }
        if (n > 0) return;
    }
    if (countdown) countdown->Finish();
}

void NetworkGame::OnMatchEnded(const engine::rooms::RoomArray& data) {
    const std::optional<MatchEnded::Payload> ended = MatchEnded::Read(data);
    if (!ended) return;
    // The feedback comes after one second and the post-game scene after six, which leaves about
    // five seconds to see the result. Position and mode flag go by value, so the routine does not
    // touch the controller.
    RoutineUtility::ExecuteRoutine(ShowResult(ended->m_Position, m_Positional));
    Invoke(
        [self = engine::Ref<NetworkGame>(this)] {
            if (self) self->LoadPostGame();
        },
        kPostGameDelay);
    engine::kit::StateManager::Get().ClearTypeCache();
    WSClient::OnGame = false;
    // A finished match is never rejoined.
    RoomController::ForgetCurrentRoom();
}

engine::Routine NetworkGame::ShowResult(std::int32_t position, bool positional) {
    co_await engine::WaitSeconds{kFeedbackDelay};
    // A draw (-1) is a position in every mode: the position item shows the tie.
    if (positional || position < 0)
        engine::EventBus::Execute("OnLocalFeedback", FeedbackItemId::FinalPosition,
                                  LocalFeedbackItemDataPtr(std::make_shared<GamePositionalFeedbackItemData>(position)));
    else if (position != 0)
        engine::EventBus::Execute("OnLocalFeedback", FeedbackItemId::MatchLost,
                                  LocalFeedbackItemDataPtr(std::make_shared<GameLooseFeedbackItemData>()));
    else
        engine::EventBus::Execute("OnLocalFeedback", FeedbackItemId::MatchWon,
                                  LocalFeedbackItemDataPtr(std::make_shared<GameWinFeedbackItemData>()));
}

void NetworkGame::OnCloseRoom(const engine::rooms::RoomArray&) {
    // The server's event reaches the clients of the room, but the room is changed by its master
    // alone.
    if (matchgame::IsMasterClient()) RoomController::CloseRoom();
}

void NetworkGame::BackToLobby() {
    // Cleared before the load starts, so pushes need not wait for "Main" to finish loading.
    WSClient::OnGame = false;
    if (m_SceneLoader)
        m_SceneLoader->LoadAddressable(kMainScene);
    else
        RoutineUtility::ExecuteRoutine(SceneLoader::TransitionAddressableStatic(kMainScene));
}

// Changes no scene, unlike BackToLobby: leaving a room is also part of roads that load the lobby
// themselves, such as the map passer's Back.
void NetworkGame::OnLeftedRoom() { WSClient::OnGame = false; }

// Reached through the delayed virtual call in OnSceneUnloaded. The base version is not called, so
// a step added there does not take effect here unless repeated; the operative report is the step
// both share.
void NetworkAirGame::Initialize() {
    Enable(m_InputCanvas, true);
    Enable(m_MainCanvas, true);
    if (m_MainCamera) m_MainCamera->SetEnabled(true);
    for (const engine::Ref<engine::Canvas>& canvas : m_DisabledCanvases) Enable(canvas, true);
    if (m_CameraController) m_CameraController->SetEnabled(false);
    if (m_ShowMap) m_ShowMap->SetActive(false);
    SendOperative();
}

}  // namespace zk
