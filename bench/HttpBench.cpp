// The engine web request's overhead over bare libcurl: 1,000 sequential GETs to the local backend through
// engine::WebRequest (one engine on the virtual clock, stepped as fast as possible until each request's notice)
// against the same 1,000 GETs through one bare libcurl easy handle. All keep their connection alive. Two pairs,
// like against like:
//   - the engine waiting for socket activity between frames (WebRequestDriver::WaitForActivity) against
//     curl_easy_perform, which waits the same way;
//   - the engine stepped in a busy loop against the easy handle in a multi handle polled in a busy loop.
// The four clients take turns one GET at a time and each GET is timed on its own, so that the load of a shared
// machine weighs on all alike; the summary compares median GETs. Target: the engine within 10% of bare
// libcurl; the summary says OK or OVER, and being over is reported, never a failure.
//
// A second case measures what a new HTTPS connection costs the frame: 200 GETs over HTTPS, each on a new
// connection ("Connection: close"), through the engine with the test authority added (the CA store parsed
// once, TLS sessions resumed); it prints the median and the largest frame in which a handshake ran.
//
// The local backend runs as its own process, the `localbackend` executable of the same build folder
// (tools/localbackend/localbackend next to bench/), or the one named by ZK_LOCALBACKEND. Without it the cases
// are skipped with a message. Every GET is of an unscripted path: the backend's 404 error envelope.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/net/HttpSettings.hpp"
#include "engine/net/WebRequest.hpp"
#include "engine/net/WebRequestDriver.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/TestCertificates.hpp"

extern char** environ;

namespace {

constexpr int kGets = 1000;
constexpr int kWarmUp = 20;
constexpr int kRepetitions = 3;
constexpr double kTargetRatio = 1.10;
constexpr float kFrame = 1.0f / 60.0f;

// The local backend as a child process: started once, stopped at exit.
class BackendProcess {
public:
    BackendProcess() {
        std::string binary = Locate();
        if (binary.empty()) {
            m_Problem = "no localbackend executable (build the `localbackend` target, or set ZK_LOCALBACKEND)";
            return;
        }
        int out[2];
        if (::pipe(out) != 0) {
            m_Problem = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {binary, "--mode", "scripted", "--threads", "2"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int spawned = posix_spawn(&m_Pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            m_Pid = -1;
            m_Problem = "cannot start " + binary;
            return;
        }
        // It prints "port N", then "ready".
        FILE* lines = ::fdopen(out[0], "r");
        char buffer[256];
        int port = 0;
        while (lines && std::fgets(buffer, sizeof buffer, lines)) {
            std::string line(buffer);
            if (line.rfind("port ", 0) == 0) port = std::atoi(line.c_str() + 5);
            if (line.rfind("ready", 0) == 0) break;
        }
        if (lines) std::fclose(lines);
        if (port <= 0) {
            m_Problem = binary + " did not report its port";
            return;
        }
        m_Url = "http://127.0.0.1:" + std::to_string(port) + "/bench/item";
    }
    ~BackendProcess() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
        }
    }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    [[nodiscard]] const std::string& Url() const { return m_Url; }
    [[nodiscard]] const std::string& Problem() const { return m_Problem; }

private:
    static std::string Locate() {
        if (const char* named = std::getenv("ZK_LOCALBACKEND")) return named;
        std::error_code error;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return {};
        std::filesystem::path candidate = self.parent_path().parent_path() / "tools" / "localbackend" / "localbackend";
        return std::filesystem::exists(candidate, error) ? candidate.string() : std::string();
    }

    pid_t m_Pid = -1;
    std::string m_Url;
    std::string m_Problem;
};

BackendProcess* g_Backend = nullptr;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// One way of making a GET; Get() is true when the backend's answer arrived whole.
class Client {
public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    virtual ~Client() = default;
    virtual bool Get() = 0;
    long connections = 0;  // connections opened
};

// Through engine::WebRequest: send, then step the engine until the Completed notice has been raised, either
// in a busy loop, or waiting (up to 1 ms) for socket activity between frames as curl_easy_perform waits.
class EngineClient final : public Client {
public:
    EngineClient(engine::Engine& stepped, std::string url, bool wait)
        : m_Url(std::move(url)), m_Wait(wait), m_Engine(stepped) {}
    bool Get() override {
        auto request = engine::WebRequest::Get(m_Url);
        auto op = request->SendWebRequest();
        engine::WebRequestDriver* driver = engine::WebRequestDriver::Find();
        while (!op->IsDone()) {
            if (m_Wait && driver) driver->WaitForActivity(0.001);
            m_Engine.Step(kFrame);
        }
        connections += request->NewConnections();
        bool answered = request->ResponseCode() == 404 && !request->Text().empty();
        request->Dispose();
        return answered;
    }

private:
    std::string m_Url;
    bool m_Wait;
    engine::Engine& m_Engine;
};

// One easy handle, reused: curl_easy_perform, or (polled) a multi handle polled in a busy loop as the engine
// polls once per frame, which shows what the engine adds without the difference in how the wait is done.
class BareClient final : public Client {
public:
    BareClient(const std::string& url, bool polled)
        : m_Easy(curl_easy_init()), m_Multi(polled ? curl_multi_init() : nullptr) {
        curl_easy_setopt(m_Easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, &m_Body);
    }
    ~BareClient() override {
        curl_easy_cleanup(m_Easy);
        if (m_Multi) curl_multi_cleanup(m_Multi);
    }
    bool Get() override {
        m_Body.clear();
        CURLcode code = m_Multi ? Polled() : curl_easy_perform(m_Easy);
        long status = 0;
        long opened = 0;
        curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(m_Easy, CURLINFO_NUM_CONNECTS, &opened);
        connections += opened;
        return code == CURLE_OK && status == 404 && !m_Body.empty();
    }

private:
    CURLcode Polled() {
        curl_multi_add_handle(m_Multi, m_Easy);
        CURLcode code = CURLE_OK;
        for (bool done = false; !done;) {
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_Multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                code = message->data.result;
                done = true;
            }
        }
        curl_multi_remove_handle(m_Multi, m_Easy);
        return code;
    }

    CURL* m_Easy;
    CURLM* m_Multi;
    std::string m_Body;
};

struct Case {
    const char* key;
    const char* label;
    int against;  // the bare case it is measured against, or -1
};
// Like against like: the engine waiting between frames against curl_easy_perform (which waits the same way),
// the engine stepped in a busy loop against a multi handle polled in a busy loop.
constexpr Case kCases[] = {{"engine_wait", "engine, waits between frames", 2},
                           {"engine_spin", "engine, busy frame loop", 3},
                           {"bare_easy", "bare libcurl easy handle", -1},
                           {"bare_polled", "bare libcurl multi, busy poll", -1}};
constexpr std::size_t kCaseCount = sizeof kCases / sizeof kCases[0];
std::vector<double> g_Samples[kCaseCount];  // microseconds of each GET, by case, over every repetition

// Each client makes kGets GETs; they take turns one GET at a time, so that the machine's load (other
// processes, the backend's threads) weighs on every client alike. Each GET is timed on its own.
void BM_SequentialGets(benchmark::State& state) {
    if (!g_Backend->Problem().empty()) {
        state.SkipWithError(g_Backend->Problem().c_str());
        return;
    }
    for (auto _ : state) {
        engine::Engine stepped;  // one engine per process
        std::unique_ptr<Client> clients[kCaseCount] = {std::make_unique<EngineClient>(stepped, g_Backend->Url(), true),
                                                       std::make_unique<EngineClient>(stepped, g_Backend->Url(), false),
                                                       std::make_unique<BareClient>(g_Backend->Url(), false),
                                                       std::make_unique<BareClient>(g_Backend->Url(), true)};
        int failures = 0;
        for (auto& client : clients) {
            for (int i = 0; i < kWarmUp; ++i) client->Get();
            client->connections = 0;
        }
        std::chrono::steady_clock::duration spent[kCaseCount] = {};
        for (int i = 0; i < kGets; ++i) {
            for (std::size_t c = 0; c < kCaseCount; ++c) {
                const auto start = std::chrono::steady_clock::now();
                if (!clients[c]->Get()) ++failures;
                const auto took = std::chrono::steady_clock::now() - start;
                spent[c] += took;
                g_Samples[c].push_back(std::chrono::duration<double, std::micro>(took).count());
            }
        }
        if (failures > 0) state.SkipWithError("some GETs got no answer");
        for (std::size_t c = 0; c < kCaseCount; ++c) {
            state.counters[std::string(kCases[c].key) + "_us"] =
                std::chrono::duration<double, std::micro>(spent[c]).count() / kGets;
            state.counters[std::string(kCases[c].key) + "_conns"] = static_cast<double>(clients[c]->connections);
        }
    }
}
BENCHMARK(BM_SequentialGets)->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

std::vector<double> g_HandshakeFrames;     // ms: the longest frame of each GET on a new HTTPS connection
std::vector<double> g_HandshakeFramesCpu;  // the same in the main thread's CPU time (no waits for the CPU)

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// GETs on new HTTPS connections, in this process's own HTTPS backend: the frames stepped while each runs.
void BM_NewHttpsConnections(benchmark::State& state) {
    localbackend::BackendOptions options;
    options.https = localbackend::TestCertificates::Shared().Server();
    options.record = false;
    localbackend::LocalBackend backend(options);
    backend.Script("GET", "/fresh", {200, "{}"});
    backend.Start();
    for (auto _ : state) {
        engine::Engine stepped;
        engine::HttpSettings::SetExtraCertificateAuthorityPem(localbackend::TestCertificates::Shared().CaPem());
        int failures = 0;
        for (int i = 0; i < 220; ++i) {
            auto request = engine::WebRequest::Get(backend.HttpsBaseUrl() + "/fresh");
            request->SetRequestHeader("Connection", "close");
            auto op = request->SendWebRequest();
            double longest = 0;
            double longestCpu = 0;
            while (!op->IsDone()) {
                if (engine::WebRequestDriver* driver = engine::WebRequestDriver::Find()) driver->WaitForActivity(0.001);
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = ThreadCpuMs();
                stepped.Step(kFrame);
                longestCpu = std::max(longestCpu, ThreadCpuMs() - cpuStart);
                longest = std::max(
                    longest,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            if (request->ResponseCode() != 200 || request->NewConnections() != 1) ++failures;
            if (i >= 20) {  // after the first connections
                g_HandshakeFrames.push_back(longest);
                g_HandshakeFramesCpu.push_back(longestCpu);
            }
            request->Dispose();
        }
        engine::HttpSettings::Reset();
        if (failures > 0) state.SkipWithError("some HTTPS GETs failed or reused a connection");
    }
}
BENCHMARK(BM_NewHttpsConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        BackendProcess backend;
        g_Backend = &backend;
        benchmark::RunSpecifiedBenchmarks();
        g_Backend = nullptr;
        if (!backend.Problem().empty()) std::printf("HttpBench skipped: %s\n", backend.Problem().c_str());
    }
    benchmark::Shutdown();
    if (!g_Samples[0].empty()) {
        std::printf(
            "%d sequential GETs per client to the local backend, x%d runs; per GET, median and mean\n"
            "(target: the engine within %.0f%% of bare libcurl):\n",
            kGets, kRepetitions, (kTargetRatio - 1) * 100);
        for (std::size_t c = 0; c < kCaseCount; ++c) {
            const Case& k = kCases[c];
            const double median = Median(g_Samples[c]);
            std::printf("  %-30s %7.1f us  %7.1f us", k.label, median, Mean(g_Samples[c]));
            if (k.against >= 0) {
                const auto other = static_cast<std::size_t>(k.against);
                const double ratio = median / Median(g_Samples[other]);
                const double meanRatio = Mean(g_Samples[c]) / Mean(g_Samples[other]);
                std::printf("   vs %s: %.3f (means %.3f)  %s", kCases[other].label, ratio, meanRatio,
                            ratio <= kTargetRatio ? "OK" : "OVER");
            }
            std::printf("\n");
        }
    }
    if (!g_HandshakeFrames.empty()) {
        std::printf(
            "new HTTPS connection per GET (%zu GETs): longest frame per GET, median %.3f ms (CPU %.3f ms), "
            "max %.3f ms (CPU %.3f ms)\n",
            g_HandshakeFrames.size(), Median(g_HandshakeFrames), Median(g_HandshakeFramesCpu),
            *std::max_element(g_HandshakeFrames.begin(), g_HandshakeFrames.end()),
            *std::max_element(g_HandshakeFramesCpu.begin(), g_HandshakeFramesCpu.end()));
    }
    return 0;
}
