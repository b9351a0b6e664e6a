/*
 * Reserves a loopback port by binding a TCP socket on which listen is not called. The constructor
 * learns the number from the kernel, and the destructor gives the port back by closing the
 * descriptor.
 */
#include "localbackend/ClosedPort.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace localbackend {

ClosedPort::ClosedPort() {
    m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Socket < 0)
        throw std::runtime_error(std::string("[localbackend] closed port: socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port; getsockname then writes the chosen number into
    // address.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // sockaddr_in and sockaddr are the C socket API's aliasing pair.
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (::bind(m_Socket, generic, sizeof(address)) != 0 || ::getsockname(m_Socket, generic, &length) != 0) {
        // Copied before close can change errno. No destructor runs after a throwing constructor,
        // so the socket is closed here.
        std::string reason = std::strerror(errno);
        ::close(m_Socket);
        throw std::runtime_error("[localbackend] closed port: bind: " + reason);
    }
    m_Port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (m_Socket >= 0) ::close(m_Socket);
}

}  // namespace localbackend
