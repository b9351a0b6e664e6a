/*
 * Drives reconnection as a chain of callbacks and routines. A disconnect, a focus or pause change,
 * the retry button or the timer in Update leads to StartReconnection, whose ReConnect routine
 * waits for a network, probes and asks for the master server. OnConnectedToMaster then takes over
 * and ReenterStep joins the room held in m_CurrentRoomId, or just hides the overlay when there is
 * none. m_Reconnecting spans the whole effort up to the master server, while m_Attempting covers
 * only the routine.
 */
#include "match/reconnect/ReconnectHandler.hpp"

#include <algorithm>
#include <memory>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/net/WebRequest.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

namespace {
// Any HTTP answer proves the internet answers; only a failed exchange does not.
bool ProbeAnswered(const engine::WebRequest& request) {
    return request.Result() == engine::WebRequestResult::Success ||
           request.Result() == engine::WebRequestResult::ProtocolError;
}
}  // namespace

void ReconnectHandler::Awake() {
    // A later handler leaves m_Kept false, which keeps its OnEnable, Update and focus and pause
    // handlers idle until it is destroyed.
    if (instance && instance.Get() != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    instance = engine::Ref<ReconnectHandler>(this);
    m_Kept = true;
    engine::DontDestroyOnLoad(GetGameObject());
}

void ReconnectHandler::OnEnable() {
    if (!m_Kept) return;
    // Token 0 means not registered, so enabling again adds no second listener.
    if (m_SceneToken == 0) m_SceneToken = engine::Scenes().SceneLoaded.Add(this, &ReconnectHandler::OnSceneLoaded);
    Subscribe();
    // A handler enabled when the client is already in a room has missed OnJoinedRoom, so the name
    // is picked up here.
    if (const engine::rooms::Room* room = Client().CurrentRoom(); room && Client().InRoom())
        m_CurrentRoomId = room->name;
}

void ReconnectHandler::OnDisable() {
    if (m_SceneToken != 0) engine::Scenes().SceneLoaded.Remove(m_SceneToken);
    m_SceneToken = 0;
}

void ReconnectHandler::OnDestroy() {
    OnDisable();
    Unsubscribe();
    // A duplicate being destroyed must not clear the reference to the handler that stays.
    if (instance.Get() == this) instance = {};
}

void ReconnectHandler::Subscribe() {
    // OnDisable leaves these callbacks in place, so a later OnEnable arrives here with them still
    // registered.
    if (m_Subscribed) return;
    m_Subscribed = true;
    engine::rooms::RoomClient& client = Client();
    client.OnConnectedToMaster.Add(this, &ReconnectHandler::OnConnectedToMaster);
    client.OnDisconnected.Add(this, &ReconnectHandler::OnDisconnected);
    client.OnJoinedRoom.Add(this, &ReconnectHandler::OnJoinedRoom);
    client.OnJoinRoomFailed.Add(this, &ReconnectHandler::OnJoinRoomFailed);
    client.OnJoinedLobby.Add(this, &ReconnectHandler::ReenterStep);
    client.OnLeftRoom.Add(this, &ReconnectHandler::OnLeftRoom);
    NetworkEventHandler::Register(MatchEnded::EvCode, RoomEventCallback(this, &ReconnectHandler::OnMatchEnded));
    m_RetryToken = engine::EventBus::Register("OnRetryJoinRoom", this, &ReconnectHandler::OnRetryJoinRoom);
}

// Mirrors Subscribe entry by entry; a callback added there has to be removed here. Client() must
// still return the client that was subscribed to.
void ReconnectHandler::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    engine::rooms::RoomClient& client = Client();
    client.OnConnectedToMaster.Remove(this, &ReconnectHandler::OnConnectedToMaster);
    client.OnDisconnected.Remove(this, &ReconnectHandler::OnDisconnected);
    client.OnJoinedRoom.Remove(this, &ReconnectHandler::OnJoinedRoom);
    client.OnJoinRoomFailed.Remove(this, &ReconnectHandler::OnJoinRoomFailed);
    client.OnJoinedLobby.Remove(this, &ReconnectHandler::ReenterStep);
    client.OnLeftRoom.Remove(this, &ReconnectHandler::OnLeftRoom);
    NetworkEventHandler::Unregister(MatchEnded::EvCode, RoomEventCallback(this, &ReconnectHandler::OnMatchEnded));
    engine::EventBus::Unregister(m_RetryToken);
}

void ReconnectHandler::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode /*mode*/) {
    // The object survives scene changes, so it has to be destroyed explicitly.
    if (scene.Name() == "Auth" || scene.Name() == "Loading") engine::Destroy(&GetGameObject());
}

void ReconnectHandler::SetCanvas(bool shown) {
    if (engine::GameObject* canvas = m_ReconnectCanvas.Get()) canvas->SetActive(shown);
}

// The overlay is shown even when an attempt is already running; only the second routine is held
// back.
void ReconnectHandler::StartReconnection() {
    m_Reconnecting = true;
    SetCanvas(true);
    // One attempt at a time: a focus change, a disconnect and the timer would otherwise pile up probes.
    if (m_Attempting) return;
    m_Attempting = true;
    StartRoutine(ReConnect());
}

void ReconnectHandler::RetryReconnect() {
    if (engine::GameObject* button = m_RetryButton.Get()) button->SetActive(false);
    // From here the timer in Update starts no more attempts; a focus or pause change still can.
    m_AutoReconnect = false;
    StartReconnection();
}

bool ReconnectHandler::CheckInternetReachability() {
    return engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable;
}

void ReconnectHandler::OnApplicationFocus(bool /*hasFocus*/) {
    if (m_Kept && !Client().IsConnectedAndReady()) StartReconnection();
}

void ReconnectHandler::OnApplicationPause(bool /*paused*/) {
    if (m_Kept && !Client().IsConnectedAndReady()) StartReconnection();
}

void ReconnectHandler::Update() {
    if (!m_Kept) return;
    engine::rooms::RoomClient& client = Client();
    if (m_Reconnecting && !client.IsConnectedAndReady()) {
        // Time counts only while fully disconnected, so a connection being set up is not
        // interrupted by a new attempt. With the default interval, the next one starts after 5
        // seconds in that state.
        if (client.State() != engine::rooms::ClientState::Disconnected) return;
        timer += engine::Time::DeltaTime();
        if (timer >= interval && m_AutoReconnect) {
            StartReconnection();
            timer = 0;
        }
    }
    // m_ForceShow makes this a one-time hide; afterwards the join callbacks and ReenterStep hide
    // the overlay.
    if (!m_ForceShow && client.IsConnectedAndReady() && !m_Reconnecting) {
        SetCanvas(false);
        m_ForceShow = true;
    }
}

engine::Routine ReconnectHandler::WaitForInternetReachability() {
    engine::WaitUntil reachable{[] { return CheckInternetReachability(); }};  // named: g++ 12 and awaited temporaries
    co_await reachable;
}

engine::Routine ReconnectHandler::ReConnect() {
    // The flags fill from the left as the stages pass: all false here, the first true after the
    // probe, the second in ReenterStep, the third in OnJoinedRoom.
    engine::EventBus::Execute(kReconnectEvent, false, false, false);
    co_await engine::WaitSeconds{1};
    co_await engine::EndOfFrame{};
    // The give-up time is set after this wait, so time spent without a network does not count
    // against the probe's limit.
    co_await WaitForInternetReachability();

    // The probe, until the internet answers or the time is up.
    const double giveUpAt = engine::Time::RealtimeSinceStartup() + m_ProbeGiveUpSeconds;
    float delay = m_ProbeFirstDelay;
    while (!m_IsInternetConnected) {
        auto request = engine::WebRequest::Get(ZentrikEnvironment::reconnectProbeUrl());
        request->SetTimeoutSeconds(m_ProbeTimeoutSeconds);
        request->SendWebRequest();
        engine::WaitUntil done{[request] { return request->IsDone(); }};  // named: g++ 12 and awaited temporaries
        co_await done;
        m_IsInternetConnected = ProbeAnswered(*request);
        if (!m_IsInternetConnected) engine::Log::Warning("[reconnect] internet probe failed: " + request->Error());
        request->Dispose();
        if (m_IsInternetConnected) break;
        // Gives up as soon as the next pause would reach the limit, without sleeping first. With
        // the defaults and probes that fail instantly, they run at 0, 1, 3, 7, 15, 25, 35, 45 and
        // 55 seconds; 55 + 10 passes 60, so the ninth failure ends the attempt.
        if (engine::Time::RealtimeSinceStartup() + delay >= giveUpAt) {
            engine::Log::Error("[reconnect] no internet answer within the probe's limit; reconnection ended");
            // Cleared so that Update's timer does not start over by itself after giving up.
            m_Reconnecting = false;
            if (engine::GameObject* button = m_RetryButton.Get()) button->SetActive(true);
            m_Attempting = false;
            engine::EventBus::Execute(kReconnectErrorEvent);
            co_return;
        }
        engine::WaitRealSeconds pause{delay};
        co_await pause;
        delay = std::min(delay * 2, m_ProbeMaxDelay);
    }

    // Released before connecting: if the master server can't be reached, a new attempt must be
    // able to start.
    m_Attempting = false;
    engine::EventBus::Execute(kReconnectEvent, true, false, false);
    // The client may have connected by other means during the waits.
    if (!Client().IsConnectedAndReady()) Client().ReconnectToMaster();
}

void ReconnectHandler::OnConnectedToMaster() {
    // Ordinary connections raise this callback too; only one made while reconnecting leads back
    // into a room.
    if (!m_Reconnecting) return;
    Client().SetSendRate(kSendRate);
    Client().SetSerializationRate(kSerializationRate);
    ReenterStep();
    m_Reconnecting = false;
}

void ReconnectHandler::ReenterStep() {
    if (!m_CurrentRoomId) {
        SetCanvas(false);
        return;
    }
    engine::EventBus::Execute(kReconnectEvent, true, true, false);
    StartRoutine(ReenterRoom(*m_CurrentRoomId));
}

// The id is taken by value because the routine outlives the call, and a reference into
// m_CurrentRoomId could go stale during the wait.
engine::Routine ReconnectHandler::ReenterRoom(std::string roomId) {
    co_await engine::WaitSeconds{1};
    if (&RoomController::Client() == &Client())
        RoomController::EnterRoom(roomId);  // retries a join refused while the user still counts as active
    else
        Client().JoinRoom(roomId);
}

void ReconnectHandler::OnJoinedRoom() {
    engine::EventBus::Execute(kReconnectEvent, true, true, true);
    if (const engine::rooms::Room* room = Client().CurrentRoom()) m_CurrentRoomId = room->name;
    SetCanvas(false);
}

void ReconnectHandler::OnJoinRoomFailed(int code, const std::string& /*message*/) {
    // While the server still counts the user as active the join is retried, so the overlay stays;
    // any other refusal hides it.
    if (code != kStillActiveInRoom) SetCanvas(false);
}

void ReconnectHandler::OnDisconnected(engine::rooms::DisconnectCause cause) {
    using engine::rooms::DisconnectCause;
    // The server could not be reached or its name not resolved, so the next try is left to the
    // player's button instead of the timer.
    if (cause == DisconnectCause::ExceptionOnConnect || cause == DisconnectCause::DnsExceptionOnConnect) {
        if (engine::GameObject* button = m_RetryButton.Get()) button->SetActive(true);
        m_AutoReconnect = false;
        return;
    }
    // During a reconnection a further disconnect starts nothing here; Update's timer decides when
    // to try again.
    if (!m_Reconnecting) StartReconnection();
}

void ReconnectHandler::OnMatchEnded(const engine::rooms::RoomArray& /*payload*/) { ForgetRoom(); }

}  // namespace zk
