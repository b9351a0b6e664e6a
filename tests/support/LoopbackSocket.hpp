#pragma once
// A raw TCP connection from a chosen loopback address (anything in 127.0.0.0/8 is this host on Linux), for
// tests of per-address limits: it sends nothing unless told.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace testsupport {

class RawSocket {
public:
    RawSocket(const char* from, std::uint16_t port) : m_Fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        m_Connected = m_Fd >= 0 && ::bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                      ::connect(m_Fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == 0;
    }
    ~RawSocket() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return m_Connected; }
    bool Send(const std::string& bytes) const {
        return ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Whether the server closed the connection (EOF or reset) within the time; what came before is dropped.
    bool ClosedWithin(std::chrono::milliseconds wait) const {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_Fd, POLLIN, 0};
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) return false;
            char buffer[4096];
            if (::recv(m_Fd, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0) return true;
        }
        return false;
    }
    // What arrives within the time (up to the server's close), as text.
    std::string ReadWithin(std::chrono::milliseconds wait) const {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_Fd, POLLIN, 0};
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) break;
            char buffer[4096];
            ssize_t n = ::recv(m_Fd, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.find("\r\n\r\n") != std::string::npos) break;
        }
        return out;
    }

private:
    int m_Fd;
    bool m_Connected = false;
};

}  // namespace testsupport
