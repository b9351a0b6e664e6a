/*
 * Runs the client side of a room service over one WebSocket: connecting, authenticating, lobby and
 * room membership, properties, events and the server clock. Calls such as JoinRoom() check the
 * state, send a request and return at once; the outcome comes later as an On... callback. Socket
 * handlers put what arrives into m_Inbox, and Service(), which the owner has to call regularly,
 * drains that queue through Handle(), where state changes and callbacks happen in order of
 * arrival. m_Pending records each request that awaits an answer, so that TakeAnswer() can match it
 * and CheckOperationTimeouts() can expire it. Clock answers and the authentication request bypass
 * the queue, so pausing it does not disturb them.
 */
#include "engine/rooms/RoomClient.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"
#include "engine/net/WebSocket.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "engine/rooms/NetworkObjects.hpp"

namespace engine::rooms {

namespace {

RoomMap ToMap(const std::map<std::string, std::string>& strings) {
    RoomMap out;
    for (const auto& [k, v] : strings) out[k] = RoomValue{v};
    return out;
}

// The least time between two clock measurements that Service() starts; the authentication answer
// starts one of its own at once.
constexpr std::chrono::seconds kServerTimeInterval{1};
// When more requests than this wait, the oldest goes first, and a later answer to it is logged as
// an answer to no request.
constexpr std::size_t kMaxTimeRequests = 16;

// The operations the server answers (a raised event is answered only when refused).
bool IsAnswered(std::uint8_t op) {
    // An operation listed here gets an entry in m_Pending and so a time-out. ServerTime is left
    // out because its answers are taken before TakeAnswer(), and a raised event because its
    // success brings no answer, so each one would seem to time out.
    switch (op) {
        case OperationCode::Authenticate:
        case OperationCode::JoinLobby:
        case OperationCode::CreateRoom:
        case OperationCode::JoinRoom:
        case OperationCode::JoinRandom:
        case OperationCode::LeaveRoom:
        case OperationCode::SetProperties:
            return true;
        default:
            return false;
    }
}

// The operations whose successful answer means that the server has put this client in a room,
// which is why TakeAnswer() has to leave again when such an answer is late.
bool IsJoin(std::uint8_t op) {
    return op == OperationCode::CreateRoom || op == OperationCode::JoinRoom || op == OperationCode::JoinRandom;
}

bool IsLoopbackLiteral(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Adds with int32 wrap-around (the protocol's timestamps wrap).
std::int32_t WrapAdd(std::int32_t a, std::int64_t b) {
    // The sum is made in unsigned arithmetic, where wrapping is defined; signed overflow would be
    // undefined behaviour. So 2147483647 plus 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(static_cast<std::uint64_t>(b)));
}

// A record that is not a map gives a default Player, and missing fields become 0 or empty. Callers
// therefore have to be ready for actor number 0.
Player ReadPlayer(const RoomValue& record, int localActor) {
    Player p;
    if (const RoomMap* m = record.Get<RoomMap>()) {
        p.actorNumber = FieldOf(*m, RoomParam::Actor).IntOr(0);
        p.userId = FieldOf(*m, RoomParam::UserId).StringOr();
        p.nickName = FieldOf(*m, RoomParam::Nick).StringOr();
        p.customProperties = FieldOf(*m, RoomParam::Props).Or<RoomMap>({});
    }
    // Actor 0 means no actor, so without the second test a record lacking its number would pass
    // for the local player while m_ActorNumber is still 0.
    p.isLocal = p.actorNumber == localActor && localActor != 0;
    return p;
}

}  // namespace

const char* ClientStateName(ClientState state) {
    switch (state) {
        case ClientState::Disconnected: return "Disconnected";
        case ClientState::Connecting: return "Connecting";
        case ClientState::ConnectedToMaster: return "ConnectedToMaster";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::InRoom: return "InRoom";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, which lets
    // a compiler warn when a new state is not named here.
    return "Unknown";
}

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
        case DisconnectCause::DnsExceptionOnConnect: return "DnsExceptionOnConnect";
        case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
        case DisconnectCause::ServerTimeout: return "ServerTimeout";
        case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
        case DisconnectCause::CustomAuthenticationFailed: return "CustomAuthenticationFailed";
        case DisconnectCause::Exception: return "Exception";
    }
    return "Unknown";
}

std::string RoomServiceUrl(const std::string& address, std::uint16_t port) {
    std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return std::string(IsLoopbackLiteral(address) ? "ws://" : "wss://") + host + ":" + std::to_string(port) +
           kRoomServicePath;
}

// The pointer leads into the players map, so it is good only until that player leaves or the room
// is dropped. Copy the Player to keep it longer.
const Player* Room::GetPlayer(int actorNumber) const {
    auto it = players.find(actorNumber);
    return it == players.end() ? nullptr : &it->second;
}

RoomClient::RoomClient()
    : m_Network(std::make_unique<NetworkObjects>(*this)), m_Levels(std::make_unique<LevelSync>(*this)) {}
// Defined here because unique_ptr needs the full NetworkObjects and LevelSync types to delete
// them.
RoomClient::~RoomClient() = default;

RoomClient& RoomClient::Default() {
    static RoomClient client;
    return client;
}

// The resting states. The others wait for an answer, an open or a close, and the operations below
// refuse to start in them.
bool RoomClient::IsConnectedAndReady() const {
    return m_State == ClientState::ConnectedToMaster || m_State == ClientState::JoinedLobby ||
           m_State == ClientState::InRoom;
}

// Null outside a room, and also when the server's player list held no record for this actor.
const Player* RoomClient::LocalPlayer() const { return m_Room ? m_Room->GetPlayer(m_ActorNumber) : nullptr; }

// The test against 0 matters when the server named no master: masterClientId is then 0 as well,
// and the two would compare equal.
bool RoomClient::IsMasterClient() const { return m_Room && m_ActorNumber != 0 && m_Room->masterClientId == m_ActorNumber; }

// True means only that an attempt has begun. Success is reported by OnConnectedToMaster and
// failure by OnDisconnected, both from Service(), and a new attempt is refused until the earlier
// session has reached Disconnected.
bool RoomClient::ConnectToMaster(const std::string& address, std::uint16_t port, const std::string& appVersion,
                                 AuthValues auth) {
    if (m_State != ClientState::Disconnected) {
        Log::Warning(std::string("[rooms] ConnectToMaster ignored: the client is ") + ClientStateName(m_State));
        return false;
    }
    m_Address = address;
    m_Port = port;
    m_AppVersion = appVersion;
    m_Auth = std::move(auth);
    // Stands until the authentication answer, which may name another user id.
    m_UserId = m_Auth.userId;
    // Also clears m_RejoinAfterConnect, so a caller that wants a rejoin has to set that flag after
    // this method returns.
    ForgetSession();
    m_Opened = false;
    // Zero marks that there is no sample yet; HandleServerTime() then takes the first one
    // unaveraged.
    m_RoundTripTime = 0;
    m_RoundTripMs = 0;
    WebSocketSettings settings = WebSocket::DefaultSettings();
    settings.idleTimeout = m_DisconnectTimeout;
    m_Socket = std::make_unique<WebSocket>(RoomServiceUrl(address, port), settings);
    // The handlers are added before Connect(), so that no event of the new socket can come before
    // there is someone to hear it.
    m_Socket->OnOpen.Add([this] {
        // Connection plumbing, not a room message: the authentication goes out at once, paused or not.
        m_Opened = true;
        Send(OperationCode::Authenticate, RoomMap{{RoomParam::Auth, RoomValue{ToMap(m_Auth.parameters)}},
                                                  {RoomParam::UserId, RoomValue{m_Auth.userId}},
                                                  {RoomParam::AppVersion, RoomValue{m_AppVersion}}});
    });
    // A message that cannot be decoded is logged and skipped, and the connection stays up. An
    // answer that TakeAnswer() keeps back does not reach the inbox, so the game hears nothing of
    // it.
    m_Socket->OnMessage.Add([this](const WebSocketMessage& message) {
        std::string error;
        std::optional<RoomMessage> m = TryDecodeRoomMessage(message.data, &error);
        if (!m) return Log::Error("[rooms] malformed message from the server dropped: " + error);
        // Clock plumbing, like the open: measured now, paused queue or not, and never a callback.
        if (m->kind == RoomMessageKind::Response && m->code == OperationCode::ServerTime) return HandleServerTime(*m);
        if (m->kind == RoomMessageKind::Response && !TakeAnswer(*m)) return;
        m_Inbox.emplace_back(std::move(*m));
    });
    // Failures and closes join the same queue as messages, so whatever arrived before them is
    // handled first.
    m_Socket->OnError.Add([this](const std::string& text) { m_Inbox.emplace_back(Failed{text}); });
    m_Socket->OnClose.Add([this](int code) { m_Inbox.emplace_back(Closed{code}); });
    m_State = ClientState::Connecting;
    m_Socket->Connect();
    return true;
}

bool RoomClient::ReconnectToMaster() {
    if (m_Address.empty()) {
        Log::Warning("[rooms] ReconnectToMaster ignored: there was no earlier connection");
        return false;
    }
    // The same user as before, also when the server named it: a rejoin finds its actor by user id.
    AuthValues auth = m_Auth;
    if (!m_UserId.empty()) auth.userId = m_UserId;
    // The strings passed are the very members that ConnectToMaster() assigns them to.
    // Self-assignment leaves a std::string intact, so the address and version survive.
    return ConnectToMaster(m_Address, m_Port, m_AppVersion, std::move(auth));
}

bool RoomClient::ReconnectAndRejoin() {
    // m_LastRoomName outlives both leaving a room and losing the connection, because
    // ForgetSession() does not touch it.
    if (m_LastRoomName.empty()) {
        Log::Warning("[rooms] ReconnectAndRejoin ignored: no room was joined before");
        return false;
    }
    // This has to come before the flag is set: connecting clears the flag along with the rest of
    // the old session.
    if (!ReconnectToMaster()) return false;
    // The rejoin goes out with the authentication answer (HandleResponse).
    m_RejoinAfterConnect = true;
    return true;
}

// An IPv6 address is not bracketed here, unlike in RoomServiceUrl().
std::string RoomClient::ServerAddress() const {
    return m_Address.empty() ? std::string() : m_Address + ":" + std::to_string(m_Port);
}

// Adds the local time that has passed since the last clock setting to the server time stored then:
// a base of 5000 read 250 ms later gives 5250. The result wraps to negative values, so compare two
// timestamps by their wrapped difference, not by size. Without a known clock it is 0.
int RoomClient::ServerTimestamp() const {
    if (!m_HasServerTime || m_State == ClientState::Disconnected) return 0;
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_ServerTimeAt);
    return WrapAdd(m_ServerTimeBase, since.count());
}

void RoomClient::RequestServerTime(std::chrono::steady_clock::time_point now) {
    // Set before sending, so that a failed send also waits a full interval and is not tried again
    // on each Service() call.
    m_LastTimeRequest = now;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_ClockStart).count();
    // Serves as the key of the request: the answer brings it back, and HandleServerTime() finds
    // the send time by it.
    std::int32_t clientTime = WrapAdd(0, ms);
    if (!Send(OperationCode::ServerTime, RoomMap{{RoomParam::ClientTime, RoomValue{clientTime}}})) return;
    m_TimeRequests.push_back({clientTime, now});
    // Unanswered ones (there should be none) do not pile up.
    while (m_TimeRequests.size() > kMaxTimeRequests) m_TimeRequests.pop_front();
}

// Matches the answer to its request by the returned client time and derives the round trip from
// the local steady clock. A request sent at 1000 ms and answered at 1080 ms gives a sample of 80,
// and the server's time is taken to be 40 ms older than now.
void RoomClient::HandleServerTime(const RoomMessage& m) {
    const std::int32_t* serverTime = m.Param(RoomParam::ServerTime).Get<std::int32_t>();
    const std::int32_t* clientTime = m.Param(RoomParam::ClientTime).Get<std::int32_t>();
    if (m.returnCode != RoomError::Ok || !serverTime || !clientTime)
        return Log::Error("[rooms] bad ServerTime answer dropped (" + std::to_string(m.returnCode) + "): " + m.debugMessage);
    auto it = std::find_if(m_TimeRequests.begin(), m_TimeRequests.end(),
                           [&](const TimeRequest& r) { return r.clientTime == *clientTime; });
    if (it == m_TimeRequests.end()) return Log::Error("[rooms] ServerTime answer to no request dropped");
    auto now = std::chrono::steady_clock::now();
    double sample = std::chrono::duration<double, std::milli>(now - it->sent).count();
    // The sample is taken before this, since erasing invalidates the iterator. The range includes
    // the matched request itself.
    m_TimeRequests.erase(m_TimeRequests.begin(), it + 1);  // answers come in order: earlier ones are lost
    // The first sample as it is, then a running average that follows a quarter of each change.
    m_RoundTripMs = m_RoundTripTime == 0 ? sample : m_RoundTripMs + (sample - m_RoundTripMs) / 4;
    // At least 1, because 0 stands for no sample. On a fast local link 0.3 ms would round to 0 and
    // the next answer would restart the average. As an example of the averaging, 80 followed by a
    // sample of 120 gives 80 + 40 / 4 = 90.
    m_RoundTripTime = std::max(1, static_cast<int>(std::lround(m_RoundTripMs)));
    SetServerTime(*serverTime, sample / 2);
}

// Stores the server time together with the local instant it holds for; ServerTimestamp() needs
// both from the same moment. The half round trip makes up for the answer's time on the way and is
// 0 while no measurement exists.
void RoomClient::SetServerTime(std::int32_t serverTime, double halfRoundTripMs) {
    m_ServerTimeBase = WrapAdd(serverTime, std::llround(halfRoundTripMs));
    m_ServerTimeAt = std::chrono::steady_clock::now();
    m_HasServerTime = true;
}

// Returns whether the answer should go on to the inbox. Answers carry no request number here, so
// the oldest pending entry with the same operation is taken: with two SetProperties calls waiting,
// the first answer settles the earlier one. This relies on the server answering equal operations
// in order.
bool RoomClient::TakeAnswer(const RoomMessage& m) {
    auto it =
        std::find_if(m_Pending.begin(), m_Pending.end(), [&](const PendingOperation& p) { return p.op == m.code; });
    if (it == m_Pending.end()) return true;  // a refused event, or an answer to nothing: handled as it comes
    // Copied because the erase destroys the entry, and its flags are still needed below.
    PendingOperation answered = *it;
    m_Pending.erase(it);
    // A silent entry is the LeaveRoom sent further down after a late join. The game took that join
    // as failed, so letting this answer through would give it an OnLeftRoom for a room it was
    // never told of.
    if (answered.silent) return false;
    if (!answered.timedOut) return true;
    Log::Error("[rooms] a late answer to operation " + std::to_string(m.code) + " (" + std::to_string(m.returnCode) +
               ") dropped: it had timed out");
    // The server put this client in a room that it has given up on: out again, without a word to the game.
    if (IsJoin(m.code) && m.returnCode == RoomError::Ok && Send(OperationCode::LeaveRoom, {}))
        m_Pending.back().silent = true;
    return false;
}

// Only marks and queues; HandleTimeout() does the work when the item's turn comes, so a paused
// queue holds back time-outs like any other callback.
void RoomClient::CheckOperationTimeouts(std::chrono::steady_clock::time_point now) {
    for (PendingOperation& p : m_Pending) {
        if (p.timedOut || p.silent || now < p.deadline) continue;
        // The entry stays in the list, marked, so that a late answer can still be recognised. With
        // a time-out of 10 s it is reported at 10 s after sending and removed at 20 s.
        p.timedOut = true;
        m_Inbox.emplace_back(TimedOut{p.op});
    }
    // Timed-out ones wait for their late answer one more time-out, then are forgotten.
    std::erase_if(m_Pending, [&](const PendingOperation& p) {
        return (p.timedOut || p.silent) && now >= p.deadline + m_OperationTimeout;
    });
}

// Ends the operation as a refusal would, so the game gets the same failure callback with
// OperationTimedOut as its code. How far it falls back depends on whether a known earlier state
// exists.
void RoomClient::HandleTimeout(std::uint8_t op) {
    std::string text = "no answer from the room server within " + std::to_string(m_OperationTimeout.count()) + " ms";
    Log::Error("[rooms] operation " + std::to_string(op) + " failed: " + text);
    switch (op) {
        case OperationCode::Authenticate:
        case OperationCode::LeaveRoom:
            // Without an answer to either of these the client cannot tell whether it is
            // authenticated or still in the room, so the whole connection is given up.
            return Finish(DisconnectCause::ServerTimeout);
        case OperationCode::JoinLobby:
            // The state is checked first because Disconnect() may have been called since the
            // request went out, and that must not be undone. There is no callback for a lobby that
            // could not be joined.
            if (m_State == ClientState::JoiningLobby) m_State = ClientState::ConnectedToMaster;
            return;
        case OperationCode::CreateRoom:
        case OperationCode::JoinRoom:
        case OperationCode::JoinRandom:
            // Goes back to the lobby or to the master, whichever the join was started from.
            if (m_State == ClientState::Joining) m_State = m_StateBeforeJoin;
            if (op == OperationCode::CreateRoom) OnCreateRoomFailed(RoomError::OperationTimedOut, text);
            if (op == OperationCode::JoinRoom) OnJoinRoomFailed(RoomError::OperationTimedOut, text);
            if (op == OperationCode::JoinRandom) OnJoinRandomFailed(RoomError::OperationTimedOut, text);
            return;
        case OperationCode::SetProperties:
            return OnSetPropertiesFailed(RoomError::OperationTimedOut, text);
        default:
            return;
    }
}

// Zero and negative rates are stored as 1, so a reader of the rate may divide by it; the same
// holds for the serialization rate.
void RoomClient::SetSendRate(int perSecond) { m_SendRate = std::max(1, perSecond); }
void RoomClient::SetSerializationRate(int perSecond) { m_SerializationRate = std::max(1, perSecond); }

// Starts the close and returns. The client reaches Disconnected, with OnDisconnected, only when
// Service() handles the Closed item, which a paused queue puts off.
void RoomClient::Disconnect() {
    if (m_State == ClientState::Disconnected || m_State == ClientState::Disconnecting || !m_Socket) return;
    // Set first so that it wins: Handle() keeps a cause that is already there when the closing
    // socket also reports an error.
    m_Cause = DisconnectCause::DisconnectByClientLogic;
    m_State = ClientState::Disconnecting;
    m_Socket->Close();
}

// One turn of the client; returns the number of inbox items handled. The order matters: socket
// events fill the inbox, time-outs are added after them, then callbacks run, and the clock request
// and the network objects come last. These last two go on while the queue is paused.
std::size_t RoomClient::Service() {
    // A callback that calls Service() gets 0 back. Without this, later items would be handled in
    // the middle of the current one.
    if (m_Servicing) return 0;
    m_Servicing = true;
    if (m_Socket) m_Socket->DispatchMessageQueue();
    // After the drain: an answer that has arrived is never timed out.
    CheckOperationTimeouts(std::chrono::steady_clock::now());
    std::size_t handled = 0;
    // A callback may pause the queue: what follows then waits for the resume.
    while (m_QueueRunning && !m_Inbox.empty()) {
        // Moved out and popped before handling, because Finish() clears the inbox and the item has
        // to outlive that.
        Incoming item = std::move(m_Inbox.front());
        m_Inbox.pop_front();
        Handle(item);
        ++handled;
    }
    // Read again, since the callbacks above may have taken a while. The socket is tested below
    // because one of the items may have ended the session and destroyed it.
    auto now = std::chrono::steady_clock::now();
    // Also while the queue is paused: the measurement goes on, and the server hears from us.
    if (m_Authenticated && m_Socket && m_State != ClientState::Disconnecting && now - m_LastTimeRequest >= kServerTimeInterval)
        RequestServerTime(now);
    m_Network->Tick(now);
    m_Servicing = false;
    return handled;
}

// Checks no client state; that is up to the callers. False means that nothing was sent, because
// there is no socket, it refused the data, or the parameters could not be encoded. The encoding
// exception stops here, so callers have only the result to test.
bool RoomClient::Send(std::uint8_t op, RoomMap params) {
    if (!m_Socket) return false;
    RoomMessage m;
    m.kind = RoomMessageKind::Request;
    m.code = op;
    m.parameters = std::move(params);
    try {
        if (!m_Socket->SendBinary(EncodeRoomMessage(m))) return false;
        // Recorded only after a successful send, so an operation that did not go out cannot time
        // out. The deadline runs from now and does not stop while the queue is paused.
        if (IsAnswered(op)) m_Pending.push_back({op, std::chrono::steady_clock::now() + m_OperationTimeout});
        return true;
    } catch (const RoomMessageError& e) {
        Log::Error(std::string("[rooms] operation ") + std::to_string(op) + " not sent: " + e.what());
        return false;
    }
}

// Writes out each of these options, also those left at their defaults, so the request does not
// depend on what the server would assume for a missing one.
RoomMap RoomClient::OptionsMap(const RoomOptions& o) const {
    RoomArray lobby;
    for (const std::string& k : o.customRoomPropertiesForLobby) lobby.emplace_back(k);
    return RoomMap{{RoomParam::MaxPlayers, RoomValue{o.maxPlayers}},
                   {RoomParam::Open, RoomValue{o.isOpen}},
                   {RoomParam::Visible, RoomValue{o.isVisible}},
                   {RoomParam::Props, RoomValue{o.customProperties}},
                   {RoomParam::LobbyProps, RoomValue{std::move(lobby)}},
                   {RoomParam::PlayerTtl, RoomValue{o.playerTtl}},
                   {RoomParam::EmptyTtl, RoomValue{o.emptyRoomTtl}},
                   {RoomParam::PublishUserId, RoomValue{o.publishUserId}}};
}

// The common path of all creates, joins and rejoins. It lets one run at a time: once the state is
// Joining, another is refused until an answer or a time-out ends it.
bool RoomClient::SendJoin(std::uint8_t op, RoomMap params) {
    if (m_State != ClientState::ConnectedToMaster && m_State != ClientState::JoinedLobby) {
        Log::Warning(std::string("[rooms] room operation ignored: the client is ") + ClientStateName(m_State));
        return false;
    }
    params[RoomParam::Nick] = RoomValue{m_NickName};
    if (!Send(op, std::move(params))) return false;
    // Changed only after the send has worked, so a failed one leaves the client where it was. The
    // old state is kept for a refusal: a client that was in the lobby returns to JoinedLobby.
    m_StateBeforeJoin = m_State;
    m_State = ClientState::Joining;
    return true;
}

bool RoomClient::JoinLobby() {
    // Refused while already in the lobby or in a room. The state is tested first, so nothing is
    // sent when it does not fit.
    if (m_State != ClientState::ConnectedToMaster || !Send(OperationCode::JoinLobby, {})) return false;
    m_State = ClientState::JoiningLobby;
    return true;
}

// Success brings OnJoinedRoom, preceded by OnCreatedRoom when the answer says that the room was
// created; a refusal brings OnCreateRoomFailed.
bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    return SendJoin(OperationCode::CreateRoom,
                    RoomMap{{RoomParam::Name, RoomValue{name}}, {RoomParam::Options, RoomValue{OptionsMap(options)}}});
}

bool RoomClient::JoinRoom(const std::string& name) {
    return SendJoin(OperationCode::JoinRoom, RoomMap{{RoomParam::Name, RoomValue{name}}});
}

bool RoomClient::JoinRandomRoom(const RoomMap& expectedProperties, int expectedMaxPlayers) {
    return SendJoin(OperationCode::JoinRandom, RoomMap{{RoomParam::Expected, RoomValue{expectedProperties}},
                                                       {RoomParam::MaxPlayers, RoomValue{expectedMaxPlayers}}});
}

// Travels as a JoinRoom with the Create flag, so a failure is reported by OnJoinRoomFailed even
// when it was the creation that failed. OnCreatedRoom tells the game that the room is new.
bool RoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    return SendJoin(OperationCode::JoinRoom, RoomMap{{RoomParam::Name, RoomValue{name}},
                                                     {RoomParam::Create, RoomValue{true}},
                                                     {RoomParam::Options, RoomValue{OptionsMap(options)}}});
}

// Differs from JoinRoom() only in the Rejoin flag, and fails through OnJoinRoomFailed as well.
bool RoomClient::RejoinRoom(const std::string& name) {
    return SendJoin(OperationCode::JoinRoom, RoomMap{{RoomParam::Name, RoomValue{name}}, {RoomParam::Rejoin, RoomValue{true}}});
}

bool RoomClient::LeaveRoom(bool becomeInactive) {
    if (m_State != ClientState::InRoom ||
        !Send(OperationCode::LeaveRoom, RoomMap{{RoomParam::Inactive, RoomValue{becomeInactive}}}))
        return false;
    // The room data stays until the answer arrives, so events that come in meanwhile are still
    // applied and reported.
    m_State = ClientState::Leaving;
    return true;
}

// Leaves the local copy alone; it changes when the PropertiesChanged event arrives. Actor 0
// addresses the room itself. Expected values are sent only when given, and a refusal comes back as
// OnSetPropertiesFailed.
bool RoomClient::SetRoomProperties(const RoomMap& properties, const RoomMap& expected) {
    if (m_State != ClientState::InRoom) return false;
    RoomMap params{{RoomParam::Actor, RoomValue{0}}, {RoomParam::Props, RoomValue{properties}}};
    if (!expected.empty()) params[RoomParam::Expected] = RoomValue{expected};
    return Send(OperationCode::SetProperties, std::move(params));
}

bool RoomClient::SetPlayerProperties(int actorNumber, const RoomMap& properties, const RoomMap& expected) {
    // Actor 0 would address the room's own properties, so numbers below 1 are refused here.
    if (m_State != ClientState::InRoom || actorNumber <= 0) return false;
    RoomMap params{{RoomParam::Actor, RoomValue{actorNumber}}, {RoomParam::Props, RoomValue{properties}}};
    if (!expected.empty()) params[RoomParam::Expected] = RoomValue{expected};
    return Send(OperationCode::SetProperties, std::move(params));
}

// Sends an empty property map beside the flag, so no custom property changes. Room::isOpen keeps
// its old value until the server's event brings the new one; SetRoomVisible() and
// SetEmptyRoomTtl() work alike.
bool RoomClient::SetRoomOpen(bool open) {
    if (m_State != ClientState::InRoom) return false;
    return Send(OperationCode::SetProperties,
                RoomMap{{RoomParam::Actor, RoomValue{0}}, {RoomParam::Props, RoomValue{RoomMap{}}}, {RoomParam::Open, RoomValue{open}}});
}

bool RoomClient::SetRoomVisible(bool visible) {
    if (m_State != ClientState::InRoom) return false;
    return Send(OperationCode::SetProperties, RoomMap{{RoomParam::Actor, RoomValue{0}},
                                                      {RoomParam::Props, RoomValue{RoomMap{}}},
                                                      {RoomParam::Visible, RoomValue{visible}}});
}

bool RoomClient::SetEmptyRoomTtl(int milliseconds) {
    if (m_State != ClientState::InRoom) return false;
    // A negative duration is sent as 0.
    return Send(OperationCode::SetProperties, RoomMap{{RoomParam::Actor, RoomValue{0}},
                                                      {RoomParam::Props, RoomValue{RoomMap{}}},
                                                      {RoomParam::EmptyTtl, RoomValue{std::max(0, milliseconds)}}});
}

bool RoomClient::RaiseEvent(std::uint8_t code, const RoomValue& data, const RaiseEventOptions& options) {
    if (m_State != ClientState::InRoom) return false;
    // Codes from FirstReserved up belong to the service and the network objects. A game event with
    // such a code would not reach OnEvent on the receiving side, because HandleEvent() routes by
    // this same limit.
    if (code >= EventCode::FirstReserved) {
        Log::Error("[rooms] event code " + std::to_string(code) + " is reserved; the event was not sent");
        return false;
    }
    return RaiseInternalEvent(code, data, options);
}

// Also lets through the reserved codes that clients may raise, which RaiseEvent() blocks. True
// means that the event was sent; a refusal by the server comes later and is only logged.
bool RoomClient::RaiseInternalEvent(std::uint8_t code, const RoomValue& data, const RaiseEventOptions& options) {
    if (m_State != ClientState::InRoom || !IsClientRaisableEvent(code)) return false;
    RoomMap params{{RoomParam::Ev, RoomValue::Byte(code)},
                   {RoomParam::Data, data},
                   {RoomParam::Receivers, RoomValue::Byte(static_cast<std::uint8_t>(options.receivers))},
                   {RoomParam::Cache, RoomValue::Byte(static_cast<std::uint8_t>(options.caching))}};
    // The target list is left out when empty, so that it does not read as a list of no receivers;
    // the receivers field then decides alone.
    if (!options.targetActors.empty()) {
        RoomArray targets;
        for (int t : options.targetActors) targets.emplace_back(t);
        params[RoomParam::Targets] = RoomValue{std::move(targets)};
    }
    return Send(OperationCode::RaiseEvent, std::move(params));
}

// Sent as a raised event without data, whose caching field asks for the removal instead of a
// delivery.
bool RoomClient::RemoveCachedEvents(std::uint8_t code) {
    if (m_State != ClientState::InRoom) return false;
    return Send(OperationCode::RaiseEvent,
                RoomMap{{RoomParam::Ev, RoomValue::Byte(code)},
                        {RoomParam::Cache, RoomValue::Byte(static_cast<std::uint8_t>(EventCaching::RemoveFromRoomCache))}});
}

// Sends each kind of inbox item to its handler. A failure only notes its cause; the session ends
// with Closed, or with a time-out that leaves no way back.
void RoomClient::Handle(const Incoming& item) {
    if (const auto* m = std::get_if<RoomMessage>(&item)) {
        if (m->kind == RoomMessageKind::Response) return HandleResponse(*m);
        if (m->kind == RoomMessageKind::Event) return HandleEvent(*m);
        return Log::Error("[rooms] a request from the server dropped");
    }
    if (const auto* f = std::get_if<Failed>(&item)) {
        Log::Error("[rooms] connection failed: " + f->text);
        // The first known cause is kept, whether it came from Disconnect(), a refused
        // authentication or an earlier failure.
        if (m_Cause) return;
        // These tests depend on the wording of the socket's error texts, so changing that wording
        // changes the reported cause. The order counts too: an unresolved name also happens before
        // the open and would otherwise be reported as ExceptionOnConnect.
        if (f->text.find("could not resolve") != std::string::npos)
            m_Cause = DisconnectCause::DnsExceptionOnConnect;
        else if (!m_Opened)
            m_Cause = DisconnectCause::ExceptionOnConnect;
        else if (f->text.find("idle time-out") != std::string::npos)
            m_Cause = DisconnectCause::ServerTimeout;
        else
            m_Cause = DisconnectCause::Exception;
        return;
    }
    if (const auto* t = std::get_if<TimedOut>(&item)) return HandleTimeout(t->op);
    // A close that nothing on this side explains is put down to the server.
    if (std::holds_alternative<Closed>(item)) return Finish(m_Cause.value_or(DisconnectCause::DisconnectByServerLogic));
}

// Ends the session. The cause comes by value because ForgetSession() clears m_Cause.
// OnDisconnected is called last, with everything already reset, so the game may call
// ConnectToMaster() from within it.
void RoomClient::Finish(DisconnectCause cause) {
    m_Socket.reset();  // outside its drain: Service() has returned from it
    m_State = ClientState::Disconnected;
    // Read before ForgetSession() drops the room. The network objects are told that the room is
    // gone, while the game gets OnDisconnected and no OnLeftRoom.
    bool wasInRoom = m_Room.has_value();
    ForgetSession();
    if (wasInRoom) m_Network->OnLeftRoom();
    m_LastCause = cause;
    OnDisconnected(cause);
}

// Clears what belongs to one connection. The address, credentials, user id and last room name are
// kept on purpose: ReconnectToMaster() and ReconnectAndRejoin() start from them.
void RoomClient::ForgetSession() {
    m_Inbox.clear();
    m_Pending.clear();
    m_Cause.reset();
    m_Room.reset();
    m_ActorNumber = 0;
    m_Authenticated = false;
    m_TimeRequests.clear();
    m_HasServerTime = false;
    m_RejoinAfterConnect = false;
}

void RoomClient::EnterRoom(const RoomMessage& m) {
    // Set before the players are read, since ReadPlayer() compares with it to mark the local one.
    m_ActorNumber = m.Param(RoomParam::Actor).IntOr(0);
    Room room;
    if (const RoomMap* r = m.Param(RoomParam::Room).Get<RoomMap>()) {
        room.name = FieldOf(*r, RoomParam::Name).StringOr();
        room.maxPlayers = FieldOf(*r, RoomParam::MaxPlayers).IntOr(0);
        // A room whose answer lacks these flags counts as open and visible.
        room.isOpen = FieldOf(*r, RoomParam::Open).Or<bool>(true);
        room.isVisible = FieldOf(*r, RoomParam::Visible).Or<bool>(true);
        room.customProperties = FieldOf(*r, RoomParam::Props).Or<RoomMap>({});
        for (const RoomValue& k : FieldOf(*r, RoomParam::LobbyProps).Or<RoomArray>({}))
            room.propertiesListedInLobby.push_back(k.StringOr());
        room.playerTtl = FieldOf(*r, RoomParam::PlayerTtl).IntOr(0);
        room.emptyRoomTtl = FieldOf(*r, RoomParam::EmptyTtl).IntOr(0);
        room.publishUserId = FieldOf(*r, RoomParam::PublishUserId).Or<bool>(false);
        room.masterClientId = FieldOf(*r, RoomParam::Master).IntOr(0);
    }
    for (const RoomValue& p : m.Param(RoomParam::Actors).Or<RoomArray>({})) {
        Player player = ReadPlayer(p, m_ActorNumber);
        room.players[player.actorNumber] = std::move(player);
    }
    m_LastRoomName = room.name;
    // Built aside and moved in whole, so the callbacks below find the room, its players and the
    // InRoom state complete.
    m_Room = std::move(room);
    m_State = ClientState::InRoom;
    if (m.Param(RoomParam::Create).Or<bool>(false)) OnCreatedRoom();
    // The game hears of the room before LevelSync acts on it.
    OnJoinedRoom();
    m_Levels->OnJoinedRoom();
}

// Gets the answers that TakeAnswer() let through, including refused events, which have no pending
// entry. The message belongs to the item held by Service(), so it stays valid whatever the
// callbacks do to the inbox.
void RoomClient::HandleResponse(const RoomMessage& m) {
    bool ok = m.returnCode == RoomError::Ok;
    switch (m.code) {
        case OperationCode::Authenticate:
            if (!ok) {
                // Kept for the Closed item: Finish() then reports the refusal and not a close by
                // the server.
                m_Cause = DisconnectCause::CustomAuthenticationFailed;
                OnCustomAuthenticationFailed(m.debugMessage);
                return;
            }
            // The server's user id replaces the one asked for; if it sends none, the current one
            // stays.
            m_UserId = m.Param(RoomParam::UserId).StringOr(m_UserId);
            m_Region = m.Param(RoomParam::Region).StringOr();
            m_State = ClientState::ConnectedToMaster;
            // From here on Service() repeats the clock request at its interval.
            m_Authenticated = true;
            // Until the first ServerTime answer, the server's clock as the authentication answer gives it.
            if (const std::int32_t* serverTime = m.Param(RoomParam::ServerTime).Get<std::int32_t>();
                serverTime && !m_HasServerTime)
                SetServerTime(*serverTime, 0);
            RequestServerTime(std::chrono::steady_clock::now());
            // The rejoin goes out first, so that the connected callback cannot start another join meanwhile.
            if (m_RejoinAfterConnect) {
                // Cleared before use, so the rejoin is tried once per connection.
                m_RejoinAfterConnect = false;
                RejoinRoom(m_LastRoomName);
            }
            // With a rejoin under way the state is already Joining here, so IsConnectedAndReady()
            // is false in this callback and a join started from it is refused.
            OnConnectedToMaster();
            return;
        case OperationCode::JoinLobby:
            if (m_State == ClientState::JoiningLobby) m_State = ClientState::JoinedLobby;
            OnJoinedLobby();
            return;
        case OperationCode::CreateRoom:
        case OperationCode::JoinRoom:
        case OperationCode::JoinRandom:
            if (ok) return EnterRoom(m);
            // As with a time-out, a state that has moved on, such as Disconnecting, is left alone.
            if (m_State == ClientState::Joining) m_State = m_StateBeforeJoin;
            if (m.code == OperationCode::CreateRoom) OnCreateRoomFailed(m.returnCode, m.debugMessage);
            if (m.code == OperationCode::JoinRoom) OnJoinRoomFailed(m.returnCode, m.debugMessage);
            if (m.code == OperationCode::JoinRandom) OnJoinRandomFailed(m.returnCode, m.debugMessage);
            return;
        case OperationCode::LeaveRoom:
            m_Room.reset();
            m_ActorNumber = 0;
            // Leads to the master even when the room was entered from the lobby; JoinLobby() has
            // to be called again to get back there.
            if (m_State == ClientState::Leaving || m_State == ClientState::InRoom) m_State = ClientState::ConnectedToMaster;
            m_Network->OnLeftRoom();
            OnLeftRoom();
            return;
        case OperationCode::SetProperties:
            // A success needs no callback of its own, because the new values come with the
            // PropertiesChanged event.
            if (!ok) OnSetPropertiesFailed(m.returnCode, m.debugMessage);
            return;
        default:
            if (!ok)
                Log::Warning("[rooms] operation " + std::to_string(m.code) + " failed (" + std::to_string(m.returnCode) +
                             "): " + m.debugMessage);
    }
}

// Keeps the room copy in step with the server and then tells the game. The copy is updated first
// in each case, so a callback that looks at the room sees the new state.
void RoomClient::HandleEvent(const RoomMessage& m) {
    if (!m_Room) return;  // a notice of a room already left
    Room& room = *m_Room;
    int actor = m.Param(RoomParam::Actor).IntOr(0);
    switch (m.code) {
        case EventCode::Join: {
            Player p = ReadPlayer(m.Param(RoomParam::Player), m_ActorNumber);
            if (p.actorNumber <= 0) return;
            // Overwrites an existing record, so a player who comes back under the same number
            // appears with fresh data.
            room.players[p.actorNumber] = p;
            OnPlayerEnteredRoom(p);
            return;
        }
        case EventCode::Leave: {
            auto it = room.players.find(actor);
            if (it == room.players.end()) return;
            // Moved out before the erase, so the callback can still be given the player while the
            // room no longer lists it.
            Player p = std::move(it->second);
            room.players.erase(it);
            OnPlayerLeftRoom(p);
            return;
        }
        case EventCode::MasterClientSwitched: {
            // Stored even when no such player is listed; only the callback is left out then.
            room.masterClientId = m.Param(RoomParam::Master).IntOr(0);
            if (const Player* p = room.GetPlayer(room.masterClientId)) {
                // The callback gets a copy, which does not depend on the map entry staying in
                // place. The property case below does the same.
                Player copy = *p;
                OnMasterClientSwitched(copy);
            }
            return;
        }
        case EventCode::PropertiesChanged: {
            RoomMap changes = m.Param(RoomParam::Props).Or<RoomMap>({});
            // Actor 0 means the room, as in SetRoomProperties(); any other number has to be a
            // listed player or the change is ignored.
            if (actor == 0) {
                ApplyPropertyChanges(room.customProperties, changes);
                // The flags and the time come only when they were changed; a missing one leaves
                // the stored value as it is.
                if (const bool* open = m.Param(RoomParam::Open).Get<bool>()) room.isOpen = *open;
                if (const bool* visible = m.Param(RoomParam::Visible).Get<bool>()) room.isVisible = *visible;
                if (const std::int32_t* ttl = m.Param(RoomParam::EmptyTtl).Get<std::int32_t>()) room.emptyRoomTtl = *ttl;
                OnRoomPropertiesUpdate(changes);
                m_Levels->OnRoomPropertiesChanged(changes);
                return;
            }
            auto it = room.players.find(actor);
            if (it == room.players.end()) return;
            ApplyPropertyChanges(it->second.customProperties, changes);
            Player copy = it->second;
            OnPlayerPropertiesUpdate(copy, changes);
            return;
        }
        default:
            if (m.code >= EventCode::FirstReserved && IsClientRaisableEvent(m.code))
                return m_Network->HandleEvent(m.code, m.Param(RoomParam::Data), m.Param(RoomParam::Sender).IntOr(0));
            // Checked after the raisable codes, so what is left here are reserved codes that have
            // no case above. They are kept from OnEvent, where the game would take them for its
            // own.
            if (m.code >= EventCode::FirstReserved) {
                Log::Error("[rooms] unknown service event " + std::to_string(m.code) + " dropped");
                return;
            }
            OnEvent(m.code, m.Param(RoomParam::Data), m.Param(RoomParam::Sender).IntOr(0));
    }
}

}  // namespace engine::rooms
