// libFuzzer target for the room server as a whole: the input is a sequence of operations of two clients
// (connects, authentication with good, bad and borrowed sessions, rooms, properties, events of every kind,
// raw frames, drops, session ends and the passing of time) played against the room service without sockets.
// After every step the service's bookkeeping must hold (RoomService::CheckConsistency) and everything it sent
// must decode; nothing may crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"
#include "localbackend/rooms/RoomService.hpp"

namespace {

using namespace engine::rooms;
using namespace localbackend::rooms;
using Clock = std::chrono::steady_clock;

// Everything the service sends must be a message the clients can read.
class CheckingPeer final : public RoomPeer {
public:
    // The check runs inside the service's own call, so an abort leaves the stack of the code that
    // sent the bad frame. The decoder's error text is printed first because the abort itself
    // carries no reason.
    void Send(const RoomFrame& frame) override {
        if (closed) std::abort();  // nothing after a close
        std::string error;
        if (!TryDecodeRoomMessage(*frame, &error)) {
            std::fprintf(stderr, "the service sent a frame that does not decode: %s\n", error.c_str());
            std::abort();
        }
    }
    // Only records the close. The main loop empties the slot after the step, so the peer is still
    // there to catch a late Send while the service finishes its work.
    void Close(int, const std::string&) override { closed = true; }
    bool closed = false;
};

// The logic of every room: answers an event to -1 with one of its own, to its sender or to all.
class EchoLogic final : public RoomServerLogic {
public:
    void OnEvent(RoomLogicContext& room, int sender, std::uint8_t code, const RoomValue& data) override {
        // Replies use codes 100 to 123, whatever came in: code 7 is answered with 107 to its
        // sender alone, code 8 with 108 and an empty target list. The sum is an int, hence the
        // cast.
        room.SendEvent(static_cast<std::uint8_t>(100 + code % 24), data,
                       code % 2 ? std::vector<int>{sender} : std::vector<int>{});
    }
};

// Containers are offered only while depth is above zero and each level passes depth - 1, so the
// recursion ends in plain values. Of the ten choices, 7 is an array and both 8 and 9 are maps.
// Once the input is used up the provider returns the lowest choice, 0, which is the empty value.
RoomValue FuzzValue(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange<int>(0, depth > 0 ? 9 : 6)) {
        case 0:
            return {};
        case 1:
            return RoomValue{in.ConsumeBool()};
        case 2:
            return RoomValue::Byte(in.ConsumeIntegral<std::uint8_t>());
        case 3:
            return RoomValue{in.ConsumeIntegral<std::int32_t>()};
        case 4:
            // The provider draws from the finite range of float, so NaN and infinity do not come
            // from here; only the raw frames of step 10 could carry them.
            return RoomValue{in.ConsumeFloatingPoint<float>()};
        case 5:
            return RoomValue{in.ConsumeRandomLengthString(64)};
        case 6:
            return RoomValue{engine::Vector3{in.ConsumeFloatingPoint<float>(), 0.0f, 1.0f}};
        case 7: {
            RoomArray a(in.ConsumeIntegralInRange<std::size_t>(0, 4));
            for (RoomValue& v : a) v = FuzzValue(in, depth - 1);
            return RoomValue{std::move(a)};
        }
        default: {
            RoomMap m;
            // A key drawn twice overwrites its earlier entry, so the map may end up with fewer
            // than n members.
            for (std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 4); n > 0; --n)
                m[in.ConsumeRandomLengthString(8)] = FuzzValue(in, depth - 1);
            return RoomValue{std::move(m)};
        }
    }
}

// Half of the keys come from a short fixed list. Room properties and the expected properties of a
// random join are both made here, so the shared names give them a real chance to match, which
// random keys would seldom do.
RoomMap FuzzMap(FuzzedDataProvider& in) {
    RoomMap m;
    for (std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 3); n > 0; --n) {
        static const char* kKeys[] = {"gm_id", "level", "team", "first", "big"};
        std::string key =
            in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<int>(0, 4)] : in.ConsumeRandomLengthString(8);
        // Up to 3000 characters against a roomPropertyBytes limit of 2048, so a single "big"
        // entry, say of 2500, can be too large by itself.
        m[key] = key == "big" ? RoomValue{std::string(in.ConsumeIntegralInRange<std::size_t>(0, 3000), 'x')}
                              : FuzzValue(in, 2);
    }
    return m;
}

// A list of up to three view ids, each an owner's base plus 0 to 3. Half of the owners are the
// given actor and the rest are drawn from 0 to 3, so separate steps often name the same views and
// also touch those of others. Actor 2 with offset 3 gives 2 * kViewIdsPerActor + 3.
RoomValue Ints(FuzzedDataProvider& in, int actor) {
    RoomArray views(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (RoomValue& v : views) {
        int owner = in.ConsumeBool() ? actor : in.ConsumeIntegralInRange<int>(0, 3);
        v = RoomValue{owner * kViewIdsPerActor + in.ConsumeIntegralInRange<int>(0, 3)};
    }
    return RoomValue{std::move(views)};
}

// A payload of one of the client layer's own events, mostly well-formed, about views near the actors' ranges.
RoomValue NetworkPayload(FuzzedDataProvider& in, std::uint8_t code, int actor) {
    RoomMap m;
    switch (code) {
        case EventCode::Instantiation:
        case EventCode::AsyncInstantiation:
            m[NetParam::Key] = RoomValue{"hero"};
            m[NetParam::Views] = Ints(in, actor);
            m[NetParam::RoomOwned] = RoomValue{in.ConsumeBool()};
            break;
        case EventCode::Destroy:
            m[NetParam::Views] = Ints(in, actor);
            break;
        case EventCode::OwnershipTransfer:
            // Built like the ids in Ints, so a transfer can hit a view that an earlier
            // instantiation announced.
            m[NetParam::View] = RoomValue{in.ConsumeIntegralInRange<int>(0, 3) * kViewIdsPerActor +
                                          in.ConsumeIntegralInRange<int>(0, 3)};
            // The new owner may be -1 or an actor number that nobody in the room has.
            m[NetParam::Owner] = RoomValue{in.ConsumeIntegralInRange<int>(-1, 3)};
            break;
        case EventCode::Rpc:
            m[NetParam::View] = RoomValue{in.ConsumeIntegralInRange<int>(0, 3) * kViewIdsPerActor + 1};
            m[NetParam::Method] = RoomValue{"Hit"};
            m[NetParam::Args] = RoomValue{RoomArray{}};
            break;
        default:
            // From step 8 only SerializeState gets here; the other codes in its table have cases
            // above.
            m[NetParam::States] = RoomValue{RoomArray{}};
    }
    // This assigns rather than inserts, so a stray key equal to a real field's name would replace
    // that field.
    if (in.ConsumeBool()) m[in.ConsumeRandomLengthString(6)] = FuzzValue(in, 1);  // and now and then a stray field
    return RoomValue{std::move(m)};
}

// Goes through the real encoder, so these frames are well-formed and the fuzzing is spent on the
// service's logic; broken bytes are left to step 10.
std::string Request(std::uint8_t op, RoomMap params) {
    RoomMessage m;
    m.code = op;
    m.parameters = std::move(params);
    return EncodeRoomMessage(m);
}

// One client's place. A default Slot means free, and the loop returns to that state both when the
// client drops and when the service closes the connection.
struct Slot {
    RoomConnectionId id = 0;  // 0: not connected
    std::shared_ptr<CheckingPeer> peer;
    int actor = 0;  // a guess, good enough to aim at its own things
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Time moves only in step 12, so an input replays the same way on any machine. Starting an
    // hour in keeps the time minus any of the timeouts below after the clock's epoch.
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    RoomServerOptions options;
    // Two tokens are known and any other is refused. Both slots may present the same one, so one
    // user can hold two connections.
    options.sessionUser = [](const std::string& token) -> std::optional<std::string> {
        if (token == "ann-session") return "ann";
        if (token == "bob-session") return "bob";
        return std::nullopt;
    };
    // A room named "plain" runs without server logic, so both kinds of room are played.
    options.logicFactory = [](const std::string& room) -> std::unique_ptr<RoomServerLogic> {
        return room == "plain" ? nullptr : std::make_unique<EchoLogic>();
    };
    // Longer than the 2500 ms a single time step can pass, so a connection has to stay silent over
    // at least two of them, such as 2000 and 1500, to exceed it.
    options.idleTimeout = std::chrono::milliseconds(3000);
    // Holds a reference to now, which is declared before the service and so outlives it.
    options.clock = [&now] { return now; };
    // Small limits, so that a short input reaches them.
    options.limits.cacheEvents = 12;
    options.limits.cacheBytes = 4096;
    // Below the 12 of cacheEvents, so one client can reach its own limit first, while the two
    // together (16) can go past the whole.
    options.limits.senderCacheEvents = 8;
    options.limits.senderCacheBytes = 2048;
    options.limits.eventsPerSecond = 50;
    options.limits.eventBurst = 20;
    options.limits.roomsPerUser = 2;
    options.limits.roomPropertyBytes = 2048;
    // Steps 2 and 6 ask for up to 5000, so requests on both sides of this limit occur, and a
    // single time step can outlast it.
    options.limits.maxEmptyRoomTtl = 1000;
    options.limits.maxPlayerTtl = 1000;
    // The ids drawn for transfers cover 4 owners times 4 offsets, 16 views, which is enough to go
    // past 6.
    options.limits.transferredViews = 6;
    RoomService service(options);
    std::array<Slot, 2> slots;
    // Starts at 1 because 0 marks a free slot; ids are not reused within an input, so an old
    // connection is not mistaken for a new one.
    RoomConnectionId nextId = 1;
    static const char* kRooms[] = {"", "r", "plain"};

    // Each round takes at least one byte for the slot, so the loop ends. A step that runs out of
    // bytes midway finishes with the lowest values and empty strings.
    while (in.remaining_bytes() > 0) {
        Slot& s = slots[in.ConsumeIntegralInRange<std::size_t>(0, 1)];
        int step = in.ConsumeIntegralInRange<int>(0, 13);
        // A free slot turns each step that needs a connection into a connect: step 7 becomes step
        // 0. Steps 1 to 11 can therefore use s.id unchecked, while 12 and 13 concern the whole
        // service.
        if (s.id == 0 && step != 12 && step != 13) step = 0;
        auto send = [&](std::uint8_t op, RoomMap params) {
            service.Received(s.id, Request(op, std::move(params)), true);
        };
        // Drawn for every step, even those that ignore it, so the bytes before a step's own fields
        // are laid out alike.
        std::string room = kRooms[in.ConsumeIntegralInRange<int>(0, 2)];
        switch (step) {
            case 0:
                if (s.id != 0) break;
                s = Slot{nextId++, std::make_shared<CheckingPeer>(), 0};
                service.Opened(s.id, s.peer);
                break;
            case 1: {
                // Token and claimed user are drawn apart, which gives matching pairs, ann's
                // session claimed as bob, and tokens that sessionUser refuses.
                static const char* kTokens[] = {"ann-session", "bob-session", "stale", ""};
                static const char* kClaims[] = {"", "ann", "bob"};
                send(OperationCode::Authenticate,
                     {{RoomParam::Auth,
                       RoomValue{RoomMap{{"session_token", RoomValue{kTokens[in.ConsumeIntegralInRange<int>(0, 3)]}}}}},
                      {RoomParam::UserId, RoomValue{kClaims[in.ConsumeIntegralInRange<int>(0, 2)]}}});
                break;
            }
            case 2:
                send(OperationCode::CreateRoom,
                     {{RoomParam::Name, RoomValue{room}},
                      {RoomParam::Options,
                       RoomValue{RoomMap{{RoomParam::MaxPlayers, RoomValue{in.ConsumeIntegralInRange<int>(-1, 3)}},
                                         {RoomParam::PlayerTtl, RoomValue{in.ConsumeIntegralInRange<int>(-1, 5000)}},
                                         {RoomParam::EmptyTtl, RoomValue{in.ConsumeIntegralInRange<int>(-1, 5000)}},
                                         {RoomParam::Open, RoomValue{in.ConsumeBool()}},
                                         {RoomParam::Props, RoomValue{FuzzMap(in)}}}}},
                      {RoomParam::ActorProps, RoomValue{FuzzMap(in)}}});
                // Assumes the creator becomes actor 1. The service's reply is not read, so this is
                // set even when the creation was refused.
                s.actor = 1;
                break;
            case 3:
                send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}},
                                               {RoomParam::Rejoin, RoomValue{in.ConsumeBool()}},
                                               {RoomParam::Create, RoomValue{in.ConsumeBool()}},
                                               {RoomParam::ActorProps, RoomValue{FuzzMap(in)}}});
                // The number given by the service is not read back, so one is drawn; a wrong guess
                // merely aims later steps at another actor.
                s.actor = in.ConsumeIntegralInRange<int>(1, 3);
                break;
            case 4:
                send(OperationCode::JoinRandom, {{RoomParam::Expected, RoomValue{FuzzMap(in)}}});
                break;
            case 5:
                send(OperationCode::LeaveRoom, {{RoomParam::Inactive, RoomValue{in.ConsumeBool()}}});
                break;
            case 6: {
                RoomMap params{
                    {RoomParam::Actor, RoomValue{in.ConsumeBool() ? s.actor : in.ConsumeIntegralInRange<int>(0, 3)}},
                    {RoomParam::Props, RoomValue{FuzzMap(in)}}};
                // The optional fields are drawn separately, so each combination of them can appear
                // in one request.
                if (in.ConsumeBool()) params[RoomParam::Expected] = RoomValue{FuzzMap(in)};
                if (in.ConsumeBool()) params[RoomParam::Open] = RoomValue{in.ConsumeBool()};
                if (in.ConsumeBool()) params[RoomParam::EmptyTtl] = RoomValue{in.ConsumeIntegralInRange<int>(-5, 5000)};
                send(OperationCode::SetProperties, std::move(params));
                break;
            }
            case 7:
            case 8: {
                static const std::uint8_t kNetwork[] = {
                    EventCode::Rpc,     EventCode::SerializeState,    EventCode::Instantiation,
                    EventCode::Destroy, EventCode::OwnershipTransfer, EventCode::AsyncInstantiation};
                // Step 7 pairs any code from 0 to 255 with an arbitrary value, so a network event
                // can arrive with the wrong shape; step 8 picks a known network code and a payload
                // to suit. The code is drawn first because the payload depends on it.
                std::uint8_t code =
                    step == 7 ? in.ConsumeIntegral<std::uint8_t>() : kNetwork[in.ConsumeIntegralInRange<int>(0, 5)];
                RoomMap params{{RoomParam::Ev, RoomValue::Byte(code)},
                               {RoomParam::Data, step == 7 ? FuzzValue(in, 3) : NetworkPayload(in, code, s.actor)},
                               {RoomParam::Cache, RoomValue::Byte(in.PickValueInArray<std::uint8_t>({0, 4, 5, 6}))},
                               {RoomParam::Receivers, RoomValue::Byte(in.ConsumeIntegralInRange<std::uint8_t>(0, 3))}};
                if (in.ConsumeBool()) {
                    RoomArray targets(in.ConsumeIntegralInRange<std::size_t>(0, 5));
                    // The range includes -1, the target that reaches the room's logic, as well as
                    // numbers without an actor; repeats are possible.
                    for (RoomValue& t : targets) t = RoomValue{in.ConsumeIntegralInRange<int>(-2, 4)};
                    params[RoomParam::Targets] = RoomValue{std::move(targets)};
                }
                send(OperationCode::RaiseEvent, std::move(params));
                break;
            }
            case 9:
                send(OperationCode::ServerTime,
                     {{RoomParam::ClientTime, RoomValue{in.ConsumeIntegral<std::int32_t>()}}});
                break;
            case 10: {
                // The only step whose bytes bypass the encoder, so it is the one that reaches the
                // service's handling of undecodable frames. The flag, fixed to true in send,
                // varies here too.
                std::string bytes = in.ConsumeRandomLengthString(512);
                service.Received(s.id, bytes, in.ConsumeBool());
                break;
            }
            case 11:
                // The client's side drops the connection. The slot is emptied at once so that no
                // later step uses the closed id.
                service.Closed(s.id);
                s = Slot{};
                break;
            case 12:
                now += std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 2500));
                // Runs after the clock has moved, so that expiry is judged by the new time.
                service.Sweep();
                break;
            default:
                // Ends a session by its token, whichever slot was drawn, so it can close the other
                // client's connection; this is why the loop below looks at both slots.
                service.EndSession(in.ConsumeBool() ? "ann-session" : "bob-session");
                break;
        }
        // A connection the service closed is gone for good.
        for (Slot& each : slots)
            if (each.peer && each.peer->closed) each = Slot{};
        // An empty string means consistent. The check follows every step, even a connect on a slot
        // already in use, so the printed step is the one that broke the state.
        if (std::string problem = service.CheckConsistency(); !problem.empty()) {
            std::fprintf(stderr, "inconsistent after step %d: %s\n", step, problem.c_str());
            std::abort();
        }
        // The names are not compared with anything; the call is made so that listing the rooms
        // also runs in every state reached.
        static_cast<void>(service.RoomNames());
    }
    return 0;
}
