#pragma once
// One accepted TCP connection on a listener: HTTP/1.1 with keep-alive, the faults, and the hand-over of
// WebSocket upgrades. Internal to the local backend.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <string>

#include "localbackend/BackendCore.hpp"

namespace localbackend {

// Serves the connection until it ends; the session owns itself (and the connection's slot under the caps).
// tls is null on the plain listener; workers run the handlers of worker routes.
void StartHttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<BackendCore> core,
                      boost::asio::ssl::context* tls, boost::asio::thread_pool::executor_type workers,
                      ConnectionSlot slot, std::string remoteAddress);

// The request a test reads back from a parsed HTTP message (also what the handlers get).
Request MakeRequest(const boost::beast::http::request<boost::beast::http::string_body>& message, ConnectionId id,
                    bool secure);

}  // namespace localbackend
