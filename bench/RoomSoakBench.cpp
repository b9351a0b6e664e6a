// Soak of a standalone room server: the server in a process of its own, 50 rooms of 10 clients, each room's
// clients in a process of their own (this executable again, in its server and room roles). Every client raises
// 10 small state updates a second to the 9 others of its room (the 500 clients staggered over the tenth of a
// second); once the run is over every client drains, and each room process reports what its clients raised and
// received and a histogram of the receive lags (send stamps are steady-clock times, which every process on the
// machine shares).
// Printed: events raised, delivered and lost, lag percentiles, and the server's resident memory at the start
// (no clients), with every room full, at the end of the load, and once every client has gone.
// Modes: full (60 s of load) when run by hand; short (20 s) under scripts/bench: a --benchmark_min_time under
// 1 s, --short or ZK_BENCH_SHORT=1 (--full wins over all); --rooms N, --seconds S and --server-threads N change
// the size by hand. Loss or lag is reported, not a failure: the exit code is non-zero only when the processes
// could not be set up.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchMode.hpp"
#include "BenchProcess.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "localbackend/rooms/RoomServer.hpp"

namespace {

using namespace engine::rooms;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRooms = 50;
constexpr int kClientsPerRoom = 10;
constexpr int kUpdatesPerSecond = 10;
constexpr std::uint8_t kUpdateCode = 3;
// Each room process services its clients, then pauses this long.
constexpr int kServicePauseMicros = 500;
constexpr const char* kSessionPrefix = "soak-session:";
// Lag histogram: 10 µs buckets up to 100 ms, then 1 ms buckets up to 60 s (the last also for anything slower).
constexpr int kFineBuckets = 10000;
constexpr int kBuckets = kFineBuckets + 59900;

std::size_t Bucket(double us) {
    double b = us < 100000 ? us / 10 : kFineBuckets + (us - 100000) / 1000;
    return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(kBuckets - 1)));
}
// The upper end of a bucket, in ms.
double BucketEndMs(std::size_t b) {
    return b < kFineBuckets ? static_cast<double>(b + 1) / 100 : 100 + static_cast<double>(b - kFineBuckets + 1);
}

using benchproc::Child;
using benchproc::ResidentMiB;
using benchproc::Words;

// ---- the server role

int ServeRooms(int threads) {
    localbackend::rooms::RoomServerOptions options;
    options.port = 0;
    options.threads = threads;
    options.sessionUser = benchproc::SessionUserAfter(kSessionPrefix);
    // Every client of the load comes from 127.0.0.1.
    options.limits.connectionsPerAddress = options.limits.connections = 2048;
    options.limits.addressQueueBytes = options.limits.serverQueueBytes;
    localbackend::rooms::RoomServer server(std::move(options));
    server.Start();
    std::printf("port %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    // Serves until the parent closes our standard input (or kills us).
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// ---- the room role

void Stamp(RoomArray& payload, Clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    payload.emplace_back(static_cast<std::int32_t>(ns / 1000000000));
    payload.emplace_back(static_cast<std::int32_t>(ns % 1000000000));
}

Clock::time_point ReadStamp(const RoomArray& payload) {
    if (payload.size() < 3) return {};
    std::int64_t ns = std::int64_t{payload[1].IntOr()} * 1000000000 + payload[2].IntOr();
    return Clock::time_point(std::chrono::nanoseconds(ns));
}

int RunRoom(std::uint16_t port, int room, int rooms, double seconds) {
    struct Member {
        RoomClient client;
        long long raised = 0;
        long long received = 0;
    };
    std::vector<std::unique_ptr<Member>> members;
    std::vector<long long> histogram(kBuckets, 0);
    double maxLagMs = 0;
    const std::string name = "soak-" + std::to_string(room);
    for (int i = 0; i < kClientsPerRoom; ++i) {
        auto m = std::make_unique<Member>();
        Member* self = m.get();
        m->client.OnEvent.Add([self, &histogram, &maxLagMs](std::uint8_t code, const RoomValue& data, int) {
            const RoomArray* payload = data.Get<RoomArray>();
            if (code != kUpdateCode || !payload) return;
            ++self->received;
            double us = std::chrono::duration<double, std::micro>(Clock::now() - ReadStamp(*payload)).count();
            maxLagMs = std::max(maxLagMs, us / 1000);
            histogram[Bucket(us)]++;
        });
        AuthValues auth;
        std::string user = name + "-" + std::to_string(i);
        auth.userId = user;
        auth.AddAuthParameter("session_token", kSessionPrefix + user);
        m->client.ConnectToMaster("127.0.0.1", port, "2.4.3", auth);
        members.push_back(std::move(m));
    }
    auto serviceAll = [&] {
        for (auto& m : members) m->client.Service();
    };
    auto until = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            serviceAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    auto all = [&](const std::function<bool(const RoomClient&)>& test) {
        return std::all_of(members.begin(), members.end(), [&](const auto& m) { return test(m->client); });
    };
    if (!until([&] { return all([](const RoomClient& c) { return c.IsConnectedAndReady(); }); },
               std::chrono::seconds(30)))
        return 1;
    members[0]->client.CreateRoom(name, RoomOptions{});
    if (!until([&] { return members[0]->client.InRoom(); }, std::chrono::seconds(30))) return 1;
    for (int i = 1; i < kClientsPerRoom; ++i) members[static_cast<std::size_t>(i)]->client.JoinRoom(name);
    if (!until(
            [&] {
                return all([](const RoomClient& c) {
                    return c.InRoom() && c.CurrentRoom()->PlayerCount() == kClientsPerRoom;
                });
            },
            std::chrono::seconds(30)))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    // Every room starts together; meanwhile the clients go on being serviced (their clocks tick).
    Words words;
    if (!words.HeardWithin("go", std::chrono::seconds(120), serviceAll)) return 1;

    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kUpdatesPerSecond));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<Clock::time_point> next;
    next.reserve(kClientsPerRoom);
    // Staggered over every client of every room, as players' clients are: all in step, they would come in bursts.
    for (int i = 0; i < kClientsPerRoom; ++i)
        next.push_back(start + period * (i * rooms + room) / (kClientsPerRoom * rooms));
    std::int32_t seq = 0;
    for (Clock::time_point now = start; now < end; now = Clock::now()) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (now < next[i]) continue;
            next[i] += period;
            RoomArray payload{RoomValue{++seq}};
            Stamp(payload, now);
            payload.emplace_back(engine::Vector3{1.5f, 0.0f, -2.25f});
            payload.emplace_back(engine::Quaternion{0.0f, 0.7071f, 0.0f, 0.7071f});
            if (members[i]->client.RaiseEvent(kUpdateCode, RoomValue{std::move(payload)})) ++members[i]->raised;
        }
        serviceAll();
        std::this_thread::sleep_for(std::chrono::microseconds(kServicePauseMicros));
    }
    long long raised = 0;
    for (auto& m : members) raised += m->raised;
    const long long expected = raised * (kClientsPerRoom - 1);
    auto received = [&] {
        long long n = 0;
        for (auto& m : members) n += m->received;
        return n;
    };
    // What is still on the way at the end is delivered, not lost: the drain goes on while events still come
    // (a second without one ends it), 30 s at most.
    long long before = -1;
    for (int second = 0; second < 30 && received() < expected && received() != before; ++second) {
        before = received();
        until([&] { return received() >= expected; }, std::chrono::seconds(1));
    }
    std::ostringstream out;
    out << "result " << raised << ' ' << received() << ' ' << expected << ' ' << maxLagMs;
    for (std::size_t b = 0; b < histogram.size(); ++b)
        if (histogram[b] != 0) out << ' ' << b << ':' << histogram[b];
    std::printf("%s\n", out.str().c_str());
    std::fflush(stdout);
    // Connected (and heard from) until every room has reported.
    words.HeardWithin("quit", std::chrono::seconds(60), serviceAll);
    return 0;
}

// ---- the driver

double PercentileMs(const std::vector<long long>& histogram, long long total, double p) {
    if (total == 0) return 0;
    auto rank = static_cast<long long>(std::ceil(p * static_cast<double>(total)));
    long long seen = 0;
    for (std::size_t b = 0; b < histogram.size(); ++b) {
        seen += histogram[b];
        if (seen >= rank) return BucketEndMs(b);
    }
    return BucketEndMs(histogram.size() - 1);
}

int Drive(double seconds, bool isShort, int roomCount, int serverThreads) {
    const int kRooms = roomCount;
    std::printf(
        "Room server soak (%s mode): %d rooms of %d clients, one process per room, %d updates/s per client "
        "for %.0f s\n",
        isShort ? "short" : "full", kRooms, kClientsPerRoom, kUpdatesPerSecond, seconds);
    std::fflush(stdout);
    Child server({"--soak-server", std::to_string(serverThreads)});
    const std::optional<std::string> port = benchproc::ServerPort(server, "room soak");
    if (!port) return 1;
    const double idle = ResidentMiB(server.Pid());

    std::vector<std::unique_ptr<Child>> rooms;
    rooms.reserve(static_cast<std::size_t>(kRooms));
    for (int r = 0; r < kRooms; ++r)
        rooms.push_back(std::make_unique<Child>(std::vector<std::string>{
            "--soak-room", *port, std::to_string(r), std::to_string(kRooms), std::to_string(seconds)}));
    for (int r = 0; r < kRooms; ++r) {
        if (!rooms[static_cast<std::size_t>(r)]->WaitFor("ready", std::chrono::seconds(60))) {
            std::fprintf(stderr, "room soak: room %d did not fill\n", r);
            return 1;
        }
    }
    const double full = ResidentMiB(server.Pid());
    for (auto& room : rooms) room->Say("go");

    long long raised = 0, received = 0, expected = 0;
    double maxLag = 0;
    double atEnd = full;
    double peak = full;
    std::vector<long long> histogram(kBuckets, 0);
    bool first = true;
    auto lastSample = Clock::now();
    const std::size_t reported = benchproc::CollectResults(
        rooms, Clock::now() + std::chrono::seconds(static_cast<int>(seconds) + 90),
        [&](std::istringstream& in) {
            // The load is over for the first room that reports: the server as it was then.
            if (first) atEnd = ResidentMiB(server.Pid());
            first = false;
            long long a = 0, b = 0, c = 0;
            double lag = 0;
            in >> a >> b >> c >> lag;
            raised += a;
            received += b;
            expected += c;
            maxLag = std::max(maxLag, lag);
            std::string bucket;
            while (in >> bucket) {
                std::size_t colon = bucket.find(':');
                histogram[std::stoul(bucket.substr(0, colon))] += std::stoll(bucket.substr(colon + 1));
            }
        },
        [&] {
            if (Clock::now() - lastSample > std::chrono::seconds(1)) {
                peak = std::max(peak, ResidentMiB(server.Pid()));
                lastSample = Clock::now();
            }
        });
    for (auto& room : rooms) room->Say("quit");
    rooms.clear();  // the clients go
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double after = ResidentMiB(server.Pid());
    server.Stop();
    if (reported < static_cast<std::size_t>(kRooms)) {
        std::fprintf(stderr, "room soak: only %zu of %d rooms reported\n", reported, kRooms);
        return 1;
    }

    long long samples = 0;
    for (long long n : histogram) samples += n;
    const long long lost = expected - std::min(received, expected);
    std::printf("  raised %lld, delivered %lld of %lld (%.0f/s), lost %lld (%.4f%%)%s\n", raised, received, expected,
                static_cast<double>(received) / seconds, lost,
                expected ? 100.0 * static_cast<double>(lost) / static_cast<double>(expected) : 0.0,
                lost ? "  LOSS" : "");
    std::printf("  receive lag: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms (%lld samples)\n",
                PercentileMs(histogram, samples, 0.5), PercentileMs(histogram, samples, 0.9),
                PercentileMs(histogram, samples, 0.99), PercentileMs(histogram, samples, 0.999), maxLag, samples);
    std::printf(
        "  server memory (resident): %.1f MiB at the start, %.1f MiB with every room full, %.1f MiB at the end "
        "of the load (peak %.1f MiB), %.1f MiB once the clients had gone\n",
        idle, full, atEnd, peak, after);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--soak-server") == 0) return ServeRooms(std::atoi(argv[2]));
    if (argc >= 6 && std::strcmp(argv[1], "--soak-room") == 0)
        return RunRoom(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::strtod(argv[5], nullptr));
    bool isShort = IsShortRun(argc, argv);
    benchproc::SoakSize size = benchproc::ReadSoakSize(argc, argv, {kDefaultRooms, isShort ? 20.0 : 60.0, 2});
    return Drive(size.seconds, isShort, size.rooms, size.serverThreads);
}
