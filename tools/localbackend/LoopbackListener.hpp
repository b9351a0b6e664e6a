#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace localbackend {

// Descriptors kept free of connections (files, libraries) in a process serving loopback ports.
inline constexpr std::size_t kReservedDescriptors = 64;

// The descriptors the process may spend on connections: its limit less kReservedDescriptors (half of it when
// the limit is that small); SIZE_MAX without a limit. The listeners of one process split these between them,
// so that one port full of connections never leaves another without descriptors.
std::size_t ConnectionDescriptors();
// A listener's connection cap: wanted, within ConnectionDescriptors less what other listeners of the process
// may hold (at most half of them), so that two listeners together never run out.
std::size_t ConnectionCapWithin(std::size_t wanted, std::size_t elsewhere);

// Accepts connections on one loopback port, each on a strand of its own, and hands each to OnConnection. A
// failed accept (out of descriptors, most likely) is reported and tried again a little later rather than spun on.
class LoopbackListener : public std::enable_shared_from_this<LoopbackListener> {
public:
    explicit LoopbackListener(boost::asio::io_context& io);
    virtual ~LoopbackListener() = default;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Binds and listens at once, so the port is known and a failure is thrown on the caller's thread.
    std::uint16_t Bind(std::uint16_t port);
    void Accept();

protected:
    virtual void OnConnection(boost::asio::ip::tcp::socket socket) = 0;
    virtual void OnAcceptFailed(const boost::system::error_code& ec) = 0;

private:
    void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& m_Io;
    boost::asio::ip::tcp::acceptor m_Acceptor;
    boost::asio::steady_timer m_Retry;
};

}  // namespace localbackend
