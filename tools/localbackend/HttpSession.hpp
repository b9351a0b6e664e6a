#pragma once
// One accepted TCP connection on a listener: HTTP/1.1 with keep-alive, the faults, and the hand-over of
// WebSocket upgrades. Internal to the local backend.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <memory>

#include "localbackend/BackendCore.hpp"

namespace localbackend {

// Serves the connection until it ends; the session owns itself. tls is null on the plain listener.
void StartHttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<BackendCore> core,
                      boost::asio::ssl::context* tls);

}  // namespace localbackend
