/*
 * Runs multiplayer rooms in memory: it decodes client requests, checks them against identity,
 * rights and limits, and sends answers and events to the players. A frame enters through
 * RoomService::Received and is dispatched by State::Received under the connection's lock; the
 * operation then works under the lock of the room it touches. Locks are taken in the order
 * connection, room, then registry or cache budget, and the reverse order could deadlock. Rooms
 * expire lazily, when Sweep or a lookup runs Purge on them. Server logic is called with its room's
 * lock held.
 */
#include "localbackend/rooms/RoomService.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "engine/Log.hpp"
#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"

namespace localbackend::rooms {

using namespace engine::rooms;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Null unless the parameter holds a map, so callers treat a missing section and one of the wrong
// kind alike. The pointer leads into the message and must not outlive it.
const RoomMap* MapParam(const RoomMessage& m, const char* key) { return m.Param(key).Get<RoomMap>(); }

// A null map yields the fallback, which lets MakeRoom read the options of a request that sent
// none.
template <typename T>
T FieldOr(const RoomMap* map, const char* key, T fallback) {
    return map ? FieldOf(*map, key).Or<T>(fallback) : fallback;
}

// Expected values: an empty value expects the key to be absent.
bool Matches(const RoomMap& current, const RoomMap& expected) {
    // Keys found in current but not in expected are ignored, so an empty expectation matches
    // whatever is there. With current {a: 1}, the expectation {a: 1, b: empty} matches, while {a:
    // 2} and {b: 1} do not.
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
    // Refusing an empty array lets later code take the first view of a checked payload:
    // NetworkAuthority calls front() on it without a test.
    if (!array || array->empty()) return std::nullopt;
    std::vector<std::int32_t> out;
    out.reserve(array->size());
    for (const RoomValue& v : *array) {
        const std::int32_t* i = v.Get<std::int32_t>();
        // One element of another kind spoils the whole list. The data is relayed to the clients as
        // it came, so skipping the element would leave the server with a different view list from
        // theirs.
        if (!i) return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

template <typename T>
bool HasField(const RoomMap& map, const char* key) {
    // Tests the kind and not the content: an empty string or an empty array passes.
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
            // View ids begin at 1 (see the ranges in NetworkAuthority), so zero and negatives name
            // no view.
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
            // Zero is accepted as an owner: Controller then answers with the master client for
            // that view.
            if (!IntField(*map, NetParam::Owner)) return "no int 'owner'";
            return {};
        case EventCode::SerializeState:
            if (!HasField<RoomArray>(*map, NetParam::States)) return "no array 'states'";
            return {};
        // A reserved code without a case above ends here, so a new client-layer event needs its
        // payload check added before clients can raise it.
        default:
            return "not an event a client may raise";
    }
}

// The view ids a cached event is about: a creation's views, a remote call's or a transfer's view.
std::vector<std::int32_t> ViewsOf(std::uint8_t code, const RoomValue& data) {
    // The result is empty when the payload lacks what its code needs. Callers that take the first
    // view therefore depend on EnginePayloadProblem having passed the same data.
    const RoomMap* map = data.Get<RoomMap>();
    if (!map) return {};
    if (code == EventCode::Instantiation || code == EventCode::AsyncInstantiation || code == EventCode::Destroy)
        return IntArrayField(*map, NetParam::Views).value_or(std::vector<std::int32_t>{});
    if (code == EventCode::Rpc || code == EventCode::OwnershipTransfer) {
        const std::int32_t* view = IntField(*map, NetParam::View);
        return view ? std::vector<std::int32_t>{*view} : std::vector<std::int32_t>{};
    }
    // Other events are tied to no view, so a destroy leaves them in the cache.
    return {};
}

// Codes the room's server logic sends to clients (match start, damage, scores, ...). Clients raise numbers of
// this range only to the server logic: the older client-to-server family reuses 101, 109, 110 and 123.
constexpr bool IsServerLogicCode(std::uint8_t code) { return code >= 100 && code <= 123; }

std::int32_t Millis(SteadyClock::duration d) {
    // Wraps after about 24 days, as the protocol's int32 timestamps do.
    auto ms = std::chrono::duration_cast<milliseconds>(d).count();
    // Going through the unsigned types keeps just the low 32 bits: the millisecond after
    // 2147483647 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

// 0 stays 0 (a player who drops leaves at once); negative (for ever) and longer than the largest are the largest.
int ClampPlayerTtl(int ms, int largest) { return ms == 0 ? 0 : (ms < 0 || ms > largest ? largest : ms); }
// A negative value means 0 here, unlike in ClampPlayerTtl: with a largest of 60000, -1 gives 0 for
// an empty room but 60000 for a player.
int ClampEmptyTtl(int ms, int largest) { return std::clamp(ms, 0, largest); }

// A rate with bursts: full at first, refilled at `rate` a second up to `burst`.
struct TokenBucket {
    // Set by the first Take, which fills the bucket to the burst it is given; until then tokens
    // and refilled carry no meaning.
    bool started = false;
    double tokens = 0;
    SteadyClock::time_point refilled{};

    // With a rate of 10 and a burst of 20, twenty takes of 1 pass at the same instant and the next
    // is refused; half a second later 0.5 * 10 = 5 more pass. An amount above burst cannot pass
    // however long one waits, because tokens is capped at burst.
    bool Take(double amount, double rate, double burst, SteadyClock::time_point now) {
        if (!started) {
            started = true;
            tokens = burst;
        } else if (now > refilled) {
            tokens = std::min(burst, tokens + std::chrono::duration<double>(now - refilled).count() * rate);
        }
        refilled = now;
        // A refused take costs nothing, so an event too large for the moment still leaves its
        // tokens to a smaller one.
        if (tokens < amount) return false;
        tokens -= amount;
        return true;
    }
};

// What a connection had refused for going over a rate, logged once a second at most.
struct RateRefusals {
    std::size_t count = 0;
    // Empty until the first refusal, which is therefore logged at once.
    std::optional<SteadyClock::time_point> lastLog;
};

// Subtracts without wrapping below zero: Less(100, 20) is 80 and Less(20, 100) is 0. In
// CacheRefusal a wrapped result would turn an oversized master reserve into an enormous limit for
// the others.
std::size_t Less(std::size_t whole, std::size_t part) { return whole > part ? whole - part : 0; }

}  // namespace

// Holds the data and the operations behind RoomService. The section headings name the lock a
// caller must already hold; std::mutex may not be locked twice by one thread, so these functions
// do not take it again.
struct RoomService::State {
    struct Connection;

    // A player's place in one room, kept apart from the connection that serves it: a dropped
    // connection can leave the actor behind, and Welcome can bind it to another connection of the
    // same user.
    struct Actor {
        int number = 0;
        RoomConnectionId connection = 0;
        std::shared_ptr<RoomPeer> peer;  // none while inactive
        std::string userId;
        std::string nick;
        RoomMap props;
        // An inactive actor keeps its number, user id, properties and cached events for the room's player
        // time to live, and may come back (rejoin); it has no connection meanwhile.
        bool active = true;
        SteadyClock::time_point inactiveSince{};
    };
    struct CachedEvent {
        int sender = 0;
        std::uint8_t code = 0;
        // Set for AddToRoomCacheGlobal. Such an event survives its sender in Forget, and the
        // master client may remove it even if another actor raised it.
        bool global = false;
        RoomFrame frame;                  // the event as it went out, replayed to joiners as it is
        std::vector<std::int32_t> views;  // what a destroy may take out of the cache
        std::string user;                 // whose share it is in (a rejoin as a new actor keeps it)
        std::string address;              // whose address budget it is in
        // This must not change during the life of an event: it is added to the byte counts of the
        // room, the user, the address and the server on the way in, and taken off the same four on
        // the way out.
        [[nodiscard]] std::size_t Cost() const { return frame->size(); }
    };
    // An entry exists while it counts at least one event; Uncache erases it at zero, and Check
    // reports leftovers.
    struct Share {
        std::size_t events = 0;
        std::size_t bytes = 0;
    };
    struct Room;
    // The server logic's window on its room. The methods take no lock because the logic runs with
    // the room's mutex held; used at another time, they would read the room unguarded. For the
    // same reason the logic must not call RoomService methods that lock this room.
    struct Context : RoomLogicContext {
        State* state = nullptr;
        // Points at the Room that contains this context, so it does not own it: a shared_ptr here
        // would keep the room alive for ever.
        Room* room = nullptr;
        const std::string& RoomName() const override { return room->name; }
        // Ascending by number, as the map is ordered. Inactive actors are left out, though UserId
        // and PlayerProperties still answer for them.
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
        RoomMap RoomProperties() const override { return room->props; }
        int MaxPlayers() const override { return room->maxPlayers; }
        RoomMap PlayerProperties(int actor) const override {
            auto it = room->actors.find(actor);
            return it == room->actors.end() ? RoomMap{} : it->second.props;
        }
        // Searches from the newest cached event to the oldest and decodes its frame, since the
        // creation data is not stored separately. The result is empty when no cached creation
        // names the view, for instance after its destroy or when the creation was raised without
        // caching.
        RoomArray CreationData(std::int32_t view) const override {
            for (auto it = room->cache.rbegin(); it != room->cache.rend(); ++it) {
                if (it->code != EventCode::Instantiation && it->code != EventCode::AsyncInstantiation) continue;
                if (std::find(it->views.begin(), it->views.end(), view) == it->views.end()) continue;
                std::optional<RoomMessage> m = TryDecodeRoomMessage(*it->frame);
                const RoomMap* event = m ? m->Param(RoomParam::Data).Get<RoomMap>() : nullptr;
                return event ? FieldOf(*event, NetParam::Data).Or<RoomArray>({}) : RoomArray{};
            }
            return {};
        }
        // Oldest first, with a creation reported under its first view id. The frames are decoded
        // anew on each call, so the cost grows with the number of cached creations.
        std::vector<Creation> RoomObjectCreations() const override {
            std::vector<Creation> out;
            for (const CachedEvent& e : room->cache) {
                if (e.code != EventCode::Instantiation && e.code != EventCode::AsyncInstantiation) continue;
                std::optional<RoomMessage> m = TryDecodeRoomMessage(*e.frame);
                const RoomMap* event = m ? m->Param(RoomParam::Data).Get<RoomMap>() : nullptr;
                if (!event || !FieldOf(*event, NetParam::RoomOwned).Or<bool>(false) || e.views.empty()) continue;
                out.push_back({FieldOf(*event, NetParam::Key).Or<std::string>({}), e.views.front(),
                               FieldOf(*event, NetParam::Time).Or<std::int32_t>(0),
                               FieldOf(*event, NetParam::Data).Or<RoomArray>({})});
            }
            return out;
        }
        bool SetRoomProperties(const RoomMap& changes) override { return state->LogicSetProperties(*room, 0, changes); }
        // Without the test for a positive actor, a 0 would reach LogicSetProperties as the room
        // itself and change the room's properties.
        bool SetPlayerProperties(int actor, const RoomMap& changes) override {
            return actor > 0 && state->LogicSetProperties(*room, actor, changes);
        }
        SteadyClock::time_point Now() const override { return state->Now(); }
        void Log(const std::string& line) const override { state->LogLine(line); }
        // Goes out under sender 0, a number no actor has, and is not cached, so later joiners do
        // not get it. An empty target list means the active actors: a caller that has filtered its
        // list down to nothing reaches everybody.
        void SendEvent(std::uint8_t code, RoomValue data, std::vector<int> targets) override {
            if (targets.empty()) targets = Actors();
            RoomFrame frame = state->GameEventFrame(code, data, 0);
            // Lets a number that is listed twice get the event once.
            std::set<int> sent;
            for (int t : targets) {
                auto it = room->actors.find(t);
                if (it == room->actors.end() || !it->second.active || !sent.insert(t).second) continue;
                Deliver(it->second, frame);
            }
        }
    };
    // name, sequence and creator are fixed before the room enters the registry and may be read
    // without its lock. Once the room is registered, the rest is read and written under mutex.
    struct Room {
        std::mutex mutex;
        bool closed = false;  // out of the registry: a joiner that still holds it finds no room
        std::string name;
        // Order of creation. The registry is ordered by name, so JoinRandom sorts by this to find
        // the oldest room.
        std::uint64_t sequence = 0;
        std::string creator;  // the user whose room count it is in
        int maxPlayers = 0;   // 0 = no limit
        bool open = true;
        bool visible = true;
        RoomMap props;
        RoomArray lobbyProps;
        int playerTtl = 0;
        int emptyTtl = 0;
        bool publishUserId = false;
        // Numbers are not given out again, so a new player cannot inherit the view id range of one
        // who left.
        int nextActor = 1;
        // 0 while no actor is active. Welcome gives it to the first to arrive, and Exit passes it
        // on.
        int master = 0;
        std::map<int, Actor> actors;    // active and inactive
        // A running sum, which saves measuring the whole room at a change; Check recomputes it.
        std::size_t propertyBytes = 0;  // the room's and the actors' properties
        std::vector<CachedEvent> cache;
        std::size_t cacheBytes = 0;
        std::map<std::string, Share> shares;  // by sending user
        // Bounded by limits.transferredViews; a destroy takes its views out again.
        std::map<std::int32_t, int> owners;   // views whose ownership moved: the new owner
        std::unique_ptr<RoomServerLogic> logic;
        // Without a value Purge does not close the room, so a room that is left without players
        // must have this set.
        std::optional<SteadyClock::time_point> emptySince;  // since when no actor has been active
        Context context;

        [[nodiscard]] bool HasActive() const {
            return std::any_of(actors.begin(), actors.end(), [](const auto& e) { return e.second.active; });
        }
        // Numbers are given in order of entry, so this is the active player who first entered
        // earliest. Exit makes it the next master client.
        [[nodiscard]] int LowestActive() const {
            for (const auto& [n, a] : actors)
                if (a.active) return n;
            return 0;
        }
        // Finds inactive actors too, which JoinLive needs for a return. The first match is enough
        // because JoinCheck lets a user in once.
        [[nodiscard]] Actor* FindUser(const std::string& userId) {
            for (auto& [n, a] : actors)
                if (a.userId == userId) return &a;
            return nullptr;
        }
        [[nodiscard]] bool IsActive(int actor) const {
            auto it = actors.find(actor);
            return it != actors.end() && it->second.active;
        }
        // Who speaks for a view: its owner (a transfer's, else the id range's; 0 for the room's ids) while that
        // owner is an active player, else the master client. The clients apply the same rule.
        [[nodiscard]] int Controller(std::int32_t view) const {
            auto it = owners.find(view);
            // If kViewIdsPerActor were 1000, view 3005 would belong to actor 3 and view 12 to
            // owner 0, the room, and so to the master client. Once actor 3 is inactive or gone,
            // view 3005 falls to the master client too.
            int owner = it != owners.end() ? it->second : view / kViewIdsPerActor;
            return owner != 0 && IsActive(owner) ? owner : master;
        }
    };
    // mutex is held for a whole request, so the requests of one client run one at a time.
    // lastHeard and admitted are atomic because Sweep reads them before it locks.
    struct Connection {
        std::mutex mutex;
        RoomConnectionId id = 0;
        std::shared_ptr<RoomPeer> peer;
        // Once set, later calls for this connection return early, so its actor leaves and its
        // registry entry goes once, whether the transport or the server ended it.
        bool closed = false;
        bool authenticated = false;
        std::string userId;
        std::string token;
        std::string address;         // the client's
        std::shared_ptr<Room> room;  // none when not in a room
        int actor = 0;
        std::atomic<SteadyClock::rep> lastHeard{0};
        SteadyClock::time_point opened{};
        std::atomic<bool> admitted{false};  // authenticated, for the sweep (which does not lock connections)
        // Raised events, their bytes and property changes: token buckets, and the refusals not yet logged.
        TokenBucket events;
        TokenBucket eventBytes;
        TokenBucket propertyChanges;
        RateRefusals eventRefusals;
        RateRefusals byteRefusals;
        RateRefusals propertyRefusals;
    };

    explicit State(RoomServerOptions o) : options(std::move(o)), limits(options.limits), started(Now()) {}

    const RoomServerOptions options;
    const RoomLimits limits;
    const SteadyClock::time_point started;

    // The registry: innermost lock, held for lookups and bookkeeping only.
    mutable std::mutex registry;
    std::map<RoomConnectionId, std::shared_ptr<Connection>> connections;
    std::map<std::string, std::shared_ptr<Room>> rooms;
    // Several connections may share a token, so Unregister has to search the token's range for its
    // own id.
    std::multimap<std::string, RoomConnectionId> sessions;  // token -> authenticated connections
    std::map<std::string, int> roomsCreated;                // user -> rooms alive it created
    std::size_t authenticatedCount = 0;
    // This, nextUser and random are used under the registry's lock.
    std::uint64_t nextSequence = 1;
    std::uint64_t nextUser = 1;
    std::mt19937_64 random{std::random_device{}()};
    // Cached bytes by the address of their senders, and in all (innermost lock).
    std::mutex budgetMutex;
    std::map<std::string, std::size_t> cachedByAddress;
    // The sum of cachedByAddress, kept so the server's limit can be tested without adding up the
    // map.
    std::size_t cachedTotal = 0;

    // Time-outs, token refills and server time go through here, so they follow options.clock
    // together when one is set.
    [[nodiscard]] SteadyClock::time_point Now() const { return options.clock ? options.clock() : SteadyClock::now(); }
    [[nodiscard]] std::int32_t ServerTime() const { return Millis(Now() - started); }

    void Log(const std::string& text) const { LogLine("[rooms] " + text); }
    void LogLine(const std::string& line) const {
        engine::Log::Error(line);
        if (options.log) options.log(line);
    }

    static std::string Who(const Connection& c) {
        std::string who = "connection " + std::to_string(c.id);
        if (c.room) who = "room " + c.room->name + ": actor " + std::to_string(c.actor) + " (" + who + ")";
        return who;
    }

    // ---- registry

    std::shared_ptr<Connection> FindConnection(RoomConnectionId id) const {
        // The lock ends with the lookup. The shared_ptr keeps the connection alive if it is
        // unregistered meanwhile, and the caller then finds closed set once it holds the
        // connection's own lock.
        std::lock_guard lock(registry);
        auto it = connections.find(id);
        return it == connections.end() ? nullptr : it->second;
    }

    std::shared_ptr<Room> FindRoom(const std::string& name) const {
        std::lock_guard lock(registry);
        auto it = rooms.find(name);
        // The room may close between this return and the caller's lock on it, so closed has to be
        // tested under that lock, as Purge does first.
        return it == rooms.end() ? nullptr : it->second;
    }

    // The values of a registry map, taken under the registry's lock.
    template <typename Map>
    std::vector<typename Map::mapped_type> Values(const Map& map) const {
        // The map is passed by reference and first read under this lock. Callers walk the copy and
        // lock its entries one by one, since locking a room or connection while holding the
        // registry would reverse the lock order.
        std::lock_guard lock(registry);
        std::vector<typename Map::mapped_type> out;
        out.reserve(map.size());
        for (const auto& entry : map) out.push_back(entry.second);
        return out;
    }

    // Takes a connection out of the registry (under its own lock).
    void Unregister(Connection& c) {
        std::lock_guard lock(registry);
        connections.erase(c.id);
        // Before authentication a connection is neither counted nor entered in sessions, so there
        // is nothing more to undo.
        if (!c.authenticated) return;
        --authenticatedCount;
        auto [first, last] = sessions.equal_range(c.token);
        for (auto it = first; it != last; ++it)
            if (it->second == c.id) {
                // Other connections of the same session keep their entries. The erase makes the
                // iterator invalid, hence the break.
                sessions.erase(it);
                break;
            }
    }

    // Under the room's lock: the room goes (no actors left and its empty time over, or none to wait for).
    void CloseRoom(Room& room) {
        // A thread that found the room earlier and waits for its lock sees this flag and does not
        // join a room that can no longer be found.
        room.closed = true;
        Uncache(room, [](const CachedEvent&) { return true; });  // gives its bytes back to the budgets
        std::lock_guard lock(registry);
        auto it = rooms.find(room.name);
        // The pointer is compared because the registry may hold a different room under this name
        // by now, for instance after Clear.
        if (it != rooms.end() && it->second.get() == &room) rooms.erase(it);
        // Entries at zero are erased so that CheckConsistency can compare the map for equality.
        // Rooms from OpenRoom have an empty creator and find no entry here.
        if (auto count = roomsCreated.find(room.creator); count != roomsCreated.end() && --count->second <= 0)
            roomsCreated.erase(count);
    }

    // ---- sending

    RoomFrame Encode(const RoomMessage& m) const {
        // A message that cannot be encoded becomes a null frame, which Deliver and Respond skip:
        // it costs one message and not the rest of the operation.
        try {
            return std::make_shared<const std::string>(EncodeRoomMessage(m));
        } catch (const RoomMessageError& e) {
            Log("message " + std::to_string(m.code) + " not sent: " + e.what());
            return nullptr;
        }
    }

    RoomFrame ResponseFrame(std::uint8_t op, std::int16_t rc, std::string text, RoomMap params = {}) const {
        RoomMessage m;
        m.kind = RoomMessageKind::Response;
        m.code = op;
        m.returnCode = rc;
        m.debugMessage = std::move(text);
        m.parameters = std::move(params);
        return Encode(m);
    }

    RoomFrame EventFrame(std::uint8_t code, RoomMap params) const {
        RoomMessage m;
        m.kind = RoomMessageKind::Event;
        m.code = code;
        m.parameters = std::move(params);
        return Encode(m);
    }

    // The sender comes from the server's own records and not from the request, so receivers can
    // rely on it.
    RoomFrame GameEventFrame(std::uint8_t code, const RoomValue& data, int sender) const {
        return EventFrame(code, RoomMap{{RoomParam::Data, data}, {RoomParam::Sender, RoomValue{sender}}});
    }

    static void Deliver(const Actor& a, const RoomFrame& frame) {
        // An inactive actor has no peer, and a failed encoding leaves no frame. The frame is
        // shared, so sending it to many needs a single encoding.
        if (a.active && a.peer && frame) a.peer->Send(frame);
    }

    void Respond(const Connection& c, std::uint8_t op, std::int16_t rc, std::string text, RoomMap params = {}) const {
        if (RoomFrame f = ResponseFrame(op, rc, std::move(text), std::move(params)); f && c.peer) c.peer->Send(f);
    }

    // An operation this connection may not do: an error answer and a log line naming the actor.
    void Refuse(const Connection& c, std::uint8_t op, std::int16_t rc, const std::string& text) const {
        Log(Who(c) + ": operation " + std::to_string(op) + " refused: " + text);
        Respond(c, op, rc, text);
    }

    // An exceptActor of 0 leaves nobody out, as actor numbers start at 1.
    static void ToRoom(const Room& room, const RoomFrame& frame, int exceptActor = 0) {
        for (const auto& [n, a] : room.actors)
            if (n != exceptActor) Deliver(a, frame);
    }

    // ---- records sent to clients

    static RoomValue PlayerRecord(const Room& room, const Actor& a, int viewer) {
        // A viewer of 0 matches no actor. Welcome uses it for a record meant for several readers,
        // which then shows the user id only if the room publishes them.
        RoomMap p{{RoomParam::Actor, RoomValue{a.number}},
                  {RoomParam::Nick, RoomValue{a.nick}},
                  {RoomParam::Props, RoomValue{a.props}}};
        // Another player's user id is shown only when the room publishes them.
        p[RoomParam::UserId] = RoomValue{room.publishUserId || a.number == viewer ? a.userId : std::string()};
        return RoomValue{std::move(p)};
    }

    // Goes out with the join answer. Later changes reach the players as PropertiesChanged events,
    // so a setting that can change has to appear in both.
    static RoomValue RoomRecord(const Room& room) {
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

    // ---- the event cache (under the room's lock)

    void Uncache(Room& room, const std::function<bool(const CachedEvent&)>& drop) {
        // std::erase_if applies the predicate once to each element, so the bookkeeping inside runs
        // once per dropped event. The event's strings are still intact then, because an element is
        // moved only after its own test.
        std::erase_if(room.cache, [&](const CachedEvent& e) {
            if (!drop(e)) return false;
            room.cacheBytes -= e.Cost();
            Share& share = room.shares[e.user];
            --share.events;
            share.bytes -= e.Cost();
            if (share.events == 0) room.shares.erase(e.user);
            ReleaseCacheBudget(e.address, e.Cost());
            return true;
        });
    }

    void ReleaseCacheBudget(const std::string& address, std::size_t bytes) {
        std::lock_guard lock(budgetMutex);
        cachedTotal -= bytes;
        auto it = cachedByAddress.find(address);
        // An address whose bytes reach zero loses its entry, so the map equals the one
        // CheckConsistency rebuilds from the rooms.
        if (it != cachedByAddress.end() && (it->second -= bytes) == 0) cachedByAddress.erase(it);
    }

    // Why this connection cannot cache an event of these bytes now; "" when it can, and then the bytes are
    // booked against its address and the server (Cache keeps them, Uncache gives them back).
    std::string CacheRefusal(const Room& room, const Connection& c, std::size_t bytes) {
        // The tests go from the room to the master client's reserve, the user, the server and the
        // address. Nothing is booked until the last one has passed, so a refusal has no counts to
        // undo.
        if (room.cache.size() + 1 > limits.cacheEvents || room.cacheBytes + bytes > limits.cacheBytes)
            return "the room's event cache is full (" + std::to_string(limits.cacheEvents) + " events, " +
                   std::to_string(limits.cacheBytes) + " bytes)";
        // With cacheEvents 100 and masterCacheEvents 20, the other players can bring the cache to
        // 80 events: at 79 cached, 80 > 80 is false and the event gets in; at 80 cached, 81 > 80
        // refuses it.
        if (c.actor != room.master && (room.cache.size() + 1 > Less(limits.cacheEvents, limits.masterCacheEvents) ||
                                       room.cacheBytes + bytes > Less(limits.cacheBytes, limits.masterCacheBytes)))
            return "the rest of the room's event cache is kept for the master client";
        auto it = room.shares.find(c.userId);
        // A user without an entry counts as zero. Creating the entry here would leave an empty
        // share after a refusal, which Check reports.
        Share share = it == room.shares.end() ? Share{} : it->second;
        if (share.events + 1 > limits.senderCacheEvents || share.bytes + bytes > limits.senderCacheBytes)
            return "this player's share of the event cache is full (" + std::to_string(limits.senderCacheEvents) +
                   " events, " + std::to_string(limits.senderCacheBytes) + " bytes)";
        // The test and the booking share one hold of the lock. Done apart, two rooms could both
        // see space for the last bytes and exceed the limit together.
        std::lock_guard lock(budgetMutex);
        if (cachedTotal + bytes > limits.serverCacheBytes)
            return "the server's event caches are full (" + std::to_string(limits.serverCacheBytes) + " bytes)";
        // The operator makes a zero entry for a new address; a refusal has to take it out again so
        // that no empty entry stays.
        std::size_t& fromAddress = cachedByAddress[c.address];
        if (fromAddress + bytes > limits.addressCacheBytes) {
            if (fromAddress == 0) cachedByAddress.erase(c.address);
            return "the events cached from this address are at their limit (" +
                   std::to_string(limits.addressCacheBytes) + " bytes)";
        }
        fromAddress += bytes;
        cachedTotal += bytes;
        return {};
    }

    // Expects CacheRefusal to have booked the bytes during the same hold of the room's lock.
    // Called alone, it would make Uncache give back bytes that were not taken.
    static void Cache(Room& room, CachedEvent e) {
        room.cacheBytes += e.Cost();
        Share& share = room.shares[e.user];
        ++share.events;
        share.bytes += e.Cost();
        room.cache.push_back(std::move(e));
    }

    // ---- rooms (under the room's lock)

    // Removes an actor for good, with the events it cached for itself.
    void Forget(Room& room, int actor) {
        // The master client needs no care here: Exit picks the next one itself, and Purge passes
        // in inactive actors, who do not hold that role.
        auto it = room.actors.find(actor);
        if (it == room.actors.end()) return;
        room.propertyBytes -= RoomMapFootprint(it->second.props);
        room.actors.erase(it);
        // Global events stay, because they belong to the room and not to the player who raised
        // them.
        Uncache(room, [actor](const CachedEvent& e) { return !e.global && e.sender == actor; });
    }

    // Drops inactive actors past the player time to live; closes the room once it has no actors and has
    // been without active ones for its empty time to live. False when the room is (now) closed.
    bool Purge(Room& room, SteadyClock::time_point now) {
        if (room.closed) return false;
        // Exit keeps inactive actors only in a room with a player time to live, so without one
        // there is nobody to look for.
        if (room.playerTtl > 0) {
            // Collected first, because Forget erases from the map being walked.
            std::vector<int> expired;
            for (const auto& [n, a] : room.actors)
                if (!a.active && now - a.inactiveSince >= milliseconds(room.playerTtl)) expired.push_back(n);
            for (int n : expired) Forget(room, n);
        }
        // The two times overlap instead of adding up. With playerTtl 60000 and emptyTtl 10000, a
        // last player who drops at 0 s is forgotten at 60 s; emptySince is also 0 s, so the room
        // closes in the same call.
        if (room.actors.empty() && room.emptySince && now - *room.emptySince >= milliseconds(room.emptyTtl)) {
            CloseRoom(room);
            return false;
        }
        return true;
    }

    // The caller holds the registry's lock, which guards random. One 64-bit draw gives 16 hex
    // digits, lowest four bits first: a value ending in 2f yields a name beginning with f2.
    std::string NewRoomName() {
        static const char* kHex = "0123456789abcdef";
        std::string name;
        std::uint64_t bits = random();
        for (int i = 0; i < 16; ++i) name += kHex[(bits >> (4 * i)) & 15];
        return name;
    }

    // A room of these options, not yet in the registry.
    std::shared_ptr<Room> MakeRoom(const std::string& name, const RoomMap* roomOptions, const std::string& creator) {
        auto room = std::make_shared<Room>();
        room->name = name;
        room->creator = creator;
        room->maxPlayers = std::max(0, FieldOr<std::int32_t>(roomOptions, RoomParam::MaxPlayers, 0));
        room->open = FieldOr<bool>(roomOptions, RoomParam::Open, true);
        room->visible = FieldOr<bool>(roomOptions, RoomParam::Visible, true);
        room->props = FieldOr<RoomMap>(roomOptions, RoomParam::Props, {});
        room->propertyBytes = RoomMapFootprint(room->props);
        room->lobbyProps = FieldOr<RoomArray>(roomOptions, RoomParam::LobbyProps, {});
        room->playerTtl =
            ClampPlayerTtl(FieldOr<std::int32_t>(roomOptions, RoomParam::PlayerTtl, 0), limits.maxPlayerTtl);
        room->emptyTtl =
            ClampEmptyTtl(FieldOr<std::int32_t>(roomOptions, RoomParam::EmptyTtl, 0), limits.maxEmptyRoomTtl);
        room->publishUserId = FieldOr<bool>(roomOptions, RoomParam::PublishUserId, false);
        // The context keeps the room's address, so the Room must stay where it was made; its mutex
        // rules out copying it anyway.
        room->context.state = this;
        room->context.room = room.get();
        return room;
    }

    // Why this connection cannot join the room now; Ok when it can.
    // (A user with an inactive actor there is let back in by Join, before this check.)
    static std::int16_t JoinCheck(const Room& room, const Connection& c, std::string& text) {
        // The order of the tests decides which error a client sees: a user who already has an
        // actor in a closed or full room is told about the actor and not about the room.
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
        // Inactive actors count too, which holds their places: with maxPlayers 4, three active and
        // one inactive actor make the room full.
        if (room.maxPlayers > 0 && static_cast<int>(room.actors.size()) >= room.maxPlayers) {
            text = "Game full";
            return RoomError::GameFull;
        }
        return RoomError::Ok;
    }

    // Runs under the room's lock. The actor is built aside and gets its number after the property
    // budget has been checked, so a refused joiner leaves no trace in an existing room.
    void Enter(Connection& c, const std::shared_ptr<Room>& held, std::uint8_t op, const RoomMessage& m, bool created) {
        Room& room = *held;
        Actor a;
        a.userId = c.userId;
        a.nick = m.Param(RoomParam::Nick).StringOr();
        if (const RoomMap* props = MapParam(m, RoomParam::ActorProps)) ApplyPropertyChanges(a.props, *props);
        std::size_t bytes = RoomMapFootprint(a.props);
        if (room.propertyBytes + bytes > limits.roomPropertyBytes) {
            Refuse(c, op, RoomError::LimitExceeded,
                   "the room's properties would be over " + std::to_string(limits.roomPropertyBytes) + " bytes");
            // The new room is registered by now but has no actor and no emptySince, so Purge would
            // not close it and it would go on counting against its creator.
            if (created) CloseRoom(room);
            return;
        }
        a.number = room.nextActor++;
        room.propertyBytes += bytes;
        int number = a.number;
        room.actors[number] = std::move(a);
        Welcome(c, held, room.actors[number], op, created);
    }

    // Binds the (new or returning) actor to the connection, answers the join, replays the cache and tells the
    // others.
    void Welcome(Connection& c, const std::shared_ptr<Room>& held, Actor& a, std::uint8_t op, bool created) {
        Room& room = *held;
        // The binding comes before the records are built: the joiner then appears in its own
        // player list, and the room record already names the right master client.
        a.active = true;
        a.connection = c.id;
        a.peer = c.peer;
        room.emptySince.reset();
        if (room.master == 0) room.master = a.number;
        c.room = held;
        c.actor = a.number;

        RoomArray players;
        for (const auto& [n, other] : room.actors)
            if (other.active) players.push_back(PlayerRecord(room, other, a.number));
        // The answer goes first, then the cached events, so a client knows its number and the room
        // before it handles an event. The room's lock keeps newer events from slipping in between.
        Respond(c, op, RoomError::Ok, "",
                RoomMap{{RoomParam::Actor, RoomValue{a.number}},
                        {RoomParam::Create, RoomValue{created}},
                        {RoomParam::Room, RoomRecord(room)},
                        {RoomParam::Actors, RoomValue{std::move(players)}}});
        // Replayed in the order they were raised, so a creation precedes the later calls on its
        // views. A returning actor also gets the cached events it raised itself.
        for (const CachedEvent& e : room.cache) Deliver(a, e.frame);
        // The others all see the same record (their own number is never the joiner's).
        ToRoom(room,
               EventFrame(EventCode::Join, RoomMap{{RoomParam::Actor, RoomValue{a.number}},
                                                   {RoomParam::Player, PlayerRecord(room, a, 0)}}),
               a.number);
        // Comes last, so that whatever the logic sends in response reaches a client that has its
        // join answer and others who already know the new player.
        if (room.logic) room.logic->OnPlayerJoined(room.context, a.number);
    }

    // Takes the connection's actor out of its room and tells the others. keepInactive (a dropped connection,
    // or a leave that asks for it): in a room with a player time to live the actor stays, inactive.
    void Exit(Connection& c, bool keepInactive) {
        // Letting go of the room first means the connection is outside it on each path below. held
        // is declared before the lock and so outlives it: CloseRoom may release the registry's
        // reference, and the mutex must still exist when the lock ends.
        std::shared_ptr<Room> held = std::move(c.room);
        int actor = c.actor;
        c.actor = 0;
        if (!held) return;
        Room& room = *held;
        std::lock_guard lock(room.mutex);
        auto ait = room.actors.find(actor);
        // Clear empties rooms without going through here, so the actor may already be gone.
        if (room.closed || ait == room.actors.end()) return;
        bool inactive = keepInactive && room.playerTtl != 0;
        if (inactive) {
            ait->second.active = false;
            ait->second.peer.reset();
            ait->second.connection = 0;
            ait->second.inactiveSince = Now();
        } else {
            Forget(room, actor);
        }
        // By now the leaver is either forgotten or without a peer, so this does not reach it.
        ToRoom(room, EventFrame(EventCode::Leave, RoomMap{{RoomParam::Actor, RoomValue{actor}},
                                                          {RoomParam::Inactive, RoomValue{inactive}}}));
        // Chosen after the actor has left or gone inactive, so it cannot be picked again. A result
        // of 0 means nobody is active and nobody needs telling. The logic is called afterwards and
        // thus sees the new master client.
        if (room.master == actor) {
            room.master = room.LowestActive();
            if (room.master != 0)
                ToRoom(room, EventFrame(EventCode::MasterClientSwitched,
                                        RoomMap{{RoomParam::Master, RoomValue{room.master}}}));
        }
        if (room.logic) room.logic->OnPlayerLeft(room.context, actor);
        if (!room.HasActive()) {
            // Inactive actors hold the room open even with an emptyTtl of 0; Purge closes it once
            // they have expired.
            if (room.actors.empty() && room.emptyTtl <= 0)
                CloseRoom(room);
            else
                room.emptySince = Now();
        }
    }

    // Ends a connection from this side: its actor goes as a dropped one, the transport closes it.
    void Drop(Connection& c, int code, const std::string& reason) {
        if (c.closed) return;
        if (c.room) Exit(c, true);
        // Set before the peer is told to close: a Closed call that follows finds the flag set or
        // the registry entry gone and does nothing.
        c.closed = true;
        Unregister(c);
        if (c.peer) c.peer->Close(code, reason);
    }

    // ---- operations (under the connection's lock)

    void Received(Connection& c, std::string_view data, bool binary) {
        // Stored as an atomic count for Sweep, which reads it without this connection's lock.
        c.lastHeard = Now().time_since_epoch().count();  // any frame shows the peer is there
        // Before authentication nothing but a small Authenticate request is worth any work.
        if (!c.authenticated && (!binary || data.size() > limits.authenticationBytes))
            return RefuseUnauthenticated(c, !binary ? "a text frame" : std::to_string(data.size()) + " bytes");
        if (!binary) return Log(Who(c) + ": text frame dropped");
        std::string error;
        std::optional<RoomMessage> m = TryDecodeRoomMessage(data, &error);
        // Before authentication a wrong message ends the connection; afterwards the same mistakes
        // cost just the message, which the next lines log and drop.
        if (!c.authenticated && (!m || m->kind != RoomMessageKind::Request || m->code != OperationCode::Authenticate))
            return RefuseUnauthenticated(c, m ? "operation " + std::to_string(m->code) : "a malformed message");
        if (!m) return Log(Who(c) + ": malformed message dropped: " + error);
        if (m->kind != RoomMessageKind::Request) return Log(Who(c) + ": a message that is not a request dropped");
        if (m->code == OperationCode::Authenticate) return Authenticate(c, *m);
        switch (m->code) {
            case OperationCode::JoinLobby:
                return Respond(c, m->code, RoomError::Ok, "");
            case OperationCode::CreateRoom:
                return Create(c, *m);
            case OperationCode::JoinRoom:
                return Join(c, *m);
            case OperationCode::JoinRandom:
                return JoinRandom(c, *m);
            case OperationCode::LeaveRoom:
                return Leave(c, *m);
            case OperationCode::SetProperties:
                return SetProperties(c, *m);
            case OperationCode::RaiseEvent:
                return Raise(c, *m);
            case OperationCode::ServerTime:
                // The client's own time is sent back as it came, so the client can work out the
                // round trip from the answer alone.
                return Respond(c, m->code, RoomError::Ok, "",
                               RoomMap{{RoomParam::ClientTime, m->Param(RoomParam::ClientTime)},
                                       {RoomParam::ServerTime, RoomValue{ServerTime()}}});
            default:
                Log(Who(c) + ": unknown operation " + std::to_string(m->code) + " dropped");
        }
    }

    std::optional<std::string> SessionUser(const std::string& token) const {
        // Without a session check in the options nobody can authenticate: a missing callback
        // counts as a session that is not live.
        if (token.empty() || !options.sessionUser) return std::nullopt;
        // An exception from the callback is treated as a refusal, so it does not leave
        // Authenticate half done or reach the transport.
        try {
            return options.sessionUser(token);
        } catch (const std::exception& e) {
            Log(std::string("session check threw: ") + e.what());
            return std::nullopt;
        }
    }

    void RefuseUnauthenticated(Connection& c, const std::string& what) {
        Log(Who(c) + ": " + what + " before authentication; closed");
        Drop(c, kAuthFailedCloseCode, "authenticate first");
    }

    void RefuseAuthentication(Connection& c, const std::string& why, const std::string& answer) {
        Log(Who(c) + ": authentication failed: " + why);
        // Answered before Drop, which closes the peer.
        Respond(c, OperationCode::Authenticate, RoomError::CustomAuthenticationFailed, answer);
        Drop(c, kAuthFailedCloseCode, "authentication failed");
    }

    void Authenticate(Connection& c, const RoomMessage& m) {
        // The account stays fixed for the life of a connection, because cache shares and room
        // counts are booked under c.userId.
        if (c.authenticated)
            return Respond(c, m.code, RoomError::OperationNotAllowedInCurrentState, "Already authenticated");
        const RoomMap* auth = MapParam(m, RoomParam::Auth);
        std::string token = auth ? FieldOf(*auth, "session_token").StringOr() : std::string();
        std::optional<std::string> user = SessionUser(token);
        if (!user)
            return RefuseAuthentication(c, token.empty() ? "no session token" : "the session is not live",
                                        token.empty() ? "Authentication failed: no session token"
                                                      : "Authentication failed: the session is not live");
        // The account is the session's; a client naming another one is refused, never believed.
        std::string claimed = m.Param(RoomParam::UserId).StringOr();
        if (!claimed.empty() && claimed != *user)
            return RefuseAuthentication(c, "it claims user " + claimed + " with a session of " + *user,
                                        "Authentication failed: the user id is not the session's");
        c.authenticated = true;
        c.admitted = true;
        c.token = token;
        c.userId = *user;
        if (c.peer) c.peer->Authenticated();
        {
            std::lock_guard lock(registry);
            // A live session may come without a user id. The generated one keeps userId from being
            // empty, which matters because an empty creator marks the rooms the server opened
            // itself.
            if (c.userId.empty()) c.userId = "user-" + std::to_string(nextUser++);
            sessions.emplace(token, c.id);
            ++authenticatedCount;
        }
        // A session that ended between the check and the registration above was not seen by EndSession.
        if (!SessionUser(token)) return Drop(c, kSessionEndedCloseCode, "the session ended");
        Respond(c, m.code, RoomError::Ok, "",
                RoomMap{{RoomParam::UserId, RoomValue{c.userId}},
                        {RoomParam::Region, RoomValue{options.region}},
                        {RoomParam::ServerTime, RoomValue{ServerTime()}}});
    }

    // True lets the caller go on; false means the refusal has already been sent.
    bool OutOfRoom(const Connection& c, std::uint8_t op) const {
        if (!c.room) return true;
        Respond(c, op, RoomError::OperationNotAllowedInCurrentState, "Already in a room");
        return false;
    }

    // A room of this name that is alive, its expired actors gone, with its lock; none otherwise.
    std::pair<std::shared_ptr<Room>, std::unique_lock<std::mutex>> LiveRoom(const std::string& name) {
        std::shared_ptr<Room> room = FindRoom(name);
        if (!room) return {};
        std::unique_lock lock(room->mutex);
        if (!Purge(*room, Now())) return {};
        // Members of a pair are destroyed in reverse order, so the lock is released before the
        // room it belongs to can go.
        return {std::move(room), std::move(lock)};
    }

    // Makes and enters a new room; false when the name is taken (the caller may join it instead).
    bool CreateAndEnter(Connection& c, std::string name, const RoomMessage& m) {
        std::shared_ptr<Room> room = MakeRoom(name, MapParam(m, RoomParam::Options), c.userId);
        if (room->propertyBytes > limits.roomPropertyBytes) {
            Refuse(c, m.code, RoomError::LimitExceeded,
                   "the room's properties are over " + std::to_string(limits.roomPropertyBytes) + " bytes");
            // True although no room was made: the client has its answer, and false would make the
            // caller send another or try to join.
            return true;
        }
        // Locked before the room is registered. A thread that finds it in the registry then waits
        // until its creator has entered, instead of seeing a room without actors.
        std::lock_guard lock(room->mutex);
        {
            std::lock_guard registryLock(registry);
            // Choosing the name, testing for a clash and inserting the room happen in one hold of
            // the registry's lock, so two creations cannot take the same name.
            if (name.empty()) {
                do name = NewRoomName();
                while (rooms.count(name));
                room->name = name;
            } else if (rooms.count(name)) {
                return false;
            }
            auto count = roomsCreated.find(c.userId);
            // Counts rooms that are still alive; CloseRoom gives the place back.
            if (count != roomsCreated.end() && count->second >= limits.roomsPerUser) {
                Refuse(c, m.code, RoomError::LimitExceeded,
                       "user " + c.userId + " has " + std::to_string(count->second) + " rooms already");
                return true;
            }
            room->sequence = nextSequence++;
            ++roomsCreated[c.userId];
            rooms[name] = room;
        }
        // The factory is outside code and runs after the registry's lock has ended. It comes
        // before Enter because Welcome reports the first player to the logic.
        if (options.logicFactory) room->logic = options.logicFactory(name);
        Enter(c, room, m.code, m, true);
        return true;
    }

    void Create(Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(c, m.code)) return;
        // An empty name asks for a generated one, so there is no old room to look for. What
        // LiveRoom returns is a temporary whose lock ends with that statement, before
        // CreateAndEnter locks a room of its own.
        std::string name = m.Param(RoomParam::Name).StringOr();
        // An expired room of that name goes first.
        if (!name.empty()) LiveRoom(name);
        if (!CreateAndEnter(c, name, m))
            Respond(c, m.code, RoomError::GameIdAlreadyExists, "A game with the specified id already exists");
    }

    void Join(Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(c, m.code)) return;
        std::string name = m.Param(RoomParam::Name).StringOr();
        bool rejoin = m.Param(RoomParam::Rejoin).Or<bool>(false);
        // A rejoin does not create, since a fresh room could not hold the actor it wants back.
        bool create = !rejoin && m.Param(RoomParam::Create).Or<bool>(false) && !name.empty();
        // Join-or-create: a creation that loses a race for the name joins the winner's room.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto [room, lock] = LiveRoom(name);
            // The lock stays held through JoinLive. Without a room it is empty, so CreateAndEnter
            // starts with no room locked.
            if (room) return JoinLive(c, room, m, rejoin);
            if (!create) break;
            if (CreateAndEnter(c, name, m)) return;
        }
        Respond(c, m.code, RoomError::GameDoesNotExist, "Game does not exist");
    }

    // Under the room's lock.
    void JoinLive(Connection& c, const std::shared_ptr<Room>& held, const RoomMessage& m, bool rejoin) {
        Room& room = *held;
        // A returning user takes its inactive actor back (asked for or not); open and size do not apply.
        Actor* mine = room.FindUser(c.userId);
        // The returning actor keeps the nick and properties it left with; those in this request
        // are not read.
        if (mine && !mine->active) return Welcome(c, held, *mine, m.code, false);
        // A rejoin by a user whose actor is still active goes on to JoinCheck, which reports just
        // that.
        if (rejoin && !mine)
            return Respond(c, m.code, RoomError::JoinFailedWithRejoinerNotFound,
                           "Join failed: no inactive actor of this user in the room");
        std::string text;
        std::int16_t rc = JoinCheck(room, c, text);
        if (rc != RoomError::Ok) return Respond(c, m.code, rc, text);
        Enter(c, held, m.code, m, false);
    }

    void JoinRandom(Connection& c, const RoomMessage& m) {
        if (!OutOfRoom(c, m.code)) return;
        const RoomMap* expected = MapParam(m, RoomParam::Expected);
        int maxPlayers = m.Param(RoomParam::MaxPlayers).IntOr(0);
        // A snapshot in name order. The sort below can read sequence without the rooms' locks, as
        // it is fixed before a room is registered.
        std::vector<std::shared_ptr<Room>> all = Values(rooms);
        // The oldest room that fits.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
        for (const std::shared_ptr<Room>& room : all) {
            // One room is locked at a time, and Enter runs under the same hold, so nobody can take
            // the last place between the check and the entry.
            std::lock_guard lock(room->mutex);
            std::string text;
            if (!Purge(*room, Now()) || !room->visible) continue;
            // JoinCheck also refuses rooms where the user is active or inactive.
            if (JoinCheck(*room, c, text) != RoomError::Ok) continue;
            // The limit must be equal: a request for 4 skips rooms of 8 and rooms without a limit,
            // while 0 or less accepts whatever size.
            if (maxPlayers > 0 && room->maxPlayers != maxPlayers) continue;
            if (expected && !Matches(room->props, *expected)) continue;
            return Enter(c, room, m.code, m, false);
        }
        Respond(c, m.code, RoomError::NoRandomMatchFound, "No match found");
    }

    void Leave(Connection& c, const RoomMessage& m) {
        if (!c.room) return Respond(c, m.code, RoomError::OperationNotAllowedInCurrentState, "Not in a room");
        Exit(c, m.Param(RoomParam::Inactive).Or<bool>(false));
        Respond(c, m.code, RoomError::Ok, "");
    }

    void SetProperties(Connection& c, const RoomMessage& m) {
        if (!c.room) {
            Log(Who(c) + ": property change outside a room dropped");
            return Respond(c, m.code, RoomError::OperationNotAllowedInCurrentState, "Not in a room");
        }
        // Charged before the request is examined, so changes refused further down use up the rate
        // as well.
        if (!TakeRate(c, c.propertyChanges, c.propertyRefusals, 1, limits.propertyChangesPerSecond,
                      limits.propertyChangeBurst, "property changes", "", "refused"))
            return Respond(c, m.code, RoomError::LimitExceeded, "Too many property changes");
        Room& room = *c.room;
        std::lock_guard lock(room.mutex);
        int target = m.Param(RoomParam::Actor).IntOr(0);
        // A player changes its own properties; the room's (its flags and the synced level with them) are the
        // master client's.
        if (target != 0 && target != c.actor)
            return Refuse(c, m.code, RoomError::OperationDenied,
                          "actor " + std::to_string(c.actor) + " may not change the properties of actor " +
                              std::to_string(target));
        if (target == 0 && c.actor != room.master)
            return Refuse(c, m.code, RoomError::OperationDenied, "only the master client changes the room");
        RoomMap* props = &room.props;
        if (target != 0) {
            auto it = room.actors.find(target);
            if (it == room.actors.end())
                return Respond(c, m.code, RoomError::OperationInvalid, "No actor " + std::to_string(target));
            props = &it->second.props;
        }
        RoomMap changes = FieldOr<RoomMap>(&m.parameters, RoomParam::Props, {});
        // The comparison and the change share one hold of the room's lock. If two clients expect
        // the same old value and both would replace it, the first succeeds and the second gets the
        // mismatch.
        if (const RoomMap* expected = MapParam(m, RoomParam::Expected); expected && !Matches(*props, *expected))
            return Respond(c, m.code, RoomError::PropertiesMismatch, "The expected values do not match");
        // Works on a copy, because the merged size is known only after merging and a refused
        // change must leave the old properties as they were.
        RoomMap next = *props;
        ApplyPropertyChanges(next, changes);
        // With 900 bytes in the room, 200 in the old map and 260 in the merged one, this gives 900
        // - 200 + 260 = 960. The subtraction cannot go below zero, since propertyBytes includes
        // the old map.
        std::size_t bytes = room.propertyBytes - RoomMapFootprint(*props) + RoomMapFootprint(next);
        if (bytes > limits.roomPropertyBytes)
            return Refuse(c, m.code, RoomError::LimitExceeded,
                          "the room's properties would be over " + std::to_string(limits.roomPropertyBytes) + " bytes");
        *props = std::move(next);
        room.propertyBytes = bytes;
        RoomMap notice{{RoomParam::Actor, RoomValue{target}}, {RoomParam::Props, RoomValue{changes}}};
        if (target == 0) {
            // The room's own flags travel with room property changes.
            if (const bool* open = m.Param(RoomParam::Open).Get<bool>()) notice[RoomParam::Open] = room.open = *open;
            if (const bool* vis = m.Param(RoomParam::Visible).Get<bool>())
                notice[RoomParam::Visible] = room.visible = *vis;
            // The notice carries the clamped value, so clients learn what is in force and not what
            // was asked for.
            if (const std::int32_t* ttl = m.Param(RoomParam::EmptyTtl).Get<std::int32_t>())
                notice[RoomParam::EmptyTtl] = room.emptyTtl = ClampEmptyTtl(*ttl, limits.maxEmptyRoomTtl);
        }
        // The answer precedes the event, which also goes to the requester, so the players of the
        // room see property changes in the same order.
        Respond(c, m.code, RoomError::Ok, "");
        ToRoom(room, EventFrame(EventCode::PropertiesChanged, notice));
    }

    // The server logic's own property change (under the room's lock): the room's (target 0) or an actor's,
    // merged as a client's change is, within the room's property budget, and told to every actor as a
    // client's change is. False for an actor the room does not have or a change over the budget.
    bool LogicSetProperties(Room& room, int target, const RoomMap& changes) {
        // Takes no expected values, no rate and no room flags. The merge is done on a copy, so a
        // change over the budget leaves the properties untouched.
        RoomMap* props = &room.props;
        if (target != 0) {
            auto it = room.actors.find(target);
            if (it == room.actors.end()) return false;
            props = &it->second.props;
        }
        RoomMap next = *props;
        ApplyPropertyChanges(next, changes);
        std::size_t bytes = room.propertyBytes - RoomMapFootprint(*props) + RoomMapFootprint(next);
        if (bytes > limits.roomPropertyBytes) {
            Log("room " + room.name + ": the logic's property change would be over " +
                std::to_string(limits.roomPropertyBytes) + " bytes; dropped");
            return false;
        }
        *props = std::move(next);
        room.propertyBytes = bytes;
        ToRoom(room, EventFrame(EventCode::PropertiesChanged, RoomMap{{RoomParam::Actor, RoomValue{target}},
                                                                      {RoomParam::Props, RoomValue{changes}}}));
        return true;
    }

    // The connection's event rate: true when it may raise one more now.
    bool TakeEventToken(Connection& c) {
        return TakeRate(c, c.events, c.eventRefusals, 1, limits.eventsPerSecond, limits.eventBurst, "events", "",
                        "dropped");
    }

    // Takes amount out of one of the connection's buckets; false when it is over that rate, with a log line
    // ("<count> <what> over the rate of <rate><unit> a second <done>") a second at most.
    bool TakeRate(Connection& c, TokenBucket& bucket, RateRefusals& refusals, double amount, double rate, double burst,
                  const char* what, const char* unit, const char* done) {
        SteadyClock::time_point now = Now();
        if (bucket.Take(amount, rate, burst, now)) return true;
        // If five events are refused within a second, the first logs a count of 1 and the other
        // four are counted silently; the next refusal after that second logs 5 and starts again
        // from 0.
        ++refusals.count;
        if (!refusals.lastLog || now - *refusals.lastLog >= std::chrono::seconds(1)) {
            Log(Who(c) + ": " + std::to_string(refusals.count) + " " + what + " over the rate of " +
                std::to_string(static_cast<std::size_t>(rate)) + unit + " a second " + done);
            refusals.lastLog = now;
            refusals.count = 0;
        }
        return false;
    }

    // Whether the sender may raise this client-layer event; "" when it may.
    static std::string NetworkAuthority(const Room& room, int sender, std::uint8_t code, const RoomValue& data) {
        const RoomMap* map = data.Get<RoomMap>();
        // A game event may carry data that is not a map; it concerns no view and needs no
        // permission.
        if (!map) return {};
        if (code == EventCode::Instantiation || code == EventCode::AsyncInstantiation) {
            bool roomOwned = FieldOf(*map, NetParam::RoomOwned).Or<bool>(false);
            if (roomOwned && sender != room.master) return "only the master client creates room objects";
            // If kViewIdsPerActor were 1000, actor 3 could create views 3001 to 3999 and the
            // master client could create room views 1 to 999. Multiples of 1000 belong to nobody.
            int first = roomOwned ? 1 : sender * kViewIdsPerActor + 1;
            int last = roomOwned ? kViewIdsPerActor - 1 : sender * kViewIdsPerActor + kViewIdsPerActor - 1;
            for (std::int32_t id : ViewsOf(code, data))
                if (id < first || id > last)
                    return "view id " + std::to_string(id) + " is outside " + std::to_string(first) + ".." +
                           std::to_string(last);
        }
        if (code == EventCode::Destroy || code == EventCode::OwnershipTransfer) {
            std::int32_t view = ViewsOf(code, data).front();  // the payload check saw at least one
            // The controller is asked and not the recorded owner, so the master client can act for
            // a player who has left or gone inactive.
            if (int controller = room.Controller(view); controller != sender)
                return "actor " + std::to_string(controller) + " controls view " + std::to_string(view);
        }
        return {};
    }

    // Whatever can refuse the event comes before the first change to the room. A successful
    // CacheRefusal has already booked bytes, and there is no return between it and Cache, which
    // would leave them booked for ever; a new check belongs above that call.
    void Raise(Connection& c, const RoomMessage& m) {
        if (!c.room) return Log(Who(c) + ": event outside a room dropped");
        if (!TakeEventToken(c)) return;
        Room& room = *c.room;
        std::lock_guard lock(room.mutex);
        const int sender = c.actor;  // never the client's own claim
        const std::uint8_t* ev = m.Param(RoomParam::Ev).Get<std::uint8_t>();
        auto caching = static_cast<EventCaching>(m.Param(RoomParam::Cache).Or<std::uint8_t>(0));
        if (caching == EventCaching::RemoveFromRoomCache) {
            // Its own events; the master client's also the room-wide ones (room objects, transfers).
            std::uint8_t code = ev ? *ev : 0;
            bool master = sender == room.master;
            Uncache(room, [&](const CachedEvent& e) {
                return (code == 0 || e.code == code) && (e.sender == sender || (master && e.global));
            });
            return;
        }
        if (!ev || !IsClientRaisableEvent(*ev)) return Log(Who(c) + ": event without a game code dropped");
        const RoomValue& data = m.Param(RoomParam::Data);
        // Must come before NetworkAuthority and the transfer lines, which take the first view
        // without testing for an empty list.
        if (std::string problem = EnginePayloadProblem(*ev, data); !problem.empty())
            return Log(Who(c) + ": event " + std::to_string(*ev) + " dropped: " + problem);

        // No value means no list was sent and the receiver group decides. A list that was sent but
        // is empty reaches nobody.
        std::optional<std::vector<int>> targets;
        if (const RoomArray* list = m.Param(RoomParam::Targets).Get<RoomArray>()) {
            // No more targets than the room has actors, plus the server logic; each target once.
            if (list->size() > room.actors.size() + 1)
                return Refuse(c, m.code, RoomError::LimitExceeded,
                              std::to_string(list->size()) + " targets in a room of " +
                                  std::to_string(room.actors.size()) + " actors");
            std::set<int> seen;
            targets.emplace();
            for (const RoomValue& t : *list)
                if (int actor = t.IntOr(0); seen.insert(actor).second) targets->push_back(actor);
        }
        // Compared after duplicates have gone, so naming the logic twice still passes. Without
        // this test a client could send others an event they would take for the server's.
        if (IsServerLogicCode(*ev) && (!targets || *targets != std::vector<int>{kServerLogicActor}))
            return Refuse(c, m.code, RoomError::OperationDenied,
                          "event " + std::to_string(*ev) + " goes to the clients from the server logic only");
        if (std::string why = NetworkAuthority(room, sender, *ev, data); !why.empty())
            return Refuse(c, m.code, RoomError::OperationDenied, "event " + std::to_string(*ev) + ": " + why);
        bool transfer = *ev == EventCode::OwnershipTransfer;
        std::int32_t transferred = transfer ? ViewsOf(*ev, data).front() : 0;
        // A view transferred before is overwritten in owners and does not make the map grow, so
        // the limit applies to newly transferred ones.
        if (transfer && !room.owners.count(transferred) && room.owners.size() >= limits.transferredViews)
            return Refuse(c, m.code, RoomError::LimitExceeded,
                          "the room has " + std::to_string(limits.transferredViews) + " transferred views");

        if (*ev == EventCode::Destroy) caching = EventCaching::DoNotCache;  // a destroy is never replayed
        bool cache = caching == EventCaching::AddToRoomCache || caching == EventCaching::AddToRoomCacheGlobal;
        // Encoded once for the size checks, the cache and the delivery, so later joiners get the
        // same bytes as those present now.
        RoomFrame frame = GameEventFrame(*ev, data, sender);
        if (!frame) return;
        // The bucket below holds at most eventByteBurst, so a larger frame could not pass however
        // long the client waited. It gets an error answer here, where an event over the rate is
        // dropped with a log line.
        if (static_cast<double>(frame->size()) > limits.eventByteBurst)
            return Refuse(c, m.code, RoomError::LimitExceeded,
                          "an event of " + std::to_string(frame->size()) + " bytes is over the largest of " +
                              std::to_string(static_cast<std::size_t>(limits.eventByteBurst)));
        // Charged by encoded size and once per event, however many players receive it.
        if (!TakeRate(c, c.eventBytes, c.byteRefusals, static_cast<double>(frame->size()), limits.eventBytesPerSecond,
                      limits.eventByteBurst, "events", " bytes", "dropped"))
            return;
        if (cache) {
            if (std::string why = CacheRefusal(room, c, frame->size()); !why.empty())
                return Refuse(c, m.code, RoomError::LimitExceeded, why);
        }

        // Done before delivery, so logic that is told of the destroy no longer finds the creation
        // data of these views.
        if (*ev == EventCode::Destroy) ForgetDestroyed(room, ViewsOf(*ev, data));
        // From here on Controller answers with the new owner, or with the master client while that
        // owner is not active.
        if (transfer) room.owners[transferred] = FieldOf(*data.Get<RoomMap>(), NetParam::Owner).IntOr(0);
        if (cache)
            Cache(room, CachedEvent{sender, *ev, caching == EventCaching::AddToRoomCacheGlobal, frame,
                                    ViewsOf(*ev, data), c.userId, c.address});

        // An explicit list takes precedence; the receiver group is then not read.
        if (targets) {
            for (int actor : *targets) {
                if (actor == kServerLogicActor) {
                    // Runs under the room's lock, after the cache has been updated, so the logic
                    // can already look up a cached creation it is being told about.
                    if (room.logic)
                        room.logic->OnEvent(room.context, sender, *ev, data);
                    else
                        Log("room " + room.name + ": event " + std::to_string(*ev) +
                            " for the server logic, which the room has not");
                    continue;
                }
                // Unknown and inactive actors are passed over without an error, since a player may
                // leave while a message to it is on its way.
                if (auto it = room.actors.find(actor); it != room.actors.end()) Deliver(it->second, frame);
            }
            return;
        }
        auto group = static_cast<ReceiverGroup>(m.Param(RoomParam::Receivers).Or<std::uint8_t>(0));
        for (const auto& [n, a] : room.actors) {
            // A group value other than these three reaches nobody, though the event may have been
            // cached.
            bool to = group == ReceiverGroup::All || (group == ReceiverGroup::Others && n != sender) ||
                      (group == ReceiverGroup::MasterClient && n == room.master);
            if (to) Deliver(a, frame);
        }
    }

    // A destroy's views end: their creations, remote calls and ownership changes leave the cache, and the
    // server forgets who owned them.
    void ForgetDestroyed(Room& room, const std::vector<std::int32_t>& views) {
        // A set, so a repeated id does no harm. A cached creation with several views is dropped as
        // soon as one of them is in here.
        std::set<std::int32_t> gone(views.begin(), views.end());
        for (std::int32_t v : gone) room.owners.erase(v);
        Uncache(room, [&gone](const CachedEvent& e) {
            bool creation = e.code == EventCode::Instantiation || e.code == EventCode::AsyncInstantiation;
            bool single = e.code == EventCode::Rpc || e.code == EventCode::OwnershipTransfer;
            if (!creation && !single) return false;
            return std::any_of(e.views.begin(), e.views.end(), [&gone](std::int32_t v) { return gone.count(v) != 0; });
        });
    }

    // ---- consistency (fuzzing)

    std::string Check(Room& room) {
        // Recomputes the sums that Cache, Uncache, Forget and the property changes keep step by
        // step, and returns the first disagreement. The caller holds the room's lock.
        std::size_t bytes = 0;
        std::map<std::string, Share> shares;
        for (const CachedEvent& e : room.cache) {
            bytes += e.Cost();
            ++shares[e.user].events;
            shares[e.user].bytes += e.Cost();
        }
        std::string at = "room " + room.name + ": ";
        if (bytes != room.cacheBytes) return at + "cache bytes do not add up";
        if (room.cache.size() > limits.cacheEvents || bytes > limits.cacheBytes) return at + "cache over its limit";
        for (const auto& [sender, share] : shares) {
            auto it = room.shares.find(sender);
            std::string whose = at;
            whose.append("the share of user ").append(sender);
            if (it == room.shares.end() || it->second.events != share.events || it->second.bytes != share.bytes)
                return whose + " does not add up";
            if (share.events > limits.senderCacheEvents || share.bytes > limits.senderCacheBytes)
                return whose + " is over its limit";
        }
        // The loop has shown that the users with cached events have their shares; equal sizes then
        // rule out extra entries.
        if (shares.size() != room.shares.size()) return at + "a share without events";
        std::size_t props = RoomMapFootprint(room.props);
        for (const auto& [n, a] : room.actors) {
            props += RoomMapFootprint(a.props);
            if (n != a.number || n >= room.nextActor) return at + "actor numbers are off";
            if (a.active != (a.peer != nullptr))
                return at + "actor " + std::to_string(n) + " and its connection disagree";
        }
        if (props != room.propertyBytes) return at + "property bytes do not add up";
        if (props > limits.roomPropertyBytes) return at + "properties over their limit";
        // With active actors the master client is one of them; without, it must be 0, or the next
        // to join would not take the role in Welcome.
        if (room.HasActive() ? !room.IsActive(room.master) : room.master != 0)
            return at + "the master client is not an active actor";
        if (room.owners.size() > limits.transferredViews) return at + "too many transferred views";
        if (room.playerTtl < 0 || room.playerTtl > limits.maxPlayerTtl || room.emptyTtl < 0 ||
            room.emptyTtl > limits.maxEmptyRoomTtl)
            return at + "a time to live outside its bounds";
        return {};
    }
};

RoomService::RoomService(RoomServerOptions options) : m_State(std::make_shared<State>(std::move(options))) {}

RoomService::~RoomService() { Clear(); }

void RoomService::Opened(RoomConnectionId id, std::shared_ptr<RoomPeer> peer, std::string address) {
    auto c = std::make_shared<State::Connection>();
    c->id = id;
    c->peer = std::move(peer);
    c->address = std::move(address);
    c->opened = m_State->Now();
    // Left at 0, the connection would look silent since the clock's epoch, and Sweep could drop it
    // before its first frame.
    c->lastHeard = c->opened.time_since_epoch().count();
    std::lock_guard lock(m_State->registry);
    m_State->connections[id] = std::move(c);
}

void RoomService::Received(RoomConnectionId id, std::string_view data, bool binary) {
    std::shared_ptr<State::Connection> c = m_State->FindConnection(id);
    if (!c) return;
    std::lock_guard lock(c->mutex);
    if (!c->closed) m_State->Received(*c, data, binary);
}

void RoomService::Closed(RoomConnectionId id) {
    std::shared_ptr<State::Connection> c = m_State->FindConnection(id);
    if (!c) return;
    std::lock_guard lock(c->mutex);
    if (c->closed) return;
    // A dropped connection may come back.
    if (c->room) m_State->Exit(*c, true);
    c->closed = true;
    m_State->Unregister(*c);
}

// The idle and authentication limits take effect when this is called, so the interval between
// calls adds to them.
void RoomService::Sweep() {
    State& s = *m_State;
    auto now = s.Now();
    // A time-out of 0 or less turns the idle test off.
    const bool idleLimit = s.options.idleTimeout.count() > 0;
    for (const std::shared_ptr<State::Connection>& c : s.Values(s.connections)) {
        // Read without the connection's lock, so connections within their limits are passed
        // without waiting for a request in progress.
        bool silent = idleLimit && now - SteadyClock::time_point(SteadyClock::duration(c->lastHeard.load())) >=
                                       s.options.idleTimeout;
        bool late = !c->admitted && now - c->opened >= s.limits.authenticationTimeout;
        if (!silent && !late) continue;
        std::lock_guard lock(c->mutex);
        if (c->closed) continue;
        // Tested again under the lock, as the connection may have authenticated since the first
        // look.
        if (late && !c->authenticated) {
            s.Log(State::Who(*c) + ": not authenticated within " +
                  std::to_string(s.limits.authenticationTimeout.count()) + " ms; closed");
            s.Drop(*c, kAuthFailedCloseCode, "not authenticated in time");
            continue;
        }
        if (!silent) continue;
        s.Log(State::Who(*c) + ": nothing heard for " + std::to_string(s.options.idleTimeout.count()) + " ms; dropped");
        s.Drop(*c, kSilentCloseCode, "nothing heard for the idle time-out");
    }
    // Expiry is otherwise tested on lookup, so a room that nobody asks for would stay in the
    // registry without this pass.
    for (const std::shared_ptr<State::Room>& room : s.Values(s.rooms)) {
        std::lock_guard lock(room->mutex);
        s.Purge(*room, now);
    }
}

void RoomService::Tick() {
    State& s = *m_State;
    for (const std::shared_ptr<State::Room>& room : s.Values(s.rooms)) {
        std::lock_guard lock(room->mutex);
        // The room may have closed after the snapshot was taken. OnTick runs under the room's
        // lock, so a slow tick holds up that room's players.
        if (!room->closed && room->logic) room->logic->OnTick(room->context);
    }
}

bool RoomService::OpenRoom(const std::string& name, const RoomMap& props, int maxPlayers, int emptyTtlMs) {
    State& s = *m_State;
    if (name.empty()) return false;
    s.LiveRoom(name);  // an expired room of that name goes first
    // Built as the options map a client would send, so the defaults and bounds of MakeRoom apply
    // here too. No player time to live is given, so dropped players leave at once.
    RoomMap options{{RoomParam::Props, RoomValue{props}},
                    {RoomParam::MaxPlayers, RoomValue{maxPlayers}},
                    {RoomParam::EmptyTtl, RoomValue{emptyTtlMs}},
                    {RoomParam::PublishUserId, RoomValue{true}}};
    std::shared_ptr<State::Room> room = s.MakeRoom(name, &options, "");
    // Taken before registration, because emptySince and logic are set after other threads can
    // already find the room.
    std::lock_guard lock(room->mutex);
    {
        std::lock_guard registryLock(s.registry);
        if (s.rooms.count(name)) return false;
        room->sequence = s.nextSequence++;
        s.rooms[name] = room;
    }
    // Nobody enters on opening, so the countdown starts here; without it a room that no player
    // joins would stay for ever. With an empty time of 0 the next Purge closes it.
    room->emptySince = s.Now();
    if (s.options.logicFactory) room->logic = s.options.logicFactory(name);
    return true;
}

void RoomService::EndSession(const std::string& sessionToken) {
    State& s = *m_State;
    // Collected under the registry's lock and dropped after it has ended: Drop takes that lock
    // itself in Unregister, and a connection's lock must come before it.
    std::vector<std::shared_ptr<State::Connection>> ended;
    {
        std::lock_guard lock(s.registry);
        auto [first, last] = s.sessions.equal_range(sessionToken);
        for (auto it = first; it != last; ++it)
            if (auto c = s.connections.find(it->second); c != s.connections.end()) ended.push_back(c->second);
    }
    for (const std::shared_ptr<State::Connection>& c : ended) {
        std::lock_guard lock(c->mutex);
        if (c->closed) continue;
        s.Log(State::Who(*c) + ": the session of user " + c->userId + " ended; dropped");
        s.Drop(*c, kSessionEndedCloseCode, "the session ended");
    }
}

// Cuts the connections but leaves the session alone, so the user can authenticate again and take
// back an inactive actor within the player time to live.
void RoomService::DropUser(const std::string& userId) {
    State& s = *m_State;
    std::vector<std::shared_ptr<State::Connection>> dropped;
    {
        std::lock_guard lock(s.registry);
        for (const auto& [id, c] : s.connections)
            if (c->userId == userId) dropped.push_back(c);
    }
    for (const std::shared_ptr<State::Connection>& c : dropped) {
        std::lock_guard lock(c->mutex);
        if (c->closed) continue;
        s.Log(State::Who(*c) + ": the connection of user " + userId + " is cut");
        s.Drop(*c, kSilentCloseCode, "the connection was cut");
    }
}

// Lets go of everything at once: peers get no Close call, players no Leave event and the logic no
// callback. The registry is swapped into locals so that its lock is not held while connections and
// rooms are locked.
void RoomService::Clear() {
    std::map<RoomConnectionId, std::shared_ptr<State::Connection>> connections;
    std::map<std::string, std::shared_ptr<State::Room>> rooms;
    {
        std::lock_guard lock(m_State->registry);
        connections.swap(m_State->connections);
        rooms.swap(m_State->rooms);
        m_State->sessions.clear();
        m_State->roomsCreated.clear();
        m_State->authenticatedCount = 0;
    }
    {
        // Zeroed as a whole instead of event by event. The rooms keep their cached events but are
        // marked closed below, and Purge and Exit leave a closed room alone.
        std::lock_guard lock(m_State->budgetMutex);
        m_State->cachedByAddress.clear();
        m_State->cachedTotal = 0;
    }
    // Connections and rooms hold each other's peers and rooms: let go of them outside the registry.
    for (auto& [id, c] : connections) {
        std::lock_guard lock(c->mutex);
        c->closed = true;
        c->room.reset();
    }
    for (auto& [name, room] : rooms) {
        std::lock_guard lock(room->mutex);
        room->closed = true;
        room->actors.clear();
    }
}

std::vector<std::string> RoomService::RoomNames() {
    std::vector<std::string> out;
    for (const std::shared_ptr<State::Room>& room : m_State->Values(m_State->rooms)) {
        std::lock_guard lock(room->mutex);
        // Asking also purges, so an expired room is closed here and not listed. Rooms that are
        // invisible or not open to joiners are listed.
        if (m_State->Purge(*room, m_State->Now())) out.push_back(room->name);
    }
    return out;
}

std::vector<int> RoomService::InactiveActors(const std::string& roomName) {
    std::vector<int> out;
    // LiveRoom has already removed expired actors. An unknown room gives an empty list, just as a
    // room without inactive actors does.
    auto [room, lock] = m_State->LiveRoom(roomName);
    if (!room) return out;
    for (const auto& [n, a] : room->actors)
        if (!a.active) out.push_back(n);
    return out;
}

std::size_t RoomService::ConnectionCount() const {
    std::lock_guard lock(m_State->registry);
    return m_State->authenticatedCount;
}

std::string RoomService::CheckConsistency() {
    // Connections and rooms are locked one after the other and not together, so the result means
    // something only while no other call is changing them.
    State& s = *m_State;
    for (const std::shared_ptr<State::Connection>& c : s.Values(s.connections)) {
        std::lock_guard lock(c->mutex);
        std::string who = "connection " + std::to_string(c->id) + ": ";
        if (c->closed) return who + "closed but still registered";
        if (!c->room) {
            if (c->actor != 0) return who + "an actor without a room";
            continue;
        }
        std::lock_guard roomLock(c->room->mutex);
        auto it = c->room->actors.find(c->actor);
        if (c->room->closed) return who + "in a closed room";
        // The link is tested from both ends: the connection names the actor, and the actor must
        // name the connection.
        if (it == c->room->actors.end() || !it->second.active || it->second.connection != c->id)
            return who + "its actor " + std::to_string(c->actor) + " is not its own";
    }
    // Rebuilt from the rooms and compared with the running counts. Those drop their entries at
    // zero, so plain map equality is enough.
    std::map<std::string, int> created;
    std::map<std::string, std::size_t> cached;
    for (const std::shared_ptr<State::Room>& room : s.Values(s.rooms)) {
        std::lock_guard lock(room->mutex);
        if (room->closed) return "room " + room->name + ": closed but still registered";
        if (!room->creator.empty()) ++created[room->creator];  // the server's own rooms count for nobody
        if (std::string problem = s.Check(*room); !problem.empty()) return problem;
        for (const State::CachedEvent& e : room->cache) cached[e.address] += e.Cost();
    }
    {
        std::lock_guard lock(s.budgetMutex);
        if (cached != s.cachedByAddress) return "the cached bytes per address do not add up";
        for (const auto& [address, bytes] : cached)
            if (bytes > s.limits.addressCacheBytes) return "address " + address + " has more cached than allowed";
    }
    std::lock_guard lock(s.registry);
    if (created != s.roomsCreated) return "the rooms per user do not add up";
    for (const auto& [user, count] : created)
        if (count > s.limits.roomsPerUser) return "user " + user + " has more rooms than allowed";
    return {};
}

}  // namespace localbackend::rooms
