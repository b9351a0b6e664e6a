/*
 * Wraps one room client for the rest of the game: static calls create, join and leave rooms, and
 * the client's callbacks go back out as named EventBus events. Several controllers may be enabled
 * at once, but one at a time subscribes, so an event is not published twice. The join target and
 * current room id are static, shared by the join calls, the retry after a refusal and the leave
 * handling. SetClient belongs before a controller is enabled, since a subscription stays with the
 * client it was made on.
 */
#include "match/flow/RoomController.hpp"

#include <algorithm>

#include "engine/Application.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

using engine::EventBus;
using engine::rooms::Player;
using engine::rooms::RoomClient;
using engine::rooms::RoomMap;
using engine::rooms::RoomValue;

namespace {

RoomClient* s_Client = nullptr;
// The room a named join last asked for: a refused join is retried there.
std::string s_JoinTarget;
// Enabled controllers in the order they were enabled; the first forwards the client's callbacks.
std::vector<RoomController*> s_Enabled;

constexpr std::uint16_t kActiveMemberCode = 32746;

}  // namespace

void RoomController::SetClient(RoomClient* client) { s_Client = client; }

RoomClient& RoomController::Client() { return s_Client ? *s_Client : RoomClient::Default(); }

// Reads the static IsPrivate at the moment of the call, so it must be set beforehand. With m_First
// true the room starts closed; with IsPrivate true it is hidden.
engine::rooms::RoomOptions RoomController::Options(const RoomSettings& settings) {
    engine::rooms::RoomOptions options;
    options.publishUserId = true;
    options.playerTtl = 0;
    options.emptyRoomTtl = 60000;
    options.isOpen = !settings.m_First;
    options.isVisible = !IsPrivate;
    options.maxPlayers = settings.m_MaxPlayers;
    options.customProperties = {
        {FIRST_PROP_KEY, RoomValue{settings.m_First}},
        {GAME_MODE_ID, RoomValue{settings.m_GameModeId}},
        {PRIVATE_ROOM_PROP_KEY, RoomValue{IsPrivate}},
        {DEV_PROP_KEY, RoomValue{std::int32_t{0}}},
        {APP_VERSION_KEY, RoomValue{engine::Application::Version()}},
    };
    options.customRoomPropertiesForLobby = Keys();
    return options;
}

std::vector<std::string> RoomController::Keys() { return {GAME_MODE_ID}; }

bool RoomController::CreateRoom(const RoomSettings& settings) { return CreateRoom("", settings); }

bool RoomController::CreateRoom(const std::string& roomName, const RoomSettings& settings) {
    return Client().CreateRoom(roomName, Options(settings));
}

bool RoomController::EnterRoom(const RoomSettings& settings) {
    if (settings.m_First) return CreateRoom(settings);
    // A random join matches on these values, so keys and value types have to stay in step with
    // those written by Options().
    const RoomMap expected = {
        {FIRST_PROP_KEY, RoomValue{settings.m_First}},
        {GAME_MODE_ID, RoomValue{settings.m_GameModeId}},
        {APP_VERSION_KEY, RoomValue{engine::Application::Version()}},
        {PRIVATE_ROOM_PROP_KEY, RoomValue{IsPrivate}},
        {DEV_PROP_KEY, RoomValue{std::int32_t{0}}},
    };
    return Client().JoinRandomRoom(expected, settings.m_MaxPlayers);
}

bool RoomController::EnterRoom(const std::string& roomName) {
    // Noted before the call because the failure callback brings only a code and a message, not the
    // room's name.
    s_JoinTarget = roomName;
    return Client().JoinRoom(roomName);
}

bool RoomController::RejoinRoom(const std::string& roomName) {
    s_JoinTarget = roomName;
    return Client().RejoinRoom(roomName);
}

void RoomController::ExitRoom() {
    RoomClient& client = Client();
    if (!client.InRoom()) return;
    if (const Player* local = client.LocalPlayer(); local && !local->customProperties.empty()) {
        // An empty value under each key held removes it; this has to be sent while still in the
        // room.
        RoomMap removal;
        for (const auto& [key, value] : local->customProperties) removal.emplace(key, RoomValue{});
        client.SetPlayerProperties(local->actorNumber, removal);
    }
    client.LeaveRoom(false);
}

void RoomController::CloseRoom() {
    if (Client().InRoom()) Client().SetRoomVisible(false);
}

void RoomController::ForgetCurrentRoom() {
    m_CurrentRoomId.reset();
    s_JoinTarget.clear();
}

void RoomController::Awake() {}

void RoomController::OnEnable() {
    s_Enabled.push_back(this);
    // Later controllers just wait in the list; the one at the front does the forwarding.
    if (s_Enabled.front() == this) Subscribe();
}

void RoomController::OnDisable() {
    // Read before Unsubscribe(), which clears it. This controller must also be off the list before
    // front() is taken, or it would subscribe itself again.
    const bool wasForwarding = m_Subscribed != nullptr;
    Unsubscribe();
    std::erase(s_Enabled, this);
    if (wasForwarding && !s_Enabled.empty()) s_Enabled.front()->Subscribe();
}

void RoomController::OnDestroy() {
    Unsubscribe();
    std::erase(s_Enabled, this);
}

void RoomController::Subscribe() {
    if (m_Subscribed) return;
    RoomClient& client = Client();
    m_Subscribed = &client;
    // Pairs each subscription with its own removal. The event is captured by reference, so the
    // client has to outlive the subscription.
    auto keep = [this](auto& event, engine::EventToken token) {
        m_Unsubscribe.emplace_back([&event, token] { event.Remove(token); });
    };
    keep(client.OnConnectedToMaster,
         client.OnConnectedToMaster.Add([] { EventBus::Execute("OnConnectedToMasterClient"); }));
    keep(client.OnJoinRandomFailed,
         client.OnJoinRandomFailed.Add([](int, const std::string&) { EventBus::Execute("OnJoinRandomFailed"); }));
    keep(client.OnJoinRoomFailed,
         client.OnJoinRoomFailed.Add([this](int code, const std::string& m) { OnJoinFailed(code, m); }));
    keep(client.OnJoinedRoom, client.OnJoinedRoom.Add([this] { OnJoined(); }));
    keep(client.OnPlayerEnteredRoom, client.OnPlayerEnteredRoom.Add([](const Player& player) {
        EventBus::Execute<Player>("OnOtherPlayerJoinedRoom", player);
    }));
    keep(client.OnPlayerLeftRoom, client.OnPlayerLeftRoom.Add([](const Player& player) {
        EventBus::Execute<Player>("OnOtherPlayerLeftRoom", player);
    }));
    keep(client.OnLeftRoom, client.OnLeftRoom.Add([this] { OnLeft(); }));
    keep(client.OnCreateRoomFailed,
         client.OnCreateRoomFailed.Add([this](int code, const std::string& m) { OnCreateFailed(code, m); }));
    keep(client.OnCreatedRoom, client.OnCreatedRoom.Add([this] { OnCreated(); }));
}

void RoomController::Unsubscribe() {
    for (auto& remove : m_Unsubscribe) remove();
    m_Unsubscribe.clear();
    m_Subscribed = nullptr;
}

void RoomController::OnJoinFailed(int code, const std::string& message) {
    const std::string target = !s_JoinTarget.empty() ? s_JoinTarget : m_CurrentRoomId.value_or("");
    // Only the low 16 bits are compared, so 32746 and -32790 (65536 - 32790 = 32746) both match.
    // Any other code, used-up retries or an unknown target falls through to the failure event.
    if (static_cast<std::uint16_t>(code) == kActiveMemberCode && JoinRetries < kMaxJoinRetries && !target.empty()) {
        ++JoinRetries;
        engine::Log::Warning("[rooms] joining " + target + " refused: still an active member (" + message +
                             "); retry " + std::to_string(JoinRetries) + " in 3 s");
        StartRoutine(RetryJoin(engine::Ref<RoomController>(this), target));
        EventBus::Execute("OnRetryJoinRoom", JoinRetries);
        return;
    }
    EventBus::Execute("OnJoinRoomFailed");
}

engine::Routine RoomController::RetryJoin(engine::Ref<RoomController> self, std::string roomName) {
    co_await engine::WaitSeconds{kJoinRetryDelaySeconds};
    // The controller may have been destroyed during the wait; then the retry is dropped.
    if (!self) co_return;
    EnterRoom(roomName);
}

void RoomController::OnJoined() {
    // Kept as the fallback target for a refused join that has no named room noted.
    if (const auto* room = Client().CurrentRoom()) m_CurrentRoomId = room->name;
    // A successful join gives the next refusal the full number of retries again.
    JoinRetries = 0;
    EventBus::Execute("OnJoinedRoom");
}

void RoomController::OnLeft() {
    // A room left on purpose is over for this player: a reconnection must not lead back into it.
    ForgetCurrentRoom();
    EventBus::Execute("OnLeftedRoom");
    OnRoomLeft();
}

void RoomController::OnCreateFailed(int code, const std::string& message) {
    EventBus::Execute("OnCreateRoomFailed");
    // The code is reported as a signed 16-bit number: 40000 would be sent as -25536.
    ServerEventDispatcher::Send("on_create_room_failed",
                                std::to_string(static_cast<std::int16_t>(code)) + " and message " + message);
}

void RoomController::OnCreated() {
    if (IsPrivate) {
        const auto* room = Client().CurrentRoom();
        // The code and room id go out before the general event, so private-room listeners are
        // served first. Without a current room the id is empty.
        OnPrivateRoomCreated(CreatedPrivateRoomTag, room ? room->name : std::string());
    }
    EventBus::Execute("OnCreatedRoom");
}

}  // namespace zk
