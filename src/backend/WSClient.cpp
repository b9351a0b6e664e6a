/*
 * Keeps the game's WebSocket channel: opens it, says who connects, and hands each JSON frame to
 * the components that want its route. InitWebSocket opens a numbered connection and returns a task
 * that the "/connect" answer, a failure, a replacement or the timeout completes. Update drains the
 * sockets; a message goes through OnMessage and HandleFrame to Dispatch, which calls the callback
 * components first and the callers after. Those receivers are collected at scene loads. While
 * OnGame is set, frames wait in order. The connection number lets handlers ignore notices of a
 * replaced socket.
 */
#include "backend/WSClient.hpp"

#include <exception>
#include <string_view>
#include <utility>

#include "backend/JsonBuilder.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonValue.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "framework/SingleInstance.hpp"
#include "heroes/DecimalText.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

using engine::json::JsonValue;

// The body of the "/connect" frame: who connects, and the session's WebSocket token that proves it.
struct ConnectBody {
    std::string userId;
    std::string wsToken;
};
ZK_JSON_RECORD(ConnectBody, userId, wsToken);

constexpr std::string_view kConnectRoute = "/connect";

// The routes pushed to the callback components: the members each reads from "response", read anew for
// every receiver in the order listed (so a missing one fails at the first receiver of its kind).
struct TeamRoute {
    std::string_view route;
    void (*deliver)(TeamCallbacks& receiver, const JsonValue& response);
};
struct FriendRoute {
    std::string_view route;
    void (*deliver)(FriendCallbacks& receiver, const JsonValue& response);
};

// The member arrives as text: "10" gives 10, while a text that does not parse throws, and
// HandleFrame then logs and drops the frame before any receiver's OnStartMatch.
std::int32_t Countdown(const JsonValue& response) {
    const std::string text = response.GetString("countdown");
    const std::optional<std::int32_t> value = Zentrik::TryParseInt32(text);
    if (!value) throw engine::json::JsonReadError("response.countdown", "\"" + text + "\" is not a decimal integer");
    return *value;
}

const TeamRoute kTeamRoutes[] = {
    {"/invite-team",
     [](TeamCallbacks& r, const JsonValue& m) {
         const std::string userId = m.GetString("userId");
         const std::string teamId = m.GetString("teamId");
         const std::string nickname = m.GetString("senderNickname");
         r.OnTeamRequest(userId, nickname, teamId);
     }},
    {"/enter-team",
     [](TeamCallbacks& r, const JsonValue& m) {
         const std::string userId = m.GetString("userId");
         const std::string teamId = m.GetString("teamId");
         r.OnEnterTeam(userId, teamId);
     }},
    {"/player-enter-team", [](TeamCallbacks& r, const JsonValue& m) { r.OnPlayerEnterTeam(m.GetString("playerEnteredId")); }},
    {"/exit-team", [](TeamCallbacks& r, const JsonValue& m) { r.OnExitTeam(m.GetString("userId")); }},
    {"/player-exit-team", [](TeamCallbacks& r, const JsonValue& m) { r.OnPlayerExitTeam(m.GetString("playerExitedId")); }},
    {"/enter-match", [](TeamCallbacks& r, const JsonValue& m) { r.OnEnterMatch(m.GetString("matchId")); }},
    {"/start-match",
     [](TeamCallbacks& r, const JsonValue& m) {
         const std::int32_t countdown = Countdown(m);
         const bool start = m.GetBool("start");
         r.OnStartMatch(countdown, start);
     }},
    {"/user-changed", [](TeamCallbacks& r, const JsonValue& /*m*/) { r.OnUserChangeEquipment(); }},
};

const FriendRoute kFriendRoutes[] = {
    {"/friend-connected",
     [](FriendCallbacks& r, const JsonValue& m) {
         const bool online = m.GetBool("online");
         const std::string friendId = m.GetString("userConnected");
         r.OnFriendConnected(friendId, online);
     }},
    {"/friend-request",
     [](FriendCallbacks& r, const JsonValue& m) {
         static_cast<void>(m.GetString("userId"));  // read, not passed on
         const std::string requester = m.GetString("requesterUserId");
         const std::string nickname = m.GetString("requesterNickname");
         const std::string relation = m.GetString("friendRelationId");
         r.OnFriendRequest(relation, requester, nickname);
     }},
    {"/send-message", [](FriendCallbacks& r, const JsonValue& m) { r.OnMessage(m.GetString("from")); }},
};

// Answers whether the table knows the route, not whether somebody received it: with no receiver of
// the kind listed the result is still true, so Dispatch does not go on to the friend table.
template <typename Kind, typename Entry, std::size_t N>
bool Deliver(const Entry (&table)[N], const std::string& route, const JsonValue& response) {
    for (const Entry& entry : table) {
        if (entry.route != route) continue;
        // A snapshot: a receiver may change the list; one destroyed meanwhile reads as none.
        const std::vector<engine::Ref<WebsocketCallbacks>> receivers = WSClient::Callbacks;
        for (const engine::Ref<WebsocketCallbacks>& listed : receivers) {
            // The cast of a null pointer is null, so this one test passes over both destroyed
            // components and those of another kind.
            if (Kind* receiver = dynamic_cast<Kind*>(listed.Get())) entry.deliver(*receiver, response);
        }
        return true;
    }
    return false;
}

// Each scene load searches again and may find components that are listed already; without this
// check they would be called twice for one frame.
template <typename T>
void AppendNew(std::vector<engine::Ref<T>>& list, T* found) {
    for (const engine::Ref<T>& listed : list)
        if (listed.Get() == found) return;
    list.emplace_back(found);
}

}  // namespace

// ---- Lifecycle of the instance.

void WSClient::Awake() { m_IsInstance = KeepFirstInstance(instance, *this); }

// A token of 0 means not subscribed, so enabling the component again does not add a second
// handler; a duplicate instance never subscribes.
void WSClient::OnEnable() {
    if (!m_IsInstance) return;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    if (m_LoadedToken == 0) m_LoadedToken = engine->Scenes().SceneLoaded.Add(this, &WSClient::OnSceneLoaded);
    if (m_UnloadedToken == 0) m_UnloadedToken = engine->Scenes().SceneUnloaded.Add(this, &WSClient::OnSceneUnloaded);
}

void WSClient::StopListening() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (engine && m_LoadedToken != 0) engine->Scenes().SceneLoaded.Remove(m_LoadedToken);
    if (engine && m_UnloadedToken != 0) engine->Scenes().SceneUnloaded.Remove(m_UnloadedToken);
    m_LoadedToken = 0;
    m_UnloadedToken = 0;
}

void WSClient::OnDestroy() {
    // A duplicate leaves here: the lists, the flags and the socket are shared, and clearing them
    // would cut off the instance that was kept.
    if (!m_IsInstance) return;
    StopListening();
    Close();
    Callers.clear();
    Callbacks.clear();
    OnGame = false;
    // Nothing drains the connections any more: they are dropped, and the channel is down until a new instance
    // opens one.
    FailPending(s_Connection, "the channel's component was destroyed");
    Connected = false;
    s_Held.clear();
    s_Closing.clear();
    m_Websocket.reset();
    instance = nullptr;
}

void WSClient::OnSceneLoaded(engine::Scene& /*scene*/, engine::LoadSceneMode /*mode*/) {
    engine::SceneManager& scenes = engine::Engine::Current().Scenes();
    for (Caller* caller : scenes.FindObjectsOfType<Caller>()) AppendNew(Callers, caller);
    for (WebsocketCallbacks* callbacks : scenes.FindObjectsOfType<WebsocketCallbacks>())
        AppendNew(Callbacks, callbacks);
}

void WSClient::OnSceneUnloaded(engine::Scene& /*scene*/) {
    Callers.clear();
    Callbacks.clear();
}

// Clearing the flag lets the next Update replay the held frames and drain the current socket
// again.
void WSClientEnablerService::Awake() { WSClient::OnGame = false; }

// ---- The connection.

engine::Task<void> WSClient::InitWebSocket() {
    engine::TaskCompletionSource<void> pending;
    // Who connects is read now, not when the connection opens.
    std::shared_ptr<Profile> profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    if (!profile) {
        engine::Log::Error("[websocket] no stored profile: the channel cannot say who connects");
        pending.SetException(std::make_exception_ptr(WebsocketError()));
        return pending.Task();
    }
    const std::string userId = profile->UserId();
    const std::string wsToken = Core::GetStoredValue<std::string>(PreferenceKeys::Ws);

    // The previous connection is closed; from here on its notices are ignored and its task has failed.
    if (m_Websocket) {
        m_Websocket->Close();
        // The old socket is parked, not destroyed, so that DrainClosing can go on dispatching its
        // queue until it reports Closed.
        s_Closing.push_back(std::move(m_Websocket));
    }
    // This must come before the new source is stored, or the new attempt's own task would fail.
    FailPending(s_Connection, "its connection was replaced");
    // Handlers capture this number: after a step from 3 to 4, a late close notice of connection 3
    // no longer matches s_Connection and cannot clear Connected for connection 4.
    const std::uint64_t connection = ++s_Connection;
    Connected = false;
    s_Pending = pending;

    m_Websocket = std::make_shared<engine::WebSocket>(ZentrikEnvironment::ws());
    m_Websocket->OnOpen.Add([connection, userId, wsToken] { OnOpen(connection, userId, wsToken); });
    m_Websocket->OnError.Add([connection](const std::string& reason) { OnError(connection, reason); });
    m_Websocket->OnClose.Add([connection](int code) { OnClose(connection, code); });
    m_Websocket->OnMessage.Add(
        [connection](const engine::WebSocketMessage& message) { OnMessage(connection, message); });
    m_Websocket->Connect();
    TimeOut(pending, connection);
    return pending.Task();
}

// Runs beside the connection and races its answer: whichever completes the source first wins. A
// timeout only ends the waiting; the socket is not closed, and a late answer to "/connect" still
// sets Connected.
engine::FireAndForget WSClient::TimeOut(engine::TaskCompletionSource<void> pending, std::uint64_t connection) {
    engine::Task<void> wait = engine::Delay(kConnectTimeoutSeconds);
    co_await wait;
    if (!pending.TrySetException(std::make_exception_ptr(WebsocketError()))) co_return;
    engine::Log::Warning("[websocket] no answer to /connect within 10 s; going on without the channel");
    if (connection == s_Connection) s_Pending.reset();
}

// Does nothing for an old connection number or when no task is waiting. An error followed by a
// close therefore warns once: the first call empties s_Pending and the second returns at once.
void WSClient::FailPending(std::uint64_t connection, const std::string& why) {
    if (connection != s_Connection || !s_Pending) return;
    if (s_Pending->TrySetException(std::make_exception_ptr(WebsocketError())))
        engine::Log::Warning("[websocket] the channel did not connect: " + why);
    s_Pending.reset();
}

// Text is dropped without notice, not queued, before the "/connect" answer and after an error or
// close.
void WSClient::Send(const std::string& text) {
    if (Connected && m_Websocket) m_Websocket->SendText(text);
}

void WSClient::Close() {
    if (m_Websocket) m_Websocket->Close();
}

void WSClient::OnOpen(std::uint64_t connection, const std::string& userId, const std::string& wsToken) {
    if (connection != s_Connection || !m_Websocket) return;
    // Sent directly: Send refuses until the answer sets Connected.
    m_Websocket->SendText(JsonBuilder::BuildJson({{"route", kConnectRoute}, {"body", ConnectBody{userId, wsToken}}}));
}

void WSClient::OnError(std::uint64_t connection, const std::string& reason) {
    if (connection != s_Connection) return;
    Connected = false;
    FailPending(connection, "the connection failed (" + reason + ")");
}

void WSClient::OnClose(std::uint64_t connection, int code) {
    if (connection != s_Connection) return;
    Connected = false;
    FailPending(connection, "the connection closed (code " + std::to_string(code) + ") before the answer");
}

void WSClient::OnMessage(std::uint64_t connection, const engine::WebSocketMessage& message) {
    if (connection != s_Connection) return;
    if (message.binary) {
        engine::Log::Error("[websocket] a binary frame of " + std::to_string(message.data.size()) +
                           " bytes was dropped: the channel speaks JSON text");
        return;
    }
    // A frame that came after one that started a match waits with those behind it.
    if (OnGame || !s_Held.empty()) {
        // The number travels with the text, so that a frame still held when its connection is
        // replaced is thrown away in HandleHeldFrames.
        s_Held.push_back(HeldFrame{connection, message.data});
        return;
    }
    HandleFrame(message.data);
}

// ---- Frames.

void WSClient::HandleFrame(const std::string& text) {
    // Declared outside the try so that the handlers below can name the route of a frame that
    // failed after it was read.
    std::string route;
    try {
        const nlohmann::json document = engine::json::ParseJson(text);
        const JsonValue frame(document);
        route = frame.GetString("route");
        auto response = document.find("response");
        // Required of every frame, "/connect" included: an answer without it does not connect the
        // channel, and the waiting task is left to the timeout or a later failure.
        if (response == document.end()) throw engine::json::JsonReadError("response", "the member is missing");
        if (route == kConnectRoute) {
            // Set before the task completes, so that code resumed by it can already use Send.
            Connected = true;
            if (s_Pending) s_Pending->TrySetResult();
            s_Pending.reset();
            engine::Log::Info("[websocket] connected");
            return;
        }
        Dispatch(route, *response);
    } catch (const std::exception& failure) {
        engine::Log::Error("[websocket] a frame" + (route.empty() ? std::string() : " of route " + route) +
                           " was dropped: " + failure.what());
    } catch (...) {
        engine::Log::Error("[websocket] a frame" + (route.empty() ? std::string() : " of route " + route) +
                           " was dropped: its receiver threw");
    }
}

// Callback components come first, then the callers whose Route() equals the route; a frame may
// reach both. If a callback component throws, no caller sees the frame.
void WSClient::Dispatch(const std::string& route, const nlohmann::json& response) {
    const JsonValue members(response, "response");
    if (!Deliver<TeamCallbacks>(kTeamRoutes, route, members)) Deliver<FriendCallbacks>(kFriendRoutes, route, members);
    const std::vector<engine::Ref<Caller>> callers = Callers;
    for (const engine::Ref<Caller>& listed : callers) {
        Caller* caller = listed.Get();
        if (caller && caller->Route() == route) caller->OnResponse(response);
    }
}

void WSClient::HandleHeldFrames() {
    // OnGame is read again on each pass. With A, B and C held, if A's receiver sets OnGame, B and
    // C stay queued, in order, until it is cleared.
    while (!s_Held.empty() && !OnGame) {
        HeldFrame held = std::move(s_Held.front());
        s_Held.pop_front();
        if (held.connection == s_Connection) HandleFrame(held.text);
    }
}

void WSClient::DrainClosing() {
    if (s_Closing.empty()) return;
    // A copy: a notice handler may start another connection.
    const std::vector<std::shared_ptr<engine::WebSocket>> closing = s_Closing;
    for (const std::shared_ptr<engine::WebSocket>& socket : closing) socket->DispatchMessageQueue();
    // Erased from the member list, not the copy, so a socket parked during the dispatch above
    // stays until it has closed itself.
    std::erase_if(s_Closing, [](const std::shared_ptr<engine::WebSocket>& socket) {
        return socket->State() == engine::WebSocketState::Closed;
    });
}

void WSClient::Update() {
    // Closing sockets are drained even while OnGame is set, but the current one is not: its
    // messages stay undispatched until the flag is cleared.
    DrainClosing();
    if (OnGame) return;
    HandleHeldFrames();
    // A replayed frame may have started another match; new frames must then not overtake those
    // still held.
    if (OnGame || !s_Held.empty()) return;
    // Held by a local for the drain: a receiver may replace the connection meanwhile.
    if (const std::shared_ptr<engine::WebSocket> current = m_Websocket) current->DispatchMessageQueue();
}

}  // namespace zk
