#pragma once
// The client of the room service: connect with custom authentication, create and join rooms, room and
// player properties with check-and-set, events. See docs/rooms.md.
//
// Threads: every method and every callback belongs to the main thread. The connection receives on its own
// I/O thread and only queues; Service(), called once per frame, hands the queue over and runs the callbacks.
// While the message queue is paused (SetMessageQueueRunning(false)) everything received waits, in order.
//
// One client per process for the game (Default()); tests may make more.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Event.hpp"
#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class WebSocket;
}

namespace engine::rooms {

class NetworkObjects;
class LevelSync;

enum class ClientState { Disconnected, Connecting, ConnectedToMaster, JoiningLobby, JoinedLobby, Joining, InRoom, Leaving, Disconnecting };

enum class DisconnectCause {
    None,
    ExceptionOnConnect,          // the server could not be reached
    DnsExceptionOnConnect,       // the host name did not resolve
    DisconnectByClientLogic,     // Disconnect() was called
    ServerTimeout,               // nothing received for the disconnect time-out
    DisconnectByServerLogic,     // the server closed the connection
    CustomAuthenticationFailed,  // the session token was refused
    Exception,                   // any other failure of the connection
};

const char* ClientStateName(ClientState state);
const char* DisconnectCauseName(DisconnectCause cause);

// The room server's address: plain ws:// for a literal loopback address (127.0.0.0/8, ::1), where nothing
// leaves the machine; wss:// with the certificate and host name checked for any other address, host names
// included.
std::string RoomServiceUrl(const std::string& address, std::uint16_t port);

struct AuthValues {
    std::string userId;  // empty: the server names one
    std::map<std::string, std::string> parameters;  // "api_version", "session_token", "version"
    void AddAuthParameter(const std::string& key, const std::string& value) { parameters[key] = value; }
};

struct RoomOptions {
    int maxPlayers = 0;  // 0 = no limit
    bool isOpen = true;
    bool isVisible = true;
    RoomMap customProperties;
    std::vector<std::string> customRoomPropertiesForLobby;
    int playerTtl = 0;     // ms; 0 = a player who drops leaves at once
    int emptyRoomTtl = 0;  // ms an empty room is kept
    bool publishUserId = false;
};

struct Player {
    int actorNumber = 0;
    std::string userId;  // others' only when the room publishes user ids
    std::string nickName;
    RoomMap customProperties;
    bool isLocal = false;
};

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    RoomMap customProperties;
    std::vector<std::string> propertiesListedInLobby;
    int playerTtl = 0;
    int emptyRoomTtl = 0;
    bool publishUserId = false;
    int masterClientId = 0;
    std::map<int, Player> players;  // by actor number

    [[nodiscard]] const Player* GetPlayer(int actorNumber) const;
    [[nodiscard]] int PlayerCount() const { return static_cast<int>(players.size()); }
};

struct RaiseEventOptions {
    ReceiverGroup receivers = ReceiverGroup::Others;
    std::vector<int> targetActors;  // when set, replaces receivers; -1 is the room's server logic
    EventCaching caching = EventCaching::DoNotCache;
};

class RoomClient {
public:
    RoomClient();
    ~RoomClient();  // drops the connection without a handshake
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // The process-wide client of the game.
    static RoomClient& Default();

    // Connects to RoomServiceUrl(address, port) and authenticates; false (nothing started) unless Disconnected.
    bool ConnectToMaster(const std::string& address, std::uint16_t port, const std::string& appVersion, AuthValues auth);
    // Connects again with the last address, version and authentication values.
    bool ReconnectToMaster();
    // Reconnects and then rejoins the last room as its returning actor (OnJoinedRoom, or OnJoinRoomFailed).
    bool ReconnectAndRejoin();
    // Closes the connection; OnDisconnected(DisconnectByClientLogic) follows.
    void Disconnect();
    // Drains the connection's queue and runs the callbacks; call once per frame. Returns messages handled.
    std::size_t Service();

    // Operations: false when the state does not allow it (nothing is sent). The outcome is a callback.
    bool JoinLobby();
    bool CreateRoom(const std::string& name, const RoomOptions& options);  // "" lets the server name it
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom(const RoomMap& expectedProperties = {}, int expectedMaxPlayers = 0);
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
    // Comes back into a room this user left as inactive (or dropped from) within its player time to live.
    bool RejoinRoom(const std::string& name);
    // becomeInactive: the room keeps this actor for its player time to live, so that it may rejoin.
    bool LeaveRoom(bool becomeInactive = false);
    // An empty value removes a property. With expected values the change is applied only when every expected
    // key holds that value now (an empty expected value: the key is absent); else OnSetPropertiesFailed.
    bool SetRoomProperties(const RoomMap& properties, const RoomMap& expected = {});
    bool SetPlayerProperties(int actorNumber, const RoomMap& properties, const RoomMap& expected = {});
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    bool SetEmptyRoomTtl(int milliseconds);
    // Codes 0 to 199. Reliable, in order.
    bool RaiseEvent(std::uint8_t code, const RoomValue& data, const RaiseEventOptions& options = {});
    // Removes the room's cached events of this code (0 = every code).
    bool RemoveCachedEvents(std::uint8_t code = 0);

    [[nodiscard]] bool IsMessageQueueRunning() const { return m_QueueRunning; }
    void SetMessageQueueRunning(bool running) { m_QueueRunning = running; }
    // The connection fails when nothing arrives for this long (pings keep a live one busy); before connecting.
    void SetDisconnectTimeout(std::chrono::milliseconds timeout) { m_DisconnectTimeout = timeout; }
    // How long an operation waits for its answer (authentication, lobby, create, join, leave, properties).
    // Past it the operation fails as it would on a refusal, with OperationTimedOut: OnCreateRoomFailed,
    // OnJoinRoomFailed, OnJoinRandomFailed or OnSetPropertiesFailed; the authentication and a leave
    // disconnect (ServerTimeout); a lobby join goes back to ConnectedToMaster. An answer that comes later is
    // dropped (a late room join is left again at once).
    void SetOperationTimeout(std::chrono::milliseconds timeout) { m_OperationTimeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds OperationTimeout() const { return m_OperationTimeout; }

    // Times per second the observed state of this client's views is serialized and sent (the send rate caps
    // how often that batch goes out; operations and events are written at once).
    void SetSendRate(int perSecond);
    [[nodiscard]] int SendRate() const { return m_SendRate; }
    void SetSerializationRate(int perSecond);
    [[nodiscard]] int SerializationRate() const { return m_SerializationRate; }
    // Smoothed round-trip time to the server in ms, at least 1 once measured (0 before the first
    // measurement). Measured with a ServerTime request every second while connected.
    [[nodiscard]] int RoundTripTime() const { return m_RoundTripTime; }
    // The server's clock in ms (since the server started; wraps as an int32), as estimated here: the last
    // ServerTime answer plus half its round trip plus the time since (before the first answer, the
    // authentication answer's); 0 when not connected.
    [[nodiscard]] int ServerTimestamp() const;
    // The region the server reported when authenticating ("" before).
    [[nodiscard]] const std::string& Region() const { return m_Region; }
    // "address:port" of the current (or last) connection.
    [[nodiscard]] std::string ServerAddress() const;
    // The room last joined ("" before any).
    [[nodiscard]] const std::string& LastRoomName() const { return m_LastRoomName; }

    // Network views, remote calls and instantiation; scene synchronisation.
    NetworkObjects& Network() { return *m_Network; }
    LevelSync& Levels() { return *m_Levels; }

    void SetNickName(std::string nick) { m_NickName = std::move(nick); }
    [[nodiscard]] const std::string& NickName() const { return m_NickName; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& AppVersion() const { return m_AppVersion; }
    [[nodiscard]] const AuthValues& Auth() const { return m_Auth; }

    [[nodiscard]] ClientState State() const { return m_State; }
    [[nodiscard]] bool IsConnected() const { return m_State != ClientState::Disconnected; }
    [[nodiscard]] bool IsConnectedAndReady() const;
    [[nodiscard]] bool InRoom() const { return m_State == ClientState::InRoom; }
    [[nodiscard]] bool InLobby() const { return m_State == ClientState::JoinedLobby; }
    [[nodiscard]] const Room* CurrentRoom() const { return m_Room ? &*m_Room : nullptr; }
    [[nodiscard]] const Player* LocalPlayer() const;
    [[nodiscard]] int LocalActorNumber() const { return m_ActorNumber; }
    [[nodiscard]] bool IsMasterClient() const;
    [[nodiscard]] DisconnectCause LastDisconnectCause() const { return m_LastCause; }

    // Callbacks, on the main thread during Service() only.
    Event<> OnConnectedToMaster;
    Event<DisconnectCause> OnDisconnected;
    Event<const std::string&> OnCustomAuthenticationFailed;
    Event<> OnJoinedLobby;
    Event<> OnCreatedRoom;  // before OnJoinedRoom, for the creator
    Event<> OnJoinedRoom;
    Event<int, const std::string&> OnCreateRoomFailed;  // return code, message
    Event<int, const std::string&> OnJoinRoomFailed;
    Event<int, const std::string&> OnJoinRandomFailed;
    Event<> OnLeftRoom;
    Event<const Player&> OnPlayerEnteredRoom;
    Event<const Player&> OnPlayerLeftRoom;
    Event<const Player&> OnMasterClientSwitched;  // the new master client
    Event<const RoomMap&> OnRoomPropertiesUpdate;  // the changes
    Event<const Player&, const RoomMap&> OnPlayerPropertiesUpdate;
    Event<int, const std::string&> OnSetPropertiesFailed;
    Event<std::uint8_t, const RoomValue&, int> OnEvent;  // code, data, sender actor (0 = the server)

private:
    struct Opened {};
    struct Failed {
        std::string text;
    };
    struct Closed {
        int code = 0;
    };
    struct TimedOut {
        std::uint8_t op = 0;
    };
    using Incoming = std::variant<Opened, RoomMessage, Failed, Closed, TimedOut>;

    friend class NetworkObjects;
    friend struct RoomClientTestAccess;  // tests: raw client-layer events
    // The client layer's own events (codes IsClientRaisableEvent allows, 200 and up included).
    bool RaiseInternalEvent(std::uint8_t code, const RoomValue& data, const RaiseEventOptions& options);
    bool Send(std::uint8_t op, RoomMap params);
    bool SendJoin(std::uint8_t op, RoomMap params);
    RoomMap OptionsMap(const RoomOptions& options) const;
    void Handle(const Incoming& item);
    void HandleResponse(const RoomMessage& m);
    void HandleTimeout(std::uint8_t op);
    // A response as it arrives: false when it answers an operation that has timed out (it is dropped).
    bool TakeAnswer(const RoomMessage& m);
    void CheckOperationTimeouts(std::chrono::steady_clock::time_point now);
    void HandleEvent(const RoomMessage& m);
    void EnterRoom(const RoomMessage& m);
    void Finish(DisconnectCause cause);
    // Forgets what belongs to one connection (its queue, room, actor, clock requests); the last values stay.
    void ForgetSession();
    // Clock plumbing: the ServerTime request and its answer (handled as it is drained, paused queue or not).
    void RequestServerTime(std::chrono::steady_clock::time_point now);
    void HandleServerTime(const RoomMessage& m);
    void SetServerTime(std::int32_t serverTime, double halfRoundTripMs);

    struct TimeRequest {
        std::int32_t clientTime = 0;
        std::chrono::steady_clock::time_point sent;
    };
    // An operation sent and not answered yet (answers come in order, per operation code).
    struct PendingOperation {
        std::uint8_t op = 0;
        std::chrono::steady_clock::time_point deadline;
        bool timedOut = false;  // failed already; its late answer is dropped
        bool silent = false;    // a leave of a room joined too late: nobody hears of it
    };

    std::unique_ptr<WebSocket> m_Socket;
    std::deque<Incoming> m_Inbox;
    ClientState m_State = ClientState::Disconnected;
    ClientState m_StateBeforeJoin = ClientState::ConnectedToMaster;
    bool m_Opened = false;
    bool m_QueueRunning = true;
    bool m_Servicing = false;
    std::optional<DisconnectCause> m_Cause;
    DisconnectCause m_LastCause = DisconnectCause::None;
    std::chrono::milliseconds m_DisconnectTimeout{10000};
    std::chrono::milliseconds m_OperationTimeout{10000};
    std::deque<PendingOperation> m_Pending;
    std::string m_AppVersion;
    AuthValues m_Auth;
    std::string m_UserId;
    std::string m_NickName;
    std::optional<Room> m_Room;
    int m_ActorNumber = 0;
    std::string m_Address;
    std::uint16_t m_Port = 0;
    std::string m_LastRoomName;
    bool m_RejoinAfterConnect = false;
    std::string m_Region;
    int m_SendRate = 30;
    int m_SerializationRate = 10;
    int m_RoundTripTime = 0;
    double m_RoundTripMs = 0;  // the smoothed value, unrounded
    bool m_Authenticated = false;
    const std::chrono::steady_clock::time_point m_ClockStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_LastTimeRequest{};
    std::deque<TimeRequest> m_TimeRequests;  // sent, not yet answered
    bool m_HasServerTime = false;
    std::int32_t m_ServerTimeBase = 0;  // the server's clock at m_ServerTimeAt
    std::chrono::steady_clock::time_point m_ServerTimeAt{};
    std::unique_ptr<NetworkObjects> m_Network;
    std::unique_ptr<LevelSync> m_Levels;
};

}  // namespace engine::rooms
