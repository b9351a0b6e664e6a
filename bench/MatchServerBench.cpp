// The room server playing matches: 50 rooms of 10 characters (4 players' clients and 6 bots each) in play at
// the designed rates, on loopback. The server runs in a process of its own (this executable in its
// --match-server role) with the match logic; the clients run in a few processes (--match-clients), each
// with the whole of some rooms. Every character reports 5 hits a second (the master client its bots'), each
// hit on another character of its room, and the server answers every one to every client of the room.
// Printed: hits raised, PlayerDamaged delivered and lost (every hit must reach every client of its room), the
// logic's handling time of each client event (sending its answers included: p50, p99, p99.9, max against
// 1 ms) and the server's CPU per room over the load and its drain.
// Modes: full (60 s of load) by hand; short (5 s) under scripts/bench (a --benchmark_min_time under 1 s,
// --short or ZK_BENCH_SHORT=1; --full wins). The load's length is --seconds S or ZK_MATCH_BENCH_SECONDS=S (the
// flag wins); --rooms N and --server-threads N change the size. Loss or slowness is reported, not a failure:
// the exit code is non-zero only when the processes could not be set up or get into play.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchMode.hpp"
#include "BenchProcess.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "localbackend/rooms/RoomServer.hpp"
#include "localbackend/rooms/match/MatchLogic.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/RoomEventCodes.hpp"

namespace {

using namespace engine::rooms;
using benchproc::Child;
using benchproc::Clock;
using benchproc::Words;
namespace match = localbackend::rooms::match;
using S2C = zk::ServerToClientCodes;

constexpr int kDefaultRooms = 50;
constexpr int kClientsPerRoom = 4;
constexpr int kCharactersPerRoom = 10;
constexpr int kRoomsPerProcess = 5;
constexpr double kHitsPerSecond = 5;  // per character
constexpr int kBenchMode = 7;
constexpr const char* kSessionPrefix = "match-bench:";
constexpr int kHandlingBuckets = 10000;  // 1 µs each up to 10 ms; the last also for anything slower

// The default rules with the bench's room: ten places, an hour of play, nobody dies, a quick start, no reloads.
std::shared_ptr<match::MatchRules> BenchRules() {
    auto rules = std::make_shared<match::MatchRules>(match::MatchRules::Default());
    for (match::ModeRules& m : rules->modes)
        if (m.modeId == kBenchMode) {
            m.places = kCharactersPerRoom;
            m.matchSeconds = 3600;
            m.killLimit = 0;
        }
    for (match::CharacterRules& c : rules->characters) {
        c.health = 1e9f;
        c.shield = 0;
    }
    rules->timing.waitForPlayers = 2;
    rules->timing.startCountdown = 0.5;
    rules->fire.reloadSeconds = 0;  // the shooters never pause to reload: every hit finds its clip full
    return rules;
}

// Every player gets the starter loadout; nothing is reported anywhere.
class BenchPlatform final : public match::MatchPlatform {
public:
    std::optional<match::MatchEntrant> Entrant(const std::string& userId) override {
        match::MatchEntrant e;
        e.nickname = userId;
        e.character = {userId + "-c", "VOLTA", "00", "", 0};
        e.weapons = {match::EntrantHero{userId + "-p", "NOVA", "00", "", 0},
                     match::EntrantHero{userId + "-s", "RUSTY", "13", "", 0},
                     match::EntrantHero{userId + "-x", "AEGIS", "07", "", 0}};
        return e;
    }
    void MatchStarted(const std::string&) override {}
    void LeftBeforeStart(const std::string&, const std::string&) override {}
    void MatchFinished(const match::MatchReport&) override {}
};

// The logic's handling of each client event, timed into one histogram shared by every room.
struct Handling {
    std::array<std::atomic<std::uint64_t>, kHandlingBuckets> buckets{};
    std::atomic<std::uint64_t> maxNs{0};
    std::atomic<bool> counting{false};

    void Add(std::chrono::nanoseconds took) {
        if (!counting) return;
        auto us = static_cast<std::size_t>(took.count() / 1000);
        buckets[std::min<std::size_t>(us, kHandlingBuckets - 1)]++;
        auto ns = static_cast<std::uint64_t>(took.count());
        for (std::uint64_t seen = maxNs; ns > seen && !maxNs.compare_exchange_weak(seen, ns);) {
        }
    }
    // Percentile in µs (the upper end of its bucket).
    [[nodiscard]] double Percentile(double p) const {
        std::uint64_t total = Count();
        if (total == 0) return 0;
        auto rank = static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(total)));
        std::uint64_t seen = 0;
        for (std::size_t b = 0; b < buckets.size(); ++b)
            if ((seen += buckets[b]) >= rank) return static_cast<double>(b + 1);
        return kHandlingBuckets;
    }
    [[nodiscard]] std::uint64_t Count() const {
        std::uint64_t total = 0;
        for (const auto& b : buckets) total += b;
        return total;
    }
};

class TimedLogic final : public localbackend::rooms::RoomServerLogic {
public:
    TimedLogic(std::unique_ptr<localbackend::rooms::RoomServerLogic> inner, Handling& handling)
        : m_Inner(std::move(inner)), m_Handling(handling) {}
    void OnEvent(localbackend::rooms::RoomLogicContext& room, int sender, std::uint8_t code,
                 const RoomValue& data) override {
        auto start = Clock::now();
        m_Inner->OnEvent(room, sender, code, data);
        m_Handling.Add(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start));
    }
    void OnPlayerJoined(localbackend::rooms::RoomLogicContext& room, int actor) override {
        m_Inner->OnPlayerJoined(room, actor);
    }
    void OnPlayerLeft(localbackend::rooms::RoomLogicContext& room, int actor) override {
        m_Inner->OnPlayerLeft(room, actor);
    }
    void OnTick(localbackend::rooms::RoomLogicContext& room) override { m_Inner->OnTick(room); }

private:
    std::unique_ptr<localbackend::rooms::RoomServerLogic> m_Inner;
    Handling& m_Handling;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ---- the server role: serves until its standard input closes; "begin" starts the count, "end" reports.

int Serve(int threads) {
    auto handling = std::make_unique<Handling>();
    localbackend::rooms::RoomServerOptions options;
    options.port = 0;
    options.threads = threads;
    options.sessionUser = benchproc::SessionUserAfter(kSessionPrefix);
    // Every client of the load comes from 127.0.0.1.
    options.limits.connectionsPerAddress = options.limits.connections = 2048;
    options.limits.addressQueueBytes = options.limits.serverQueueBytes;
    match::RoomLogicFactory logic = match::MatchLogicFactory(std::make_shared<BenchPlatform>(), BenchRules());
    options.logicFactory = [logic, &handling](const std::string& room) {
        return std::make_unique<TimedLogic>(logic(room), *handling);
    };
    localbackend::rooms::RoomServer server(std::move(options));
    server.Start();
    std::printf("port %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    // The parent's lines, until it closes our input.
    double cpuAtBegin = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "begin") {
            handling->counting = true;
            cpuAtBegin = CpuSeconds();
            std::printf("begun\n");
        } else if (line == "end") {
            handling->counting = false;
            std::printf("handled %llu %.0f %.0f %.0f %.1f %.3f\n", static_cast<unsigned long long>(handling->Count()),
                        handling->Percentile(0.5), handling->Percentile(0.99), handling->Percentile(0.999),
                        static_cast<double>(handling->maxNs.load()) / 1000.0, CpuSeconds() - cpuAtBegin);
        }
        std::fflush(stdout);
    }
    return 0;
}

// ---- the clients role: `rooms` rooms from `first` on, each with its four clients.

struct Member {
    RoomClient client;
    std::string userId;
    std::string weapon;                                     // its character's primary weapon
    std::vector<std::pair<std::string, std::string>> bots;  // the master's: user id and weapon
    long long hits = 0;
    long long damaged = 0;
    std::vector<std::pair<std::uint8_t, RoomArray>> events;  // before play only
    bool inPlay = false;
};

struct BenchRoom {
    std::string name;
    std::vector<std::unique_ptr<Member>> members;
    std::vector<std::string> characters;  // every user id, from the records
};

bool Has(const Member& m, std::uint8_t code, std::size_t count = 1) {
    return static_cast<std::size_t>(std::count_if(m.events.begin(), m.events.end(),
                                                  [code](const auto& e) { return e.first == code; })) >= count;
}

int RunClients(std::uint16_t port, int first, int count, double seconds, int totalRooms) {
    std::vector<std::unique_ptr<BenchRoom>> rooms;
    for (int r = first; r < first + count; ++r) {
        auto room = std::make_unique<BenchRoom>();
        room->name = "match-bench-" + std::to_string(r);
        for (int i = 0; i < kClientsPerRoom; ++i) {
            auto m = std::make_unique<Member>();
            m->userId = room->name + "-p" + std::to_string(i);
            Member* self = m.get();
            BenchRoom* at = room.get();
            m->client.OnEvent.Add([self, at](std::uint8_t code, const RoomValue& data, int sender) {
                const RoomArray* payload = data.Get<RoomArray>();
                if (sender != 0 || !payload) return;
                if (code == S2C::PlayerDamaged && self->inPlay) ++self->damaged;
                if (self->inPlay) return;
                self->events.emplace_back(code, *payload);
                if (code != S2C::InstantiatePlayerEvent && code != S2C::PlayerReceived) return;
                std::string user = (*payload)[zk::CharacterSlot::UserId].StringOr();
                std::string weapon = (*payload)[zk::CharacterSlot::Weapon(0, zk::CharacterSlot::WeaponId)].StringOr();
                if (std::find(at->characters.begin(), at->characters.end(), user) == at->characters.end())
                    at->characters.push_back(user);
                if (code != S2C::InstantiatePlayerEvent) return;
                if (user == self->userId)
                    self->weapon = weapon;
                else
                    self->bots.emplace_back(user, weapon);
            });
            AuthValues auth;
            auth.userId = m->userId;
            auth.AddAuthParameter("session_token", kSessionPrefix + m->userId);
            m->client.ConnectToMaster("127.0.0.1", port, "2.4.3", auth);
            room->members.push_back(std::move(m));
        }
        rooms.push_back(std::move(room));
    }
    auto serviceAll = [&] {
        for (auto& room : rooms)
            for (auto& m : room->members) m->client.Service();
    };
    auto until = [&](const std::function<bool()>& done, double limit) {
        auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
        while (!done()) {
            if (Clock::now() > deadline) return false;
            serviceAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    auto every = [&](const std::function<bool(Member&)>& test) {
        for (auto& room : rooms)
            for (auto& m : room->members)
                if (!test(*m)) return false;
        return true;
    };
    auto sendAll = [&](const std::function<void(Member&)>& send) {
        for (auto& room : rooms)
            for (auto& m : room->members) send(*m);
    };
    auto fail = [](const char* what) {
        std::printf("failed %s\n", what);
        std::fflush(stdout);
        return 1;
    };
    if (!until([&] { return every([](Member& m) { return m.client.IsConnectedAndReady(); }); }, 60))
        return fail("connect");
    for (auto& room : rooms) {
        RoomOptions options;
        options.customProperties = {{"gm_id", RoomValue{kBenchMode}}};
        room->members[0]->client.CreateRoom(room->name, options);
    }
    if (!until(
            [&] {
                return std::all_of(rooms.begin(), rooms.end(), [](auto& r) { return r->members[0]->client.InRoom(); });
            },
            60))
        return fail("create");
    for (auto& room : rooms)
        for (std::size_t i = 1; i < room->members.size(); ++i) room->members[i]->client.JoinRoom(room->name);
    if (!until([&] { return every([](Member& m) { return m.client.InRoom(); }); }, 60)) return fail("join");
    // The arrival, as the game's clients make it.
    sendAll([](Member& m) { zk::PlayerLoad(m.userId).SendToServer(m.client); });
    if (!until([&] { return every([](Member& m) { return !m.weapon.empty(); }); }, 60)) return fail("load");
    if (!until(
            [&] {
                return std::all_of(rooms.begin(), rooms.end(), [](auto& r) {
                    return r->members[0]->bots.size() == kCharactersPerRoom - kClientsPerRoom;
                });
            },
            60))
        return fail("bots");
    sendAll([](Member& m) { zk::PlayerOperative(m.userId).SendToServer(m.client); });
    if (!until([&] { return every([](Member& m) { return Has(m, S2C::StartMatch); }); }, 60)) return fail("start");
    sendAll([](Member& m) { zk::PlayerReady(m.userId).SendToServer(m.client); });
    if (!until([&] { return every([](Member& m) { return Has(m, S2C::AllPlayersReady); }); }, 60)) return fail("ready");
    sendAll([](Member& m) { zk::PlayerOperative(m.userId).SendToServer(m.client); });
    if (!until([&] { return every([](Member& m) { return Has(m, S2C::MatchTimeChanged); }); }, 60)) return fail("play");
    sendAll([](Member& m) {
        m.inPlay = true;
        m.events.clear();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    Words words;
    if (!words.HeardWithin("go", std::chrono::seconds(120), serviceAll)) return fail("go");

    // The load: one schedule per character, staggered over all of them, every process's included.
    struct Shooter {
        Member* client;
        std::string attacker;
        std::string weapon;
        std::vector<std::string>* targets;
        Clock::time_point next;
        std::size_t aim = 0;
    };
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kHitsPerSecond));
    const Clock::time_point start = Clock::now();
    std::vector<Shooter> shooters;
    int index = 0;
    for (auto& room : rooms) {
        Member& master = *room->members[0];
        for (auto& m : room->members) shooters.push_back({m.get(), m->userId, m->weapon, &room->characters, {}, 0});
        for (auto& [bot, weapon] : master.bots) shooters.push_back({&master, bot, weapon, &room->characters, {}, 0});
    }
    const int total = totalRooms * kCharactersPerRoom;
    for (Shooter& s : shooters) {
        int slot = first * kCharactersPerRoom + index++;
        s.next = start + period * slot / total;
        s.aim = static_cast<std::size_t>(slot);
    }
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    zk::PlayerHitted hit("", "", "", 0.0f, 1.0f);
    for (Clock::time_point now = start; now < end; now = Clock::now()) {
        for (Shooter& s : shooters) {
            if (now < s.next) continue;
            s.next += period;
            const std::string* victim = &(*s.targets)[s.aim++ % s.targets->size()];
            if (*victim == s.attacker) victim = &(*s.targets)[s.aim++ % s.targets->size()];
            if (hit.Refill(s.attacker, *victim, s.weapon, 0.0f, 1.0f).SendToServer(s.client->client)) ++s.client->hits;
        }
        serviceAll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Every hit of a room reaches every client of that room; what is still on the way is drained (while
    // events come, 30 s at most).
    long long sent = 0, received = 0, expected = 0;
    auto tally = [&] {
        sent = received = expected = 0;
        for (auto& room : rooms) {
            long long roomHits = 0;
            for (auto& m : room->members) roomHits += m->hits;
            sent += roomHits;
            expected += roomHits * static_cast<long long>(room->members.size());
            for (auto& m : room->members) received += m->damaged;
        }
    };
    tally();
    long long before = -1;
    for (int second = 0; second < 30 && received < expected && received != before; ++second) {
        before = received;
        until(
            [&] {
                tally();
                return received >= expected;
            },
            1);
        tally();
    }
    std::printf("result %lld %lld %lld\n", sent, received, expected);
    std::fflush(stdout);
    words.HeardWithin("quit", std::chrono::seconds(60), serviceAll);
    return 0;
}

// ---- the driver

int Drive(double seconds, bool isShort, int roomCount, int serverThreads) {
    std::printf(
        "Match server (%s mode): %d rooms of %d characters (%d clients, %d bots), %.0f hits/s per "
        "character, for %.0f s\n",
        isShort ? "short" : "full", roomCount, kCharactersPerRoom, kClientsPerRoom,
        kCharactersPerRoom - kClientsPerRoom, kHitsPerSecond, seconds);
    std::fflush(stdout);
    Child server({"--match-server", std::to_string(serverThreads)});
    const std::optional<std::string> port = benchproc::ServerPort(server, "match bench");
    if (!port) return 1;
    std::vector<std::unique_ptr<Child>> clients;
    for (int r = 0; r < roomCount; r += kRoomsPerProcess)
        clients.push_back(std::make_unique<Child>(std::vector<std::string>{
            "--match-clients", *port, std::to_string(r), std::to_string(std::min(kRoomsPerProcess, roomCount - r)),
            std::to_string(seconds), std::to_string(roomCount)}));
    for (auto& c : clients)
        if (std::optional<std::string> line = c->WaitFor("", std::chrono::seconds(90)); !line || *line != "ready") {
            std::fprintf(stderr, "match bench: a client process did not get into play (%s)\n",
                         line ? line->c_str() : "silent");
            return 1;
        }
    server.Say("begin");
    if (!server.WaitFor("begun", std::chrono::seconds(10))) return 1;
    for (auto& c : clients) c->Say("go");
    long long sent = 0, received = 0, expected = 0;
    const std::size_t reported = benchproc::CollectResults(
        clients, Clock::now() + std::chrono::seconds(static_cast<int>(seconds) + 90),
        [&](std::istringstream& in) {
            long long a = 0, b = 0, c = 0;
            in >> a >> b >> c;
            sent += a;
            received += b;
            expected += c;
        },
        [] {});
    // Every process has had all its answers: every hit has been handled, and the server's figures are whole.
    server.Say("end");
    std::optional<std::string> handled = server.WaitFor("handled ", std::chrono::seconds(10));
    for (auto& c : clients) c->Say("quit");
    clients.clear();
    server.Stop();
    if (reported < static_cast<std::size_t>((roomCount + kRoomsPerProcess - 1) / kRoomsPerProcess) || !handled) {
        std::fprintf(stderr, "match bench: not every process reported\n");
        return 1;
    }
    std::istringstream in(handled->substr(8));
    unsigned long long events = 0;
    double p50 = 0, p99 = 0, p999 = 0, maxUs = 0, cpu = 0;
    in >> events >> p50 >> p99 >> p999 >> maxUs >> cpu;
    const long long lost = expected - std::min(received, expected);
    std::printf("  hits raised %lld; PlayerDamaged delivered %lld of %lld, lost %lld%s\n", sent, received, expected,
                lost, lost ? "  LOSS" : "");
    std::printf(
        "  event handling: %llu events, p50 %.0f us, p99 %.0f us (%.2f of the 1 ms target), p99.9 %.0f us, "
        "max %.1f us%s\n",
        events, p50, p99, p99 / 1000.0, p999, maxUs, p99 < 1000 ? "" : "  OVER");
    std::printf("  server CPU: %.2f s over %.0f s for %d rooms: %.2f%% of a core per room\n", cpu, seconds, roomCount,
                100.0 * cpu / seconds / roomCount);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--match-server") == 0) return Serve(std::atoi(argv[2]));
    if (argc >= 7 && std::strcmp(argv[1], "--match-clients") == 0)
        return RunClients(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]), std::atoi(argv[4]),
                          std::strtod(argv[5], nullptr), std::atoi(argv[6]));
    bool isShort = IsShortRun(argc, argv);
    benchproc::SoakSize size{kDefaultRooms, isShort ? 5.0 : 60.0, 2};
    if (const char* env = std::getenv("ZK_MATCH_BENCH_SECONDS"); env && std::strtod(env, nullptr) > 0)
        size.seconds = std::max(1.0, std::strtod(env, nullptr));
    size = benchproc::ReadSoakSize(argc, argv, size);
    return Drive(size.seconds, isShort, size.rooms, size.serverThreads);
}
