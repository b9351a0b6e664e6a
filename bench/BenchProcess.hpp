#pragma once
// Child processes of a benchmark executable (the same executable again, in another role) with pipes on their
// standard input and output, and what a child reads from its parent. For the benchmarks that put a server
// and its clients in processes of their own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchproc {

using Clock = std::chrono::steady_clock;

inline std::string SelfPath() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    return path;
}

// A child process of this executable with pipes on its standard input and output.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string binary = SelfPath();
        std::vector<std::string> all{binary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_In = in[1];
        m_Out = out[0];
        ::fcntl(m_Out, F_SETFL, O_NONBLOCK);
    }
    ~Child() {
        if (m_In >= 0) ::close(m_In);
        if (m_Out >= 0) ::close(m_Out);
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] pid_t Pid() const { return m_Pid; }
    void Say(const std::string& line) {
        std::string text = line + "\n";
        [[maybe_unused]] ssize_t written = ::write(m_In, text.data(), text.size());
    }
    // The next whole line, if one has arrived (never blocks).
    std::optional<std::string> Line() {
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(m_Out, buffer, sizeof(buffer))) > 0) m_Pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end = m_Pending.find('\n');
        if (end == std::string::npos) return std::nullopt;
        std::string line = m_Pending.substr(0, end);
        m_Pending.erase(0, end + 1);
        return line;
    }
    // Waits (real time) for a line that starts with prefix.
    std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::seconds limit) {
        auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            while (std::optional<std::string> line = Line())
                if (line->rfind(prefix, 0) == 0) return line;
            pollfd p{m_Out, POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return std::nullopt;
    }
    void Stop() {
        if (m_Pid <= 0) return;
        ::kill(m_Pid, SIGTERM);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    std::string m_Pending;
};

// The "port N" line of a server child: N, or nothing (said on standard error under `bench`) when it did not start.
inline std::optional<std::string> ServerPort(Child& server, const char* bench) {
    std::optional<std::string> line = server.WaitFor("port ", std::chrono::seconds(10));
    if (!line) {
        std::fprintf(stderr, "%s: the server process did not start\n", bench);
        return std::nullopt;
    }
    return line->substr(5);
}

// Each child's "result ..." line, until every child has reported or the deadline has passed: onResult gets the
// rest of each line, onRound runs between rounds. Returns how many children reported.
template <typename OnResult, typename OnRound>
std::size_t CollectResults(const std::vector<std::unique_ptr<Child>>& children, Clock::time_point deadline,
                           OnResult&& onResult, OnRound&& onRound) {
    std::size_t reported = 0;
    std::vector<bool> done(children.size(), false);
    while (reported < children.size() && Clock::now() < deadline) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (done[i]) continue;
            std::optional<std::string> line = children[i]->Line();
            if (!line || line->rfind("result ", 0) != 0) continue;
            done[i] = true;
            ++reported;
            std::istringstream in(line->substr(7));
            onResult(in);
        }
        onRound();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return reported;
}

// The session check of a benchmark's room server: a token is `prefix` and the user's id.
inline auto SessionUserAfter(std::string prefix) {
    return [prefix = std::move(prefix)](const std::string& token) -> std::optional<std::string> {
        if (token.rfind(prefix, 0) != 0) return std::nullopt;
        return token.substr(prefix.size());
    };
}

// Resident memory of a process in MiB (0 when unknown).
inline double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// The parent's words on standard input, read without blocking.
class Words {
public:
    // Whether the word has come, waiting at most timeout.
    bool Heard(const std::string& word, int timeoutMs) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) return true;  // the parent has gone: as good as told
        if (c != '\n') {
            m_Line += c;
            return false;
        }
        bool heard = m_Line == word;
        m_Line.clear();
        return heard;
    }
    // Whether the word came within limit; service runs meanwhile (a child's clients go on being serviced).
    template <typename Service>
    bool HeardWithin(const std::string& word, std::chrono::seconds limit, Service&& service) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            service();
            if (Heard(word, 1)) return true;
        }
        return false;
    }

private:
    std::string m_Line;
};

// The size of a soak run: --rooms N, --seconds S and --server-threads N by hand, over the defaults given.
struct SoakSize {
    int rooms = 0;
    double seconds = 0;
    int serverThreads = 0;
};
inline SoakSize ReadSoakSize(int argc, char** argv, SoakSize size) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--rooms") size.rooms = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--seconds") size.seconds = std::max(1.0, std::strtod(argv[i + 1], nullptr));
        if (arg == "--server-threads") size.serverThreads = std::max(1, std::atoi(argv[i + 1]));
    }
    return size;
}

}  // namespace benchproc
