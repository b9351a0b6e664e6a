/*
 * Works out how many connections a listener may hold and runs a loop that keeps one accept pending
 * at a time. Bind comes first, then one Accept call; after that OnAccept renews the loop itself,
 * at once after a connection or through the timer after an error. Each pending handler holds a
 * shared pointer, so the object must be owned by a shared_ptr.
 */
#include "localbackend/LoopbackListener.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <limits>

namespace localbackend {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

std::size_t ConnectionDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max();
    auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
    // A limit of 1024 gives 960, while a limit of 100 gives 50.
    return descriptors > kReservedDescriptors * 2 ? descriptors - kReservedDescriptors : descriptors / 2;
}

std::size_t ConnectionCapWithin(std::size_t wanted, std::size_t elsewhere) {
    std::size_t descriptors = ConnectionDescriptors();
    if (descriptors == std::numeric_limits<std::size_t>::max()) return wanted;
    // With 960 descriptors and 1024 wanted, elsewhere = 1024 counts as 480 and leaves 480;
    // elsewhere = 100 leaves 860.
    return std::min(wanted, descriptors - std::min(elsewhere, descriptors / 2));
}

LoopbackListener::LoopbackListener(asio::io_context& io) : m_Io(io), m_Acceptor(io), m_Retry(io) {}

std::uint16_t LoopbackListener::Bind(std::uint16_t port) {
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    m_Acceptor.open(endpoint.protocol());
    m_Acceptor.set_option(asio::socket_base::reuse_address(true));
    m_Acceptor.bind(endpoint);
    m_Acceptor.listen(asio::socket_base::max_listen_connections);
    // Read back from the socket because port 0 lets the system choose.
    return m_Acceptor.local_endpoint().port();
}

void LoopbackListener::Accept() {
    m_Acceptor.async_accept(asio::make_strand(m_Io), [self = shared_from_this()](error_code ec, tcp::socket socket) {
        self->OnAccept(ec, std::move(socket));
    });
}

void LoopbackListener::OnAccept(error_code ec, tcp::socket socket) {
    // A closed acceptor ends the loop here, since nothing queues another accept.
    if (ec == asio::error::operation_aborted || !m_Acceptor.is_open()) return;
    if (ec) {
        OnAcceptFailed(ec);
        m_Retry.expires_after(std::chrono::milliseconds(50));
        m_Retry.async_wait([self = shared_from_this()](error_code waitError) {
            if (!waitError) self->Accept();
        });
        return;
    }
    OnConnection(std::move(socket));
    Accept();
}

}  // namespace localbackend
