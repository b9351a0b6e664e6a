#pragma once
// The ping of an address: the time a TCP connection to the address takes to open, measured on a worker thread.
// An ICMP echo needs privileges a game does not have; the connect time is an honest round trip (SYN, SYN-ACK).
//
//   engine::Ping ping("203.0.113.7");          // "host", "host:port", "[v6]:port" or a bare IPv6 address
//   ...each frame: if (ping.IsDone() && ping.Time() >= 0) Show(ping.Time());
//
// Rules:
//  - Start it on the main thread with an engine running. The answer is handed to the main thread with
//    Engine::Post: IsDone() and Time() change only in a frame's continuation phase, never inside the
//    constructor and never on another thread.
//  - Time() is -1 until an answer arrived. A refused connection, an unknown host, a bad address or a time-out
//    (Ping::Timeout(), 5 s unless set) also ends done with -1: the address did not answer.
//  - Destroying a ping that is still running cancels its connect at once and drops its answer; only a name
//    lookup in progress is waited for (the system resolver cannot be interrupted).
//  - Destroy pings before the engine that started them (components holding one are destroyed with their scene).
#include <memory>
#include <string>

namespace engine {

class Ping {
public:
    explicit Ping(std::string address);
    ~Ping();
    Ping(Ping&&) noexcept;
    Ping& operator=(Ping&&) noexcept;
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    // The address as given.
    [[nodiscard]] const std::string& Address() const { return m_Address; }
    // True once the connect succeeded, failed or timed out.
    [[nodiscard]] bool IsDone() const;
    // The connect time in whole milliseconds (rounded), or -1 while not answered or when it failed.
    [[nodiscard]] int Time() const;

    // The port used when the address names none; 443 unless set. Out-of-range values are refused with an error line.
    static int DefaultPort();
    static void SetDefaultPort(int port);
    // Seconds a connect may take before the ping gives up; 5 unless set. Values <= 0 are refused.
    static double Timeout();
    static void SetTimeout(double seconds);

private:
    struct State;
    std::string m_Address;
    std::shared_ptr<State> m_State;
};

}  // namespace engine
