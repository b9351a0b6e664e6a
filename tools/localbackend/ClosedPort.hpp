#pragma once
// A loopback port with nothing listening, for "connection refused" tests. The port stays bound (but not
// listening) while the object lives, so no other server can take it meanwhile and connects are refused.
#include <cstdint>
#include <string>

namespace localbackend {

class ClosedPort {
public:
    ClosedPort();  // throws std::runtime_error when no socket can be bound
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t Port() const { return m_Port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

private:
    int m_Socket = -1;
    std::uint16_t m_Port = 0;
};

}  // namespace localbackend
