/*
 * Measures how long a TCP connect takes without blocking the main thread. The constructor parses
 * the address, makes a wake pipe and starts a worker that resolves the name and tries its
 * addresses in turn. The result travels back through Engine::Post, which alone touches done and
 * time while the worker runs, so those two need no lock. Destruction sets the cancel flag, writes
 * to the pipe to end a waiting poll, and joins the worker before the state goes.
 */
#include "engine/device/Ping.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

// Both settings are read once as a ping is constructed, so a later change affects only new pings.
std::atomic<int> g_DefaultPort{443};
std::atomic<double> g_Timeout{5.0};

struct Target {
    std::string host;
    std::string port;
};

bool ValidPort(const std::string& text) {
    // Five digits at most keep stoi within int: "99999" converts and then fails the range check,
    // while a longer text could throw.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port", or a bare IPv6 address (more than one colon).
std::optional<Target> ParseAddress(const std::string& address, int defaultPort) {
    Target target;
    std::string port;
    if (!address.empty() && address.front() == '[') {
        std::size_t close = address.find(']');
        if (close == std::string::npos) return std::nullopt;
        // "[::1]:80" has its closing bracket at index 4, which gives host "::1" and rest ":80".
        target.host = address.substr(1, close - 1);
        std::string rest = address.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else {
        std::size_t first = address.find(':');
        // Exactly one colon separates a port; "::1" has two, so it is taken whole as a host and
        // gets the default port.
        if (first != std::string::npos && address.find(':', first + 1) == std::string::npos) {
            target.host = address.substr(0, first);
            port = address.substr(first + 1);
            if (port.empty()) return std::nullopt;
        } else {
            target.host = address;
        }
    }
    if (target.host.empty()) return std::nullopt;
    for (char c : target.host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/') return std::nullopt;
    target.port = port.empty() ? std::to_string(defaultPort) : port;
    if (!ValidPort(target.port)) return std::nullopt;
    return target;
}

using SteadyClock = std::chrono::steady_clock;

}  // namespace

struct Ping::State {
    // Main thread only: written by the posted answer.
    bool done = false;
    int time = -1;

    // Shared with the worker.
    std::atomic<bool> cancelled{false};
    int wakeRead = -1;  // readable once the ping is cancelled
    int wakeWrite = -1;
    std::thread worker;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // -1 means the pipe was never made. The worker polls wakeRead, so it must be joined before
    // this runs.
    ~State() {
        if (wakeRead >= 0) ::close(wakeRead);
        if (wakeWrite >= 0) ::close(wakeWrite);
    }

    // Waits for fd to become writable; false on time-out or cancel.
    bool WaitWritable(int fd, SteadyClock::time_point deadline) const {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0 || cancelled.load()) return false;
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
            // The millisecond count was truncated, so one is added to keep poll from returning
            // just short of the deadline; the cap keeps the value within int.
            int r = ::poll(fds, 2, static_cast<int>(std::min<long long>(left + 1, 60000)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (fds[1].revents & POLLIN) != 0) return false;
            // An error on the socket also ends the wait as true; Measure then reads SO_ERROR to
            // tell a refusal from a connection.
            if (r > 0 && fds[0].revents != 0) return true;
        }
    }

    // The connect time in milliseconds, or -1. Runs on the worker thread.
    int Measure(const Target& target, double timeoutSeconds) const {
        // One deadline covers the name lookup and all addresses, though the lookup itself is not
        // cut short by it.
        const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                       std::chrono::duration<double>(timeoutSeconds));
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found) != 0 || !found) return -1;
        int result = -1;
        for (addrinfo* ai = found; ai && result < 0 && !cancelled.load(); ai = ai->ai_next) {
            int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) continue;
            // Started per address, so neither the lookup nor an earlier failed attempt counts
            // towards the reported time.
            const auto start = SteadyClock::now();
            bool connected = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
            bool timedOut = false;
            if (!connected && errno == EINPROGRESS) {
                if (WaitWritable(fd, deadline)) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                } else {
                    timedOut = true;  // or cancelled: either way nothing further is tried
                }
            }
            const auto elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
            ::close(fd);
            // Rounded to the nearest: 12.6 ms gives 13 and 0.3 ms gives 0, which is still an
            // answer because only -1 means failure. The cap keeps the value within int.
            if (connected) result = static_cast<int>(std::lround(std::min(elapsed, 1e9)));
            if (timedOut) break;
        }
        ::freeaddrinfo(found);
        return result;
    }
};

Ping::Ping(std::string address) : m_Address(std::move(address)), m_State(std::make_shared<State>()) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[device] ping of '" + m_Address + "': no engine is running");
        // Without an engine there is nothing to post to, so done is set directly; time stays -1.
        m_State->done = true;
        return;
    }
    // Weak, so an answer still queued when the ping is destroyed finds no state and does nothing.
    std::weak_ptr<State> weak = m_State;
    auto answer = [engine, weak](int time) {
        engine->Post([weak, time] {
            if (auto state = weak.lock()) {
                state->time = time;
                state->done = true;
            }
        });
    };
    std::optional<Target> target = ParseAddress(m_Address, g_DefaultPort.load());
    if (!target) {
        Log::Error("[device] ping: bad address '" + m_Address + "'");
        answer(-1);
        return;
    }
    int pipeFds[2];
    // Non-blocking, so the write in the destructor cannot stall; close-on-exec keeps the pipe out
    // of programs the process starts.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::Error("[device] ping of '" + m_Address + "': cannot make a pipe");
        answer(-1);
        return;
    }
    m_State->wakeRead = pipeFds[0];
    m_State->wakeWrite = pipeFds[1];
    const double timeout = g_Timeout.load();
    try {
        // The raw state is safe on the worker: whoever holds the state joins the worker before letting it go.
        m_State->worker = std::thread([state = m_State.get(), engine, answer, target = *target, timeout] {
            int time = state->Measure(target, timeout);
            if (state->cancelled.load() || Engine::TryCurrent() != engine) return;
            answer(time);
        });
    } catch (const std::system_error& e) {
        Log::Error("[device] ping of '" + m_Address + "': cannot start a worker thread (" + e.what() + ")");
        answer(-1);
    }
}

Ping::~Ping() {
    if (!m_State || !m_State->worker.joinable()) return;
    // The flag stops a worker that is between waits, the byte one that is inside poll.
    m_State->cancelled.store(true);
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(m_State->wakeWrite, &byte, 1);
    m_State->worker.join();
}

Ping::Ping(Ping&&) noexcept = default;

Ping& Ping::operator=(Ping&& other) noexcept {
    if (this != &other) {
        // Moving the old state into a local lets the destructor stop its worker; simply
        // overwriting m_State could destroy a joinable std::thread, which terminates the program.
        Ping dropped(std::move(*this));  // cancels and joins the ping this one held
        m_Address = std::move(other.m_Address);
        m_State = std::move(other.m_State);
    }
    return *this;
}

bool Ping::IsDone() const { return m_State && m_State->done; }

int Ping::Time() const { return m_State ? m_State->time : -1; }

int Ping::DefaultPort() { return g_DefaultPort.load(); }

void Ping::SetDefaultPort(int port) {
    if (port < 1 || port > 65535) {
        Log::Error("[device] ping: port " + std::to_string(port) + " is out of range; kept " +
                   std::to_string(g_DefaultPort.load()));
        return;
    }
    g_DefaultPort.store(port);
}

double Ping::Timeout() { return g_Timeout.load(); }

void Ping::SetTimeout(double seconds) {
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0)) {
        Log::Error("[device] ping: a time-out must be positive; kept " + std::to_string(g_Timeout.load()) + " s");
        return;
    }
    g_Timeout.store(seconds);
}

}  // namespace engine
