#pragma once
// Brings the client back after its room connection dropped: shows the reconnection overlay, waits for a
// network, probes the internet, reconnects to the master server with the last values and joins the room the
// client was last in again. One handler for the process (the first created; kept across scene changes);
// it goes when "Auth" or "Loading" loads.
//
// The room to join again is forgotten when the player leaves a room or the match ends (MatchEnded), so a later
// reconnection never joins a finished match. The internet probe (a GET to the reconnectProbeUrl setting) is
// retried with a growing pause, from m_ProbeFirstDelay doubling up to m_ProbeMaxDelay; after
// m_ProbeGiveUpSeconds without an answer the attempt ends, the overlay offers the retry button and
// "OnReconnectError" is raised on the global bus. One attempt runs at a time. Progress: "OnReconnect"(internet,
// server, room).
// Main thread only.
#include <optional>
#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

class ReconnectHandler : public engine::Behaviour {
public:
    static inline engine::Ref<ReconnectHandler> instance;

    static constexpr const char* kReconnectEvent = "OnReconnect";
    static constexpr const char* kReconnectErrorEvent = "OnReconnectError";
    static constexpr int kStillActiveInRoom = 32746;
    static constexpr int kSendRate = 25;
    static constexpr int kSerializationRate = 40;

    // Designer-set.
    engine::Ref<engine::GameObject> m_ReconnectCanvas;
    engine::Ref<engine::GameObject> m_RetryButton;
    engine::Ref<engine::GameObject> m_RetryJoinRoomCanvas;
    engine::Ref<engine::Text> m_RetryJoinRoomCounter;

    bool m_Reconnecting = false;
    float timer = 0;
    float interval = 5;
    std::optional<std::string> m_CurrentRoomId;
    bool m_AutoReconnect = true;
    bool m_IsInternetConnected = false;
    bool m_ForceShow = false;

    // The internet probe's pauses and its limit, in seconds of real time.
    float m_ProbeFirstDelay = 1;
    float m_ProbeMaxDelay = 10;
    float m_ProbeGiveUpSeconds = 60;
    double m_ProbeTimeoutSeconds = 10;

    // The room client it watches (the process's by default); set before the handler is created.
    void SetClient(engine::rooms::RoomClient& client) { m_Client = &client; }
    [[nodiscard]] engine::rooms::RoomClient& Client() const {
        return m_Client ? *m_Client : engine::rooms::RoomClient::Default();
    }

    // The retry button: hides it, ends automatic attempts and starts one.
    void RetryReconnect();
    // Whether the device reports any internet reachability.
    [[nodiscard]] static bool CheckInternetReachability();
    // Heard, not used: the room controller's join retries.
    void OnRetryJoinRoom(int /*retries*/) {}

protected:
    // Creation: the first handler becomes the instance and survives scene changes; a later one goes.
    void Awake() override;
    // Enabled: listens to scene loads, the room client's callbacks and MatchEnded; remembers the room it is in.
    void OnEnable() override;
    // Disabled: stops listening to scene loads (the room callbacks stay).
    void OnDisable() override;
    // Destruction: stops listening to everything; the next handler created takes its place.
    void OnDestroy() override;
    // Every frame: the automatic attempts while disconnected; hides the overlay once after start-up.
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    void StartReconnection();
    engine::Routine ReConnect();
    engine::Routine WaitForInternetReachability();
    engine::Routine ReenterRoom(std::string roomId);
    void ReenterStep();
    void SetCanvas(bool shown);
    void ForgetRoom() { m_CurrentRoomId.reset(); }

    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void OnConnectedToMaster();
    void OnDisconnected(engine::rooms::DisconnectCause cause);
    void OnJoinedRoom();
    void OnJoinRoomFailed(int code, const std::string& message);
    void OnLeftRoom() { ForgetRoom(); }
    void OnMatchEnded(const engine::rooms::RoomArray& payload);
    void Subscribe();
    void Unsubscribe();

    engine::rooms::RoomClient* m_Client = nullptr;
    bool m_Subscribed = false;
    bool m_Attempting = false;  // a ReConnect routine is under way
    bool m_Kept = false;
    engine::EventToken m_SceneToken = 0;
    engine::EventToken m_RetryToken = 0;
};

}  // namespace zk
