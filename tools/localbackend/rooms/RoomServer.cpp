#include "localbackend/rooms/RoomServer.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "engine/Log.hpp"
#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"
#include "localbackend/LocalBackend.hpp"

namespace localbackend::rooms {

using namespace engine::rooms;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kAuthFailedCloseCode = 4001;
constexpr int kSilentCloseCode = 4002;

void LogError(const std::string& text) { engine::Log::Error("[rooms] " + text); }

const RoomMap* MapParam(const RoomMessage& m, const char* key) { return m.Param(key).Get<RoomMap>(); }

template <typename T>
T FieldOr(const RoomMap* map, const char* key, T fallback) {
    return map ? FieldOf(*map, key).Or<T>(fallback) : fallback;
}

// Expected values: an empty value expects the key to be absent.
bool Matches(const RoomMap& current, const RoomMap& expected) {
    for (const auto& [k, v] : expected) {
        auto it = current.find(k);
        if (v.IsEmpty() ? it != current.end() : (it == current.end() || !(it->second == v))) return false;
    }
    return true;
}

const std::int32_t* IntField(const RoomMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.Get<std::int32_t>();
}

// The ints of an array field; nullopt when the field is missing, not an array, empty, or holds another kind.
std::optional<std::vector<std::int32_t>> IntArrayField(const RoomMap& map, const char* key) {
    auto it = map.find(key);
    const RoomArray* array = it == map.end() ? nullptr : it->second.Get<RoomArray>();
    if (!array || array->empty()) return std::nullopt;
    std::vector<std::int32_t> out;
    for (const RoomValue& v : *array) {
        const std::int32_t* i = v.Get<std::int32_t>();
        if (!i) return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

template <typename T>
bool HasField(const RoomMap& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->second.Get<T>() != nullptr;
}

// What is wrong with the payload of one of the client layer's own events; "" when it is well-formed.
std::string EnginePayloadProblem(std::uint8_t code, const RoomValue& data) {
    if (code < EventCode::FirstReserved) return {};
    const RoomMap* map = data.Get<RoomMap>();
    if (!map) return "the data is not a map";
    switch (code) {
        case EventCode::Rpc: {
            const std::int32_t* view = IntField(*map, NetParam::View);
            if (!view || *view <= 0) return "no positive int 'view'";
            if (!HasField<std::string>(*map, NetParam::Method)) return "no string 'method'";
            if (!HasField<RoomArray>(*map, NetParam::Args)) return "no array 'args'";
            return {};
        }
        case EventCode::Instantiation:
        case EventCode::AsyncInstantiation:
            if (!HasField<std::string>(*map, NetParam::Key)) return "no string 'key'";
            if (!IntArrayField(*map, NetParam::Views)) return "no non-empty int array 'views'";
            return {};
        case EventCode::Destroy:
            if (!IntArrayField(*map, NetParam::Views)) return "no non-empty int array 'views'";
            return {};
        case EventCode::OwnershipTransfer:
            if (!IntField(*map, NetParam::View)) return "no int 'view'";
            if (!IntField(*map, NetParam::Owner)) return "no int 'owner'";
            return {};
        case EventCode::SerializeState:
            if (!HasField<RoomArray>(*map, NetParam::States)) return "no array 'states'";
            return {};
        default:
            return "not an event a client may raise";
    }
}

std::int32_t Millis(SteadyClock::duration d) {
    // Wraps after about 24 days, as the protocol's int32 timestamps do.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

}  // namespace

struct RoomServer::State {
    struct Actor {
        int number = 0;
        ConnectionId connection = 0;
        std::string userId;
        std::string nick;
        RoomMap props;
        // An inactive actor keeps its number, user id, properties and cached events for the room's
        // player time to live, and may come back (rejoin); it has no connection meanwhile.
        bool active = true;
        SteadyClock::time_point inactiveSince{};
    };
    struct CachedEvent {
        int sender = 0;
        std::uint8_t code = 0;
        RoomValue data;
        bool global = false;
    };
    struct Room;
    struct Context : RoomLogicContext {
        State* state = nullptr;
        Room* room = nullptr;
        const std::string& RoomName() const override { return room->name; }
        std::vector<int> Actors() const override {
            std::vector<int> out;
            for (const auto& [n, a] : room->actors)
                if (a.active) out.push_back(n);
            return out;
        }
        int MasterClient() const override { return room->master; }
        std::string UserId(int actor) const override {
            auto it = room->actors.find(actor);
            return it == room->actors.end() ? std::string() : it->second.userId;
        }
        void SendEvent(std::uint8_t code, RoomValue data, std::vector<int> targets) override {
            if (targets.empty()) targets = Actors();
            for (int t : targets) {
                auto it = room->actors.find(t);
                if (it == room->actors.end() || !it->second.active) continue;
                state->SendGameEvent(it->second.connection, code, data, 0);
            }
        }
    };
    struct Room {
        std::string name;
        std::uint64_t sequence = 0;
        int maxPlayers = 0;  // 0 = no limit
        bool open = true;
        bool visible = true;
        RoomMap props;
        RoomArray lobbyProps;
        int playerTtl = 0;
        int emptyTtl = 0;
        bool publishUserId = false;
        int nextActor = 1;
        int master = 0;
        std::map<int, Actor> actors;  // active and inactive
        std::vector<CachedEvent> cache;
        std::unique_ptr<RoomServerLogic> logic;
        std::optional<SteadyClock::time_point> emptySince;  // since when no actor has been active
        Context context;

        [[nodiscard]] bool HasActive() const {
            return std::any_of(actors.begin(), actors.end(), [](const auto& e) { return e.second.active; });
        }
        [[nodiscard]] int LowestActive() const {
            for (const auto& [n, a] : actors)
                if (a.active) return n;
            return 0;
        }
        [[nodiscard]] Actor* FindUser(const std::string& userId) {
            for (auto& [n, a] : actors)
                if (a.userId == userId) return &a;
            return nullptr;
        }
    };
    struct Connection {
        bool authenticated = false;
        std::string userId;
        std::string room;  // "" when not in a room
        int actor = 0;
        SteadyClock::time_point lastHeard = SteadyClock::now();
    };

    RoomServerOptions options;
    LocalBackend* backend = nullptr;
    mutable std::mutex mutex;
    std::map<ConnectionId, Connection> connections;
    std::map<std::string, std::unique_ptr<Room>> rooms;
    std::uint64_t nextSequence = 1;
    std::uint64_t nextUser = 1;
    std::mt19937_64 random{std::random_device{}()};
    const SteadyClock::time_point started = SteadyClock::now();
    // The sweeper's wake-up and stop flag (under mutex).
    std::condition_variable sweeperWake;
    bool sweeperStop = false;

    std::int32_t ServerTime() const { return Millis(SteadyClock::now() - started); }

    // ---- sending (under the lock, so each connection's messages keep their order)

    void Send(ConnectionId id, const RoomMessage& m) {
        try {
            backend->SendBinary(id, EncodeRoomMessage(m));
        } catch (const RoomMessageError& e) {
            LogError("message to connection " + std::to_string(id) + " not sent: " + e.what());
        }
    }

    void Respond(ConnectionId id, std::uint8_t op, std::int16_t rc, std::string text, RoomMap params = {}) {
        RoomMessage m;
        m.kind = RoomMessageKind::Response;
        m.code = op;
        m.returnCode = rc;
        m.debugMessage = std::move(text);
        m.parameters = std::move(params);
        Send(id, m);
    }

    void SendEvent(ConnectionId id, std::uint8_t code, RoomMap params) {
        RoomMessage m;
        m.kind = RoomMessageKind::Event;
        m.code = code;
        m.parameters = std::move(params);
        Send(id, m);
    }

    void SendGameEvent(ConnectionId id, std::uint8_t code, const RoomValue& data, int sender) {
        SendEvent(id, code, RoomMap{{RoomParam::Data, data}, {RoomParam::Sender, RoomValue{sender}}});
    }

    void ToRoom(Room& room, std::uint8_t code, const RoomMap& params, int exceptActor = 0) {
        for (const auto& [n, a] : room.actors)
            if (a.active && n != exceptActor) SendEvent(a.connection, code, params);
    }

    // ---- records sent to clients

    RoomValue PlayerRecord(const Room& room, const Actor& a, int viewer) const {
        RoomMap p{{RoomParam::Actor, RoomValue{a.number}},
                  {RoomParam::Nick, RoomValue{a.nick}},
                  {RoomParam::Props, RoomValue{a.props}}};
        // Another player's user id is shown only when the room publishes them.
        p[RoomParam::UserId] = RoomValue{room.publishUserId || a.number == viewer ? a.userId : std::string()};
        return RoomValue{std::move(p)};
    }

    RoomValue RoomRecord(const Room& room) const {
        return RoomValue{RoomMap{{RoomParam::Name, RoomValue{room.name}},
                                 {RoomParam::MaxPlayers, RoomValue{room.maxPlayers}},
                                 {RoomParam::Open, RoomValue{room.open}},
                                 {RoomParam::Visible, RoomValue{room.visible}},
                                 {RoomParam::Props, RoomValue{room.props}},
                                 {RoomParam::LobbyProps, RoomValue{room.lobbyProps}},
                                 {RoomParam::PlayerTtl, RoomValue{room.playerTtl}},
                                 {RoomParam::EmptyTtl, RoomValue{room.emptyTtl}},
                                 {RoomParam::PublishUserId, RoomValue{room.publishUserId}},
                                 {RoomParam::Master, RoomValue{room.master}}}};
    }

    // ---- rooms

    // Removes an actor for good, with the events it cached for itself.
    static void Forget(Room& room, int actor) {
        room.actors.erase(actor);
        std::erase_if(room.cache, [actor](const CachedEvent& e) { return !e.global && e.sender == actor; });
    }

    // Drops inactive actors past the player time to live, then rooms without actors that have been without
    // active ones for their empty time to live.
    void Purge() {
        auto now = SteadyClock::now();
        for (auto it = rooms.begin(); it != rooms.end();) {
            Room& r = *it->second;
            if (r.playerTtl > 0) {
                std::vector<int> expired;
                for (const auto& [n, a] : r.actors)
                    if (!a.active && now - a.inactiveSince >= std::chrono::milliseconds(r.playerTtl)) expired.push_back(n);
                for (int n : expired) Forget(r, n);
            }
            if (r.actors.empty() && r.emptySince && now - *r.emptySince >= std::chrono::milliseconds(r.emptyTtl))
                it = rooms.erase(it);
            else
                ++it;
        }
    }

    // Drops the connections heard from last longer ago than the idle time-out, as dropped connections.
    void DropSilent() {
        if (options.idleTimeout.count() <= 0) return;
        auto now = SteadyClock::now();
        for (auto it = connections.begin(); it != connections.end();) {
            if (now - it->second.lastHeard < options.idleTimeout) {
                ++it;
                continue;
            }
            ConnectionId id = it->first;
            LogError("connection " + std::to_string(id) + ": nothing heard for " +
                     std::to_string(options.idleTimeout.count()) + " ms; dropped");
            if (!it->second.room.empty()) Exit(it->second, true);
            it = connections.erase(it);
            backend->CloseWebSocket(id, kSilentCloseCode, "nothing heard for the idle time-out");
        }
    }

    std::string NewRoomName() {
        static const char* kHex = "0123456789abcdef";
        std::string name;
        std::uint64_t bits = random();
        for (int i = 0; i < 16; ++i) name += kHex[(bits >> (4 * i)) & 15];
        return name;
    }

    Room& MakeRoom(const std::string& name, const RoomMap* roomOptions) {
        auto room = std::make_unique<Room>();
        room->name = name;
        room->sequence = nextSequence++;
        room->maxPlayers = std::max(0, FieldOr<std::int32_t>(roomOptions, RoomParam::MaxPlayers, 0));
        room->open = FieldOr<bool>(roomOptions, RoomParam::Open, true);
        room->visible = FieldOr<bool>(roomOptions, RoomParam::Visible, true);
        room->props = FieldOr<RoomMap>(roomOptions, RoomParam::Props, {});
        room->lobbyProps = FieldOr<RoomArray>(roomOptions, RoomParam::LobbyProps, {});
        room->playerTtl = FieldOr<std::int32_t>(roomOptions, RoomParam::PlayerTtl, 0);
        room->emptyTtl = std::max(0, FieldOr<std::int32_t>(roomOptions, RoomParam::EmptyTtl, 0));
        room->publishUserId = FieldOr<bool>(roomOptions, RoomParam::PublishUserId, false);
        room->context.state = this;
        room->context.room = room.get();
        if (options.logicFactory) room->logic = options.logicFactory(name);
        Room& ref = *room;
        rooms[name] = std::move(room);
        return ref;
    }

    // Why this connection cannot join the room now; Ok when it can.
    // (A user with an inactive actor there is let back in by Join, before this check.)
    std::int16_t JoinCheck(const Room& room, const Connection& c, std::string& text) const {
        for (const auto& [n, a] : room.actors)
            if (a.userId == c.userId) {
                text = a.active ? "Join failed: user " + c.userId + " is still an active member of the room"
                                : "Join failed: user " + c.userId + " has an inactive actor in the room";
                return RoomError::JoinFailedFoundActiveJoiner;
            }
        if (!room.open) {
            text = "Game closed";
            return RoomError::GameClosed;
        }
        if (room.maxPlayers > 0 && static_cast<int>(room.actors.size()) >= room.maxPlayers) {
            text = "Game full";
            return RoomError::GameFull;
        }
        return RoomError::Ok;
    }

    void Enter(ConnectionId id, Connection& c, Room& room, std::uint8_t op, const RoomMessage& m, bool created) {
        Actor a;
        a.number = room.nextActor++;
        a.userId = c.userId;
        a.nick = m.Param(RoomParam::Nick).StringOr();
        if (const RoomMap* props = MapParam(m, RoomParam::ActorProps)) ApplyPropertyChanges(a.props, *props);
        int number = a.number;
        room.actors[number] = std::move(a);
        Welcome(id, c, room, room.actors[number], op, created);
    }

    // Binds the (new or returning) actor to the connection, answers the join, replays the cache and tells the
    // others.
    void Welcome(ConnectionId id, Connection& c, Room& room, Actor& a, std::uint8_t op, bool created) {
        a.active = true;
        a.connection = id;
        room.emptySince.reset();
        if (room.master == 0) room.master = a.number;
        c.room = room.name;
        c.actor = a.number;

        RoomArray players;
        for (const auto& [n, other] : room.actors)
            if (other.active) players.push_back(PlayerRecord(room, other, a.number));
        Respond(id, op, RoomError::Ok, "",
                RoomMap{{RoomParam::Actor, RoomValue{a.number}},
                        {RoomParam::Create, RoomValue{created}},
                        {RoomParam::Room, RoomRecord(room)},
                        {RoomParam::Actors, RoomValue{std::move(players)}}});
        for (const CachedEvent& e : room.cache) SendGameEvent(id, e.code, e.data, e.sender);
        for (const auto& [n, other] : room.actors) {
            if (n == a.number || !other.active) continue;
            SendEvent(other.connection, EventCode::Join,
                      RoomMap{{RoomParam::Actor, RoomValue{a.number}},
                              {RoomParam::Player, PlayerRecord(room, a, n)}});
        }
        if (room.logic) room.logic->OnPlayerJoined(room.context, a.number);
    }

    // Takes the connection's actor out of its room and tells the others. keepInactive (a dropped connection,
    // or a leave that asks for it): in a room with a player time to live the actor stays, inactive.
    void Exit(Connection& c, bool keepInactive) {
        auto it = rooms.find(c.room);
        int actor = c.actor;
        c.room.clear();
        c.actor = 0;
        if (it == rooms.end()) return;
        Room& room = *it->second;
        auto ait = room.actors.find(actor);
        if (ait == room.actors.end()) return;
        bool inactive = keepInactive && room.playerTtl != 0;
        if (inactive) {
            ait->second.active = false;
            ait->second.connection = 0;
            ait->second.inactiveSince = SteadyClock::now();
        } else {
            Forget(room, actor);
        }
        ToRoom(room, EventCode::Leave, RoomMap{{RoomParam::Actor, RoomValue{actor}}, {RoomParam::Inactive, RoomValue{inactive}}});
        if (room.master == actor) {
            room.master = room.LowestActive();
            if (room.master != 0) ToRoom(room, EventCode::MasterClientSwitched, RoomMap{{RoomParam::Master, RoomValue{room.master}}});
        }
        if (room.logic) room.logic->OnPlayerLeft(room.context, actor);
        if (!room.HasActive()) {
            if (room.actors.empty() && room.emptyTtl <= 0)
                rooms.erase(it);
            else
                room.emptySince = SteadyClock::now();
        }
    }

    // ---- operations

    void OnFrame(ConnectionId id, const WebSocketFrame& frame) {
        std::lock_guard lock(mutex);
        auto cit = connections.find(id);
        if (cit == connections.end()) return;
        Connection& c = cit->second;
        c.lastHeard = SteadyClock::now();  // any frame shows the peer is there
        if (!frame.binary) return LogError("connection " + std::to_string(id) + ": text frame dropped");
        std::string error;
        std::optional<RoomMessage> m = TryDecodeRoomMessage(frame.data, &error);
        if (!m) return LogError("connection " + std::to_string(id) + ": malformed message dropped: " + error);
        if (m->kind != RoomMessageKind::Request)
            return LogError("connection " + std::to_string(id) + ": a message that is not a request dropped");
        Purge();
        if (m->code == OperationCode::Authenticate) return Authenticate(id, c, *m);
        if (!c.authenticated) {
            LogError("connection " + std::to_string(id) + ": operation " + std::to_string(m->code) +
                     " before authentication dropped");
            return;
        }
        switch (m->code) {
            case OperationCode::JoinLobby: return Respond(id, m->code, RoomError::Ok, "");
            case OperationCode::CreateRoom: return Create(id, c, *m);
            case OperationCode::JoinRoom: return Join(id, c, *m);
            case OperationCode::JoinRandom: return JoinRandom(id, c, *m);
            case OperationCode::LeaveRoom: return Leave(id, c, *m);
            case OperationCode::SetProperties: return SetProperties(id, c, *m);
            case OperationCode::RaiseEvent: return Raise(id, c, *m);
            case OperationCode::ServerTime:
                return Respond(id, m->code, RoomError::Ok, "",
                               RoomMap{{RoomParam::ClientTime, m->Param(RoomParam::ClientTime)},
                                       {RoomParam::ServerTime, RoomValue{ServerTime()}}});
            default:
                LogError("connection " + std::to_string(id) + ": unknown operation " + std::to_string(m->code) +
                         " dropped");
        }
    }

    void Authenticate(ConnectionId id, Connection& c, const RoomMessage& m) {
        if (c.authenticated) return Respond(id, m.code, RoomError::OperationNotAllowedInCurrentState, "Already authenticated");
        const RoomMap* auth = MapParam(m, RoomParam::Auth);
        std::string token = auth ? FieldOf(*auth, "session_token").StringOr() : std::string();
        bool live = false;
        try {
            live = !token.empty() && options.isLiveSession && options.isLiveSession(token);
        } catch (const std::exception& e) {
            LogError(std::string("session check threw: ") + e.what());
        }
        if (!live) {
            LogError("connection " + std::to_string(id) + ": authentication failed");
            Respond(id, m.code, RoomError::CustomAuthenticationFailed,
                    token.empty() ? "Authentication failed: no session token" : "Authentication failed: the session is not live");
            backend->CloseWebSocket(id, kAuthFailedCloseCode, "authentication failed");
            return;
        }
        c.authenticated = true;
        c.userId = m.Param(RoomParam::UserId).StringOr();
        if (c.userId.empty()) c.userId = "user-" + std::to_string(nextUser++);
        Respond(id, m.code, RoomError::Ok, "",
                RoomMap{{RoomParam::UserId, RoomValue{c.userId}},
                        {RoomParam::Region, RoomValue{options.region}},
                        {RoomParam::ServerTime, RoomValue{ServerTime()}}});
    }

    bool OutOfRoom(ConnectionId id, const Connection& c, std::uint8_t op) {
        if (c.room.empty()) return true;
        Respond(id, op, RoomError::OperationNotAllowedInCurrentState, "Already in a room");
        return false;
    }

    void Create(ConnectionId id, Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(id, c, m.code)) return;
        std::string name = m.Param(RoomParam::Name).StringOr();
        if (name.empty()) {
            do name = NewRoomName();
            while (rooms.count(name));
        } else if (rooms.count(name)) {
            return Respond(id, m.code, RoomError::GameIdAlreadyExists, "A game with the specified id already exists");
        }
        Enter(id, c, MakeRoom(name, MapParam(m, RoomParam::Options)), m.code, m, true);
    }

    void Join(ConnectionId id, Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(id, c, m.code)) return;
        std::string name = m.Param(RoomParam::Name).StringOr();
        bool rejoin = m.Param(RoomParam::Rejoin).Or<bool>(false);
        auto it = rooms.find(name);
        if (it == rooms.end()) {
            if (!rejoin && m.Param(RoomParam::Create).Or<bool>(false) && !name.empty())
                return Enter(id, c, MakeRoom(name, MapParam(m, RoomParam::Options)), m.code, m, true);
            return Respond(id, m.code, RoomError::GameDoesNotExist, "Game does not exist");
        }
        Room& room = *it->second;
        // A returning user takes its inactive actor back (asked for or not); open and size do not apply.
        if (Actor* mine = room.FindUser(c.userId); mine && !mine->active)
            return Welcome(id, c, room, *mine, m.code, false);
        if (rejoin && !room.FindUser(c.userId))
            return Respond(id, m.code, RoomError::JoinFailedWithRejoinerNotFound,
                           "Join failed: no inactive actor of this user in the room");
        std::string text;
        std::int16_t rc = JoinCheck(*it->second, c, text);
        if (rc != RoomError::Ok) return Respond(id, m.code, rc, text);
        Enter(id, c, *it->second, m.code, m, false);
    }

    void JoinRandom(ConnectionId id, Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(id, c, m.code)) return;
        const RoomMap* expected = MapParam(m, RoomParam::Expected);
        int maxPlayers = m.Param(RoomParam::MaxPlayers).IntOr(0);
        Room* best = nullptr;
        for (auto& [name, room] : rooms) {
            std::string text;
            // JoinCheck also refuses rooms where the user is active or inactive.
            if (!room->visible || JoinCheck(*room, c, text) != RoomError::Ok) continue;
            if (maxPlayers > 0 && room->maxPlayers != maxPlayers) continue;
            if (expected && !Matches(room->props, *expected)) continue;
            if (!best || room->sequence < best->sequence) best = room.get();
        }
        if (!best) return Respond(id, m.code, RoomError::NoRandomMatchFound, "No match found");
        Enter(id, c, *best, m.code, m, false);
    }

    void Leave(ConnectionId id, Connection& c, const RoomMessage& m) {
        if (c.room.empty()) return Respond(id, m.code, RoomError::OperationNotAllowedInCurrentState, "Not in a room");
        Exit(c, m.Param(RoomParam::Inactive).Or<bool>(false));
        Respond(id, m.code, RoomError::Ok, "");
    }

    Room* CurrentRoom(ConnectionId id, const Connection& c, const char* what) {
        auto it = rooms.find(c.room);
        if (c.room.empty() || it == rooms.end()) {
            LogError("connection " + std::to_string(id) + ": " + what + " outside a room dropped");
            return nullptr;
        }
        return it->second.get();
    }

    void SetProperties(ConnectionId id, Connection& c, const RoomMessage& m) {
        Room* room = CurrentRoom(id, c, "property change");
        if (!room) return Respond(id, m.code, RoomError::OperationNotAllowedInCurrentState, "Not in a room");
        int target = m.Param(RoomParam::Actor).IntOr(0);
        RoomMap* props = &room->props;
        if (target != 0) {
            auto it = room->actors.find(target);
            if (it == room->actors.end())
                return Respond(id, m.code, RoomError::OperationInvalid, "No actor " + std::to_string(target));
            props = &it->second.props;
        }
        RoomMap changes = FieldOr<RoomMap>(&m.parameters, RoomParam::Props, {});
        if (const RoomMap* expected = MapParam(m, RoomParam::Expected); expected && !Matches(*props, *expected))
            return Respond(id, m.code, RoomError::PropertiesMismatch, "The expected values do not match");
        ApplyPropertyChanges(*props, changes);
        RoomMap notice{{RoomParam::Actor, RoomValue{target}}, {RoomParam::Props, RoomValue{changes}}};
        if (target == 0) {
            // The room's own flags travel with room property changes.
            if (const bool* open = m.Param(RoomParam::Open).Get<bool>()) notice[RoomParam::Open] = room->open = *open;
            if (const bool* vis = m.Param(RoomParam::Visible).Get<bool>()) notice[RoomParam::Visible] = room->visible = *vis;
            if (const std::int32_t* ttl = m.Param(RoomParam::EmptyTtl).Get<std::int32_t>())
                notice[RoomParam::EmptyTtl] = room->emptyTtl = std::max(0, *ttl);
        }
        Respond(id, m.code, RoomError::Ok, "");
        ToRoom(*room, EventCode::PropertiesChanged, notice);
    }

    void Raise(ConnectionId id, Connection& c, const RoomMessage& m) {
        Room* room = CurrentRoom(id, c, "event");
        if (!room) return;
        const std::uint8_t* ev = m.Param(RoomParam::Ev).Get<std::uint8_t>();
        auto caching = static_cast<EventCaching>(m.Param(RoomParam::Cache).Or<std::uint8_t>(0));
        if (caching == EventCaching::RemoveFromRoomCache) {
            std::uint8_t code = ev ? *ev : 0;
            std::erase_if(room->cache, [code](const CachedEvent& e) { return code == 0 || e.code == code; });
            return;
        }
        if (!ev || !IsClientRaisableEvent(*ev))
            return LogError("connection " + std::to_string(id) + ": event without a game code dropped");
        const RoomValue& data = m.Param(RoomParam::Data);
        if (std::string problem = EnginePayloadProblem(*ev, data); !problem.empty())
            return LogError("connection " + std::to_string(id) + ": event " + std::to_string(*ev) + " dropped: " + problem);
        int sender = c.actor;  // never the client's own claim
        if (*ev == EventCode::Destroy) {
            ForgetDestroyed(*room, data);
            caching = EventCaching::DoNotCache;  // a destroy is never replayed
        }
        if (caching == EventCaching::AddToRoomCache || caching == EventCaching::AddToRoomCacheGlobal)
            room->cache.push_back(CachedEvent{sender, *ev, data, caching == EventCaching::AddToRoomCacheGlobal});

        if (const RoomArray* targets = m.Param(RoomParam::Targets).Get<RoomArray>()) {
            for (const RoomValue& t : *targets) {
                int actor = t.IntOr(0);
                if (actor == kServerLogicActor) {
                    if (room->logic)
                        room->logic->OnEvent(room->context, sender, *ev, data);
                    else
                        LogError("room " + room->name + ": event " + std::to_string(*ev) + " for the server logic, which the room has not");
                    continue;
                }
                auto it = room->actors.find(actor);
                if (it != room->actors.end() && it->second.active) SendGameEvent(it->second.connection, *ev, data, sender);
            }
            return;
        }
        auto group = static_cast<ReceiverGroup>(m.Param(RoomParam::Receivers).Or<std::uint8_t>(0));
        for (const auto& [n, a] : room->actors) {
            if (!a.active) continue;
            bool to = group == ReceiverGroup::All || (group == ReceiverGroup::Others && n != sender) ||
                      (group == ReceiverGroup::MasterClient && n == room->master);
            if (to) SendGameEvent(a.connection, *ev, data, sender);
        }
    }

    // A destroy's views end: their creations, remote calls and ownership changes leave the cache.
    static void ForgetDestroyed(Room& room, const RoomValue& destroy) {
        const RoomMap* payload = destroy.Get<RoomMap>();
        if (!payload) return;
        std::vector<std::int32_t> list = IntArrayField(*payload, NetParam::Views).value_or(std::vector<std::int32_t>{});
        std::set<std::int32_t> gone(list.begin(), list.end());
        std::erase_if(room.cache, [&gone](const CachedEvent& e) {
            const RoomMap* map = e.data.Get<RoomMap>();
            if (!map) return false;
            if (e.code == EventCode::Instantiation || e.code == EventCode::AsyncInstantiation) {
                std::vector<std::int32_t> views = IntArrayField(*map, NetParam::Views).value_or(std::vector<std::int32_t>{});
                return std::any_of(views.begin(), views.end(), [&gone](std::int32_t v) { return gone.count(v) != 0; });
            }
            if (e.code == EventCode::Rpc || e.code == EventCode::OwnershipTransfer) {
                const std::int32_t* view = IntField(*map, NetParam::View);
                return view && gone.count(*view) != 0;
            }
            return false;
        });
    }

    void OnOpen(ConnectionId id) {
        std::lock_guard lock(mutex);
        connections[id] = Connection{};
    }

    void OnClose(ConnectionId id) {
        std::lock_guard lock(mutex);
        auto it = connections.find(id);
        if (it == connections.end()) return;
        if (!it->second.room.empty()) Exit(it->second, true);  // a dropped connection may come back
        connections.erase(it);
    }
};

RoomServer::RoomServer(RoomServerOptions options) : m_State(std::make_shared<State>()) {
    BackendOptions backendOptions;
    backendOptions.port = options.port;
    backendOptions.threads = options.threads;
    backendOptions.record = false;
    backendOptions.maxFrameBytes = kMaxRoomMessageBytes;
    m_Backend = std::make_unique<LocalBackend>(backendOptions);
    m_State->options = std::move(options);
    m_State->backend = m_Backend.get();
    m_Backend->AcceptWebSocketsOn({kRoomServicePath});
    std::weak_ptr<State> weak = m_State;
    m_Backend->SetWebSocketHandlers(
        kRoomServicePath,
        WebSocketHandlers{
            [weak](ConnectionId id, const Request&) {
                if (auto s = weak.lock()) s->OnOpen(id);
            },
            [weak](ConnectionId id, const WebSocketFrame& frame) {
                if (auto s = weak.lock()) s->OnFrame(id, frame);
            },
            [weak](ConnectionId id, int) {
                if (auto s = weak.lock()) s->OnClose(id);
            }});
}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Start() {
    m_Backend->Start();
    if (m_Sweeper.joinable()) return;
    {
        std::lock_guard lock(m_State->mutex);
        m_State->sweeperStop = false;
    }
    using std::chrono::milliseconds;
    milliseconds idle = m_State->options.idleTimeout;
    milliseconds period = idle.count() > 0 ? std::clamp<milliseconds>(idle / 4, milliseconds(10), milliseconds(250))
                                           : milliseconds(250);
    m_Sweeper = std::thread([state = m_State, period] {
        std::unique_lock lock(state->mutex);
        while (!state->sweeperStop) {
            state->sweeperWake.wait_for(lock, period);
            if (state->sweeperStop) break;
            state->DropSilent();
            state->Purge();
        }
    });
}

void RoomServer::StopSweeper() {
    if (!m_Sweeper.joinable()) return;
    {
        std::lock_guard lock(m_State->mutex);
        m_State->sweeperStop = true;
    }
    m_State->sweeperWake.notify_all();
    m_Sweeper.join();
}

void RoomServer::Stop() {
    StopSweeper();
    m_Backend->Stop();
    std::lock_guard lock(m_State->mutex);
    m_State->connections.clear();
    m_State->rooms.clear();
}

std::uint16_t RoomServer::Port() const { return m_Backend->Port(); }

std::string RoomServer::Url() const { return m_Backend->WebSocketUrl(kRoomServicePath); }

std::vector<std::string> RoomServer::RoomNames() const {
    std::lock_guard lock(m_State->mutex);
    m_State->Purge();
    std::vector<std::string> out;
    for (const auto& [name, room] : m_State->rooms) out.push_back(name);
    return out;
}

std::vector<int> RoomServer::InactiveActors(const std::string& roomName) const {
    std::lock_guard lock(m_State->mutex);
    m_State->Purge();
    std::vector<int> out;
    auto it = m_State->rooms.find(roomName);
    if (it == m_State->rooms.end()) return out;
    for (const auto& [n, a] : it->second->actors)
        if (!a.active) out.push_back(n);
    return out;
}

std::size_t RoomServer::ConnectionCount() const {
    std::lock_guard lock(m_State->mutex);
    return static_cast<std::size_t>(std::count_if(m_State->connections.begin(), m_State->connections.end(),
                                                  [](const auto& e) { return e.second.authenticated; }));
}

}  // namespace localbackend::rooms
