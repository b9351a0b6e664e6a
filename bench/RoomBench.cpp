// The room service over loopback: a RoomServer in this process (a port the system picks, a session check that
// accepts the bench's token) and RoomClients, each serviced from this thread only.
//   1. Event round trip: in a room of 10, one client raises an event to the others with its send time in the
//      payload; every client is serviced in a tight loop until all 9 others have it (rounds 6 ms apart, within
//      one connection's event rate). Median and 99th percentile over the rounds; targets: median under 1 ms,
//      p99 under 5 ms.
//   2. Sustained updates: each of the 10 raises 40 small state updates a second to the others while all service
//      continuously. Messages delivered, the largest receive lag, and whether the backlog (raised but not yet
//      handed over) and the lag grew from the first second to the last.
//   3. Per-frame cost: one client watching 10 network views that another client owns, fed 40 state updates a
//      second each; its Service() is timed once per frame at 60 frames a second. Target: the mean under 1% of
//      the 16.67 ms frame. Without a working network-view layer (no view registers) it says so and skips.
//   4. Rooms apart: a canary room's round trip, alone and while another room's nearly full cache (3.8 MB) is
//      replayed to a joiner on its own thread, over and over until 300 MB have gone (p99 against 5 ms).
// Modes: full (1,000 rounds, 60 s of updates, 30 s of frames, 1,000 quiet canary rounds) when run by hand; short
// (200 rounds, 3 s, 2 s, 200)
// under scripts/bench: a --benchmark_min_time under 1 s, --short or ZK_BENCH_SHORT=1 (--full wins over all).
// Being over a target is reported, not a failure: the exit code is non-zero only when the server or a room
// could not be set up. Links zk_localbackend for the server.
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchMode.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/rooms/RoomMessage.hpp"
#include "localbackend/rooms/RoomServer.hpp"

namespace {

using namespace engine::rooms;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const std::string kToken = "bench-session:";
constexpr int kClients = 10;
constexpr int kViews = 10;
constexpr int kUpdatesPerSecond = 40;
constexpr std::uint8_t kRoundTripCode = 1;
constexpr std::uint8_t kUpdateCode = 2;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kMedianTargetMs = 1.0;
constexpr double kP99TargetMs = 5.0;
constexpr double kFrameShareTarget = 0.01;
// Rounds start this far apart: one client's events stay within the server's rate (200 a second).
constexpr auto kRoundPace = std::chrono::milliseconds(6);

const Clock::time_point g_Epoch = Clock::now();

struct Mode {
    bool isShort = false;
    int rounds = 1000;
    double updateSeconds = 60;
    double frameSeconds = 30;
};

Mode ParseMode(int argc, char** argv) {
    Mode mode;
    if (IsShortRun(argc, argv)) mode = Mode{true, 200, 3, 2};
    return mode;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The send time travels as two int32s (seconds and nanoseconds since the bench started).
void AddStamp(RoomArray& payload, Clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - g_Epoch).count();
    payload.emplace_back(static_cast<std::int32_t>(ns / 1000000000));
    payload.emplace_back(static_cast<std::int32_t>(ns % 1000000000));
}
Clock::time_point ReadStamp(const RoomArray& payload, std::size_t at) {
    if (payload.size() < at + 2) return Clock::time_point{};
    std::int64_t ns = std::int64_t{payload[at].IntOr()} * 1000000000 + payload[at + 1].IntOr();
    return g_Epoch + std::chrono::nanoseconds(ns);
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

const char* Verdict(double ratio) { return ratio < 1.0 ? "OK" : "OVER"; }

struct BenchClient {
    RoomClient client;
    std::function<void(std::uint8_t, const RoomArray&)> onEvent;
    BenchClient() {
        client.OnEvent.Add([this](std::uint8_t code, const RoomValue& data, int) {
            static const RoomArray kNone;
            const RoomArray* payload = data.Get<RoomArray>();
            if (onEvent) onEvent(code, payload ? *payload : kNone);
        });
    }
};
using Clients = std::vector<std::unique_ptr<BenchClient>>;

AuthValues Auth(const std::string& userId) {
    AuthValues auth;
    auth.userId = userId;
    auth.AddAuthParameter("api_version", "2");
    auth.AddAuthParameter("session_token", kToken + userId);
    auth.AddAuthParameter("version", "1");
    return auth;
}

void ServiceAll(const Clients& clients) {
    for (const auto& c : clients) c->client.Service();
}

// Setup only: services with short sleeps until the condition holds.
bool ServiceUntil(const Clients& clients, const std::function<bool()>& condition, double seconds = 5) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        ServiceAll(clients);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Connects `count` clients and puts them all in one room; empty when that fails.
Clients FillRoom(const localbackend::rooms::RoomServer& server, const std::string& room, int count) {
    Clients clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<BenchClient>());
        clients.back()->client.ConnectToMaster("127.0.0.1", server.Port(), "2.4.3",
                                               Auth(room + "-" + std::to_string(i)));
    }
    auto all = [&](const std::function<bool(const RoomClient&)>& test) {
        return std::all_of(clients.begin(), clients.end(), [&](const auto& c) { return test(c->client); });
    };
    if (!ServiceUntil(clients, [&] { return all([](const RoomClient& c) { return c.IsConnectedAndReady(); }); }))
        return {};
    clients[0]->client.CreateRoom(room, RoomOptions{});
    if (!ServiceUntil(clients, [&] { return clients[0]->client.InRoom(); })) return {};
    for (int i = 1; i < count; ++i) clients[static_cast<std::size_t>(i)]->client.JoinRoom(room);
    bool full = ServiceUntil(clients, [&] {
        return all([count](const RoomClient& c) { return c.InRoom() && c.CurrentRoom()->PlayerCount() == count; });
    });
    return full ? std::move(clients) : Clients{};
}

// 1. Event round trip.
struct RoundTrips {
    std::vector<double> ms;  // per round: until the last of the others had it
    int lost = 0;
};

RoundTrips MeasureRoundTrips(const Clients& clients, int rounds) {
    RoundTrips out;
    const int others = static_cast<int>(clients.size()) - 1;
    std::int32_t seq = 0;
    int received = 0;
    double slowest = 0;
    for (std::size_t i = 1; i < clients.size(); ++i) {
        clients[i]->onEvent = [&](std::uint8_t code, const RoomArray& payload) {
            if (code != kRoundTripCode || payload.empty() || payload[0].IntOr() != seq) return;
            ++received;
            slowest = std::max(slowest, Ms(Clock::now() - ReadStamp(payload, 1)));
        };
    }
    constexpr int kWarmUp = 20;
    for (int round = 0; round < kWarmUp + rounds; ++round) {
        ++seq;
        received = 0;
        slowest = 0;
        RoomArray payload{RoomValue{seq}};
        AddStamp(payload, Clock::now());
        clients[0]->client.RaiseEvent(kRoundTripCode, RoomValue{std::move(payload)}, {ReceiverGroup::Others, {}, {}});
        Clock::time_point sent = Clock::now();
        auto deadline = sent + std::chrono::seconds(1);
        while (received < others && Clock::now() < deadline) ServiceAll(clients);
        while (Clock::now() - sent < kRoundPace) ServiceAll(clients);
        if (round < kWarmUp) continue;
        if (received < others)
            ++out.lost;
        else
            out.ms.push_back(slowest);
    }
    for (const auto& c : clients) c->onEvent = nullptr;
    return out;
}

// 2. Sustained updates.
struct Second {
    double lagSum = 0;
    double maxLag = 0;
    long long lagCount = 0;
    double backlogSum = 0;
    long long backlogMax = 0;
    long long samples = 0;
    [[nodiscard]] double MeanLag() const { return lagCount ? lagSum / static_cast<double>(lagCount) : 0; }
    [[nodiscard]] double MeanBacklog() const { return samples ? backlogSum / static_cast<double>(samples) : 0; }
};

struct Sustained {
    long long raised = 0;
    long long delivered = 0;
    long long expected = 0;
    double maxLag = 0;
    std::vector<Second> seconds;
    [[nodiscard]] bool Grew() const {
        if (seconds.size() < 2) return false;
        const Second& first = seconds.front();
        const Second& last = seconds.back();
        // Slack of one round of sends and a millisecond: noise on a shared machine is not growth.
        return last.MeanBacklog() > 2 * first.MeanBacklog() + kClients || last.MeanLag() > 2 * first.MeanLag() + 1.0;
    }
};

Sustained MeasureSustained(const Clients& clients, double seconds) {
    Sustained out;
    const auto n = static_cast<long long>(clients.size());
    const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / kUpdatesPerSecond));
    const auto whole = static_cast<std::size_t>(std::ceil(seconds));
    out.seconds.resize(whole);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    auto bucket = [&](Clock::time_point t) -> Second& {
        auto index = static_cast<std::size_t>(std::max(0.0, Seconds(t - start).count()));
        return out.seconds[std::min(index, whole - 1)];
    };
    for (const auto& c : clients) {
        c->onEvent = [&](std::uint8_t code, const RoomArray& payload) {
            if (code != kUpdateCode) return;
            Clock::time_point now = Clock::now();
            double lag = Ms(now - ReadStamp(payload, 1));
            ++out.delivered;
            out.maxLag = std::max(out.maxLag, lag);
            Second& s = bucket(now);
            s.lagSum += lag;
            s.maxLag = std::max(s.maxLag, lag);
            ++s.lagCount;
        };
    }
    // Staggered, as players' clients are.
    std::vector<Clock::time_point> next;
    std::vector<std::int32_t> seq(clients.size(), 0);
    for (std::size_t i = 0; i < clients.size(); ++i)
        next.push_back(start + period * static_cast<int>(i) / static_cast<int>(n));
    Clock::time_point now = start;
    while (now < end) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (now < next[i]) continue;
            next[i] += period;
            RoomArray payload{RoomValue{++seq[i]}};
            AddStamp(payload, now);
            payload.emplace_back(engine::Vector3{1.5f, 0.0f, -2.25f});
            payload.emplace_back(engine::Quaternion{0.0f, 0.7071f, 0.0f, 0.7071f});
            if (clients[i]->client.RaiseEvent(kUpdateCode, RoomValue{std::move(payload)},
                                              {ReceiverGroup::Others, {}, {}}))
                ++out.raised;
        }
        ServiceAll(clients);
        now = Clock::now();
        Second& s = bucket(now);
        long long backlog = out.raised * (n - 1) - out.delivered;
        s.backlogSum += static_cast<double>(backlog);
        s.backlogMax = std::max(s.backlogMax, backlog);
        ++s.samples;
    }
    out.expected = out.raised * (n - 1);
    // What is still on the way at the end is delivered, not lost.
    auto drain = Clock::now() + std::chrono::seconds(2);
    while (out.delivered < out.expected && Clock::now() < drain) ServiceAll(clients);
    for (const auto& c : clients) c->onEvent = nullptr;
    return out;
}

// 3. Per-frame cost. A view's observed state: a pose and a counter.
class BenchState final : public engine::Behaviour, public INetworkObservable {
public:
    void OnSerializeNetworkView(NetworkStream& stream, const NetworkMessageInfo&) override {
        if (stream.IsWriting()) {
            ++m_Written;
            stream.SendNext(RoomValue{engine::Vector3{static_cast<float>(m_Written), 0.0f, 1.0f}});
            stream.SendNext(RoomValue{engine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f}});
            stream.SendNext(RoomValue{m_Written});
            return;
        }
        m_Position = stream.ReceiveNext().Or<engine::Vector3>({});
        m_Rotation = stream.ReceiveNext().Or<engine::Quaternion>({});
        m_LastCounter = stream.ReceiveNext().IntOr();
        ++m_Read;
    }
    [[nodiscard]] int Read() const { return m_Read; }

private:
    std::int32_t m_Written = 0;
    std::int32_t m_LastCounter = 0;
    int m_Read = 0;
    engine::Vector3 m_Position{};
    engine::Quaternion m_Rotation{};
};

struct FrameCost {
    bool measured = false;
    std::string problem;
    std::vector<double> ms;  // one per frame
    double updatesPerViewPerSecond = 0;
};

FrameCost MeasureFrameCost(const localbackend::rooms::RoomServer& server, double seconds) {
    FrameCost out;
    Clients clients = FillRoom(server, "views", 2);
    if (clients.empty()) {
        out.problem = "the owner and the watcher could not join one room";
        return out;
    }
    RoomClient& owner = clients[0]->client;
    RoomClient& watcher = clients[1]->client;
    for (RoomClient* c : {&owner, &watcher}) {
        c->SetSerializationRate(kUpdatesPerSecond);
        c->SetSendRate(kUpdatesPerSecond);
    }
    // The same scene views on both clients (as a level holds them), with ids in the owner's range.
    engine::Engine engine;
    const int ownerActor = owner.LocalActorNumber();
    std::vector<BenchState*> watched;
    engine.Scenes().RegisterScene("RoomBenchViews", [&](engine::Scene& scene) {
        for (RoomClient* side : {&owner, &watcher}) {
            for (int i = 1; i <= kViews; ++i) {
                engine::GameObject& object = scene.CreateGameObject("view " + std::to_string(i));
                auto& view = object.AddComponent<NetworkView>();
                view.SetClient(*side);
                view.SetViewId(ownerActor * kViewIdsPerActor + i);
                auto& state = object.AddComponent<BenchState>();
                if (side == &watcher) watched.push_back(&state);
            }
        }
    });
    engine.Scenes().LoadScene("RoomBenchViews");
    engine.Step(static_cast<float>(kFrameMs / 1000));
    for (int i = 1; i <= kViews; ++i) {
        const int id = ownerActor * kViewIdsPerActor + i;
        const NetworkView* mine = owner.Network().Find(id);
        const NetworkView* theirs = watcher.Network().Find(id);
        if (!mine || !theirs) {
            out.problem = "no network views were found (the network-view layer registered none)";
            return out;
        }
        if (!mine->IsMine() || theirs->IsMine()) {
            out.problem = "the views are not owned by the owning client";
            return out;
        }
    }

    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kFrameMs));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    Clock::time_point nextFrame = start;
    while (Clock::now() < end) {
        owner.Service();  // sends at its serialization rate
        if (Clock::now() >= nextFrame) {
            Clock::time_point before = Clock::now();
            watcher.Service();
            out.ms.push_back(Ms(Clock::now() - before));
            engine.Step(static_cast<float>(kFrameMs / 1000));
            nextFrame += frame;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    int reads = 0;
    for (const BenchState* s : watched) reads += s->Read();
    out.updatesPerViewPerSecond = reads / (static_cast<double>(kViews) * seconds);
    out.measured = true;
    return out;
}

// 4. Another room's replays: a room whose cache is nearly full (two members' shares of 60 kB events) is
// joined and left again and again by a joiner on its own thread, which reads (and decodes) every replay, until
// 300 MB have gone to it; meanwhile a canary room of two measures its event round trip.
// Against the same canary with nothing else going on.
constexpr std::uint8_t kHeavyCode = 4;
constexpr std::size_t kHeavyEventBytes = 60000;
constexpr int kHeavyEventsPerMember = 32;  // 1.9 MB each: within one sender's share of the cache
constexpr std::size_t kReplayBytes = 300u * 1000 * 1000;

struct Replays {
    std::string problem;
    std::vector<double> quiet;
    std::vector<double> busy;
    std::size_t replayed = 0;
    double replaySeconds = 0;
    int joins = 0;
};

// The joiner: sends by hand and reads with a bounded blocking socket.
void Replay(std::uint16_t port, std::size_t cached, std::atomic<std::size_t>& replayed, std::atomic<int>& joins,
            std::string& problem) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    try {
        asio::io_context io;
        beast::websocket::stream<asio::ip::tcp::socket> ws(io);
        ws.next_layer().connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        timeval limit{5, 0};
        ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ws.handshake("127.0.0.1", kRoomServicePath);
        ws.binary(true);
        auto send = [&](std::uint8_t op, RoomMap params) {
            RoomMessage m;
            m.code = op;
            m.parameters = std::move(params);
            ws.write(asio::buffer(EncodeRoomMessage(m)));
        };
        // Reads until the answer to op has come, and (for a join) every cached event after it.
        auto answer = [&](std::uint8_t op, std::size_t events) {
            bool answered = false;
            std::size_t seen = 0;
            while (!answered || seen < events) {
                beast::flat_buffer buffer;
                ws.read(buffer);
                replayed += buffer.size();
                RoomMessage m = DecodeRoomMessage(beast::buffers_to_string(buffer.data()));
                answered = answered || (m.kind == RoomMessageKind::Response && m.code == op);
                seen += m.kind == RoomMessageKind::Event && m.code == kHeavyCode;
            }
        };
        send(OperationCode::Authenticate,
             {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{kToken + "replayer"}}}}}});
        answer(OperationCode::Authenticate, 0);
        while (replayed < kReplayBytes) {
            send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{"heavy"}}});
            answer(OperationCode::JoinRoom, cached);
            send(OperationCode::LeaveRoom, {});
            answer(OperationCode::LeaveRoom, 0);
            ++joins;
        }
    } catch (const std::exception& e) {
        problem = std::string("the joiner failed: ") + e.what();
    }
}

// Canary round trips, one every 6 ms (within a connection's event rate), while keepGoing() holds (at least
// `rounds` of them).
std::vector<double> CanaryRounds(const Clients& canary, int rounds, const std::function<bool()>& keepGoing) {
    std::vector<double> out;
    std::int32_t seq = 0;
    bool arrived = false;
    canary[1]->onEvent = [&](std::uint8_t code, const RoomArray& payload) {
        if (code == kRoundTripCode && !payload.empty() && payload[0].IntOr() == seq) arrived = true;
    };
    while (static_cast<int>(out.size()) < rounds || keepGoing()) {
        ++seq;
        arrived = false;
        Clock::time_point sent = Clock::now();
        canary[0]->client.RaiseEvent(kRoundTripCode, RoomValue{RoomArray{RoomValue{seq}}},
                                     {ReceiverGroup::Others, {}, {}});
        while (!arrived && Clock::now() - sent < std::chrono::seconds(1)) ServiceAll(canary);
        if (arrived) out.push_back(Ms(Clock::now() - sent));
        while (Clock::now() - sent < kRoundPace) ServiceAll(canary);
    }
    canary[1]->onEvent = nullptr;
    return out;
}

Replays MeasureReplays(const localbackend::rooms::RoomServer& server, int rounds) {
    Replays out;
    Clients canary = FillRoom(server, "canary", 2);
    Clients heavy = FillRoom(server, "heavy", 2);
    if (canary.empty() || heavy.empty()) {
        out.problem = "the canary or the heavy room could not be filled";
        return out;
    }
    const RaiseEventOptions cached{ReceiverGroup::Others, {}, EventCaching::AddToRoomCache};
    for (int i = 0; i < kHeavyEventsPerMember; ++i)
        for (const auto& member : heavy)
            member->client.RaiseEvent(kHeavyCode, RoomValue{RoomArray{RoomValue{std::string(kHeavyEventBytes, 'h')}}},
                                      cached);
    int echoes = 0;
    for (const auto& member : heavy)
        member->onEvent = [&echoes](std::uint8_t code, const RoomArray&) { echoes += code == kHeavyCode; };
    if (!ServiceUntil(heavy, [&] { return echoes == 2 * kHeavyEventsPerMember; })) {
        out.problem = "the heavy room's cache did not fill";
        return out;
    }
    for (const auto& member : heavy) member->onEvent = nullptr;

    out.quiet = CanaryRounds(canary, rounds, [] { return false; });
    std::atomic<std::size_t> replayed{0};
    std::atomic<int> joins{0};
    std::string problem;
    Clock::time_point start = Clock::now();
    std::atomic<bool> done{false};
    std::thread joiner([&] {
        Replay(server.Port(), static_cast<std::size_t>(2 * kHeavyEventsPerMember), replayed, joins, problem);
        done = true;
    });
    // The heavy room's members take what the joiner's comings and goings send them, from this thread too.
    out.busy = CanaryRounds(canary, 1, [&] {
        ServiceAll(heavy);
        return !done;
    });
    joiner.join();
    out.replaySeconds = Seconds(Clock::now() - start).count();
    out.replayed = replayed;
    out.joins = joins;
    out.problem = problem;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const Mode mode = ParseMode(argc, argv);
    std::vector<std::string> errors;
    engine::Log::OnMessage.Add([&errors](const std::string& text, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Error || type == engine::LogType::Exception) errors.push_back(text);
    });

    localbackend::rooms::RoomServerOptions options;
    options.port = 0;
    // The bench's sessions: its token and the user's name.
    options.sessionUser = [](const std::string& token) -> std::optional<std::string> {
        if (token.rfind(kToken, 0) != 0) return std::nullopt;
        return token.substr(kToken.size());
    };
    // The heavy room's two members fill its cache at once: the rates and the master's part are not measured.
    options.limits.eventBytesPerSecond = 1e9;
    options.limits.eventByteBurst = 4 * 1024 * 1024;
    options.limits.masterCacheBytes = 0;
    localbackend::rooms::RoomServer server(std::move(options));
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "room bench: the room server did not start: %s\n", e.what());
        return 1;
    }
    std::printf("Room service over loopback (%s mode), the room server in this process on port %u:\n",
                mode.isShort ? "short" : "full", static_cast<unsigned>(server.Port()));

    int status = 0;
    {
        Clients clients = FillRoom(server, "bench", kClients);
        if (clients.empty()) {
            std::fprintf(stderr, "room bench: %d clients could not join one room\n", kClients);
            return 1;
        }

        RoundTrips trips = MeasureRoundTrips(clients, mode.rounds);
        const double median = Percentile(trips.ms, 0.5);
        const double p99 = Percentile(trips.ms, 0.99);
        std::printf("\n1. Event round trip, one client to the %d others, %d rounds (until the last has it):\n",
                    kClients - 1, mode.rounds);
        std::printf("  median %8.3f ms   ratio %.2f to the %.0f ms target  %s\n", median, median / kMedianTargetMs,
                    kMedianTargetMs, Verdict(median / kMedianTargetMs));
        std::printf("  p99    %8.3f ms   ratio %.2f to the %.0f ms target  %s\n", p99, p99 / kP99TargetMs, kP99TargetMs,
                    Verdict(p99 / kP99TargetMs));
        if (trips.lost > 0) std::printf("  %d rounds not complete within 1 s (left out)\n", trips.lost);
        std::fflush(stdout);

        Sustained run = MeasureSustained(clients, mode.updateSeconds);
        std::printf("\n2. Sustained updates, %d clients x %d events/s to the others for %.0f s:\n", kClients,
                    kUpdatesPerSecond, mode.updateSeconds);
        std::printf("  raised %lld, delivered %lld of %lld (%.0f/s)%s\n", run.raised, run.delivered, run.expected,
                    static_cast<double>(run.delivered) / mode.updateSeconds,
                    run.delivered == run.expected ? "" : "  SOME MISSING");
        std::printf("  max receive lag %.3f ms\n", run.maxLag);
        if (!run.seconds.empty()) {
            const Second& first = run.seconds.front();
            const Second& last = run.seconds.back();
            std::printf("  first second: backlog mean %.1f (max %lld), lag mean %.3f ms (max %.3f ms)\n",
                        first.MeanBacklog(), first.backlogMax, first.MeanLag(), first.maxLag);
            std::printf("  last second:  backlog mean %.1f (max %lld), lag mean %.3f ms (max %.3f ms)\n",
                        last.MeanBacklog(), last.backlogMax, last.MeanLag(), last.maxLag);
        }
        std::printf("  %s\n", run.Grew() ? "QUEUE GROWTH: the backlog or the lag grew" : "no queue growth");
        std::fflush(stdout);
    }

    FrameCost cost = MeasureFrameCost(server, mode.frameSeconds);
    const double budget = kFrameShareTarget * kFrameMs;
    std::printf("\n3. Client per-frame cost, %d remote views x %d updates/s, Service() at 60 frames/s for %.0f s:\n",
                kViews, kUpdatesPerSecond, mode.frameSeconds);
    if (!cost.measured) {
        std::printf("  not measured: %s\n", cost.problem.c_str());
        if (cost.problem.find("could not join") != std::string::npos) status = 1;
    } else {
        double sum = 0;
        for (double ms : cost.ms) sum += ms;
        const double mean = cost.ms.empty() ? 0 : sum / static_cast<double>(cost.ms.size());
        std::printf("  %zu frames, %.1f updates/s received per view\n", cost.ms.size(), cost.updatesPerViewPerSecond);
        std::printf("  mean %8.4f ms per frame (p99 %.4f ms)   ratio %.2f to 1%% of the frame (%.4f ms)  %s\n", mean,
                    Percentile(cost.ms, 0.99), mean / budget, budget, Verdict(mean / budget));
    }
    Replays replays = MeasureReplays(server, mode.isShort ? 200 : 1000);
    std::printf(
        "\n4. A canary room's round trip while another room's cache (%d events, %.1f MB) is replayed to a joiner "
        "until %.0f MB have gone:\n",
        2 * kHeavyEventsPerMember, 2.0 * kHeavyEventsPerMember * kHeavyEventBytes / 1e6, kReplayBytes / 1e6);
    if (!replays.problem.empty()) {
        std::printf("  not measured: %s\n", replays.problem.c_str());
        status = 1;
    } else {
        const double quiet99 = Percentile(replays.quiet, 0.99);
        const double busy99 = Percentile(replays.busy, 0.99);
        std::printf("  replayed %.0f MB in %d joins, %.2f s (%.0f MB/s)\n", replays.replayed / 1e6, replays.joins,
                    replays.replaySeconds, replays.replayed / 1e6 / replays.replaySeconds);
        std::printf("  canary alone:        median %7.3f ms, p99 %7.3f ms, max %7.3f ms (%zu rounds)\n",
                    Percentile(replays.quiet, 0.5), quiet99, Percentile(replays.quiet, 1.0), replays.quiet.size());
        std::printf("  canary during them:  median %7.3f ms, p99 %7.3f ms, max %7.3f ms (%zu rounds)\n",
                    Percentile(replays.busy, 0.5), busy99, Percentile(replays.busy, 1.0), replays.busy.size());
        std::printf("  p99 during / alone: %.2f; p99 during against the %.0f ms target: ratio %.2f  %s\n",
                    quiet99 > 0 ? busy99 / quiet99 : 0.0, kP99TargetMs, busy99 / kP99TargetMs,
                    Verdict(busy99 / kP99TargetMs));
    }
    if (!errors.empty()) {
        std::printf("\n%zu error lines from the room layer, the first: %s\n", errors.size(), errors.front().c_str());
    }
    std::fflush(stdout);
    return status;
}
