#pragma once
// The WebSocket channel to the backend: one connection per process, opened by the Loading scene with
// InitWebSocket(), over which the backend pushes team, friend and chat notices. Every frame is one JSON
// object: {"route", "body"} from the client, {"route", "response"} from the server.
//
//   engine::Task<void> connected = wsClient->InitWebSocket();   // completes on the "/connect" answer
//   WSClient::Send(caller->BuildBody(InviteBody{friendId}));     // dropped while not connected
//
// Each frame, the instance drains what the connection received and hands every frame, on the main thread,
// first to the TeamCallbacks or FriendCallbacks of its route, then to every Caller of that route. The
// receivers are the active ones of the loaded scenes, listed at each scene load and forgotten at each unload.
// While OnGame is set (a match runs) nothing is handled: frames wait, in arrival order, for the first frame
// after it clears. Nothing reconnects: a lost connection stays lost until the next InitWebSocket().
//
// A frame that does not read (not JSON, no route, a member missing or of the wrong type) or whose receiver
// throws is logged and dropped; the frames after it are handled as usual. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/net/WebSocket.hpp"
#include "framework/Controller.hpp"

namespace zk {

class WSClient : public Service {
public:
    // How long InitWebSocket waits for the "/connect" answer before it fails.
    static constexpr double kConnectTimeoutSeconds = 10.0;

    // The instance that survives scene changes (the first one made).
    static inline engine::Ref<WSClient> instance;
    // The connection of the last InitWebSocket().
    static inline std::shared_ptr<engine::WebSocket> m_Websocket;
    // The server has answered "/connect" on the current connection (cleared by its error and close notices).
    static inline bool Connected = false;
    // A match runs: frames are neither drained nor handled.
    static inline bool OnGame = false;
    // Receivers found in the loaded scenes, in the order the engine reported them.
    static inline std::vector<engine::Ref<Caller>> Callers;
    static inline std::vector<engine::Ref<WebsocketCallbacks>> Callbacks;

    // Opens a new connection to ZentrikEnvironment::ws() (closing the one held before, whose notices are
    // ignored from now on) and sends {"route": "/connect", "body": {"userId", "wsToken"}} once it is open:
    // the stored profile's user id and the stored "ws" token. The task completes on the "/connect" answer and
    // fails with WebsocketError when the connection errs or closes first, or after kConnectTimeoutSeconds
    // without an answer; without a stored profile it fails at once.
    engine::Task<void> InitWebSocket();
    // Sends the text as one frame while Connected; drops it otherwise.
    static void Send(const std::string& text);
    // Asks the current connection to close; Connected clears with its close notice.
    static void Close();

    // The frames received while OnGame was set, waiting for it to clear.
    [[nodiscard]] static std::size_t HeldFrameCount() { return s_Held.size(); }

protected:
    // When the object is first active: the first WSClient becomes the instance and moves to the persistent
    // scene; a later one destroys its own object and touches nothing of the class-wide state.
    void Awake() override;
    // Each time it becomes enabled: the instance listens to scene loads and unloads.
    void OnEnable() override;
    // Every frame: unless OnGame is set, handles the held frames, then drains the connection.
    void Update() override;
    // When destroyed: the instance stops listening, closes the connection (which nothing drains from then on,
    // so it is dropped and Connected clears), empties both lists and clears OnGame; a duplicate does nothing.
    void OnDestroy() override;

private:
    struct HeldFrame {
        std::uint64_t connection;
        std::string text;
    };

    static void OnOpen(std::uint64_t connection, const std::string& userId, const std::string& wsToken);
    static void OnError(std::uint64_t connection, const std::string& reason);
    static void OnClose(std::uint64_t connection, int code);
    static void OnMessage(std::uint64_t connection, const engine::WebSocketMessage& message);
    // Reads one frame and hands it to its receivers; any failure is logged and ends this frame only.
    static void HandleFrame(const std::string& text);
    static void Dispatch(const std::string& route, const nlohmann::json& response);
    // Fails the pending task of `connection` when it still waits.
    static void FailPending(std::uint64_t connection, const std::string& why);
    static engine::FireAndForget TimeOut(engine::TaskCompletionSource<void> pending, std::uint64_t connection);
    // The held frames of the current connection, in order, until one sets OnGame.
    static void HandleHeldFrames();
    static void DrainClosing();

    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void OnSceneUnloaded(engine::Scene& scene);
    void StopListening();

    // Which connection the notices belong to: each InitWebSocket() makes a new one current.
    static inline std::uint64_t s_Connection = 0;
    static inline std::optional<engine::TaskCompletionSource<void>> s_Pending;
    static inline std::deque<HeldFrame> s_Held;
    // Replaced connections, drained until their close completes so that the close handshake finishes.
    static inline std::vector<std::shared_ptr<engine::WebSocket>> s_Closing;

    engine::EventToken m_LoadedToken = 0;
    engine::EventToken m_UnloadedToken = 0;
    bool m_IsInstance = false;
};

// Clears WSClient::OnGame when it is created (a scene that must hear pushes again carries one).
class WSClientEnablerService : public Service {
protected:
    // When the object is first active.
    void Awake() override;
};

}  // namespace zk
